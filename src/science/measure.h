// SPDX-License-Identifier: GPL-3.0-or-later
// What a run's histogram counts: the bins, and for each asteroid the value that falls in one of
// them (its distance, its mean distance over a window of ticks, or its semi-major axis about
// the Sun).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "science/settings.h"
#include "simulation/bins.h"
#include "simulation/state.h"

namespace sim {
class Engine;
}

namespace science {

// Bins of equal width from `low` to `high` - 1, of values rounded to the nearest whole number
// (halves to even), as the window's histogram does with its 29 bins of 10 from 10 to 299.
struct Bins {
    int low = 10;
    int width = 10;
    int high = 300;      // high - low is a multiple of width
    bool named = false;  // named by their lower edge, r10, r15...; else b1, b2...

    int count() const { return (high - low) / width; }
    int edge(int k) const { return low + k * width; }  // lower edge of bin k, from 0
    // The bin that `value` falls in, or -1 for none: the engine's rule, which counts them in
    // its sweep.
    int of(double value) const { return rule().of(value); }
    sim::Bins rule() const { return {low, width, high}; }
    std::string name(int k) const;
};

Bins binsOf(const Settings& o);

// The osculating semi-major axis of asteroid i about the Sun alone (mu = msun), from its
// position and velocity relative to the Sun's; none for an orbit that is not bound.
std::optional<double> semiMajorAxis(const sim::State& s, int i);

// The snapshot ticks of a run: tick 0 with --every, every `every` ticks, and always the last.
struct Schedule {
    std::int64_t ticks;
    std::int64_t every;  // 0: the last tick only

    bool has(std::int64_t t) const {
        return t == ticks || (every > 0 && t >= 0 && t <= ticks && t % every == 0);
    }
    // The first snapshot after tick t; beyond the last, the last tick + 1.
    std::int64_t after(std::int64_t t) const {
        if (t >= ticks) {
            return ticks + 1;
        }
        return every > 0 ? std::min(ticks, (t / every + 1) * every) : ticks;
    }
};

// The mean distance from the Sun of every asteroid over the `length` ticks that end at each
// snapshot (over the ticks run so far when there are fewer; the set-up radius at tick 0).
// A running sum is kept per asteroid, and a copy of it where a window opens while another is
// still open; where none is open the sum starts again from zero, so that a window that
// overlaps no other is summed tick by tick from its first tick.
class MeanDistance {
  public:
    // With `beyond`, the windows of the snapshots that the same --every would give after the
    // last tick are summed too, as a longer run would sum them, so that a run resumed from the
    // last state can finish them; the run's own means are the same either way.
    MeanDistance(int count, std::int64_t length, Schedule schedule, bool beyond = false);

    // Whether the distances of the ticks from now to the next mark enter a window: if not they
    // need not be added.
    bool wanted() const { return !open_.empty(); }
    // The first tick after t at whose end a window opens (marks it), or beyond the run: the
    // distances are added to sums() tick by tick up to there as wanted() says.
    std::int64_t nextMark(std::int64_t t) const;
    double* sums() { return sum_.data(); }
    // Adds the distances of asteroids from..to - 1 of the tick just run, for a caller that runs
    // tick by tick; the engine adds them into sums() itself.
    void add(const sim::State& s, int from, int to);
    // At the snapshot of tick t, once its distances are added: asteroid i's mean over the window
    // that ends there.
    double mean(const sim::State& s, int i, std::int64_t t) const;
    // After tick t, once its snapshot (if any) is taken: closes the window that ends at t and
    // opens those that start after it.
    void finishTick(std::int64_t t);

    struct Window {
        std::int64_t end;          // the snapshot's tick
        std::vector<double> base;  // the running sum before its first tick; empty: zero
    };
    // What a resumed run needs: the running sums and the windows open after the last tick.
    // None of it when a window of the last snapshot alone (off --every) changed how the later
    // windows were summed: a longer run would have summed them otherwise.
    struct Held {
        std::vector<double> sum;
        std::vector<Window> open;
        bool exact = true;
    };
    Held held() const { return {sum_, open_, exact_}; }
    // Takes up the sums of `held` at the resumed run's tick.
    void resume(Held held) {
        sum_ = std::move(held.sum);
        open_ = std::move(held.open);
    }
    // Whether a window of the snapshot at `end` would open after tick `t`.
    bool opensAfter(std::int64_t end, std::int64_t t) const { return end - length_ >= t; }

  private:
    bool onEvery(std::int64_t t) const { return schedule_.every > 0 && t % schedule_.every == 0; }
    std::int64_t length_;
    Schedule schedule_;
    bool beyond_;
    bool exact_ = true;
    std::vector<double> sum_;   // sum_[i], asteroid i's distances added since the last restart
    std::vector<Window> open_;  // in order of their ends
};

// What one asteroid counts as under `measure`, at tick t.
struct Counted {
    std::vector<int> bins;  // one count per bin
    int left = 0;           // asteroids still in play
    int unbound = 0;        // in play, on an unbound orbit (semi-major axis only)
};
// Whether asteroid i is in play, as the window's status bar counts: at tick 0 every asteroid
// is; after a tick, those it advanced are, one that crossed the limit during it included.
inline bool inPlay(const sim::State& s, int i) {
    return s.nbtick == 0 ? s.rsat[i] < sim::lostDistance : s.stepped[i] != 0;
}

// With `engine`, counted on its workers (the engine's asteroids are the same 1..n).
Counted countAsteroids(const sim::State& s, int n, Measure measure, const Bins& bins,
                       const MeanDistance* means, sim::Engine* engine = nullptr);

}  // namespace science
