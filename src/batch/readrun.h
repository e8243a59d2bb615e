// SPDX-License-Identifier: GPL-3.0-or-later
// An earlier run read back from what it wrote in ECSV: its snapshots (--format ecsv), enough to
// draw its figure again without running anything, or its state (--state), enough to go on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/options.h"
#include "science/output.h"
#include "simulation/tracks.h"

namespace batch {

struct EarlierRun {
    Options options;  // the run's own, as its meta gives them
    std::uint32_t seed = 0;
    double dt = 0;
    double periode = 0;
    std::int64_t meanOver = 0;
    std::vector<science::Snapshot> snapshots;

    // What the figure needs of the run, pointing into `options`.
    science::RunInfo info() const;
};

// A state file read back to resume its run: the run's options and seed, the tick it holds, the
// two bodies and every asteroid, and the mean distance's running sums where it measures that.
struct ResumedRun {
    EarlierRun run;
    std::int64_t tick = 0;
    std::array<double, 8> bodies{};       // the Sun's x, y, vx, vy, then Jupiter's
    std::vector<double> x, y, vx, vy, r;  // [i], from 1
    std::optional<science::MeanDistance::Held> means;
    sim::Tracks tracks;  // empty unless the run watched its asteroids
};

// Reads a state written by asteroides-batch --state NAME.ecsv into `resumed`. On failure
// returns false with one line in `error`: a file that cannot be read, a csv state (which
// holds neither the options nor the tick), a state of an older version, snapshots rather than a
// state, or rows that do not agree with its header.
bool readResume(const std::string& path, ResumedRun& resumed, std::string& error);

// Reads the snapshots written by asteroides-batch --format ecsv into `run`. On failure returns
// false with one line in `error`: a file that cannot be read, that is not such an output (a
// csv or json output, a state file), or whose rows do not agree with its header.
bool readRun(const std::string& path, EarlierRun& run, std::string& error);

}  // namespace batch
