// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of real values to integers: the one rounding rule of the program.
#pragma once

#include <climits>
#include <cstdint>

namespace numbers {

// The nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Never undefined: values beyond the int range saturate to INT_MIN or INT_MAX (an asteroid
// flung away can be at 1e12 for a tick before it is lost), and NaN gives 0.
// Inline and without branches, since a snapshot rounds every asteroid's distance. Built on the
// conversion that truncates, so that the result does not depend on the floating-point
// environment's rounding mode.
inline int nearest(double v) noexcept {
    // Within a step of the int range, where truncating to 64 bits is exact and defined.
    constexpr double low = static_cast<double>(INT_MIN) - 1,
                     high = static_cast<double>(INT_MAX) + 1;
    double x = v == v ? v : 0.0;
    x = x < low ? low : x;
    x = x > high ? high : x;
    const std::int64_t toward = static_cast<std::int64_t>(x);
    const std::int64_t below = toward - (static_cast<double>(toward) > x ? 1 : 0);
    const double frac = x - static_cast<double>(below);  // exact
    // Bits rather than || and &&, which the compiler makes into a branch that the distances
    // of a snapshot, falling either side of a half at random, would mispredict.
    const std::int64_t above = frac > 0.5;
    const std::int64_t tie = frac == 0.5;
    std::int64_t r = below + (above | (tie & below & 1));
    r = r < INT_MIN ? INT_MIN : r;
    r = r > INT_MAX ? INT_MAX : r;
    return static_cast<int>(r);
}

}  // namespace numbers
