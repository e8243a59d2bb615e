// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the model from its settings, as every front end drives it: the set-up, then blocks
// of ticks on the engine's workers up to the next snapshot (or a shorter cut that the caller
// asks for), each snapshot handed back to the caller. Where a block of the engine holds several
// snapshots of the distance, it runs whole and counts them in its sweep; they are then handed
// back one at a time. What becomes of the snapshots (rows, files, pictures) is the caller's
// business: nothing here writes anything.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "science/measure.h"
#include "science/output.h"
#include "science/settings.h"
#include "simulation/engine.h"
#include "simulation/state.h"
#include "simulation/tracks.h"

namespace science {

// What a run keeps beyond its snapshots, for the callers that ask for it.
struct Keeping {
    // Each asteroid's closest approach to Jupiter and last tick in play (tracks()); kept anyway
    // when the settings have removal rules, which need them.
    bool tracks = false;
    // Each asteroid's mean distance at the last snapshot (lastMeans()), mean distance only.
    bool lastMeans = false;
    // The sums of the mean distance's windows that the same `every` would give after the last
    // tick, so that a run resumed from the final state can finish them.
    bool windowsBeyond = false;
};

class Run {
  public:
    // Sets the run up from `settings` and `seed` (the settings' own seed is not looked at: the
    // caller decides, and reports, one drawn from the clock). Throws std::bad_alloc when the
    // state of settings.count asteroids cannot be had.
    Run(const Settings& settings, std::uint32_t seed, Keeping keeping = {});
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Before the first advance: goes on from tick `tick` of an earlier run with the same
    // settings, whose state and watch `takeUp` puts in place of the set-up's (the tracks are
    // empty unless kept), and whose open windows of the mean distance are `held` (mean
    // distance only).
    void resume(std::int64_t tick, const std::function<void(sim::State&, sim::Tracks&)>& takeUp,
                std::optional<MeanDistance::Held> held);

    // The snapshot of the set-up (tick 0) where the schedule has one (with `every`, or with no
    // ticks to run); none once the run has gone on, or for a resumed run. Counted on the
    // engine's workers once they are started.
    std::optional<Snapshot> initialSnapshot();

    // Starts the engine's workers now rather than at the first advance, so that a front end
    // learns at once that the system refuses a thread (std::system_error).
    void start();

    static constexpr std::int64_t noCut = std::numeric_limits<std::int64_t>::max();

    // Runs the ticks up to the next snapshot, or `maxTicks` of them if that comes first (a
    // caller that must answer within a time cuts its blocks short), and returns the snapshot
    // if the run then stands at one. Cutting changes no result: a run advanced in cuts gives
    // the same snapshots, to the bit, as one advanced from snapshot to snapshot. `progress`, if
    // given, is called on this thread every few tenths of a second with the run's tick (an
    // estimate inside a block). Starts the engine's workers at the first call: throws
    // std::system_error if the system refuses a thread.
    // Snapshots of the distance close together are counted a block of the engine at a time,
    // within `maxTicks`: the state then stands at the block's last snapshot, and the calls that
    // follow hand back the block's snapshots in their order without running a tick.
    //
    // With `interrupt`, the cut stops within a few milliseconds of it reading true (the
    // engine's interrupt) and no snapshot is returned: the run stands midway through the cut
    // (midCut()), its tick unchanged, and the next advance finishes that cut, whatever its
    // maxTicks, with the snapshot if one falls at its end.
    std::optional<Snapshot> advance(std::int64_t maxTicks = noCut,
                                    const std::function<void(std::int64_t)>& progress = {},
                                    const std::atomic<bool>* interrupt = nullptr);
    // Whether an interrupted cut is still to be finished: the state is then not to be read.
    bool midCut() const { return cutEnd_.has_value(); }

    // Every tick run and every snapshot handed back.
    bool finished() const { return tick_ >= schedule_.ticks && queued_.empty(); }
    std::int64_t tick() const { return tick_; }  // ticks run since the set-up: the state's

    const Settings& settings() const { return settings_; }
    std::uint32_t seed() const { return seed_; }
    const Bins& bins() const { return bins_; }
    const Schedule& schedule() const { return schedule_; }
    // Asteroids 1..count() of state(): read it between advances, never during one.
    int count() const { return settings_.count; }
    const sim::State& state() const { return *state_; }
    // The mean distance's windows, or null for the other measures.
    const MeanDistance* means() const { return means_ ? &*means_ : nullptr; }
    // Empty unless kept (Keeping).
    const sim::Tracks& tracks() const { return tracks_; }
    // [i], from 1; empty unless kept and the last snapshot is taken.
    const std::vector<double>& lastMeans() const { return lastMeans_; }

  private:
    Snapshot snapshot();
    // Runs the ticks up to the last of `ends` (ticks after tick_, rising, each a snapshot's),
    // the snapshots counted in the sweep and queued.
    void advanceCounting(const std::vector<std::int64_t>& ends,
                         const std::function<void(std::int64_t)>& progress);

    Settings settings_;
    std::uint32_t seed_;
    Keeping keeping_;
    Bins bins_;
    Schedule schedule_;
    std::unique_ptr<sim::State> state_;
    std::optional<MeanDistance> means_;
    sim::Tracks tracks_;
    std::vector<double> lastMeans_;
    std::deque<Snapshot> queued_;        // counted in the sweep, not yet handed back
    std::vector<int> counts_;            // theirs while the engine counts them, for each worker
    std::optional<sim::Engine> engine_;  // from the first advance; last, so that it goes first
    std::int64_t tick_ = 0;
    std::optional<std::int64_t> cutEnd_;  // the tick an interrupted cut goes to
    bool resumed_ = false;
};

}  // namespace science
