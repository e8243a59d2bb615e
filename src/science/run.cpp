// SPDX-License-Identifier: GPL-3.0-or-later
// A run's way from its set-up through its snapshots.
#include "science/run.h"

#include <algorithm>

#include "science/memory.h"
#include "simulation/run.h"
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

void Run::advanceCounting(const std::vector<std::int64_t>& ends,
                          const std::function<void(std::int64_t)>& progress) {
    sim::Looks looks;
    looks.bins = bins_.rule();
    for (const std::int64_t end : ends) {
        looks.after.push_back(end - tick_);
    }
    // Each row: the bins, the asteroids in none of them, those in play.
    const auto row = static_cast<std::size_t>(looks.rowLength());
    const std::size_t marks = ends.size();
    const std::size_t workers = static_cast<std::size_t>(engine_->layout().threads) + 1;
    counts_.assign(workers * marks * row, 0);
    looks.counts = counts_.data();
    const std::int64_t from = tick_;
    const std::int64_t nbtick = state_->nbtick;
    engine_->advance(
        ends.back() - from, nullptr,
        [&](std::int64_t done) {
            if (progress) {
                progress(from + done);
            }
        },
        &looks);
    tick_ = ends.back();
    // Each row holds the changes since the snapshot before. Whole numbers, added in any order:
    // the same whatever the threads.
    const int nb = bins_.count();
    std::vector<int> sum(row, 0);
    for (std::size_t m = 0; m < marks; ++m) {
        for (std::size_t w = 0; w < workers; ++w) {
            const int* at = counts_.data() + (w * marks + m) * row;
            for (std::size_t k = 0; k < row; ++k) {
                sum[k] += at[k];
            }
        }
        const std::int64_t tick = nbtick + looks.after[m];
        queued_.push_back({tick, sim::revolutions(*state_, tick), sum[nb + 1], 0,
                           std::vector<int>(sum.begin(), sum.begin() + nb)});
    }
}

std::optional<Snapshot> Run::advance(std::int64_t maxTicks,
                                     const std::function<void(std::int64_t)>& progress,
                                     const std::atomic<bool>* interrupt) {
    if (!queued_.empty()) {
        Snapshot snap = std::move(queued_.front());
        queued_.pop_front();
        return snap;
    }
    if (finished() || maxTicks < 1) {
        return std::nullopt;
    }
    start();
    // Snapshots of the distance that come more than once in a block of the engine are counted
    // in its sweep, each chunk of asteroids counted at their ticks while it is in a worker's
    // cache; the counts take room for every snapshot of the block on every worker, so that a
    // run with many bins takes fewer snapshots at a time.
    const std::int64_t reach =
        tick_ + std::min({maxTicks, schedule_.ticks - tick_,
                          static_cast<std::int64_t>(engine_->layout().block)});
    if (!cutEnd_ && settings_.measure == Measure::distance &&
        schedule_.after(schedule_.after(tick_)) <= reach) {
        const std::uint64_t each = looksBytesEach(bins_.count(), engine_->layout().threads);
        const auto most = static_cast<std::size_t>(std::max<std::uint64_t>(1, looksBytes / each));
        std::vector<std::int64_t> ends;
        for (std::int64_t t = schedule_.after(tick_); t <= reach && ends.size() < most;
             t = schedule_.after(t)) {
            ends.push_back(t);
        }
        advanceCounting(ends, progress);
        return advance(maxTicks, progress, interrupt);
    }
    // The engine gives the state of the window's tick-by-tick run, looked at only at the
    // snapshots, so a block goes to the next snapshot in one call; it is cut also where a
    // window of the mean distance opens, since the distances are summed from there.
    std::int64_t next = schedule_.after(tick_);
    if (means_) {
        next = std::min(next, means_->nextMark(tick_));
    }
    next = std::min(next, tick_ + std::min(maxTicks, schedule_.ticks - tick_));
    // An interrupted cut is made again with the same arguments, which the engine requires.
    next = cutEnd_.value_or(next);
    double* sums = means_ && means_->wanted() ? means_->sums() : nullptr;
    const std::int64_t from = tick_;
    const bool through = engine_->advance(
        next - from, sums,
        [&](std::int64_t done) {
            if (progress) {
                progress(from + done);
            }
        },
        nullptr, interrupt);
    if (!through) {
        cutEnd_ = next;
        return std::nullopt;
    }
    cutEnd_.reset();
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
