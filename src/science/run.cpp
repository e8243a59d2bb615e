// SPDX-License-Identifier: GPL-3.0-or-later
// A run's way from its set-up through its snapshots.
#include "science/run.h"

#include <algorithm>

#include "simulation/setup.h"

namespace science {

Run::Run(const Settings& settings, std::uint32_t seed, Keeping keeping)
    : settings_(settings),
      seed_(seed),
      keeping_(keeping),
      bins_(binsOf(settings)),
      schedule_{settings.ticks, settings.every},
      state_(std::make_unique<sim::State>(settings.count)) {
    sim::setUp(*state_, setUpOf(settings_), seed_);
    if (settings_.measure == Measure::meanDistance) {
        means_.emplace(settings_.count, meanOverTicks(settings_), schedule_,
                       keeping_.windowsBeyond);
    }
    if (keeping_.tracks || settings_.rules.any()) {
        tracks_ = sim::Tracks(settings_.count);
    }
}

Run::~Run() = default;

void Run::resume(std::int64_t tick, const std::function<void(sim::State&, sim::Tracks&)>& takeUp,
                 std::optional<MeanDistance::Held> held) {
    takeUp(*state_, tracks_);
    tick_ = tick;
    resumed_ = true;
    if (means_ && held) {
        means_->resume(std::move(*held));
        means_->finishTick(tick_);  // opens the windows that start right after the cut
    }
}

Snapshot Run::snapshot() {
    if (keeping_.lastMeans && means_ && tick_ == schedule_.ticks) {
        lastMeans_.assign(settings_.count + 1, 0.0);
        for (int i = 1; i <= settings_.count; ++i) {
            lastMeans_[i] = means_->mean(*state_, i, tick_);
        }
    }
    return takeSnapshot(*state_, settings_.count, settings_.measure, bins_, means(),
                        engine_ ? &*engine_ : nullptr);
}

std::optional<Snapshot> Run::initialSnapshot() {
    if (tick_ != 0 || resumed_ || !schedule_.has(0)) {
        return std::nullopt;
    }
    return snapshot();
}

void Run::start() {
    if (!engine_) {
        const int threads = settings_.threads > 0 ? settings_.threads : sim::usableProcessors();
        engine_.emplace(*state_, settings_.count, sim::EngineLayout{.threads = threads}, &tracks_,
                        settings_.rules);
    }
}

std::optional<Snapshot> Run::advance(std::int64_t maxTicks,
                                     const std::function<void(std::int64_t)>& progress) {
    if (finished() || maxTicks < 1) {
        return std::nullopt;
    }
    start();
    // The engine gives the state of the window's tick-by-tick run, looked at only at the
    // snapshots, so a block goes to the next snapshot in one call; it is cut also where a
    // window of the mean distance opens, since the distances are summed from there.
    std::int64_t next = schedule_.after(tick_);
    if (means_) {
        next = std::min(next, means_->nextMark(tick_));
    }
    next = std::min(next, tick_ + std::min(maxTicks, schedule_.ticks - tick_));
    double* sums = means_ && means_->wanted() ? means_->sums() : nullptr;
    const std::int64_t from = tick_;
    engine_->advance(next - from, sums, [&](std::int64_t done) {
        if (progress) {
            progress(from + done);
        }
    });
    tick_ = next;
    std::optional<Snapshot> snap;
    if (schedule_.has(tick_)) {
        snap = snapshot();
    }
    if (means_) {
        means_->finishTick(tick_);
    }
    return snap;
}

}  // namespace science
