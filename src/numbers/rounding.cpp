// SPDX-License-Identifier: GPL-3.0-or-later
// Halves-to-even rounding with saturation.
#include "numbers/rounding.h"

#include <climits>
#include <cmath>

namespace numbers {

int nearest(double v) noexcept {
    if (std::isnan(v)) {
        return 0;
    }
    // Done by hand rather than with rint() so that the result does not depend on the
    // floating-point environment's rounding mode.
    double r = std::floor(v);
    const double frac = v - r;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) {
        r += 1.0;
    }
    if (r >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (r <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(r);
}

}  // namespace numbers
