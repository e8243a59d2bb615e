// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the simulation: the asteroid step per asteroid, and one whole tick as the window and
// the batch program run it. Run a Release build with repetitions, e.g.
//   asteroides_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>

#include "batch/headless.h"
#include "simulation/run.h"
#include "simulation/state.h"

namespace {

template <class T>
double bytes(const std::vector<T>& v) {
    return static_cast<double>(v.capacity() * sizeof(T));
}

// A default run of n asteroids just after START, in a state with room for exactly n.
struct Run {
    explicit Run(int n) : s(n), ui(10, 200, 500, n) { sim::startRun(s, ui, 12345); }
    sim::State s;
    batch::HeadlessControls ui;
};

// One asteroid-step is the whole of mvtsat's work for one asteroid: two pulls, the velocity,
// the position and the distance. The Sun and Jupiter stay put between iterations, which
// changes nothing to the cost: lost or not, every asteroid is computed.
void asteroidStep(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Run run(n);
    sim::mvtjup(run.s);
    for (auto _ : bs) {
        benchmark::DoNotOptimize(sim::mvtsat(run.s, n));
        benchmark::ClobberMemory();
    }
    bs.SetItemsProcessed(bs.iterations() * n);
    // Time per asteroid-step, the figure the speed target is set in.
    bs.counters["per_step"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const sim::State& s = run.s;
    bs.counters["state_MB"] =
        (sizeof s + bytes(s.axsat) + bytes(s.aysat) + bytes(s.vxsat) + bytes(s.vysat) +
         bytes(s.xsat) + bytes(s.ysat) + bytes(s.rsat) + bytes(s.angsat) + bytes(s.stepped)) /
        1e6;
}
BENCHMARK(asteroidStep)->Arg(300)->Arg(100000);

// A whole timer event without a window: the Sun-Jupiter step, the panel texts (made, then
// dropped by the headless controls) and the asteroids, over the first revolution of a default
// run (the run is set up again every 1734 ticks, outside the timing).
void wholeTick(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    auto run = std::make_unique<Run>(n);
    for (auto _ : bs) {
        if (run->s.nbtick == 1734) {
            bs.PauseTiming();
            run = std::make_unique<Run>(n);
            bs.ResumeTiming();
        }
        sim::tick(run->s, run->ui);
        benchmark::ClobberMemory();
    }
    bs.SetItemsProcessed(bs.iterations());
}
BENCHMARK(wholeTick)->Arg(300);

// The same late in a run, 75 revolutions on, when about half the asteroids are lost: each
// tick then also hides every lost asteroid's marker again.
void wholeTickLate(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Run run(n);
    for (int t = 0; t < 130000; ++t) {
        sim::tick(run.s, run.ui);
    }
    int left = 0;
    for (int i = 1; i <= n; ++i) {
        left += run.s.rsat[i] < sim::lostDistance ? 1 : 0;
    }
    for (auto _ : bs) {
        sim::tick(run.s, run.ui);
        benchmark::ClobberMemory();
    }
    bs.SetItemsProcessed(bs.iterations());
    bs.counters["left"] = left;
}
BENCHMARK(wholeTickLate)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
