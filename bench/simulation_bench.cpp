// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the simulation: the batch program's blocked sweep per asteroid-step for several
// sizes and thread counts, the floor set by the divide and square-root units, and the
// window's tick. bench/run_scaling.sh runs the figures of the speed targets, pinned, with
// repetitions; by hand, e.g.
//   asteroides_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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

// Asteroids 1..n not lost.
int countInPlay(const sim::State& s, int n) {
    int in = 0;
    for (int i = 1; i <= n; ++i) {
        in += s.rsat[i] < sim::lostDistance ? 1 : 0;
    }
    return in;
}

// Steps of asteroids in play, counted outside the timing after each call of the engine as the
// mean of the asteroids in play before and after it (those that are lost are not computed).
struct InPlaySteps {
    InPlaySteps(const sim::State& s, int n) : s(s), n(n), left(count()) {}
    int count() const { return countInPlay(s, n); }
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

// A million asteroids on every processor in calls of T ticks, as the laboratory advances them in
// cuts: each call takes the whole state through the memory once more (a chunk is copied into a
// worker's scratch and back) and ends at a barrier, which a block of the batch program's length
// pays once. Set beside T = 1760 (a snapshot a revolution), per_step tells what a cut costs.
void cuts(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Run run(n);
    sim::Engine engine(run.s, n, {.threads = sim::usableProcessors()});
    runEngine(bs, run.s, n, engine, bs.range(1));
}
BENCHMARK(cuts)
    ->ArgsProduct({{1000000}, {60, 120, 240, 480, 960, 1760}})
    ->ArgNames({"n", "ticks"})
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
// Calls of divSqrtRounds512 per thread in one share of the floor on many threads: about 15 ms.
constexpr int floorCalls = 1024;
void floorShare() {
    for (int c = 0; c < floorCalls; ++c) {
        divSqrtRounds512();
    }
}
// Asteroid-steps' worth of floor in one share.
constexpr double floorShareSteps = static_cast<double>(floorRounds) * 2 * 8 * floorCalls;

// The floor on `threads` threads at once, each doing one share a round: the calling thread and
// threads - 1 of its own, started once.
class FloorPool {
  public:
    explicit FloorPool(int threads) : threads_(threads) {
        for (int k = 1; k < threads; ++k) {
            pool_.emplace_back([this] {
                std::uint64_t seen = 0;
                std::unique_lock lock(mutex_);
                for (;;) {
                    changed_.wait(lock, [&] { return round_ != seen; });
                    if (round_ == ~std::uint64_t{0}) {
                        return;
                    }
                    seen = round_;
                    lock.unlock();
                    floorShare();
                    lock.lock();
                    ++finished_;
                    changed_.notify_all();
                }
            });
        }
    }
    ~FloorPool() {
        {
            std::lock_guard lock(mutex_);
            round_ = ~std::uint64_t{0};
        }
        changed_.notify_all();
    }
    // One round; the calling thread takes a share too, so that no thread waits on a busy
    // processor.
    void round() {
        {
            std::lock_guard lock(mutex_);
            ++round_;
            finished_ = 0;
        }
        changed_.notify_all();
        floorShare();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_ == threads_ - 1; });
    }
    // Asteroid-steps' worth of floor in a round, of all the threads together.
    double steps() const { return floorShareSteps * threads_; }

  private:
    int threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t round_ = 0;  // rounds handed out, or ~0 to stop
    int finished_ = 0;
    std::vector<std::jthread> pool_;
};

