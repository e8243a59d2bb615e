// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of a run's snapshots in csv, json or ecsv, which the batch program writes on standard
// output and the laboratory saves, and the state files' contents.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <vector>

#include "science/ecsv.h"
#include "science/measure.h"
#include "science/settings.h"
#include "simulation/state.h"
#include "simulation/tracks.h"

namespace science {

struct Snapshot {
    std::int64_t tick;
    double revolutions;     // Jupiter's revolutions since the set-up
    int left;               // asteroids that the last tick still found in play
    int unbound;            // of those, on an orbit not bound to the Sun (semi-major axis only)
    std::vector<int> bins;  // asteroids by what the histogram counts, one count per bin
};

// The run as it stands for asteroids 1..n. At tick 0 every asteroid is in play; after a tick,
// those it advanced are, as the window's status bar counts them: one that crossed the limit
// during that tick still counts, and is lost from the next tick on. `means` is needed for the
// mean distance only; with `engine`, the asteroids are counted on its workers.
Snapshot takeSnapshot(const sim::State& s, int n, Measure measure, const Bins& bins,
                      const MeanDistance* means, sim::Engine* engine = nullptr);

// What the rows of a run hold and how they are written.
struct Rows {
    Format format;
    Measure measure;
    Bins bins;
};

// The columns of the rows: tick, revolutions, left, unbound (semi-major axis only), the bins.
std::vector<Column> snapshotColumns(const Rows& rows);

// csv: the line of names; ecsv: its header, then that line; json needs none.
std::string headerText(const Rows& rows, const RunInfo& run);
// csv and ecsv: tick,revolutions,left[,unbound],bins...; json: one object per line, the bins
// as an array. The revolutions have 6 decimals and "." as separator in all three.
std::string rowText(const Rows& rows, const Snapshot& snap);

// The same texts on a stream, where rows reach `out` within a tenth of a second. False if `out`
// fails, with errno set.
bool writeHeader(std::FILE* out, const Rows& rows, const RunInfo& run);
bool writeSnapshot(std::FILE* out, const Rows& rows, const Snapshot& snap);

// The whole state as csv: body,i,x,y,vx,vy,r for the Sun, Jupiter and asteroids 1..n, every
// number with 17 significant digits so that it reads back to the same double. With `ecsv`,
// after the ecsv header that describes the columns and the run and gives the tick that the
// state is at (meta `tick`, with `revolutions`). Plain csv keeps its one line of names, which
// every csv reader takes as is, and so does not say its tick.
// With `means` and `tracks` as well (ECSV only), the mean distance's running sums and what the
// sweep watches (the closest approaches, the last ticks), so that a run can be resumed from
// the file.
void writeState(std::FILE* out, const sim::State& s, int n, const RunInfo* ecsv = nullptr,
                const MeanDistance::Held* means = nullptr, const sim::Tracks* tracks = nullptr);

}  // namespace science
