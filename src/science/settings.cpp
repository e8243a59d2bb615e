// SPDX-License-Identifier: GPL-3.0-or-later
// The settings' derived values and names.
#include "science/settings.h"

#include <cmath>
#include <numbers>

#include "numbers/rounding.h"

namespace science {

double jupiterPeriod(int mass) {
    // In the set-up's arithmetic, so that the ticks agree with the set-up's own period.
    return 2 * std::numbers::pi * std::sqrt(std::pow(200, 3) / (10000 + mass));
}

std::int64_t ticksOfRevolutions(double revolutions, int mass) {
    return numbers::nearest(revolutions * jupiterPeriod(mass) / 0.1);
}

std::int64_t meanOverTicks(const Settings& o) {
    return o.meanOver ? *o.meanOver : ticksOfRevolutions(5, o.mass);
}

sim::SetUp setUpOf(const Settings& o) {
    return {o.rmin, o.rmax, o.mass, o.count, o.eccentricity, o.asteroidsAbout};
}

std::string_view nameOf(Format f) {
    for (const auto& c : formatNames) {
        if (c.value == f) {
            return c.text;
        }
    }
    return "";
}

std::string_view nameOf(sim::Centre centre) {
    for (const auto& c : centreNames) {
        if (c.value == centre) {
            return c.text;
        }
    }
    return "";
}

std::string_view nameOf(Measure m) {
    for (const auto& c : measureNames) {
        if (c.value == m) {
            return c.text;
        }
    }
    return "";
}

}  // namespace science
