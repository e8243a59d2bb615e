// SPDX-License-Identifier: GPL-3.0-or-later
// Counting the asteroids by distance from the Sun, in bins 10 units wide.
#pragma once

#include <array>

#include "simulation/state.h"

namespace stats {

inline constexpr int binCount = 29;  // bins 1..29: distances 10..299

// histo[k] for k = 1..29 counts the asteroids 1..n whose rsat, rounded halves to even, lies in
// 10k..10k+9; element 0 is unused. Anything nearer than 9.5 or from 299.5 on is left out.
using Histo = std::array<int, binCount + 1>;
Histo countDistances(const sim::State& s, int n);

}  // namespace stats
