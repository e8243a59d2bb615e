// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of real values to integers: the one rounding rule of the program.
#pragma once

namespace numbers {

// The nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Never undefined: values beyond the int range saturate to INT_MIN or INT_MAX (an asteroid
// flung away can be at 1e12 for a tick before it is lost), and NaN gives 0.
int nearest(double v) noexcept;

}  // namespace numbers
