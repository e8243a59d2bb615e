// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the simulation: the batch program's blocked sweep per asteroid-step for several
// sizes and thread counts, the floor set by the divide and square-root units, and the
// window's tick. bench/run_scaling.sh runs the figures of the speed targets, pinned, with
// repetitions; by hand, e.g.
//   asteroides_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "science/headless.h"
#include "science/measure.h"
#include "science/output.h"
#include "simulation/engine.h"
#include "simulation/run.h"
#include "simulation/setup.h"
#include "simulation/state.h"
#include "simulation/tracks.h"

namespace {

template <class T>
double bytes(const std::vector<T>& v) {
    return static_cast<double>(v.capacity() * sizeof(T));
}

// A run of n asteroids just after START, in a state with room for exactly n, as the batch
// program makes it with its default options.
struct Run {
    explicit Run(int n) : s(n), ui(10, 200, 500, n) { sim::startRun(s, ui, 12345); }
    sim::State s;
    science::HeadlessControls ui;
};

void perStep(benchmark::State& bs, double stepsPerIteration) {
    bs.counters["per_step"] =
        benchmark::Counter(stepsPerIteration, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

// Steps of asteroids in play, counted outside the timing after each call of the engine as the
// mean of the asteroids in play before and after it (those that are lost are not computed).
struct InPlaySteps {
    InPlaySteps(const sim::State& s, int n) : s(s), n(n), left(count()) {}
    int count() const {
        int in = 0;
        for (int i = 1; i <= n; ++i) {
            in += s.rsat[i] < sim::lostDistance ? 1 : 0;
        }
        return in;
    }
    void after(benchmark::State& bs, std::int64_t ticks) {
        bs.PauseTiming();
        const int now = count();
        steps += (left + now) / 2.0 * static_cast<double>(ticks);
        left = now;
        bs.ResumeTiming();
    }
    // per_step: the time per step of an asteroid in play; left: those in play at the end.
    void report(benchmark::State& bs) const {
        bs.counters["per_step"] =
            benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        bs.counters["left"] = left;
    }
    const sim::State& s;
    int n;
    int left;
    double steps = 0;
};

// Runs `ticks` at a time through the engine, for as long as the benchmark asks.
void runEngine(benchmark::State& bs, sim::State& s, int n, sim::Engine& engine,
               std::int64_t ticks) {
    InPlaySteps steps(s, n);
    for (auto _ : bs) {
        engine.advance(ticks);
        benchmark::ClobberMemory();
        steps.after(bs, ticks);
    }
    steps.report(bs);
}

// What the batch program runs between two snapshots: the engine with its default layout and
// T workers, over one default run that goes on from iteration to iteration (so the Sun and
// Jupiter move and asteroids are lost as in the program). One iteration is one whole default
// block (2048 ticks, more for few asteroids), as in a run with no snapshot or a long --every.
// The real time counts; the
// CPU time is that of the whole process, all threads together.
void blocked(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Run run(n);
    sim::Engine engine(run.s, n, {.threads = static_cast<int>(bs.range(1))});
    runEngine(bs, run.s, n, engine, engine.layout().block);
}

// 1, 2 and every processor the benchmark may run on, each once.
std::vector<int> threadCounts() {
    const int all = sim::usableProcessors();
    std::vector<int> counts = {1};
    for (int t : {2, all}) {
        if (t > counts.back() && t <= all) {
            counts.push_back(t);
        }
    }
    return counts;
}

void blockedCases(benchmark::internal::Benchmark* b) {
    for (int n : {10000, 100000, 1000000}) {
        for (int t : threadCounts()) {
            b->Args({n, t});
        }
    }
    for (int t : {4, 8}) {
        if (t < sim::usableProcessors()) {
            b->Args({1000000, t});
        }
    }
}
BENCHMARK(blocked)
    ->Apply(blockedCases)
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The same on one thread at N = 10^4 with each vector width forced, to set beside the floor of
// its own width: the processor would pick only the widest. Timed in processor time, as the
// floor is, so that a machine shared with other work gives the same figures (the caller only
// waits for the one worker).
template <sim::Vectors vectors>
void blockedOn(benchmark::State& bs) {
    if (!sim::hasVectors(vectors)) {
        bs.SkipWithError("the processor lacks these vectors");
        return;
    }
    constexpr int n = 10000;
    Run run(n);
    sim::Engine engine(run.s, n, {.vectors = vectors});
    runEngine(bs, run.s, n, engine, engine.layout().block);
}
BENCHMARK(blockedOn<sim::Vectors::avx512>)->Name("blockedOn/512bit")->MeasureProcessCPUTime();
BENCHMARK(blockedOn<sim::Vectors::avx2>)->Name("blockedOn/256bit")->MeasureProcessCPUTime();
BENCHMARK(blockedOn<sim::Vectors::baseline>)->Name("blockedOn/baseline")->MeasureProcessCPUTime();

// The cost of watching each asteroid's closest approach to Jupiter and its last tick
// (--asteroids): one thread, the widest vectors, without and with the watch, in processor time.
// Without it the sweep is the one above; with it the target is at most a tenth more per step.
void watched(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Run run(n);
    sim::Tracks tracks(n);
    sim::Engine engine(run.s, n, {.threads = 1}, bs.range(1) != 0 ? &tracks : nullptr);
    runEngine(bs, run.s, n, engine, engine.layout().block);
}
BENCHMARK(watched)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"n", "watch"})
    ->MeasureProcessCPUTime();

// The help page's gap run (mass 200, an eccentric Jupiter, the zone 60-160) over its whole
// 1000 revolutions on one thread, with fewer asteroids: about half of them are lost on the
// way, most in the first fifty revolutions. One iteration is the whole run, in processor time.
void gapRun(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    constexpr std::int64_t ticks = 1734000;
    constexpr std::int64_t piece = 17340;  // ten revolutions between two counts
    sim::State s(n);
    InPlaySteps steps(s, n);
    for (auto _ : bs) {
        bs.PauseTiming();
        s = sim::State(n);
        sim::setUp(s, {.rmin = 60, .rmax = 160, .mass = 200, .count = n, .eccentricity = 0.1}, 1);
        sim::Engine engine(s, n, {.threads = 1});
        steps.left = n;
        bs.ResumeTiming();
        for (std::int64_t done = 0; done < ticks; done += piece) {
            engine.advance(piece);
            steps.after(bs, piece);
        }
    }
    steps.report(bs);
}
BENCHMARK(gapRun)->Arg(4000)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kSecond);

