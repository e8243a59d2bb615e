// SPDX-License-Identifier: GPL-3.0-or-later
// --asteroids and the removal rules against a scalar replay written here: the same scheme,
// asteroid by asteroid and tick by tick, from the run's own set-up. The loss ticks, the reasons
// and the closest approaches must be the replay's to the bit; the elements, computed here from
// the energy and the angular momentum rather than as the program does, to rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "batch/run_batch.h"
#include "simulation/run.h"
#include "simulation/setup.h"

namespace batchtest {
namespace {

// Checks the rows the batch program writes with --asteroids against the same run integrated here.
// Both sides end up as a vector of Story: readStories parses the file, and replay steps the same
// set-up with the same seed, so that element k of each describes asteroid k + 1. An optional left
// empty stands for an empty cell: a and e are empty for a lost asteroid, lostTick for one that
// lasted. A second test runs the program with and without the option and compares what both runs
// print and save.
struct Story {
    double r0, a0, e0;
    std::optional<double> a, e;
    std::optional<long> lostTick;
    std::string why;
    std::optional<double> closest;
    std::optional<long> closestTick;
};

// An empty cell becomes nullopt, not 0, so a missing value can't pass for a measured one. Text
// that doesn't start with a number makes std::stod throw, which fails the test.
std::optional<double> real(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(std::stod(text));
}
std::optional<long> whole(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(std::stol(text));
}

std::vector<Story> readStories(const std::string& csv) {
    std::vector<Story> stories;
    const std::vector<std::string> lines = split(csv, '\n');
    EXPECT_EQ(lines.at(0), "i,r0,a0,e0,a,e,lost_tick,lost_why,closest,closest_tick");
    for (std::size_t k = 1; k < lines.size(); ++k) {
        // The added comma and the resize give ten fields even when the row ends in empty cells, so
        // f[9] below can be read.
        std::vector<std::string> f = split(lines[k] + ",", ',');
        f.resize(10);
        // Rows must run 1, 2, 3 without gaps, because the comparison later pairs them with the
        // replay by position alone.
        EXPECT_EQ(std::stol(f[0]), static_cast<long>(k));
        stories.push_back({std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), real(f[4]),
                           real(f[5]), whole(f[6]), f[7], real(f[8]), whole(f[9])});
    }
    return stories;
}

// Semi-major axis and eccentricity about the Sun from the energy and the angular momentum.
std::pair<double, double> elements(double x, double y, double vx, double vy) {
    // The replay's gravity is mass * distance / d^3 with no further constant, so mu is a mass in
    // the same units. Jupiter's is left out: these are two-body elements.
    constexpr double mu = 10000;
    const double energy = (vx * vx + vy * vy) / 2 - mu / std::hypot(x, y);
    // At r = 100 and v = 10 across the radius, energy is 50 - 100 = -50 and a is 100; h is then
    // 1000 and h * h / (mu * a) is 1, so e is 0. An unbound orbit has positive energy and a
    // negative a.
    const double a = -mu / (2 * energy);
    const double h = x * vy - y * vx;
    // On a near-circular orbit rounding can push the difference just below 0, and the square root
    // would then be NaN; the max keeps it at 0.
    return {a, std::sqrt(std::max(0.0, 1 - h * h / (mu * a)))};
}

struct Replayed {
    std::vector<Story> stories;
    // Asteroids not lost by the last tick, checked against the count in the program's last printed
    // row.
    int left = 0;
};

// The run replayed: Jupiter's and the Sun's step from the library, every asteroid's here.
Replayed replay(const sim::SetUp& setUp, std::uint32_t seed, long ticks, double inside,
                double near) {
    sim::State s(setUp.count);
    sim::setUp(s, setUp, seed);
    const int n = setUp.count;
    Replayed out;
    out.stories.resize(n);
    // The state's asteroids are numbered from 1, so these vectors have an unused slot 0;
    // out.stories starts at 0 and is reached with i - 1.
    std::vector<bool> lost(n + 1, false);
    std::vector<double> closest(n + 1, std::numeric_limits<double>::infinity());
    std::vector<long> closestTick(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        // Taken before the first tick, and relative to the Sun in both place and velocity, since
        // the Sun moves too.
        const auto [a, e] = elements(s.xsat[i] - s.xsun, s.ysat[i] - s.ysun, s.vxsat[i] - s.vxsun,
                                     s.vysat[i] - s.vysun);
        out.stories[i - 1] = {s.rsat[i], a, e, {}, {}, {}, "", {}, {}};
    }
    for (long t = 1; t <= ticks; ++t) {
        // Jupiter and the Sun step first, so the pull on each asteroid in tick t comes from their
        // new places.
        sim::mvtjup(s);
        for (int i = 1; i <= n; ++i) {
            // A lost asteroid is no longer moved or measured, so its closest approach stays as it
            // was at the loss.
            if (lost[i]) {
                continue;
            }
            const double dx = s.xsun - s.xsat[i], dy = s.ysun - s.ysat[i];
            const double ex = s.xjup - s.xsat[i], ey = s.yjup - s.ysat[i];
            // Both distances are taken before the asteroid itself moves in this tick; d is to the
            // Sun, e to Jupiter.
            const double d = std::sqrt(dx * dx + dy * dy);
            const double e = std::sqrt(ex * ex + ey * ey);
            // Keep the order of operations here and below: an algebraically equal form can round
            // differently, and the closest approach is compared to the bit.
            const double sun = 1.0 / (d * d * d), jup = 1.0 / (e * e * e);
            const double ax = s.msun * dx * sun, ay = s.msun * dy * sun;
            const double jx = s.mjup * ex * jup, jy = s.mjup * ey * jup;
            s.vxsat[i] = s.vxsat[i] + (ax + jx) * s.dt;
            s.vysat[i] = s.vysat[i] + (ay + jy) * s.dt;
            // The position uses the velocity just updated. Swapping the two updates would be
            // another integration scheme with other orbits.
            s.xsat[i] = s.xsat[i] + s.vxsat[i] * s.dt;
            s.ysat[i] = s.ysat[i] + s.vysat[i] * s.dt;
            // With a strict comparison the earliest tick keeps a tie, and the infinite start value
            // lets the first measurement in.
            if (e < closest[i]) {
                closest[i] = e;
                closestTick[i] = t;
            }
            Story& story = out.stories[i - 1];
            // Measured in this tick, acted on at the next: lost from tick t + 1.
            const char* why = d >= 1500    ? "beyond"
                              : d < inside ? "inside"
                              : e < near   ? "near-jupiter"
                                           : nullptr;
            // A limit crossed at tick 2499 of 2500 gives lost tick 2500; crossed at tick 2500 it
            // has no next tick to act in, and the asteroid still counts as left. A limit of 0
            // never applies, as no distance is below 0.
            if (why != nullptr && t < ticks) {
                lost[i] = true;
                story.lostTick = t + 1;
                story.why = why;
            }
        }
    }
    for (int i = 1; i <= n; ++i) {
        Story& story = out.stories[i - 1];
        story.closest = closest[i];
        story.closestTick = closestTick[i];
        if (!lost[i]) {
            ++out.left;
            const auto [a, e] = elements(s.xsat[i] - s.xsun, s.ysat[i] - s.ysun,
                                         s.vxsat[i] - s.vxsun, s.vysat[i] - s.vysun);
            story.a = a;
            story.e = e;
        }
    }
    return out;
}

class BatchStories : public ScratchFolders {};

TEST_F(BatchStories, RowsAreThoseOfAScalarReplay) {
    struct Case {
        const char* name;
        sim::SetUp setUp;
        double inside, near;  // 0: no rule
        long every;           // blocks of fewer than 8 ticks are swept in place
    };
    const std::vector<Case> cases{
        {"close zone, lost beyond", {10, 40, 1000, 60, 0, sim::Centre::barycentre}, 0, 0, 1000},
        {"close zone, swept in place", {10, 40, 1000, 60, 0, sim::Centre::barycentre}, 0, 0, 5},
        {"an inner planet's rule", {10, 40, 500, 60, 0.1, sim::Centre::barycentre}, 8.5, 0, 700},
        {"Jupiter's neighbourhood", {150, 220, 1000, 60, 0.2, sim::Centre::sun}, 0, 30, 900},
        {"both rules, in place", {20, 230, 800, 60, 0.3, sim::Centre::barycentre}, 15, 25, 6},
    };
    // 2500 is a multiple of 5 but not of 6, 700, 900 or 1000, so four of the five cases end
    // partway through an interval.
    const long ticks = 2500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // std::to_string keeps six decimals of a double. The values above survive that, but a
        // finer one would give the program another set-up than the replay's.
        std::vector<std::string> args = {
            "--seed",
            "13",
            "--rmin",
            std::to_string(c.setUp.rmin),
            "--rmax",
            std::to_string(c.setUp.rmax),
            "--mass",
            std::to_string(c.setUp.mass),
            "--count",
            std::to_string(c.setUp.count),
            "--eccentricity",
            std::to_string(c.setUp.eccentricity),
            "--asteroids-about",
            c.setUp.asteroidsAbout == sim::Centre::sun ? "sun" : "barycentre",
            "--ticks",
            std::to_string(ticks),
            "--every",
            std::to_string(c.every),
            "--threads",
            "3",
            "--asteroids",
            (work / "stories.csv").string()};
        // The option is left out, not passed as 0, so the first two cases run with no rule but the
        // outer limit.
        if (c.inside > 0) {
            args.insert(args.end(), {"--lost-inside", std::to_string(c.inside)});
        }
        if (c.near > 0) {
            args.insert(args.end(), {"--lost-near-jupiter", std::to_string(c.near)});
        }
        const Result r = runBatch(args, scratch);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<Story> got = readStories(readFile(work / "stories.csv"));
        // The seed must be the one passed as --seed above.
        const Replayed want = replay(c.setUp, 13, ticks, c.inside, c.near);
        // Stops here on a mismatch, since the loop below indexes both vectors with one k.
        ASSERT_EQ(got.size(), want.stories.size());
        const std::vector<std::string> rows = split(r.out, '\n');
        EXPECT_EQ(std::stoi(split(rows.back(), ',').at(2)), want.left) << "the last row's left";
        int lost = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE("asteroid " + std::to_string(k + 1));
            const Story& g = got[k];
            const Story& w = want.stories[k];
            EXPECT_EQ(g.r0, w.r0);
            // Another formula of the same elements: equal to rounding, which near e = 0 is
            // that of the square root of a difference (1e-7).
            EXPECT_NEAR(g.a0, w.a0, 1e-9 * std::abs(w.a0));
            EXPECT_NEAR(g.e0, w.e0, 1e-7);
            EXPECT_EQ(g.lostTick, w.lostTick);
            EXPECT_EQ(g.why, w.why);
            // Equality holds only if the file carries enough digits to read back the same double.
            EXPECT_EQ(g.closest, w.closest) << "the closest approach to the bit";
            EXPECT_EQ(g.closestTick, w.closestTick);
            ASSERT_EQ(g.a.has_value(), w.a.has_value());
            if (w.a) {
                EXPECT_NEAR(*g.a, *w.a, 1e-9 * std::abs(*w.a));
                EXPECT_NEAR(*g.e, *w.e, 1e-7);
            }
            lost += w.lostTick.has_value();
        }
        // Without a loss the comparisons above would pass without having tested any.
        EXPECT_GT(lost, 0) << "the case shows no loss";
        if (c.inside > 0 || c.near > 0) {
            int byRule = 0;
            for (const Story& w : want.stories) {
                // Counted apart from lost, because losses beyond the outer limit alone would
                // satisfy the check above.
                byRule += w.why == "inside" || w.why == "near-jupiter";
            }
            EXPECT_GT(byRule, 0) << "the case shows no rule at work";
        }
    }
}

