// SPDX-License-Identifier: GPL-3.0-or-later
// One laboratory run, driven from the controller's thread: the science library's run object,
// advanced in cuts that the caller sizes and can interrupt so that a pause takes effect at once,
// the snapshots it hands back kept for the pictures, and its saves, whose rows and figure are the
// batch program's.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "lab/density.h"
#include "lab/settings.h"
#include "lab/snapshotlog.h"
#include "science/measure.h"
#include "science/run.h"
#include "simulation/state.h"

namespace lab {

class Driver {
  public:
    // Sets the run up, takes its first snapshot and starts its workers. Throws std::bad_alloc
    // where the memory cannot be had and std::system_error where the system refuses a thread.
    explicit Driver(const Settings& settings);

    const Settings& settings() const { return settings_; }
    const sim::State& state() const { return run_.state(); }
    const science::Bins& bins() const { return run_.bins(); }
    int threads() const { return threads_; }
    std::int64_t tick() const { return run_.tick(); }
    // Jupiter's revolutions at tick(), which an interrupted cut leaves behind the Sun's and
    // Jupiter's own count.
    double revolutions() const {
        return static_cast<double>(tick()) * state().dt / state().periode;
    }
    // Ticks between snapshots: one of Jupiter's revolutions, to the nearest tick.
    std::int64_t every() const { return run_.settings().every; }
    // The last tick a run may reach; it stops there.
    static constexpr std::int64_t lastTick = 1000000000;
    bool over() const { return run_.finished(); }

    // Runs at most `most` ticks (at least one), fewer where a snapshot falls or a window of the
    // mean distance opens. True if a snapshot was taken at the end. Stops within a few
    // milliseconds once `interrupt` reads true, midway through the cut (midCut()), which the
    // next call finishes first.
    bool advance(std::int64_t most, const std::atomic<bool>* interrupt = nullptr);
    // An interrupted cut is to be finished: the asteroids are not to be read, tick() is the
    // cut's start.
    bool midCut() const { return run_.midCut(); }
    // Every snapshot so far, from tick 0; shared with the painter, which reads them while the
    // run adds more.
    const SnapshotLog& snapshots() const { return *snapshots_; }
    std::shared_ptr<const SnapshotLog> sharedSnapshots() const { return snapshots_; }

    // Counts the asteroids in play into the pictures' grids, on the engine's number of threads;
    // returns how many are in play.
    int countPictures(Grid& belt, Grid& elements) const;

    // The snapshots so far as the batch program's ecsv, with the batch command that gives the
    // same rows in the header. False with a French message in `error` if it cannot be written;
    // whatever was at `path` is then kept.
    bool saveData(const std::string& path, std::string& error) const;
    // The batch program's figure of the snapshots so far, in the format `path` ends with.
    bool saveFigure(const std::string& path, std::string& error) const;

  private:
    // The run's settings as far as the last snapshot, which is where its saves end.
    science::Settings settingsSoFar() const;

    Settings settings_;
    int threads_;
    science::Run run_;
    std::shared_ptr<SnapshotLog> snapshots_;
};

}  // namespace lab
