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

// A line of text as PLplot's SVG driver places it: its baseline's height from the page's
// foot (the driver writes every text under a transform that turns the page upright) and its
// font size, in the picture's units.
struct PlacedText {
    std::string text;
    double baseline;
    double size;
};

// The texts an SVG shows, one <text> element a line: PLplot writes every character as a
// character reference.
inline std::vector<PlacedText> svgPlacedTexts(const std::string& svg) {
    std::vector<PlacedText> texts;
    for (std::size_t at = svg.find("<text"); at != std::string::npos;
         at = svg.find("<text", at + 1)) {
        const std::size_t open = svg.find('>', at);
        const std::size_t end = svg.find("</text>", at);
        const std::string tag = svg.substr(at, open - at);
        PlacedText placed{{}, 0, 0};
        if (const std::size_t size = tag.find("font-size=\""); size != std::string::npos) {
            placed.size = std::stod(tag.substr(size + 11));
        }
        if (const std::size_t matrix = tag.find("matrix("); matrix != std::string::npos) {
            // The sixth number: the vertical translation.
            const std::string numbers = tag.substr(matrix + 7, tag.find(')', matrix) - matrix - 7);
            placed.baseline = std::stod(numbers.substr(numbers.rfind(' ') + 1));
        }
        bool inTag = false;
        for (std::size_t i = open + 1; i < end; ++i) {
            if (svg[i] == '<')
                inTag = true;
            if (!inTag && svg.compare(i, 3, "&#x") == 0) {
                const std::size_t semi = svg.find(';', i);
                appendUtf8(placed.text, std::stoul(svg.substr(i + 3, semi - i - 3), nullptr, 16));
                i = semi;
            } else if (!inTag) {
                placed.text += svg[i];
            }
            if (svg[i] == '>')
                inTag = false;
        }
        texts.push_back(placed);
    }
    return texts;
}

inline std::vector<std::string> svgTexts(const std::string& svg) {
    std::vector<std::string> texts;
    for (PlacedText& t : svgPlacedTexts(svg)) {
        texts.push_back(std::move(t.text));
    }
    return texts;
}

}  // namespace plottest
