// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch program's histogram counts: bin edges and names, the semi-major axis, the mean
// distance over a window of ticks.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

#include "science/headless.h"
#include "science/measure.h"
#include "simulation/engine.h"
#include "simulation/run.h"
#include "simulation/setup.h"
#include "statistics/histogram.h"

namespace {

using science::Bins;

TEST(BatchBins, EdgesNamesAndTheRoundingOfValues) {
    struct Case {
        const char* name;
        Bins bins;
        int count;
        const char* first;
        const char* last;
        std::vector<std::pair<double, int>> values;  // value, its bin (-1: none)
    };
    const Case cases[] = {
        {"the window's",
         {10, 10, 300, false},
         29,
         "b1",
         "b29",
         {{9.4, -1},
          {9.5, 0},
          {19.49, 0},
          {19.5, 1},
          {20.5, 1},
          {29.5, 2},
          {299.4, 28},
          {299.5, -1},
          {1e12, -1},
          {-3, -1}}},
        {"the window's, named", {10, 10, 300, true}, 29, "r10", "r290", {{150, 14}}},
        {"fives over the gaps",
         {60, 5, 160, true},
         20,
         "r60",
         "r155",
         {{59.5, 0}, {94.5, 6}, {95.5, 7}, {99.4, 7}, {99.5, 8}, {159.4, 19}, {159.5, -1}}},
        {"ones from zero",
         {0, 1, 1500, true},
         1500,
         "r0",
         "r1499",
         {{0.4, 0}, {0.5, 0}, {1.5, 2}, {1499.4, 1499}, {1499.5, -1}}},
        {"one bin", {0, 100, 100, true}, 1, "r0", "r0", {{99.4, 0}, {99.5, -1}, {-0.5, 0}}},
        {"sevens", {10, 7, 290, true}, 40, "r10", "r283", {{16.5, 0}, {17, 1}, {289.6, -1}}},
        {"wide, from below zero",
         {-3000, 300, 3000, false},
         20,
         "b1",
         "b20",
         {{-3000.5, 0}, {-2700.5, 1}, {2999.4, 19}}},
        {"odd width",
         {-1, 255, 4079, true},
         16,
         "r-1",
         "r3824",
         {{253.4, 0}, {253.5, 1}, {4078.5, 15}, {4078.6, -1}}},
        // Beyond the range of the engine's form without a division: found by Bins::of itself.
        {"past the form without a division",
         {-1100000000, 10, -1099999700, false},
         30,
         "b1",
         "b30",
         {{-1100000000.5, 0}, {-1099999990.5, 1}, {-1099999700.6, 29}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bins.count(), c.count);
        EXPECT_EQ(c.bins.name(0), c.first);
        EXPECT_EQ(c.bins.name(c.count - 1), c.last);
        std::vector<double> values;
        for (const auto& [value, bin] : c.values) {
            EXPECT_EQ(c.bins.of(value), bin) << value;
            values.push_back(value);
        }
        // The bins of many values at once, as the engine finds them, are Bins::of's: at every
        // edge, the halves either side of it and the doubles next to those, and values far out
        // or not numbers; in every rounding mode, of which only the default has the form
        // without a division.
        const double inf = std::numeric_limits<double>::infinity();
        for (int k = 0; k <= c.count; ++k) {
            const double edge = c.bins.edge(k);
            for (const double d : {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0}) {
                values.push_back(edge + d);
                values.push_back(std::nextafter(edge + d, -inf));
                values.push_back(std::nextafter(edge + d, inf));
            }
        }
        for (const double v : {std::nan(""), inf, -inf, 0.0, -0.0, 1e12, -1e12, 2147483647.5,
                               -2147483648.5, 4.5e15}) {
            values.push_back(v);
        }
        std::vector<int> expected;
        for (const double v : values) {
            const int k = c.bins.of(v);
            expected.push_back(k < 0 ? c.count : k);
        }
        for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
            SCOPED_TRACE(testing::Message() << "rounding mode " << mode);
            std::vector<int> found(values.size(), -1);
            ASSERT_EQ(std::fesetround(mode), 0);
            sim::binsOfValues(c.bins.rule(), values.data(), static_cast<int>(values.size()),
                              found.data());
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(found, expected);
        }
    }
}

// Tests drive a run here as the batch program does: its set-up, and the window's tick.
struct Headless {
    Headless(const sim::SetUp& p, std::uint32_t seed)
        : s(p.count), ui(p.rmin, p.rmax, p.mass, p.count), n(p.count) {
        sim::setUp(s, p, seed);
    }
    sim::State s;
    science::HeadlessControls ui;
    int n;
};

TEST(BatchSemiMajorAxis, OfACircularStartAboutTheSunIsItsRadius) {
    for (const int mass : {0, 500}) {
        SCOPED_TRACE("mass " + std::to_string(mass));
        Headless run({10, 250, mass, 200, 0, sim::Centre::sun}, 3);
        for (int i = 1; i <= run.n; ++i) {
            const auto a = science::semiMajorAxis(run.s, i);
            ASSERT_TRUE(a.has_value());
            EXPECT_NEAR(*a, run.s.rsat[i], 1e-9) << "asteroid " << i;
        }
    }
}

TEST(BatchSemiMajorAxis, EscapeSpeedIsUnbound) {
    Headless run({100, 100, 0, 2, 0, sim::Centre::sun}, 3);
    for (int i = 1; i <= 2; ++i) {
        // sqrt(2) times the circular speed is the escape speed: 1 / a is 0 or just below.
        const double k = i == 1 ? 1.4143 : 1.4142;
        run.s.vxsat[i] *= k;
        run.s.vysat[i] *= k;
    }
    EXPECT_FALSE(science::semiMajorAxis(run.s, 1).has_value());
    ASSERT_TRUE(science::semiMajorAxis(run.s, 2).has_value());
    EXPECT_GT(*science::semiMajorAxis(run.s, 2), 1e5);
}

// Distances kept tick by tick beside the run; each snapshot's mean must be theirs over the
// window that ends there.
TEST(BatchMeanDistance, IsTheMeanOfThePerTickDistances) {
    struct Case {
        const char* name;
        std::int64_t ticks, every, length;
    };
    const Case cases[] = {
        {"windows apart", 300, 100, 40},
        {"windows end to end", 300, 100, 100},
        {"windows overlap", 300, 100, 250},
        {"the first windows cut at the set-up", 300, 70, 150},
        {"last tick off the beat", 310, 100, 60},
        {"one snapshot, a window longer than the run", 120, 0, 500},
        {"one snapshot, a window of one tick", 120, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A heavy Jupiter near a close zone: some asteroids are lost during the run.
        Headless run({10, 60, 1000, 40, 0.3, sim::Centre::barycentre}, 11);
        const science::Schedule schedule{c.ticks, c.every};
        science::MeanDistance means(run.n, c.length, schedule);
        std::vector<std::vector<double>> distances(run.n + 1);
        int snapshots = 0;
        // Sums are added only between the marks, as the batch program adds them.
        bool adding = means.wanted();
        std::int64_t mark = means.nextMark(0);
        for (std::int64_t t = 1; t <= c.ticks; ++t) {
            sim::tick(run.s, run.ui);
            for (int i = 1; i <= run.n; ++i) {
                distances[i].push_back(run.s.rsat[i]);
            }
            if (adding) {
                means.add(run.s, 1, run.n + 1);
            }
            if (schedule.has(t)) {
                ++snapshots;
                const std::int64_t from = std::max<std::int64_t>(0, t - c.length);
                for (int i = 1; i <= run.n; ++i) {
                    double sum = 0;
                    for (std::int64_t k = from; k < t; ++k) {
                        sum += distances[i][k];
                    }
                    const double expected = sum / static_cast<double>(t - from);
                    // Where windows overlap, a difference of two running sums: a few ulps of
                    // sums up to 1500 x 300.
                    EXPECT_NEAR(means.mean(run.s, i, t), expected, 1e-9 * expected)
                        << "tick " << t << ", asteroid " << i;
                }
            }
            if (schedule.has(t) || t == mark) {
                ASSERT_LE(t, mark) << "a mark was passed";
                means.finishTick(t);
                adding = means.wanted();
                mark = means.nextMark(t);
            }
        }
        EXPECT_EQ(snapshots, c.every > 0 ? (c.ticks + c.every - 1) / c.every : 1);
    }
}

TEST(BatchMeanDistance, AtTheSetUpIsTheStartingRadius) {
    Headless run({10, 200, 500, 20, 0, sim::Centre::barycentre}, 2);
    const science::MeanDistance means(run.n, 100, {50, 10});
    for (int i = 1; i <= run.n; ++i) {
        EXPECT_EQ(means.mean(run.s, i, 0), run.s.rsat[i]);
    }
}

// The default measure and bins give the window's histogram at every snapshot of a lossy run.
TEST(BatchCounts, DistanceInTheDefaultBinsIsTheWindowsHistogram) {
    Headless run({10, 40, 1000, 200, 0, sim::Centre::barycentre}, 3);
    const Bins bins{};
    int lost = 0;
    for (int t = 0; t <= 400; ++t) {
        if (t > 0) {
            sim::tick(run.s, run.ui);
        }
        const science::Counted c =
            science::countAsteroids(run.s, run.n, science::Measure::distance, bins, nullptr);
        const stats::Histo h = stats::countDistances(run.s, run.n);
        ASSERT_EQ(c.bins.size(), 29u);
        for (int k = 1; k <= 29; ++k) {
            ASSERT_EQ(c.bins[k - 1], h[k]) << "tick " << t << ", bin " << k;
        }
        lost = run.n - c.left;
    }
    EXPECT_GT(lost, 0) << "nobody lost: the case shows nothing";
}

// Counted on an engine's workers, in pieces added up, the counts are those of one pass: for the
// distance and the semi-major axis, after a run that lost some asteroids.
TEST(BatchCounts, OnTheEnginesWorkersAreThoseOfOnePass) {
    constexpr int n = 20000;  // more than the engine counts on the calling thread alone
    sim::State s(n);
    sim::setUp(s, {.rmin = 150, .rmax = 250, .mass = 1000, .count = n}, 4);
    sim::Engine engine(s, n, {.threads = 3});
    engine.advance(3000);
    const science::Bins bins{0, 10, 1500, true};
    for (const auto measure : {science::Measure::distance, science::Measure::semiMajorAxis}) {
        const science::Counted one = science::countAsteroids(s, n, measure, bins, nullptr);
        const science::Counted many =
            science::countAsteroids(s, n, measure, bins, nullptr, &engine);
        EXPECT_GT(one.left, 0);
        EXPECT_LT(one.left, n);
        EXPECT_EQ(many.left, one.left);
        EXPECT_EQ(many.unbound, one.unbound);
        EXPECT_EQ(many.bins, one.bins);
    }
}

}  // namespace
