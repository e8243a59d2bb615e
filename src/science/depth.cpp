// SPDX-License-Identifier: GPL-3.0-or-later
// The depth of a resonance's bin.
#include "science/depth.h"

namespace science {

// Divides the count in the radius's bin by the mean of its two neighbours: counts 90, 53, 110 give
// 53 / 100 = 0.53.
std::optional<Depth> depthAt(const Bins& bins, const std::vector<int>& counts, double radius) {
    const int k = bins.of(radius);
    // Must precede the reads below: it keeps k - 1 and k + 1 inside counts.
    if (static_cast<int>(counts.size()) != bins.count() || k < 1 || k + 1 >= bins.count()) {
        return std::nullopt;
    }
    const double neighbours = (static_cast<double>(counts[k - 1]) + counts[k + 1]) / 2;
    if (!(neighbours > 0)) {
        return std::nullopt;
    }
    return Depth{k, counts[k] / neighbours};
}

}  // namespace science