// 10^6 asteroids on each of threadCounts().
void millionOn(benchmark::internal::Benchmark* b) {
    for (int t : threadCounts()) {
        b->Args({1000000, t});
    }
}

// A snapshot of a default run of N asteroids a few ticks on (the distance histogram of the
// default bins and the asteroids left), counted on the engine's T workers as the batch program
// counts it.
void snapshot(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Run run(n);
    sim::Engine engine(run.s, n, {.threads = static_cast<int>(bs.range(1))});
    engine.advance(10);
    const science::Bins bins{10, 10, 300, false};
    for (auto _ : bs) {
        benchmark::DoNotOptimize(
            science::takeSnapshot(run.s, n, science::Measure::distance, bins, nullptr, &engine));
    }
}
BENCHMARK(snapshot)
    ->Apply(millionOn)
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One tick at a time through the engine, as a run with a snapshot at every tick goes between
// them: the cost that such a run pays beside its snapshots.
void tickByTick(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Run run(n);
    sim::Engine engine(run.s, n, {.threads = static_cast<int>(bs.range(1))});
    runEngine(bs, run.s, n, engine, 1);
}
BENCHMARK(tickByTick)
    ->Apply(millionOn)
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The floor of one asteroid-step on one core: its two square roots and two divisions, here as
// independent vsqrtpd and vdivpd on distinct registers, so that only the units' throughput
// counts. One round is four of each on whole vectors: the work of two asteroids per lane.
constexpr int floorRounds = 1024;

[[gnu::target("avx2")]] void divSqrtRounds256() {
    using V = double __attribute__((vector_size(32)));
    const V a = {12345.678, 12345.678, 12345.678, 12345.678}, b = {1, 1, 1, 1};
    V r0, r1, r2, r3, q0, q1, q2, q3;
    for (int k = 0; k < floorRounds; ++k) {
        asm volatile(
            "vsqrtpd %[a], %[r0]\n\tvdivpd %[a], %[b], %[q0]\n\t"
            "vsqrtpd %[a], %[r1]\n\tvdivpd %[a], %[b], %[q1]\n\t"
            "vsqrtpd %[a], %[r2]\n\tvdivpd %[a], %[b], %[q2]\n\t"
            "vsqrtpd %[a], %[r3]\n\tvdivpd %[a], %[b], %[q3]"
            : [r0] "=&x"(r0), [r1] "=&x"(r1), [r2] "=&x"(r2), [r3] "=&x"(r3), [q0] "=&x"(q0),
              [q1] "=&x"(q1), [q2] "=&x"(q2), [q3] "=&x"(q3)
            : [a] "x"(a), [b] "x"(b));
    }
}

