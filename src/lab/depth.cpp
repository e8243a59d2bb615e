// SPDX-License-Identifier: GPL-3.0-or-later
// The depth of a resonance's bin.
#include "lab/depth.h"

namespace lab {

std::optional<double> binDepth(const science::Bins& bins, const std::vector<int>& counts,
                               double radius) {
    const int k = bins.of(radius);
    if (k < 1 || k + 1 >= bins.count() || static_cast<std::size_t>(bins.count()) != counts.size()) {
        return std::nullopt;
    }
    const double beside = (counts[k - 1] + counts[k + 1]) / 2.0;
    if (!(beside > 0)) {
        return std::nullopt;
    }
    return counts[k] / beside;
}

}  // namespace lab
