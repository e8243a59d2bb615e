// SPDX-License-Identifier: GPL-3.0-or-later
// The colour map of the laboratory's pictures.
#include "lab/shade.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numbers/rounding.h"
#include "plot/plot.h"

namespace lab {

// Turns levels and counts into opaque pixels. heatColour interpolates between the anchors of the
// plot's colour map, and the other two functions build on it: heatShade through a table filled at
// its first call, shadeDensity by scaling the logarithm of each count to a level.
std::uint32_t heatColour(double level) {
    // The negated test sends NaN to 0 as well.
    if (!(level > 0)) {
        level = 0;
    }
    level = std::min(level, 1.0);
    const auto& a = plot::heatAnchors;
    std::size_t k = 1;
    // Stops at the last segment at the latest, so that k - 1 and k are both valid anchors.
    while (k + 1 < a.size() && a[k][0] < level) {
        ++k;
    }
    const double f = (level - a[k - 1][0]) / (a[k][0] - a[k - 1][0]);
    std::uint32_t rgb = 0xff000000u;
    for (int c = 1; c <= 3; ++c) {
        const double v = a[k - 1][c] + f * (a[k][c] - a[k - 1][c]);
        rgb |= static_cast<std::uint32_t>(std::clamp(numbers::nearest(v * 255), 0, 255))
               << (8 * (3 - c));
    }
    return rgb;
}

std::uint32_t heatShade(int step) {
    static const std::array<std::uint32_t, 256> shades = [] {
        std::array<std::uint32_t, 256> a{};
        for (int k = 0; k < 256; ++k) {
            a[k] = heatColour(k / 255.0);
        }
        return a;
    }();
    return shades[std::clamp(step, 0, 255)];
}

std::vector<std::uint32_t> shadeDensity(const Grid& grid) {
    // The grid must have at least one cell, or there is no largest count to read.
    const std::uint32_t top = *std::max_element(grid.counts.begin(), grid.counts.end());
    // With a top of 999, a count of 9 gets log 10 / log 1000, a third of the scale, where a linear
    // one would give 0.009. An empty grid takes scale 0 and avoids dividing by log1p(0).
    const double scale = top > 0 ? 1 / std::log1p(static_cast<double>(top)) : 0;
    auto shade = [&](std::uint32_t count) {
        return heatColour(std::log1p(static_cast<double>(count)) * scale);
    };
    // Nearly every pixel holds a small count: their colours worked out once each.
    std::vector<std::uint32_t> small(std::min<std::uint32_t>(top, 4095) + 1);
    for (std::size_t c = 0; c < small.size(); ++c) {
        small[c] = shade(static_cast<std::uint32_t>(c));
    }
    std::vector<std::uint32_t> pixels(grid.counts.size());
    std::transform(grid.counts.begin(), grid.counts.end(), pixels.begin(),
                   [&](std::uint32_t c) { return c < small.size() ? small[c] : shade(c); });
    return pixels;
}

}  // namespace lab
