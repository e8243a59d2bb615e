// SPDX-License-Identifier: GPL-3.0-or-later
// How deep a resonance's gap stands in a histogram: the count of the bin that holds the
// resonance radius against the mean of the counts of its two neighbours (0.53: the bin holds
// 0.53 of the mean of its neighbours; 1: no gap at all).
#pragma once

#include <optional>
#include <vector>

#include "science/measure.h"

namespace science {

struct Depth {
    int bin;       // the bin that holds the radius, from 0; its values are bins.edge(bin) on
    double ratio;  // its count over the mean of bins bin - 1 and bin + 1
};

// The bin that holds `radius` is the one its values would be counted in: a bin of lower edge E
// and width W holds the values that round, halves to even, to E..E + W - 1 (Bins::of). None
// where that bin is outside the range or is its first or last one (it has one neighbour only),
// where both neighbours are empty, or where `counts` is not one count per bin.
std::optional<Depth> depthAt(const Bins& bins, const std::vector<int>& counts, double radius);

}  // namespace science
