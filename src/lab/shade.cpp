// SPDX-License-Identifier: GPL-3.0-or-later
// The colour map of the laboratory's pictures.
#include "lab/shade.h"

#include <algorithm>
#include <cmath>

#include "numbers/rounding.h"
#include "plot/plot.h"

namespace lab {

std::uint32_t heatColour(double level) {
    if (!(level > 0)) {
        level = 0;
    }
    level = std::min(level, 1.0);
    const auto& a = plot::heatAnchors;
    std::size_t k = 1;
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

std::vector<std::uint32_t> shadeDensity(const Grid& grid) {
    const std::uint32_t top = *std::max_element(grid.counts.begin(), grid.counts.end());
    std::vector<std::uint32_t> pixels(grid.counts.size());
    const double scale = top > 0 ? 1 / std::log1p(static_cast<double>(top)) : 0;
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        pixels[k] = heatColour(std::log1p(static_cast<double>(grid.counts[k])) * scale);
    }
    return pixels;
}

}  // namespace lab
