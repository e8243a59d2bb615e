// SPDX-License-Identifier: GPL-3.0-or-later
// An earlier run read back from its ECSV snapshots (--format ecsv): its options, seed and
// period from the header's meta, its rows from the table, enough to draw its figure again
// without running anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/ecsv.h"
#include "batch/options.h"
#include "batch/output.h"

namespace batch {

struct EarlierRun {
    Options options;  // the run's own, as its meta gives them
    std::uint32_t seed = 0;
    double dt = 0;
    double periode = 0;
    std::int64_t meanOver = 0;
    std::vector<Snapshot> snapshots;

    // What the figure needs of the run, pointing into `options`.
    RunInfo info() const;
};

// Reads the snapshots written by asteroides-batch --format ecsv into `run`. On failure returns
// false with one line in `error`: a file that cannot be read, that is not such an output (a
// csv or json output, a state file), or whose rows do not agree with its header.
bool readRun(const std::string& path, EarlierRun& run, std::string& error);

}  // namespace batch
