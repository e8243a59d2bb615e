// SPDX-License-Identifier: GPL-3.0-or-later
// One laboratory run, driven from the controller's thread: the batch program's set-up, engine,
// schedule, mean distances and snapshots, advanced in cuts as short as the caller asks so that a
// pause takes effect at once, and its saves, whose rows are the batch program's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "science/measure.h"
#include "science/output.h"
#include "lab/density.h"
#include "lab/settings.h"
#include "simulation/engine.h"
#include "simulation/state.h"

namespace lab {

class Driver {
  public:
    // Sets the run up and takes its first snapshot. Throws std::bad_alloc where the memory
    // cannot be had and std::system_error where the system refuses a thread.
    explicit Driver(const Settings& settings);

    const Settings& settings() const { return settings_; }
    const sim::State& state() const { return *state_; }
    const science::Bins& bins() const { return bins_; }
    int threads() const { return threads_; }
    std::int64_t tick() const { return tick_; }
    // Ticks between snapshots: one of Jupiter's revolutions, to the nearest tick.
    std::int64_t every() const { return every_; }
    // The last tick a run may reach; it stops there.
    static constexpr std::int64_t lastTick = 1000000000;
    bool over() const { return tick_ >= lastTick; }

    // Runs at most `most` ticks (at least one), fewer where a snapshot falls or a window of the
    // mean distance opens. True if a snapshot was taken at the end.
    bool advance(std::int64_t most);
    // Every snapshot so far, from tick 0.
    const std::vector<science::Snapshot>& snapshots() const { return snapshots_; }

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
    batch::Options optionsUpTo(std::int64_t ticks) const;

    Settings settings_;
    int threads_;
    std::unique_ptr<sim::State> state_;
    batch::Options options_;  // the batch run as far as the schedule goes
    science::Bins bins_;
    std::int64_t every_ = 1;
    science::Schedule schedule_{lastTick, 1};
    std::optional<science::MeanDistance> means_;
    std::vector<science::Snapshot> snapshots_;
    std::int64_t tick_ = 0;
    std::unique_ptr<sim::Engine> engine_;  // last: its workers stop before the state goes
};

}  // namespace lab
