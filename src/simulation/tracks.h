// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch program's sweep keeps of each asteroid beyond its state when a run asks for
// it: the closest approach to Jupiter and the last tick that advanced it, and the rules that
// remove an asteroid before it reaches the distance at which every run loses it.
#pragma once

#include <limits>
#include <vector>

namespace sim {

// Distances at which an asteroid leaves the run, as studies remove them; 0: no such rule.
struct RemovalRules {
    double inside = 0;       // its distance from the Sun falls below this (an inner planet's orbit)
    double nearJupiter = 0;  // it comes within this of Jupiter (its Hill radius, say)

    bool any() const { return inside > 0 || nearJupiter > 0; }
};

// Per asteroid, element i for asteroid i, filled by the sweep tick after tick. Ticks are kept
// as doubles (exact up to 2^53) so that the sweep works in one type and vectorises.
struct Tracks {
    Tracks() = default;
    explicit Tracks(int count)
        : closest(count + 1, std::numeric_limits<double>::infinity()),
          closestTick(count + 1, 0.0),
          lastTick(count + 1, 0.0) {}

    bool empty() const { return closest.empty(); }

    // The least distance from Jupiter at which a tick found it, taken where the tick measures
    // Jupiter's pull (before the asteroid's own move); infinity before the first tick.
    std::vector<double> closest;
    std::vector<double> closestTick;  // the tick of that distance
    std::vector<double> lastTick;     // the last tick that advanced it; 0 before the first
};

}  // namespace sim
