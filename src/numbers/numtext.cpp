// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts with a caller-given decimal separator (the user's locale, or "." for files).
#include "numbers/numtext.h"

#include <array>
#include <charconv>

namespace numbers {

// Numbers are written by std::to_chars, which ignores the locale and puts a '.', into a stack
// buffer; the formats that take a separator then swap the point here, while the shortest form
// keeps it.
static std::string withSeparator(std::string_view digits, std::string_view separator) {
    std::string out;
    out.reserve(digits.size() + separator.size());
    for (char c : digits) {
        if (c == '.') {
            out += separator;
        } else {
            out += c;
        }
    }
    return out;
}

std::string formatFixed(double v, int decimals, std::string_view separator) {
    // Room for the largest double: a sign, 309 digits and the point leave 89 decimals.
    std::array<char, 400> buf;
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
    return withSeparator(std::string_view(buf.data(), res.ptr - buf.data()), separator);
}

std::string formatGeneral(double v, std::string_view separator) {
    std::array<char, 64> buf;
    // Fifteen significant digits drop binary noise: 0.1 + 0.2 gives 0.3.
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, 15);
    return withSeparator(std::string_view(buf.data(), res.ptr - buf.data()), separator);
}

std::string formatShortest(double v) {
    std::array<char, 32> buf{};
    // Without a format or precision the text may take an exponent: 1e20 gives 1e+20.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), res.ptr);
}

}  // namespace numbers
