// SPDX-License-Identifier: GPL-3.0-or-later
// Each asteroid's story over a run (--asteroids): where it started, where it ended, when and
// why it was lost, and how close it came to Jupiter. One row per asteroid, in csv or ECSV.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "science/ecsv.h"
#include "science/elements.h"
#include "simulation/state.h"
#include "simulation/tracks.h"

namespace batch {

// Why an asteroid left the run, as its frozen state shows it.
enum class Loss { none, beyond, inside, nearJupiter };
Loss lossOf(const sim::State& s, const sim::Tracks& tracks, const sim::RemovalRules& rules, int i);
std::string_view nameOf(Loss why);

// What the set-up gave each asteroid, taken before the first tick.
struct Starts {
    std::vector<double> radius;  // [i], from 1
    std::vector<science::Elements> elements;
};
Starts startsOf(const sim::State& s, int n);

// The rows of asteroids 1..n at the end of the run. `means` holds each one's mean distance over
// the last window, or is empty when the run did not measure it. Returns false if `out` fails.
bool writeStories(std::FILE* out, const sim::State& s, int n, const Starts& starts,
                  const sim::Tracks& tracks, const sim::RemovalRules& rules,
                  const std::vector<double>& means, const science::RunInfo* ecsv);

}  // namespace batch