// The same floor on every processor at once, each thread doing the one-thread amount: the
// machine's own ceiling for the speed-up of the step, to which the threads' figures are held
// (the divide units slow down when every processor is busy). Real time, the threads started
// once.
void divSqrtFloorThreads(benchmark::State& bs) {
    if (!__builtin_cpu_supports("avx512f")) {
        bs.SkipWithError("the processor lacks these vectors");
        return;
    }
    FloorPool pool(static_cast<int>(bs.range(0)));
    for (auto _ : bs) {
        pool.round();
    }
    // Per asteroid of all the threads' work, as the blocked sweep's figures are.
    perStep(bs, pool.steps());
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

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Paired turns, for the ratios of the speed targets on a machine whose load comes and goes: a
// case and its reference timed one right after the other on the same processors, the order
// swapped from turn to turn, and each turn's ratio kept. One iteration is one turn; the median
// of the turns' ratios is the figure, where a ratio of two medians taken seconds apart may
// set a busy moment against a quiet one.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A default run of n asteroids with an engine of its own, watched or not.
struct EngineRun {
    EngineRun(int n, sim::EngineLayout layout, bool watch = false)
        : run(n),
          tracks(watch ? sim::Tracks(n) : sim::Tracks()),
          engine(run.s, n, layout, &tracks),
          n(n) {}
    // One default block timed by `clock`, in seconds per step of an asteroid in play.
    double block(double (*clock)(), const sim::Looks* looks = nullptr) {
        const int before = countInPlay(run.s, n);
        // Long enough for the workers of the block before, which may be the other engine's,
        // to stop looking for their next one: their wait is not this block's.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double start = clock();
        engine.advance(engine.layout().block, nullptr, {}, looks);
        seconds = clock() - start;
        const int after = countInPlay(run.s, n);
        return seconds / ((before + after) / 2.0 * static_cast<double>(engine.layout().block));
    }
    Run run;
    sim::Tracks tracks;
    sim::Engine engine;
    int n;
    double seconds = 0;  // that the last block took
};

// Rounds of the floor, each worth `steps` asteroid-steps, for at least `seconds` (one round at
// least) by `clock`, so that a turn's two halves last alike and see the same stretch of the
// machine's load: seconds per asteroid-step.
template <class Round>
double floorFor(Round&& round, double steps, double (*clock)(), double seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double start = clock();
    int rounds = 0;
    double spent = 0;
    do {
        round();
        ++rounds;
        spent = clock() - start;
    } while (spent < seconds);
    return spent / (rounds * steps);
}

// The same with one share on each of `pool`'s threads a round.
double floorFor(FloorPool& pool, double (*clock)(), double seconds) {
    return floorFor([&] { pool.round(); }, pool.steps(), clock, seconds);
}

// Each turn's figures, by name, and their medians as the benchmark's counters.
class Turns {
  public:
    void add(const char* name, double v) { seen_[name].push_back(v); }
    void report(benchmark::State& bs) {
        for (auto& [name, v] : seen_) {
            std::sort(v.begin(), v.end());
            const std::size_t k = v.size();
            bs.counters[name] = k % 2 == 1 ? v[k / 2] : (v[k / 2 - 1] + v[k / 2]) / 2;
        }
        for (const char* name : {"ratio", "share"}) {
            if (const auto at = seen_.find(name); at != seen_.end()) {
                bs.counters[std::string(name) + "_low"] = at->second.front();
                bs.counters[std::string(name) + "_high"] = at->second.back();
            }
        }
    }

  private:
    std::map<std::string, std::vector<double>> seen_;
};

// Turns of `kase` and `reference`, each giving seconds per step, one first in a turn and the
// other in the next: ratio (case over reference), and each one's figure in ns by the name given.
template <class Case, class Reference>
void pairTurns(benchmark::State& bs, Case&& kase, const char* caseName, Reference&& reference,
               const char* referenceName) {
    Turns turns;
    bool caseFirst = false;
    for (auto _ : bs) {
        const double start = realSeconds();
        double c = 0, r = 0;
        if (caseFirst) {
            c = kase();
            r = reference();
        } else {
            r = reference();
            c = kase();
        }
        turns.add("ratio", c / r);
        turns.add(caseName, c * 1e9);
        turns.add(referenceName, r * 1e9);
        bs.SetIterationTime(realSeconds() - start);
        caseFirst = !caseFirst;
    }
    turns.report(bs);
}

// The watch against none, n asteroids on one thread, in processor time: ratio is the cost of
// watching per step (at most 1.1).
void pairedWatch(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    EngineRun plain(n, {.threads = 1}), kept(n, {.threads = 1}, true);
    pairTurns(
        bs, [&] { return kept.block(processSeconds); }, "watched_ns",
        [&] { return plain.block(processSeconds); }, "plain_ns");
}
BENCHMARK(pairedWatch)->Arg(10000)->Arg(100000)->ArgName("n")->UseManualTime();

// A snapshot's histogram at every tick of a block against none, as the batch program's
// --every 1 counts them, n asteroids on all the threads the process may use, in real time:
// ratio is the run's time with the snapshots over its time without (at most 1.5 at 10^6).
void pairedLooks(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    const sim::EngineLayout layout{.threads = sim::usableProcessors()};
    EngineRun plain(n, layout), counted(n, layout);
    const int ticks = counted.engine.layout().block;
    sim::Looks looks;
    for (int t = 1; t <= ticks; ++t) {
        looks.after.push_back(t);
    }
    const int workers = counted.engine.layout().threads + 1;
    std::vector<int> counts(static_cast<std::size_t>(workers) * ticks * looks.rowLength());
    looks.counts = counts.data();
    pairTurns(
        bs,
        [&] {
            std::fill(counts.begin(), counts.end(), 0);
            return counted.block(realSeconds, &looks);
        },
        "every_tick_ns", [&] { return plain.block(realSeconds); }, "none_ns");
}
BENCHMARK(pairedLooks)->Arg(10000)->Arg(1000000)->ArgName("n")->UseManualTime();

// A vector width forced at N = 10^4 on one thread against the floor of that width, in
// processor time: ratio is the sweep's per step over its floor (at most 1.15 at 512 bits, 1.2
// at 256).
template <sim::Vectors vectors>
void pairedWidth(benchmark::State& bs) {
    if (!sim::hasVectors(vectors)) {
        bs.SkipWithError("the processor lacks these vectors");
        return;
    }
    EngineRun sweep(10000, {.vectors = vectors});
    FloorPool one(1);
    pairTurns(
        bs, [&] { return sweep.block(processSeconds); }, "sweep_ns",
        [&] {
            if (vectors == sim::Vectors::avx512) {
                return floorFor(one, processSeconds, sweep.seconds);
            }
            const auto round = [] {
                for (int c = 0; c < floorCalls; ++c) {
                    divSqrtRounds256();
                }
            };
            return floorFor(round, static_cast<double>(floorRounds) * 2 * 4 * floorCalls,
                            processSeconds, sweep.seconds);
        },
        "floor_ns");
}
BENCHMARK(pairedWidth<sim::Vectors::avx512>)->Name("pairedWidth/512bit")->UseManualTime();
BENCHMARK(pairedWidth<sim::Vectors::avx2>)->Name("pairedWidth/256bit")->UseManualTime();

// Keeps the calling thread, and so the threads it starts from then on, to the first `count`
// processors of the mask it had at the first call.
void keepToFirst(int count) {
    static const cpu_set_t all = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        return set;
    }();
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < count; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &set);
            ++kept;
        }
    }
    sched_setaffinity(0, sizeof set, &set);
}

