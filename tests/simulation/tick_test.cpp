// SPDX-License-Identifier: GPL-3.0-or-later
// The tick: panel texts, the loss rule, the display's part, and the physics' invariants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "simulation/fake_controls.h"
#include "simulation/run.h"

namespace {

using simtest::FakeControls;

// Returns a state that is set up but not yet ticked. Bars must be set before the call, as startRun
// reads them. The log is emptied so that it holds only what the ticks ask for; bars and panels
// keep their contents.
sim::State startedRun(FakeControls& ui, std::uint32_t seed = 11) {
    sim::State s;
    sim::startRun(s, ui, seed);
    ui.log.clear();
    return s;
}

void runTicks(sim::State& s, FakeControls& ui, int ticks) {
    for (int t = 0; t < ticks; ++t) {
        sim::tick(s, ui);
    }
}

// Compares bytes, not values, so 0.0 and -0.0 count as different and even the last bit of rounding
// matters. The sizes are compared first, which keeps memcmp inside both arrays; the 8 is the size
// of a double. Fields not listed here, such as angsat and cosjup, are not compared.
bool sameBits(const sim::State& a, const sim::State& b) {
    auto same = [](const std::vector<double>& x, const std::vector<double>& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * 8) == 0;
    };
    // ja and jb must list the same fields in the same order, as memcmp pairs them by position.
    const double ja[] = {a.xjup, a.yjup, a.vxjup, a.vyjup, a.xsun, a.ysun, a.vxsun, a.vysun};
    const double jb[] = {b.xjup, b.yjup, b.vxjup, b.vyjup, b.xsun, b.ysun, b.vxsun, b.vysun};
    return std::memcmp(ja, jb, sizeof ja) == 0 && same(a.xsat, b.xsat) && same(a.ysat, b.ysat) &&
           same(a.vxsat, b.vxsat) && same(a.vysat, b.vysat) && same(a.rsat, b.rsat) &&
           same(a.axsat, b.axsat) && same(a.aysat, b.aysat) && a.nbtick == b.nbtick;
}

struct PanelCase {
    const char* name;
    int ticks;
    const char* separator;
    const char* expected;
};

class RevolutionsPanel : public testing::TestWithParam<PanelCase> {};

// With the default mass one revolution takes about 1734.32 ticks.
TEST_P(RevolutionsPanel, ShowsTenthsOfRevolutions) {
    FakeControls ui;
    ui.separator = GetParam().separator;
    sim::State s = startedRun(ui);
    ui.shown = false;  // the panel does not depend on the markers
    runTicks(s, ui, GetParam().ticks);
    EXPECT_EQ(ui.panels[1], GetParam().expected);
}

// The panel shows elapsed time over the period, rounded to the nearest tenth, at 0.1 per tick and
// a period of 173.432. Tick 1647 gives 0.9497, shown as 0.9, and 1648 gives 0.9502, shown as 1.0.
// Likewise 1821 gives 1.04998 and 1822 gives 1.0506, so 1.0 turns into 1.1 between them.
INSTANTIATE_TEST_SUITE_P(
    Ticks, RevolutionsPanel,
    testing::Values(PanelCase{"first_tick", 1, ".", " 0.0 Tour(s)"},
                    PanelCase{"first_tick_decimal_comma", 1, ",", " 0,0 Tour(s)"},
                    PanelCase{"last_below_one", 1647, ".", " 0.9 Tour(s)"},
                    PanelCase{"first_at_one", 1648, ".", " 1.0 Tour(s)"},
                    PanelCase{"last_at_one", 1821, ".", " 1.0 Tour(s)"},
                    PanelCase{"past_one", 1822, ",", " 1,1 Tour(s)"}),
    [](const testing::TestParamInfo<PanelCase>& info) { return info.param.name; });

TEST(Tick, CountsTheTicks) {
    FakeControls ui;
    sim::State s = startedRun(ui);
    runTicks(s, ui, 3);
    EXPECT_EQ(s.nbtick, 3);
}

struct LossCase {
    const char* name;
    double rsat;
    bool lost;
};

