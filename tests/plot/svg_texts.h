// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of a picture drawn by PLplot's SVG driver, for the tests that read its words.
#pragma once

#include <string>
#include <vector>

namespace plottest {

inline void appendUtf8(std::string& text, unsigned long code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xc0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        text += static_cast<char>(0xe0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// The text an SVG shows, one <text> element a line: PLplot writes every character as a
// character reference.
inline std::vector<std::string> svgTexts(const std::string& svg) {
    std::vector<std::string> texts;
    for (std::size_t at = svg.find("<text"); at != std::string::npos;
         at = svg.find("<text", at + 1)) {
        const std::size_t end = svg.find("</text>", at);
        std::string text;
        bool inTag = false;
        for (std::size_t i = svg.find('>', at) + 1; i < end; ++i) {
            if (svg[i] == '<')
                inTag = true;
            if (!inTag && svg.compare(i, 3, "&#x") == 0) {
                const std::size_t semi = svg.find(';', i);
                appendUtf8(text, std::stoul(svg.substr(i + 3, semi - i - 3), nullptr, 16));
                i = semi;
            } else if (!inTag) {
                text += svg[i];
            }
            if (svg[i] == '>')
                inTag = false;
        }
        texts.push_back(text);
    }
    return texts;
}

}  // namespace plottest
