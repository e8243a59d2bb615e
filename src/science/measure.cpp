// SPDX-License-Identifier: GPL-3.0-or-later
// Bins, semi-major axes and mean distances of a run's histogram.
#include "science/measure.h"

#include <algorithm>
#include <cmath>

#include "simulation/engine.h"
#include "simulation/step.h"

namespace science {

std::string Bins::name(int k) const {
    std::string text(1, named ? 'r' : 'b');
    text += std::to_string(named ? edge(k) : k + 1);
    return text;
}

Bins binsOf(const Settings& o) {
    return {o.rangeLow, o.binWidth, o.rangeHigh, o.binsGiven};
}

std::optional<double> semiMajorAxis(const sim::State& s, int i) {
    const double dx = s.xsat[i] - s.xsun, dy = s.ysat[i] - s.ysun;
    const double vx = s.vxsat[i] - s.vxsun, vy = s.vysat[i] - s.vysun;
    const double mu = s.msun;
    // Vis-viva: 1 / a = 2 / r - v^2 / mu, zero or negative for an orbit that is not bound.
    const double inverse = 2 / std::sqrt(dx * dx + dy * dy) - (vx * vx + vy * vy) / mu;
    if (!(inverse > 0)) {
        return std::nullopt;
    }
    return 1 / inverse;
}

MeanDistance::MeanDistance(int count, std::int64_t length, Schedule schedule, bool beyond)
    : length_(length), schedule_(schedule), beyond_(beyond), sum_(count + 1) {
    // The snapshots whose windows reach back to the set-up open now, from a sum of zero.
    const std::int64_t reach = beyond_ ? length_ : std::min(length_, schedule_.ticks);
    for (std::int64_t t = schedule_.every; schedule_.every > 0 && t <= reach;
         t += schedule_.every) {
        open_.push_back({t, {}});
    }
    if (schedule_.ticks >= 1 && schedule_.ticks <= reach && !onEvery(schedule_.ticks)) {
        // In order of the ends, among those of --every.
        auto at = open_.begin();
        while (at != open_.end() && at->end < schedule_.ticks) {
            ++at;
        }
        open_.insert(at, {schedule_.ticks, {}});
    }
}

std::int64_t MeanDistance::nextMark(std::int64_t t) const {
    const std::int64_t end = schedule_.after(t + length_);
    if (end <= schedule_.ticks) {
        return end - length_;
    }
    if (beyond_ && schedule_.every > 0) {
        // The next window of --every past the last tick, if it opens before that tick.
        const std::int64_t next = ((t + length_) / schedule_.every + 1) * schedule_.every;
        if (next - length_ <= schedule_.ticks) {
            return next - length_;
        }
    }
    return schedule_.ticks + 1;
}

void MeanDistance::add(const sim::State& s, int from, int to) {
    for (int i = from; i < to; ++i) {
        sum_[i] += s.rsat[i];
    }
}

double MeanDistance::mean(const sim::State& s, int i, std::int64_t t) const {
    if (t == 0 || open_.empty() || open_.front().end != t) {
        return s.rsat[i];
    }
    const std::vector<double>& base = open_.front().base;
    const double sum = base.empty() ? sum_[i] : sum_[i] - base[i];
    return sum / static_cast<double>(std::min(t, length_));
}

void MeanDistance::finishTick(std::int64_t t) {
    if (!open_.empty() && open_.front().end == t) {
        open_.erase(open_.begin());
    }
    const std::int64_t end = t + length_;
    if (std::any_of(open_.begin(), open_.end(), [end](const Window& w) { return w.end == end; })) {
        return;  // opened already, by the run that a resumed one goes on with
    }
    const bool wantedBeyond = beyond_ && end > schedule_.ticks && onEvery(end);
    if (t < 1 || (!wantedBeyond && (end > schedule_.ticks || !schedule_.has(end)))) {
        return;
    }
    // Where only windows off --every are open, a run that went on would have none open here
    // and start its sums again: the sums kept beyond the last tick are then not its.
    if (beyond_ && onEvery(end) && !open_.empty() &&
        std::none_of(open_.begin(), open_.end(),
                     [this](const Window& w) { return onEvery(w.end); })) {
        exact_ = false;
    }
    if (open_.empty()) {
        // Nothing reads the sum: start it again, so that this window is a plain sum.
        std::fill(sum_.begin(), sum_.end(), 0.0);
        open_.push_back({end, {}});
    } else {
        open_.push_back({end, sum_});
    }
}

// Asteroids lo..hi-1 added to `into`, counted apart first so that workers counting side by side
// do not write to the same lines of memory for every asteroid.
static void countRange(const sim::State& s, int lo, int hi, Measure measure, const Bins& bins,
                       const MeanDistance* means, Counted& into) {
    Counted c;
    c.bins.assign(bins.count(), 0);
    for (int i = lo; i < hi; ++i) {
        if (!inPlay(s, i)) {
            continue;
        }
        ++c.left;
        double value = s.rsat[i];
        if (measure == Measure::meanDistance && means != nullptr) {
            value = means->mean(s, i, s.nbtick);
        } else if (measure == Measure::semiMajorAxis) {
            const auto a = semiMajorAxis(s, i);
            if (!a) {
                ++c.unbound;
                continue;
            }
            value = *a;
        }
        if (const int k = bins.of(value); k >= 0) {
            ++c.bins[k];
        }
    }
    into.left += c.left;
    into.unbound += c.unbound;
    for (std::size_t k = 0; k < c.bins.size(); ++k) {
        into.bins[k] += c.bins[k];
    }
}

Counted countAsteroids(const sim::State& s, int n, Measure measure, const Bins& bins,
                       const MeanDistance* means, sim::Engine* engine) {
    n = std::clamp(n, 0, s.capacity);
    Counted c;
    c.bins.assign(bins.count(), 0);
    if (engine == nullptr) {
        countRange(s, 1, n + 1, measure, bins, means, c);
        return c;
    }
    // Counts of its own for each worker, added up afterwards: whole numbers, so the same
    // whatever the threads.
    std::vector<Counted> each(engine->layout().threads + 1, c);
    engine->forEachPiece([&](int lo, int hi, int worker) {
        countRange(s, lo, std::min(hi, n + 1), measure, bins, means, each[worker]);
    });
    for (const Counted& w : each) {
        c.left += w.left;
        c.unbound += w.unbound;
        for (std::size_t k = 0; k < c.bins.size(); ++k) {
            c.bins[k] += w.bins[k];
        }
    }
    return c;
}

}  // namespace science
