// SPDX-License-Identifier: GPL-3.0-or-later
// Counts to colours, with the batch figure's colour map: the heat map by the count against the
// largest, the density pictures on a logarithmic scale so that a thin stream of asteroids shows
// beside the crowded belt.
#pragma once

#include <cstdint>
#include <vector>

#include "lab/density.h"

namespace lab {

// 0xffRRGGBB for a level from 0 (dark violet) to 1 (yellow); outside it, the nearest end.
std::uint32_t heatColour(double level);
// heatColour(step / 255), the batch figure's 256 shades, from a table; `step` is clamped to 0..255.
std::uint32_t heatShade(int step);

// The grid's pixels, row by row: empty ones in the colour of 0, the fullest one in that of 1.
std::vector<std::uint32_t> shadeDensity(const Grid& grid);

}  // namespace lab
