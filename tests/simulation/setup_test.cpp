// SPDX-License-Identifier: GPL-3.0-or-later
// START: the values of the set-up, the draws, and what it asks of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "simulation/fake_controls.h"
#include "simulation/random.h"
#include "simulation/run.h"

namespace {

using simtest::FakeControls;

// Each row pairs the mass set on the massejup bar with the start values it must give; msun, djup
// and dt are the same in every row. The name becomes part of the test's name, where googletest
// takes only letters, digits and underscores and needs each one to be unique.
struct SetUpCase {
    const char* name;
    int mjup;
    double rjup, ysun, vxjup, vxsun, periode;
};

class SetUpValues : public testing::TestWithParam<SetUpCase> {};

// Expected values to 3 decimals, computed by hand from the circular two-body orbit.
TEST_P(SetUpValues, PutsSunAndJupiterOnCircularOrbits) {
    const SetUpCase& c = GetParam();
    FakeControls ui;
    ui.bars[sim::Bar::massejup] = c.mjup;
    sim::State s;
    sim::startRun(s, ui, 1);

    EXPECT_EQ(s.msun, 10000);
    EXPECT_EQ(s.mjup, c.mjup);
    EXPECT_EQ(s.djup, 200);
    EXPECT_EQ(s.dt, 0.1);
    EXPECT_NEAR(s.rjup, c.rjup, 5e-4);
    EXPECT_EQ(s.yjup, s.rjup);
    EXPECT_EQ(s.xjup, 0.0);
    EXPECT_EQ(s.xsun, 0.0);
    EXPECT_NEAR(s.ysun, c.ysun, 5e-4);
    EXPECT_NEAR(s.vxjup, c.vxjup, 5e-4);
    EXPECT_NEAR(s.vxsun, c.vxsun, 5e-4);
    EXPECT_EQ(s.vyjup, 0.0);
    EXPECT_EQ(s.vysun, 0.0);
    EXPECT_NEAR(s.periode, c.periode, 5e-4);
    // The barycentre's drift is zero but for the rounding of the two velocities.
    EXPECT_LE(std::abs(s.vdrift), 1e-15);

    // Barycentre at the origin and total momentum zero, to the rounding of products near 2e6.
    EXPECT_NEAR(s.msun * s.ysun + s.mjup * s.yjup, 0.0, 1e-9);
    EXPECT_NEAR(s.msun * s.vxsun + s.mjup * s.vxjup, 0.0, 1e-9);
    // ysun is zero or negative, so this difference is the full separation: 190.476 + 9.524 = 200
    // for the default mass.
    EXPECT_NEAR(s.rjup - s.ysun, 200.0, 1e-12);
}

// The default row worked out: the total mass is 10500, so rjup = 200 * 10000 / 10500 = 190.476 and
// ysun = -200 * 500 / 10500 = -9.524. The relative speed sqrt(10500 / 200) = 7.246 splits in the
// same ratio into 6.901 and -0.345, and the period is 2 pi * 200 / 7.246 = 173.43.
INSTANTIATE_TEST_SUITE_P(
    Masses, SetUpValues,
    testing::Values(SetUpCase{"massless", 0, 200.0, 0.0, 7.071, 0.0, 177.715},
                    SetUpCase{"default", 500, 190.476, -9.524, 6.901, -0.345, 173.432},
                    SetUpCase{"heaviest", 1000, 181.818, -18.182, 6.742, -0.674, 169.445}),
    [](const testing::TestParamInfo<SetUpCase>& info) { return info.param.name; });

// No tolerance here: with a mass of zero the Sun's values must come out as exactly zero, which the
// long massless run in the tick tests builds on.
TEST(SetUp, MasslessJupiterLeavesTheSunAtRest) {
    FakeControls ui;
    ui.bars[sim::Bar::massejup] = 0;
    sim::State s;
    sim::startRun(s, ui, 1);
    EXPECT_EQ(s.ysun, 0.0);
    EXPECT_EQ(s.vxsun, 0.0);
    EXPECT_EQ(s.vdrift, 0.0);
}

TEST(SetUp, DrawsRadiusThenAngleForEachAsteroidInTurn) {
    FakeControls ui;
    ui.bars[sim::Bar::trakmin] = 40;
    ui.bars[sim::Bar::trakmax] = 90;
    ui.bars[sim::Bar::nbastero] = 25;
    sim::State s;
    sim::startRun(s, ui, 12345);

    // A second generator with the same seed repeats the draws. Both calls advance it, so the
    // radius must be asked for before the angle; one draw more, fewer or swapped in startRun
    // shifts the values that follow.
    sim::Random replay(12345);
    for (int i = 1; i <= 25; ++i) {
        EXPECT_EQ(s.rsat[i], 40 + replay.below(50)) << "asteroid " << i;
        EXPECT_EQ(s.angsat[i], replay.below(6000) / 1000.0) << "asteroid " << i;
    }
}

TEST(SetUp, RadiiAreWholeNumbersFromRminToOneBelowRmax) {
    FakeControls ui;
    ui.bars[sim::Bar::trakmin] = 10;
    ui.bars[sim::Bar::trakmax] = 200;
    ui.bars[sim::Bar::nbastero] = 3000;
    // The default capacity is 300, so 3000 asteroids need a larger state. Element 0 is unused,
    // which is why the ranges below run from 1 to 3000.
    sim::State s(3000);
    sim::startRun(s, ui, 7);

    const auto first = s.rsat.begin() + 1;
    const auto last = s.rsat.begin() + 3001;
    // Both ends must really occur, not just bound the draws. With 3000 draws over 190 values a
    // miss is very unlikely, and the fixed seed makes the outcome repeatable.
    EXPECT_EQ(*std::min_element(first, last), 10.0);
    EXPECT_EQ(*std::max_element(first, last), 199.0);  // never rmax itself
    EXPECT_TRUE(std::all_of(first, last, [](double r) { return r == std::floor(r); }));

    const auto angles = s.angsat.begin() + 1;
    EXPECT_LE(*std::max_element(angles, angles + 3000), 5.999);
    EXPECT_GE(*std::min_element(angles, angles + 3000), 0.0);
}

TEST(SetUp, EqualBoundsPutEveryAsteroidAtThatRadius) {
    FakeControls ui;
    ui.bars[sim::Bar::trakmin] = 120;
    ui.bars[sim::Bar::trakmax] = 120;
    sim::State s;
    sim::startRun(s, ui, 99);
    // The asteroid count is left at the fake's default, which must be at least 200: elements past
    // the count stay zero and would fail here.
    for (int i = 1; i <= 200; ++i) {
        ASSERT_EQ(s.rsat[i], 120.0) << "asteroid " << i;
    }
}

TEST(SetUp, AsteroidsStartOnCircularOrbitsTurningLikeJupiter) {
    FakeControls ui;
    sim::State s;
    sim::startRun(s, ui, 3);
    // The Sun's 10000 plus the default Jupiter's 500. At r = 100 the speed is sqrt(105) = 10.247.
    const double m = 10500;
    for (int i = 1; i <= 200; ++i) {
        const double r = s.rsat[i];
        EXPECT_NEAR(std::hypot(s.xsat[i], s.ysat[i]), r, 1e-12 * r);
        EXPECT_NEAR(std::hypot(s.vxsat[i], s.vysat[i]), std::sqrt(m / r), 1e-12);
        // The velocity is the position turned a quarter turn: (x, y) -> (y, -x).
        EXPECT_NEAR(s.vxsat[i] * s.xsat[i] + s.vysat[i] * s.ysat[i], 0.0, 1e-9);
        // A right angle alone would also allow the opposite direction; the sign of this product
        // settles it, since (y, -x) gives y * y + x * x.
        EXPECT_GT(s.vxsat[i] * s.ysat[i] - s.vysat[i] * s.xsat[i], 0.0);
    }
    // Jupiter: at (0, +r) moving to +x, the same sense.
    EXPECT_GT(s.vxjup * s.yjup, 0.0);
}

TEST(SetUp, AsksTheWindowInOrder) {
    FakeControls ui;
    ui.bars[sim::Bar::nbastero] = 3;
    sim::State s;
    sim::startRun(s, ui, 3);
    const std::vector<std::string> expected{"lock",     "marker 1", "marker 2",
                                            "marker 3", "fit",      "timer"};
    // Comparing the whole log also catches a repeated, extra or missing call.
    EXPECT_EQ(ui.log, expected);
}

struct CentreCase {
    const char* name;
    int width, height, cx, cy;
};

class SetUpCentre : public testing::TestWithParam<CentreCase> {};

// Two odd sizes are needed to pin the rounding: 697 / 2 = 348.5 goes down to 348, while 699 / 2 =
// 349.5 goes up to 350. Truncation would fail the second, rounding halves up the first.
TEST_P(SetUpCentre, IsHalfTheOuterSizeRoundedHalvesToEven) {
    FakeControls ui;
    ui.outer = {GetParam().width, GetParam().height};
    sim::State s;
    sim::startRun(s, ui, 3);
    EXPECT_EQ(s.cx, GetParam().cx);
    EXPECT_EQ(s.cy, GetParam().cy);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SetUpCentre,
                         testing::Values(CentreCase{"designed", 696, 620, 348, 310},
                                         CentreCase{"odd_down", 697, 621, 348, 310},
                                         CentreCase{"odd_up", 699, 623, 350, 312}),
                         [](const testing::TestParamInfo<CentreCase>& info) {
                             return info.param.name;
                         });

TEST(SetUp, LeavesElementZeroAndUnusedElementsAtZero) {
    FakeControls ui;
    ui.bars[sim::Bar::nbastero] = 10;
    sim::State s;
    sim::startRun(s, ui, 3);
    // The ticks are run as well, so that a loop in tick that starts at 0 or passes the asteroid
    // count shows up, not only one in startRun.
    for (int t = 0; t < 50; ++t) {
        sim::tick(s, ui);
    }
    for (const auto* array :
         {&s.axsat, &s.aysat, &s.vxsat, &s.vysat, &s.xsat, &s.ysat, &s.rsat, &s.angsat}) {
        EXPECT_EQ((*array)[0], 0.0);
        EXPECT_TRUE(
            std::all_of(array->begin() + 11, array->end(), [](double v) { return v == 0; }));
    }
}

TEST(State, StartsAllZero) {
    const sim::State s;
    EXPECT_EQ(s.capacity, 300);
    // One element more than the capacity, because asteroids are numbered from 1.
    EXPECT_EQ(s.rsat.size(), 301u);
    EXPECT_EQ(s.djup, 0);
    EXPECT_EQ(s.msun, 0);
    EXPECT_EQ(s.dt, 0.0);
    EXPECT_EQ(s.periode, 0.0);
    EXPECT_TRUE(std::all_of(s.rsat.begin(), s.rsat.end(), [](double v) { return v == 0; }));
}

}  // namespace
