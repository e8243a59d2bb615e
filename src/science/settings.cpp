// SPDX-License-Identifier: GPL-3.0-or-later
// The settings' derived values and names.
#include "science/settings.h"

#include <cmath>
#include <numbers>

#include "numbers/numtext.h"
#include "numbers/rounding.h"

namespace science {

// Turns a run's settings into derived figures, the simulation's set-up and the batch command line
// that repeats the run. The period feeds the tick counts, and the tick count of five revolutions
// stands in when no averaging window was given. The command line draws on that window and on the
// name tables for its text. The functions keep no state between calls, so their order is free.
double jupiterPeriod(int mass) {
    // In the set-up's arithmetic, so that the ticks agree with the set-up's own period.
    return 2 * std::numbers::pi * std::sqrt(std::pow(200, 3) / (10000 + mass));
}

std::int64_t ticksOfRevolutions(double revolutions, int mass) {
    // At mass 500 the period is about 173.43, so one revolution is 1734.3 ticks of 0.1 and gives
    // 1734.
    return numbers::nearest(revolutions * jupiterPeriod(mass) / 0.1);
}

std::int64_t meanOverTicks(const Settings& o) {
    return o.meanOver ? *o.meanOver : ticksOfRevolutions(5, o.mass);
}

sim::SetUp setUpOf(const Settings& o) {
    return {o.rmin, o.rmax, o.mass, o.count, o.eccentricity, o.asteroidsAbout};
}

std::string batchCommand(const Settings& o, std::uint32_t seed, Format format) {
    std::string c = "asteroides-batch";
    // The value goes in without quoting, so it must hold no space.
    auto add = [&c](std::string_view option, const std::string& value) {
        c += ' ';
        c += option;
        c += ' ';
        c += value;
    };
    add("--mass", std::to_string(o.mass));
    add("--rmin", std::to_string(o.rmin));
    add("--rmax", std::to_string(o.rmax));
    add("--count", std::to_string(o.count));
    add("--ticks", std::to_string(o.ticks));
    if (o.every > 0) {
        add("--every", std::to_string(o.every));
    }
    add("--seed", std::to_string(seed));
    add("--eccentricity", numbers::formatShortest(o.eccentricity));
    add("--asteroids-about", std::string(nameOf(o.asteroidsAbout)));
    add("--measure", std::string(nameOf(o.measure)));
    if (o.measure == Measure::meanDistance) {
        // The window is written out even when it was left to the default: at mass 500, 5 periods
        // are 8671.6 ticks, so 8672.
        add("--mean-over", std::to_string(meanOverTicks(o)));
    }
    // Bins given on the command line are named by their edge: given only if they were.
    if (o.binsGiven) {
        add("--bin-width", std::to_string(o.binWidth));
        add("--range", std::to_string(o.rangeLow) + ":" + std::to_string(o.rangeHigh));
    }
    if (o.rules.inside > 0) {
        add("--lost-inside", numbers::formatShortest(o.rules.inside));
    }
    if (o.rules.nearJupiter > 0) {
        add("--lost-near-jupiter", numbers::formatShortest(o.rules.nearJupiter));
    }
    add("--format", std::string(nameOf(format)));
    return c;
}

std::string_view nameOf(Format f) {
    for (const auto& c : formatNames) {
        if (c.value == f) {
            return c.text;
        }
    }
    // Reached only by a value with no row in formatNames, so a new format needs its row there.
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
