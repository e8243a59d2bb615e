// SPDX-License-Identifier: GPL-3.0-or-later
// The blocked, threaded sweep against the window's tick, bit for bit, however the work is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <mutex>

#include "simulation/engine.h"
#include "simulation/fake_controls.h"
#include "simulation/run.h"

namespace {

using simtest::FakeControls;

constexpr int runTicks = 20000;

// Jupiter at its heaviest beside a zone that reaches it: asteroids are lost during the run.
FakeControls lossyBars() {
    FakeControls ui;
    ui.bars[sim::Bar::massejup] = 1000;
    ui.bars[sim::Bar::trakmin] = 150;
    ui.bars[sim::Bar::trakmax] = 250;
    ui.bars[sim::Bar::nbastero] = 300;
    ui.shown = false;
    return ui;
}

sim::State setUp() {
    FakeControls ui = lossyBars();
    sim::State s;
    sim::startRun(s, ui, 31);
    return s;
}

// The window's way: one tick after another, and the running sum of every rsat they leave.
struct Reference {
    sim::State s = setUp();
    std::vector<double> rsatSum = std::vector<double>(s.capacity + 1);
    Reference() {
        FakeControls ui = lossyBars();
        for (int t = 0; t < runTicks; ++t) {
            sim::tick(s, ui);
            for (int i = 1; i <= s.capacity; ++i) {
                rsatSum[i] += s.rsat[i];
            }
        }
    }
};

const Reference& reference() {
    static const Reference r;
    return r;
}

template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

void expectSameState(const sim::State& a, const sim::State& b) {
    const double ja[] = {a.xjup, a.yjup,  a.vxjup, a.vyjup,  a.xsun,
                         a.ysun, a.vxsun, a.vysun, a.sinjup, a.cosjup};
    const double jb[] = {b.xjup, b.yjup,  b.vxjup, b.vyjup,  b.xsun,
                         b.ysun, b.vxsun, b.vysun, b.sinjup, b.cosjup};
    EXPECT_EQ(std::memcmp(ja, jb, sizeof ja), 0) << "the Sun and Jupiter";
    EXPECT_EQ(a.nbtick, b.nbtick);
    EXPECT_TRUE(sameBytes(a.xsat, b.xsat));
    EXPECT_TRUE(sameBytes(a.ysat, b.ysat));
    EXPECT_TRUE(sameBytes(a.vxsat, b.vxsat));
    EXPECT_TRUE(sameBytes(a.vysat, b.vysat));
    EXPECT_TRUE(sameBytes(a.axsat, b.axsat));
    EXPECT_TRUE(sameBytes(a.aysat, b.aysat));
    EXPECT_TRUE(sameBytes(a.rsat, b.rsat));
    EXPECT_TRUE(sameBytes(a.stepped, b.stepped)) << "asteroids in play at the last tick";
}

TEST(EngineReference, LosesAsteroidsDuringTheRun) {
    const sim::State& s = reference().s;
    const auto lost = std::count_if(s.rsat.begin() + 1, s.rsat.end(),
                                    [](double r) { return r >= sim::lostDistance; });
    // Otherwise the comparisons below would not cover the loss rule.
    EXPECT_GT(lost, 0);
    EXPECT_LT(lost, s.capacity);
}

// The step one asteroid at a time in plain scalar code, the tick's order: the vectorised
// clones that the processor picks must give the same bits.
[[gnu::optimize("no-tree-vectorize")]] void scalarTick(sim::State& s) {
    sim::mvtjup(s);
    ++s.nbtick;
    const sim::Pullers b = sim::pullers(s);
    const sim::StepConstants c = sim::stepConstants(s);
    for (int i = 1; i <= s.capacity; ++i) {
        s.stepped[i] = s.rsat[i] < sim::lostDistance;
        const sim::Asteroid a = sim::stepAsteroid(
            b, c,
            {s.axsat[i], s.aysat[i], s.vxsat[i], s.vysat[i], s.xsat[i], s.ysat[i], s.rsat[i]});
        s.axsat[i] = a.ax;
        s.aysat[i] = a.ay;
        s.vxsat[i] = a.vx;
        s.vysat[i] = a.vy;
        s.xsat[i] = a.x;
        s.ysat[i] = a.y;
        s.rsat[i] = a.r;
    }
}

TEST(EngineReference, ScalarStepsGiveTheVectorisedTicksBits) {
    sim::State s = setUp();
    for (int t = 0; t < runTicks; ++t) {
        scalarTick(s);
    }
    expectSameState(s, reference().s);
}

struct LayoutCase {
    const char* name;
    sim::EngineLayout layout;
    int piece;  // ticks per call of advance, as a run between snapshots
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class EngineLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(EngineLayouts, GiveTheTicksStateToTheBit) {
    sim::State s = setUp();
    sim::Engine engine(s, s.capacity, GetParam().layout);
    for (int done = 0; done < runTicks; done += GetParam().piece) {
        engine.advance(std::min(GetParam().piece, runTicks - done));
    }
    expectSameState(s, reference().s);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, EngineLayouts,
    testing::Values(LayoutCase{"one_thread_default", {1, 512, 2048}, runTicks},
                    LayoutCase{"chunks_sized_for_five_threads", {5, 0, 2048}, runTicks},
                    LayoutCase{"two_threads_chunk_of_one", {2, 1, 64}, runTicks},
                    LayoutCase{"three_threads_block_past_the_run", {3, 64, 50000}, runTicks},
                    LayoutCase{"seven_threads_uneven", {7, 37, 333}, 1999},
                    LayoutCase{"more_threads_than_chunks", {7, 128, 2048}, runTicks},
                    LayoutCase{"block_of_one_tick", {4, 100, 1}, 7},
                    LayoutCase{"pieces_shorter_than_blocks", {2, 256, 4096}, 1013}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Each vector width the sweeps are built for, forced, against the tick's own width.
class EngineVectors : public testing::TestWithParam<sim::Vectors> {
  protected:
    void SetUp() override {
        if (!sim::hasVectors(GetParam())) {
            GTEST_SKIP() << "the processor lacks these vectors";
        }
    }
    sim::EngineLayout layout(int block) const {
        return {.threads = 2, .chunk = 64, .block = block, .vectors = GetParam()};
    }
};

TEST_P(EngineVectors, GiveTheTicksStateAndSumsToTheBit) {
    sim::State s = setUp();
    std::vector<double> sum(s.capacity + 1);
    sim::Engine engine(s, s.capacity, layout(700));
    engine.advance(runTicks, sum.data());
    expectSameState(s, reference().s);
    EXPECT_TRUE(sameBytes(sum, reference().rsatSum));
}

// Bodies that meet exactly, which the step's guard leaves without a pull, and losses in the
// same chunk, before a meeting and at a block's last tick. The Sun and Jupiter weigh nothing, so
// that everything moves in straight lines by exact halves.
TEST_P(EngineVectors, AsteroidsThatMeetABodyExactlyGiveTheTicksBits) {
    const auto place = [](sim::State& s, int i, double x, double y, double vx) {
        s.xsat[i] = x;
        s.ysat[i] = y;
        s.vxsat[i] = vx;
        s.vysat[i] = 0;
        s.rsat[i] = std::hypot(x - s.xsun, y - s.ysun);
    };
    FakeControls ui = lossyBars();
    ui.bars[sim::Bar::massejup] = 0;
    sim::State start;
    sim::startRun(start, ui, 31);
    start.msun = 0;
    start.vxjup = 5;  // half a unit per tick from (0, 200)
    // On the Sun (the origin) at the start of the 13th tick, when its distance is taken.
    place(start, 1, -6, 0, 5);
    // At rest on Jupiter's path, which reaches it in the 11th tick.
    place(start, 2, 5.5, start.yjup, 0);
    // Past the limit in the 2nd tick, and in the 100th, the last.
    place(start, 3, 1499.75, 0, 5);
    place(start, 4, 1450.75, 0, 5);

    constexpr int ticks = 100;
    sim::State ticked = start;
    // The distances that a look at each tick counts: those of the asteroids it advanced.
    std::vector<std::vector<double>> advanced(ticks);
    for (int t = 0; t < ticks; ++t) {
        sim::tick(ticked, ui);
        for (int i = 1; i <= ticked.capacity; ++i) {
            if (ticked.stepped[i] != 0) {
                advanced[t].push_back(ticked.rsat[i]);
            }
        }
        std::sort(advanced[t].begin(), advanced[t].end());
    }
    ASSERT_EQ(ticked.xsat[1], 44.0);
    ASSERT_EQ(ticked.xsat[2], 5.5);
    ASSERT_GE(ticked.rsat[3], sim::lostDistance);
    ASSERT_GE(ticked.rsat[4], sim::lostDistance);
    ASSERT_TRUE(ticked.stepped[4]);
    // Blocks that end at the meeting with Jupiter, and past every event; blocks short enough
    // to be swept in place.
    for (const int block : {ticks, 64, 11, 9, 5}) {
        SCOPED_TRACE(block);
        sim::State s = start;
        sim::Engine engine(s, s.capacity, layout(block));
        engine.advance(ticks);
        expectSameState(s, ticked);

        // Counted at every tick, and at every third, as a block of the engine goes through
        // them, in bins of one and in the window's.
        for (const sim::Bins bins : {sim::Bins{0, 1, 1600}, sim::Bins{}}) {
            for (const int step : {1, 3}) {
                SCOPED_TRACE(testing::Message() << "bins of " << bins.width << ", every " << step);
                sim::State l = start;
                sim::Engine looking(l, l.capacity, layout(block));
                sim::Looks looks;
                looks.bins = bins;
                for (int t = step; t <= ticks; t += step) {
                    looks.after.push_back(t);
                }
                const auto row = static_cast<std::size_t>(looks.rowLength());
                const std::size_t marks = looks.after.size();
                const std::size_t workers = looking.layout().threads + 1;
                std::vector<int> counts(workers * marks * row);
                looks.counts = counts.data();
                looking.advance(ticks, nullptr, {}, &looks);
                expectSameState(l, ticked);
                std::vector<int> sum(row);
                for (std::size_t m = 0; m < marks; ++m) {
                    for (std::size_t w = 0; w < workers; ++w) {
                        for (std::size_t q = 0; q < row; ++q) {
                            sum[q] += counts[(w * marks + m) * row + q];
                        }
                    }
                    const std::vector<double>& seen = advanced[looks.after[m] - 1];
                    std::vector<int> expected(row);
                    for (const double r : seen) {
                        const int k = bins.of(r);
                        ++expected[k < 0 ? bins.count() : k];
                    }
                    expected[row - 1] = static_cast<int>(seen.size());
                    EXPECT_EQ(sum, expected) << "tick " << looks.after[m];
                }
            }
        }
    }
}

std::string widthName(const testing::TestParamInfo<sim::Vectors>& info) {
    const char* const names[] = {"widest", "avx512", "avx2", "baseline"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Widths, EngineVectors,
                         testing::Values(sim::Vectors::avx512, sim::Vectors::avx2,
                                         sim::Vectors::baseline),
                         widthName);

// Where the program rounds otherwise than to nearest, the engine finds the bins after each tick
// looked at rather than in its sweep: the counts are Bins::of's either way.
TEST(Engine, CountsTheBinsOfTheTicksLookedAtWhateverTheRounding) {
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(testing::Message() << "rounding mode " << mode);
        struct Restore {
            ~Restore() { std::fesetround(FE_TONEAREST); }
        } restore;
        ASSERT_EQ(std::fesetround(mode), 0);
        // Blocks of 300 x 40 asteroid-steps, which the calling thread sweeps alone, in its mode.
        const sim::EngineLayout layout{.threads = 1, .chunk = 64, .block = 40};
        constexpr int ticks = 120;
        sim::State a = setUp(), b = setUp();
        sim::Engine looking(a, a.capacity, layout), stepping(b, b.capacity, layout);
        sim::Looks looks;
        looks.bins = {150, 5, 260};
        for (int t = 1; t <= ticks; ++t) {
            looks.after.push_back(t);
        }
        const auto row = static_cast<std::size_t>(looks.rowLength());
        std::vector<int> counts(2 * ticks * row);
        looks.counts = counts.data();
        looking.advance(ticks, nullptr, {}, &looks);
        std::vector<int> sum(row);
        for (int t = 1; t <= ticks; ++t) {
            stepping.advance(1);
            std::vector<int> expected(row);
            for (int i = 1; i <= b.capacity; ++i) {
                if (b.stepped[i] != 0) {
                    const int k = looks.bins.of(b.rsat[i]);
                    ++expected[k < 0 ? looks.bins.count() : k];
                    ++expected[row - 1];
                }
            }
            for (const std::size_t w : {std::size_t{0}, std::size_t{1}}) {
                for (std::size_t q = 0; q < row; ++q) {
                    sum[q] += counts[(w * ticks + t - 1) * row + q];
                }
            }
            ASSERT_EQ(sum, expected) << "tick " << t;
        }
        expectSameState(a, b);
    }
}

TEST(Engine, SumsTheDistancesOfTheTicksItIsGivenThemFor) {
    sim::State s = setUp();
    std::vector<double> sum(s.capacity + 1);
    sim::Engine engine(s, s.capacity, {3, 50, 700});
    engine.advance(12345, sum.data());
    engine.advance(runTicks - 12345, sum.data());
    expectSameState(s, reference().s);
    EXPECT_TRUE(sameBytes(sum, reference().rsatSum));

    // Only the ticks of the calls that ask for it count.
    sim::State t = setUp();
    std::vector<double> late(t.capacity + 1);
    sim::Engine other(t, t.capacity, {2, 64, 512});
    other.advance(runTicks - 1);
    other.advance(1, late.data());
    std::vector<double> last(t.capacity + 1);
    std::copy(reference().s.rsat.begin() + 1, reference().s.rsat.end(), last.begin() + 1);
    EXPECT_TRUE(sameBytes(late, last));
}

TEST(Engine, AsteroidsPastTheCountAreLeftAlone) {
    sim::State s = setUp();
    const sim::State before = s;
    sim::Engine engine(s, 100, {2, 16, 100});
    engine.advance(300);
    EXPECT_EQ(s.nbtick, 300);
    EXPECT_NE(s.xsat[100], before.xsat[100]);
    EXPECT_TRUE(std::equal(s.xsat.begin() + 101, s.xsat.end(), before.xsat.begin() + 101));
    EXPECT_TRUE(std::equal(s.rsat.begin() + 101, s.rsat.end(), before.rsat.begin() + 101));
}

// A pause stops a long call at once, and the call made again goes on where it stopped: with
// the interrupt already set, a call stops inside its first block, having run only the chunks
// the workers took before it looked, or between two blocks; then it is made again and again
// until it gets through.
TEST(Engine, AnInterruptedCallGoesOnWhereItStoppedToTheBit) {
    for (const auto& [threads, interruptions] : {std::pair{3, 1}, {3, 6}, {1, 3}}) {
        SCOPED_TRACE(testing::Message()
                     << threads << " threads, " << interruptions << " interruptions a call");
        sim::State s = setUp();
        std::vector<double> sum(s.capacity + 1);
        sim::Engine engine(s, s.capacity, {threads, 16, 1500});
        std::atomic<bool> stop = false;
        int stopped = 0;
        // Calls of two blocks and a half, cut where the reference's sums start.
        for (std::int64_t done = 0; done < runTicks;) {
            const std::int64_t ticks = std::min<std::int64_t>(3750, runTicks - done);
            stop = true;
            // A call always starts a block: one that holds all its ticks may end before the
            // workers read the flag, and the call is then through.
            bool through = false;
            for (int k = 0; k < interruptions && !through; ++k) {
                through = engine.advance(ticks, sum.data(), {}, nullptr, &stop);
                stopped += through ? 0 : 1;
            }
            stop = false;
            if (!through) {
                EXPECT_TRUE(engine.advance(ticks, sum.data(), {}, nullptr, &stop));
            }
            done += ticks;
        }
        EXPECT_GT(stopped, 0);
        expectSameState(s, reference().s);
        EXPECT_TRUE(sameBytes(sum, reference().rsatSum));
    }
}

// The engine steps the Sun and Jupiter of the next block ahead while its workers run one: a
// caller that moves them between two calls (a state read back, say) must get its own bodies.
TEST(Engine, FollowsTheSunAndJupiterAsTheCallerLeavesThemBetweenCalls) {
    const auto nudge = [](sim::State& s) {
        s.vxjup += 0.25;
        s.ysun -= 0.5;
    };
    FakeControls ui = lossyBars();
    sim::State ticked = setUp();
    sim::State s = ticked;
    sim::Engine engine(s, s.capacity, {3, 64, 500});
    for (int call = 0; call < 3; ++call) {
        engine.advance(500);
        nudge(s);
        for (int t = 0; t < 500; ++t) {
            sim::tick(ticked, ui);
        }
        nudge(ticked);
    }
    expectSameState(s, ticked);
}

// A snapshot's counts are kept per worker: each piece is seen once, by one worker at a time.
TEST(Engine, HandsEveryAsteroidToOnePieceOnWorkersThatDoOneAtATime) {
    for (const auto& [threads, n] : {std::pair{1, 20000}, {3, 20000}, {4, 100}, {2, 0}}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, " << n << " asteroids");
        sim::State s(std::max(n, 1));
        sim::Engine engine(s, n, {.threads = threads});
        std::vector<int> seen(n + 1);
        std::vector<std::atomic<int>> busy(threads + 1);
        std::atomic<bool> overlapped = false, outOfRange = false;
        engine.forEachPiece([&](int lo, int hi, int worker) {
            if (worker < 0 || worker > threads) {
                outOfRange = true;
                return;
            }
            overlapped = overlapped || busy[worker]++ != 0;
            for (int i = lo; i < hi; ++i) {
                ++seen[i];
            }
            --busy[worker];
        });
        EXPECT_FALSE(outOfRange);
        EXPECT_FALSE(overlapped);
        EXPECT_EQ(seen[0], 0);
        EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n);
    }
}

TEST(Engine, ReportsProgressOnTheCallingThread) {
    // A zone well inside Jupiter's orbit, so that no asteroid is lost and skipped: 3 10^8
    // asteroid-steps on one worker, long enough for a few reports.
    FakeControls ui = lossyBars();
    ui.bars[sim::Bar::massejup] = 10;
    ui.bars[sim::Bar::trakmin] = 40;
    ui.bars[sim::Bar::trakmax] = 100;
    sim::State s;
    sim::startRun(s, ui, 31);
    sim::Engine engine(s, s.capacity, {1, 64, 100000});
    const auto caller = std::this_thread::get_id();
    std::vector<std::int64_t> seen;
    bool elsewhere = false;
    engine.advance(1000000, nullptr, [&](std::int64_t done) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        seen.push_back(done);
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(),
                            [](std::int64_t d) { return d >= 0 && d <= 1000000; }));
}

}  // namespace