class LossRule : public testing::TestWithParam<LossCase> {};

TEST_P(LossRule, LosesAtFifteenHundredFromTheSun) {
    FakeControls ui;
    ui.bars[sim::Bar::nbastero] = 3;
    sim::State s = startedRun(ui);
    // Only the stored distance is changed, not the position: the tick judges the loss by the
    // distance left from before, and measures a new one only for an asteroid that is still in
    // play.
    s.rsat[2] = GetParam().rsat;
    const double x = s.xsat[2];
    const double vx = s.vxsat[2];
    sim::tick(s, ui);

    EXPECT_EQ(ui.panels[3], GetParam().lost ? "2 Astéroïdes " : "3 Astéroïdes ");
    const bool hidden = std::find(ui.log.begin(), ui.log.end(), "hide 2") != ui.log.end();
    EXPECT_EQ(hidden, GetParam().lost);
    // Works both ways: a lost asteroid must keep both values, and a surviving one must change at
    // least one of them.
    EXPECT_EQ(s.xsat[2] == x && s.vxsat[2] == vx, GetParam().lost);
}

// The limit itself counts as lost. nextafter gives the largest double below 1500, so the first two
// rows leave no gap in which the comparison could differ.
INSTANTIATE_TEST_SUITE_P(Distances, LossRule,
                         testing::Values(LossCase{"exactly_at_limit", 1500.0, true},
                                         LossCase{"just_below", std::nextafter(1500.0, 0.0), false},
                                         LossCase{"far_away", 1e12, true}),
                         [](const testing::TestParamInfo<LossCase>& info) {
                             return info.param.name;
                         });

TEST(Tick, LostAsteroidStaysFrozenAndHiddenOnEveryTick) {
    FakeControls ui;
    ui.bars[sim::Bar::nbastero] = 4;
    sim::State s = startedRun(ui);
    // The distance of a lost asteroid is not measured again, so this value stays and keeps it lost
    // on each later tick, although its position is still near the Sun.
    s.rsat[3] = 2000;
    const double frozen[] = {s.xsat[3], s.ysat[3], s.vxsat[3], s.vysat[3], s.axsat[3], s.aysat[3]};
    runTicks(s, ui, 25);
    const double after[] = {s.xsat[3], s.ysat[3], s.vxsat[3], s.vysat[3], s.axsat[3], s.aysat[3]};
    EXPECT_EQ(std::memcmp(frozen, after, sizeof frozen), 0);
    EXPECT_EQ(s.rsat[3], 2000.0);
    EXPECT_EQ(std::count(ui.log.begin(), ui.log.end(), "hide 3"), 25);
    EXPECT_EQ(std::count(ui.log.begin(), ui.log.end(), "place 3"), 0);
}

TEST(Tick, AllLostLeavesNoneInPanel) {
    FakeControls ui;
    ui.bars[sim::Bar::nbastero] = 5;
    sim::State s = startedRun(ui);
    // The end of the range is exclusive, so this covers asteroids 1 to 5.
    std::fill(s.rsat.begin() + 1, s.rsat.begin() + 6, 1500.0);
    sim::tick(s, ui);
    EXPECT_EQ(ui.panels[3], "0 Astéroïdes ");
}

TEST(Tick, DistanceIsTakenBeforeTheAsteroidMoves) {
    FakeControls ui;
    ui.bars[sim::Bar::nbastero] = 1;
    sim::State s = startedRun(ui);
    const double x = s.xsat[1];
    const double y = s.ysat[1];
    sim::tick(s, ui);
    // The expected value mixes two moments: the Sun after its step and the asteroid before its
    // own. It is written with sqrt rather than hypot because the comparison is exact and the two
    // may round differently.
    EXPECT_EQ(s.rsat[1], std::sqrt((s.xsun - x) * (s.xsun - x) + (s.ysun - y) * (s.ysun - y)));
    EXPECT_NE(s.rsat[1], std::hypot(s.xsun - s.xsat[1], s.ysun - s.ysat[1]));
}

