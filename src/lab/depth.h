// SPDX-License-Identifier: GPL-3.0-or-later
// How deep a resonance's gap is: the count of the bin that holds its radius against the mean of
// the two bins beside it, the figure a class reads the gap forming by.
#pragma once

#include <optional>
#include <vector>

#include "science/measure.h"

namespace lab {

// None where the radius is in no bin or in the first or last one, or where both neighbours are
// empty.
std::optional<double> binDepth(const science::Bins& bins, const std::vector<int>& counts,
                               double radius);

}  // namespace lab