[[gnu::target("avx512f")]] void divSqrtRounds512() {
    using V = double __attribute__((vector_size(64)));
    const V a = {12345.678, 12345.678, 12345.678, 12345.678,
                 12345.678, 12345.678, 12345.678, 12345.678};
    const V b = {1, 1, 1, 1, 1, 1, 1, 1};
    V r0, r1, r2, r3, q0, q1, q2, q3;
    for (int k = 0; k < floorRounds; ++k) {
        asm volatile(
            "vsqrtpd %[a], %[r0]\n\tvdivpd %[a], %[b], %[q0]\n\t"
            "vsqrtpd %[a], %[r1]\n\tvdivpd %[a], %[b], %[q1]\n\t"
            "vsqrtpd %[a], %[r2]\n\tvdivpd %[a], %[b], %[q2]\n\t"
            "vsqrtpd %[a], %[r3]\n\tvdivpd %[a], %[b], %[q3]"
            : [r0] "=&v"(r0), [r1] "=&v"(r1), [r2] "=&v"(r2), [r3] "=&v"(r3), [q0] "=&v"(q0),
              [q1] "=&v"(q1), [q2] "=&v"(q2), [q3] "=&v"(q3)
            : [a] "v"(a), [b] "v"(b));
    }
}

template <int lanes>
void divSqrtFloor(benchmark::State& bs) {
    if (!__builtin_cpu_supports(lanes == 8 ? "avx512f" : "avx2")) {
        bs.SkipWithError("the processor lacks these vectors");
        return;
    }
    for (auto _ : bs) {
        if constexpr (lanes == 8) {
            divSqrtRounds512();
        } else {
            divSqrtRounds256();
        }
    }
    perStep(bs, static_cast<double>(floorRounds) * 2 * lanes);
}
BENCHMARK(divSqrtFloor<4>)->Name("divSqrtFloor/256bit");
BENCHMARK(divSqrtFloor<8>)->Name("divSqrtFloor/512bit");
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The same floor on every processor at once, each thread doing the one-thread amount: the
// machine's own ceiling for the speed-up of the step, to which the threads' figures are held
// (the divide units slow down when every processor is busy). Real time, the threads started
// once.
void divSqrtFloorThreads(benchmark::State& bs) {
    if (!__builtin_cpu_supports("avx512f")) {
        bs.SkipWithError("the processor lacks these vectors");
        return;
    }
    const int threads = static_cast<int>(bs.range(0));
    constexpr int calls = 1024;  // of divSqrtRounds512 per thread and iteration: about 15 ms
    const auto share = [] {
        for (int c = 0; c < calls; ++c) {
            divSqrtRounds512();
        }
    };
    // The benchmark's thread takes a share too, so that no thread waits on a busy processor.
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t round = 0;  // shares handed out, or ~0 to stop
    int finished = 0;
    std::vector<std::jthread> pool;
    for (int k = 1; k < threads; ++k) {
        pool.emplace_back([&] {
            std::uint64_t seen = 0;
            std::unique_lock lock(mutex);
            for (;;) {
                changed.wait(lock, [&] { return round != seen; });
                if (round == ~std::uint64_t{0}) {
                    return;
                }
                seen = round;
                lock.unlock();
                share();
                lock.lock();
                ++finished;
                changed.notify_all();
            }
        });
    }
    for (auto _ : bs) {
        {
            std::lock_guard lock(mutex);
            ++round;
            finished = 0;
        }
        changed.notify_all();
        share();
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finished == threads - 1; });
    }
    {
        std::lock_guard lock(mutex);
        round = ~std::uint64_t{0};
    }
    changed.notify_all();
    // Per asteroid of all the threads' work, as the blocked sweep's figures are.
    perStep(bs, static_cast<double>(floorRounds) * 2 * 8 * calls * threads);
}
BENCHMARK(divSqrtFloorThreads)
    ->Name("divSqrtFloor/512bit/threads")
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int t : threadCounts()) {
            b->Arg(t);
        }
    })
    ->UseRealTime();
#endif

// The window's sweep of the asteroids within one tick, as mvtsat runs it. The Sun and Jupiter
// stay put between iterations, which changes nothing to the cost: lost or not, every asteroid
// is computed.
void asteroidStep(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Run run(n);
    sim::mvtjup(run.s);
    for (auto _ : bs) {
        benchmark::DoNotOptimize(sim::mvtsat(run.s, n));
        benchmark::ClobberMemory();
    }
    bs.SetItemsProcessed(bs.iterations() * n);
    perStep(bs, n);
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