TEST_F(BatchStories, WithoutRulesTheRunIsTheSameToTheByte) {
    const std::vector<std::string> run = {"--seed",  "2",   "--mass",  "1000",
                                          "--rmin",  "10",  "--rmax",  "60",
                                          "--count", "500", "--ticks", "3000",
                                          "--every", "400", "--state", (work / "s.csv").string()};
    const Result plain = runBatch(run, scratch);
    ASSERT_EQ(plain.status, 0);
    // Read before the second run, which writes its state to the same path.
    const std::string state = readFile(work / "s.csv");
    std::vector<std::string> asked = run;
    asked.insert(asked.end(), {"--asteroids", (work / "a.ecsv").string()});
    const Result told = runBatch(asked, scratch);
    ASSERT_EQ(told.status, 0) << told.err;
    EXPECT_EQ(told.out, plain.out);
    EXPECT_TRUE(readFile(work / "s.csv") == state);
    const std::string stories = readFile(work / "a.ecsv");
    // Searching backwards from position 0 can match only at the very start of the file.
    EXPECT_EQ(stories.rfind("# %ECSV 1.0", 0), 0u) << "a name ending in .ecsv gets the header";
    // The newlines on both sides make the column names a whole line of their own.
    EXPECT_NE(stories.find("\ni,r0,a0,e0,a,e,lost_tick,lost_why,closest,closest_tick\n"),
              std::string::npos);
}

}  // namespace
}  // namespace batchtest