TEST(Tick, CrossingTheLimitIsHiddenOneTickLater) {
    FakeControls ui;
    ui.bars[sim::Bar::nbastero] = 1;
    sim::State s = startedRun(ui);
    // Just inside the limit, flying outwards 10 units per tick.
    s.xsat[1] = 1499.0;
    s.ysat[1] = 0.0;
    s.vxsat[1] = 100.0;
    s.vysat[1] = 0.0;
    // First tick: the measured distance is about 1499.07, as the Sun sits slightly off the origin,
    // and the step then takes the asteroid to about x = 1509.
    sim::tick(s, ui);
    EXPECT_LT(s.rsat[1], 1500.0);  // measured from where it stood before this step
    EXPECT_GT(s.xsat[1], 1505.0);

    // Starts beyond the limit but its stored distance is still below: advanced and placed.
    ui.log.clear();
    sim::tick(s, ui);
    EXPECT_EQ(ui.panels[3], "1 Astéroïdes ");
    EXPECT_EQ(ui.log.back(), "place 1");
    EXPECT_GE(s.rsat[1], 1500.0);

    ui.log.clear();
    // Third tick: the distance stored by the second, about 1509, now meets the limit, so the
    // asteroid is hidden and leaves the count.
    sim::tick(s, ui);
    EXPECT_EQ(ui.panels[3], "0 Astéroïdes ");
    EXPECT_EQ(ui.log.back(), "hide 1");
}

TEST(Tick, PlacesBodiesThenAsteroidsInOrderAndHidesTheLost) {
    FakeControls ui;
    ui.bars[sim::Bar::nbastero] = 4;
    sim::State s = startedRun(ui);
    s.rsat[2] = 1600;
    sim::tick(s, ui);
    // The hide comes in the asteroid's own turn, between its neighbours, not in a separate pass.
    const std::vector<std::string> expected{"bodies", "place 1", "hide 2", "place 3", "place 4"};
    EXPECT_EQ(ui.log, expected);
}

// Two runs from one seed differ only in the shown flag. State and panels must agree to the end;
// with the flag off, the log may hold hides but neither bodies nor place entries.
TEST(Tick, AffichageUpAdvancesTheSameStateWithoutPlacing) {
    FakeControls shown;
    FakeControls frozen;
    frozen.shown = false;
    sim::State a = startedRun(shown, 77);
    sim::State b = startedRun(frozen, 77);
    a.rsat[5] = b.rsat[5] = 1700;  // one lost asteroid, still hidden while frozen
    runTicks(a, shown, 500);
    runTicks(b, frozen, 500);

    EXPECT_TRUE(sameBits(a, b));
    EXPECT_EQ(shown.panels, frozen.panels);
    EXPECT_TRUE(std::all_of(frozen.log.begin(), frozen.log.end(),
                            [](const std::string& entry) { return entry.rfind("hide ", 0) == 0; }));
    // Needed beside the check above, which an empty log would also pass.
    EXPECT_EQ(std::count(frozen.log.begin(), frozen.log.end(), "hide 5"), 500);
}

TEST(Tick, MasslessJupiterLeavesTheSunExactlyAtTheOrigin) {
    FakeControls ui;
    ui.bars[sim::Bar::massejup] = 0;
    ui.shown = false;
    sim::State s = startedRun(ui);
    for (int t = 0; t < 20000; ++t) {
        sim::tick(s, ui);
        // Exact equality holds because a massless Jupiter pulls with zero force and the drift is
        // exactly zero. ASSERT stops at the first bad tick instead of reporting thousands.
        ASSERT_EQ(s.xsun, 0.0) << "tick " << t;
        ASSERT_EQ(s.ysun, 0.0) << "tick " << t;
    }
    // Jupiter keeps a near-circular orbit of radius 200 (Euler with 1777 steps per turn).
    EXPECT_NEAR(std::hypot(s.xjup, s.yjup), 200.0, 2.0);
}

