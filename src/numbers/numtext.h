// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of numbers as the status bar and the captions show them.
#pragma once

#include <string>
#include <string_view>

namespace numbers {

// Fixed pattern with `decimals` digits after the separator ("0.0" is 1, "0" is 0): at least one
// digit before it, no grouping, correctly rounded to the nearest (exact ties to even).
std::string formatFixed(double v, int decimals, std::string_view separator);

// General format: the shortest text with at most 15 significant digits, no trailing zeros, no
// exponent (meant for values from 1e-4 to 1e15, which is all the program writes this way).
std::string formatGeneral(double v, std::string_view separator);

// The shortest text, "." as separator, that reads back to exactly the same double.
std::string formatShortest(double v);

}  // namespace numbers
