// SPDX-License-Identifier: GPL-3.0-or-later
// The random source of the set-up: one seed gives the same asteroids on every platform.
#pragma once

#include <cstdint>
#include <random>

namespace sim {

class Random {
  public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    // A uniform integer from 0 to n - 1; 0 when n <= 0. Unbiased: draws of the engine that
    // fall in the incomplete last block of n values are thrown away.
    int below(int n);

  private:
    std::mt19937 engine_;  // fully specified by the standard, unlike the distributions
};

// A seed taken from the clock, different at each launch.
std::uint32_t clockSeed();

}  // namespace sim