// N = 10^4 on 1, 2 and every processor, each engine's workers kept to the first processors as
// the engine keeps them where the mask fits, and the floor on 1 and every processor, in real
// time: speedup_2 (at least 1.85) and share, the speed-up on every processor over the ceiling
// measured in the same turn (at least 0.9).
void pairedThreads(benchmark::State& bs) {
    constexpr int n = 10000;
    const int all = sim::usableProcessors();
    if (all < 3) {
        bs.SkipWithError("fewer than three processors");
        return;
    }
    keepToFirst(1);
    EngineRun one(n, {.threads = 1});
    FloorPool floorOne(1);
    keepToFirst(2);
    EngineRun two(n, {.threads = 2});
    keepToFirst(all);
    EngineRun every(n, {.threads = all});
    FloorPool floorAll(all);
    Turns turns;
    bool oneFirst = false;
    for (auto _ : bs) {
        const double start = realSeconds();
        double t1 = 0, c1 = 0;
        const auto ones = [&] {
            keepToFirst(1);
            t1 = one.block(realSeconds);
            c1 = floorFor(floorOne, realSeconds, one.seconds);
            keepToFirst(all);
        };
        if (oneFirst) {
            ones();
        }
        const double t2 = two.block(realSeconds);
        const double tAll = every.block(realSeconds);
        const double cAll = floorFor(floorAll, realSeconds, every.seconds);
        if (!oneFirst) {
            ones();
        }
        turns.add("speedup_2", t1 / t2);
        turns.add("speedup_all", t1 / tAll);
        turns.add("ceiling", c1 / cAll);
        turns.add("share", (t1 / tAll) / (c1 / cAll));
        bs.SetIterationTime(realSeconds() - start);
        oneFirst = !oneFirst;
    }
    turns.report(bs);
}
BENCHMARK(pairedThreads)->UseManualTime();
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