TEST(Tick, SunAndJupiterKeepTheirMomentumAndDistance) {
    FakeControls ui;
    ui.bars[sim::Bar::massejup] = 1000;
    ui.shown = false;
    sim::State s = startedRun(ui);
    runTicks(s, ui, 17345);  // about ten revolutions
    // The one separation serves both bodies, so momentum is kept to rounding at each step.
    EXPECT_NEAR(s.msun * s.vxsun + s.mjup * s.vxjup, 0.0, 1e-8);
    EXPECT_NEAR(s.msun * s.vysun + s.mjup * s.vyjup, 0.0, 1e-8);
    EXPECT_NEAR(std::hypot(s.xjup - s.xsun, s.yjup - s.ysun), 200.0, 2.0);
    // cos and sin of Jupiter's angle about the barycentre, not renormalised.
    EXPECT_EQ(s.cosjup, s.xjup / s.rjup);
    EXPECT_EQ(s.sinjup, s.yjup / s.rjup);
}

TEST(Tick, CoincidentBodiesLeaveTheStateFinite) {
    FakeControls ui;
    ui.bars[sim::Bar::massejup] = 0;  // the Sun stays exactly at the origin
    ui.bars[sim::Bar::nbastero] = 2;
    sim::State s = startedRun(ui);
    // With zero separation, dividing by the distance would give 0 / 0, a NaN that would spread
    // from the acceleration to the velocity and position.
    s.xsat[1] = 0.0;
    s.ysat[1] = 0.0;  // on the Sun
    s.xsat[2] = s.xjup + s.vxjup * s.dt - s.vdrift * s.dt;
    s.ysat[2] = s.yjup;  // where Jupiter will be after its step
    sim::tick(s, ui);
    for (int i = 1; i <= 2; ++i) {
        for (double v :
             {s.xsat[i], s.ysat[i], s.vxsat[i], s.vysat[i], s.axsat[i], s.aysat[i], s.rsat[i]}) {
            EXPECT_TRUE(std::isfinite(v)) << "asteroid " << i;
        }
    }
    EXPECT_EQ(s.axsat[1], 0.0);  // a pull with no direction is left out
    EXPECT_EQ(s.rsat[1], 0.0);

    // The Sun on Jupiter: neither gets an acceleration, nothing becomes infinite.
    sim::State t = startedRun(ui);
    // Only the position is moved; Jupiter keeps its starting velocity.
    t.xjup = t.xsun;
    t.yjup = t.ysun;
    sim::tick(t, ui);
    EXPECT_TRUE(std::isfinite(t.vxjup) && std::isfinite(t.vyjup) && std::isfinite(t.xsun));
}

// Jupiter is massless, so the Sun stays at the origin and the distance from the origin is the
// orbit's radius. Equal bounds of 100 put all three asteroids on the same circle, differing only
// in angle.
TEST(Tick, AsteroidOnACircularOrbitStaysOnIt) {
    FakeControls ui;
    ui.bars[sim::Bar::massejup] = 0;
    ui.bars[sim::Bar::trakmin] = 100;
    ui.bars[sim::Bar::trakmax] = 100;
    ui.bars[sim::Bar::nbastero] = 3;
    ui.shown = false;
    sim::State s = startedRun(ui);
    runTicks(s, ui, 628);  // one period at radius 100: 2 pi sqrt(100^3 / 10000) = 62.8
    for (int i = 1; i <= 3; ++i) {
        // Semi-implicit Euler keeps the orbit bounded: within 1% at 628 steps per turn.
        EXPECT_NEAR(std::hypot(s.xsat[i], s.ysat[i]), 100.0, 1.0);
    }
}

// Both runs share one fake, and the second goes through it after the first has finished, so
// nothing the first leaves in the window may influence the state.
TEST(Tick, ReplayingASeedGivesTheSameRun) {
    FakeControls ui;
    ui.shown = false;
    ui.bars[sim::Bar::massejup] = 800;
    sim::State a = startedRun(ui, 2024);
    sim::State b = startedRun(ui, 2024);
    runTicks(a, ui, 3000);
    runTicks(b, ui, 3000);
    EXPECT_TRUE(sameBits(a, b));
}

}  // namespace
