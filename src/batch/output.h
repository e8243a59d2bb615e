// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch program writes: the snapshot rows on standard output and the state files,
// each file under a temporary name beside its target until it is complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "batch/options.h"
#include "simulation/state.h"
#include "statistics/histogram.h"

namespace batch {

struct Snapshot {
    std::int64_t tick;
    double revolutions;  // Jupiter's revolutions since the set-up
    int left;            // asteroids that the last tick still found in play
    stats::Histo bins;   // bins[1..29]: asteroids by distance from the Sun, 10 units a bin
};

// The run as it stands for asteroids 1..n. At tick 0 every asteroid is in play; after a tick,
// those it advanced are, as the window's status bar counts them: one that crossed the limit
// during that tick still counts, and is lost from the next tick on.
Snapshot takeSnapshot(const sim::State& s, int n);

// The csv header; json needs none.
void writeHeader(std::FILE* out, Format format);
// csv: tick,revolutions,left,b1..b29; json: one object per line, the bins as an array. The
// revolutions have 6 decimals and "." as separator in both.
void writeSnapshot(std::FILE* out, Format format, const Snapshot& snap);

// The whole state as csv: body,i,x,y,vx,vy,r for the Sun, Jupiter and asteroids 1..n, every
// number with 17 significant digits so that it reads back to the same double.
void writeState(std::FILE* out, const sim::State& s, int n);

// A file that appears under its name only once it has been written in full. The temporary is
// made when the object is, so a name that cannot be written is found before the run starts;
// it is removed if the object goes away uncommitted or the program is stopped by a signal.
class PendingFile {
  public:
    // The temporary for `target`, or null with the reason in `reason`.
    static std::unique_ptr<PendingFile> create(const std::string& target, std::string& reason);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    std::FILE* stream() { return stream_; }
    // Flushes, closes and renames into place; on failure the temporary is removed.
    bool commit(std::string& reason);

  private:
    PendingFile(std::string target, std::string temp, std::FILE* stream);
    void discard();

    std::string target_;
    std::string temp_;
    std::FILE* stream_;
    int slot_;  // in the list of temporaries that a signal removes
};

}  // namespace batch
