// SPDX-License-Identifier: GPL-3.0-or-later
// What the laboratory's pictures are made of: the osculating elements against Kepler orbits,
// the turning frame, the grids counted on several threads, the depth readout, the colours.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>

#include "lab/density.h"
#include "lab/depth.h"
#include "lab/shade.h"
#include "plot/plot.h"

namespace {

// A state with the Sun at `sun`, moving at `sunVelocity`, and one asteroid on the Kepler orbit
// of semi-major axis a and eccentricity e about it (mu = msun), at true anomaly nu, the
// perihelion turned by `turn`.
sim::State keplerState(double a, double e, double nu, double turn, double sunX, double sunVx) {
    sim::State s(1);
    s.msun = 10000;
    s.xsun = sunX;
    s.ysun = -3;
    s.vxsun = sunVx;
    s.vysun = 0.5;
    const double mu = s.msun, p = a * (1 - e * e);
    const double r = p / (1 + e * std::cos(nu));
    // Radial and transverse speeds of the two-body orbit.
    const double vr = std::sqrt(mu / p) * e * std::sin(nu);
    const double vt = std::sqrt(mu / p) * (1 + e * std::cos(nu));
    const double angle = nu + turn;
    s.xsat[1] = s.xsun + r * std::cos(angle);
    s.ysat[1] = s.ysun + r * std::sin(angle);
    s.vxsat[1] = s.vxsun + vr * std::cos(angle) - vt * std::sin(angle);
    s.vysat[1] = s.vysun + vr * std::sin(angle) + vt * std::cos(angle);
    return s;
}

TEST(Elements, AreThoseOfTheKeplerOrbitAnywhereOnIt) {
    const struct { double a, e; } orbits[] = {{95.5, 0}, {100, 0.1}, {150, 0.45}, {60, 0.9}};
    for (const auto& o : orbits) {
        for (const double nu : {0.0, 1.0, std::numbers::pi, 4.5}) {
            const sim::State s = keplerState(o.a, o.e, nu, 0.7, 12, -1.5);
            const auto el = lab::elementsAboutSun(s, 1);
            ASSERT_TRUE(el) << o.a << " " << o.e << " at " << nu;
            // Rounding of a dozen operations on numbers near 100: far below 1e-9.
            EXPECT_NEAR(el->a, o.a, 1e-9 * o.a) << o.e << " at " << nu;
            EXPECT_NEAR(el->e, o.e, 1e-9) << o.a << " at " << nu;
        }
    }
}

TEST(Elements, NoneForAnOrbitThatIsNotBound) {
    sim::State s = keplerState(100, 0, 0, 0, 0, 0);
    // Beyond sqrt(2) times the circular speed, 1/a is negative.
    for (const double factor : {1.5, 2.0}) {
        sim::State t = s;
        t.vxsat[1] = t.vxsun + (t.vxsat[1] - t.vxsun) * factor;
        t.vysat[1] = t.vysun + (t.vysat[1] - t.vysun) * factor;
        EXPECT_FALSE(lab::elementsAboutSun(t, 1)) << factor;
    }
}

TEST(TurningFrame, PutsJupiterOnThePositiveXAxis) {
    sim::State s(1);
    for (const double angle : {0.0, 1.0, 2.5, -2.0}) {
        // An eccentric Jupiter: the Sun is not opposite at the same distance.
        s.xsun = -4 * std::cos(angle);
        s.ysun = -4 * std::sin(angle);
        s.xjup = 190 * std::cos(angle);
        s.yjup = 190 * std::sin(angle);
        const lab::Turned j = lab::turnWithJupiter(s, s.xjup, s.yjup);
        EXPECT_NEAR(j.x, 190, 1e-9);
        EXPECT_NEAR(j.y, 0, 1e-9);
        // A point a quarter turn ahead of Jupiter stays a quarter turn ahead, at its distance.
        const lab::Turned q = lab::turnWithJupiter(s, 100 * std::cos(angle + std::numbers::pi / 2),
                                                   100 * std::sin(angle + std::numbers::pi / 2));
        EXPECT_NEAR(q.x, 0, 1e-9);
        EXPECT_NEAR(q.y, 100, 1e-9);
    }
}

// Asteroids on a spiral through the grids and beyond them, some lost.
sim::State spiral(int n) {
    sim::State s(n);
    s.msun = 10000;
    s.xjup = 200;
    s.nbtick = 5;
    for (int i = 1; i <= n; ++i) {
        const double r = 40 + 300.0 * i / n, angle = 0.01 * i;
        s.xsat[i] = r * std::cos(angle);
        s.ysat[i] = r * std::sin(angle);
        s.vxsat[i] = -std::sqrt(s.msun / r) * std::sin(angle) * (1 + 0.3 * (i % 3));
        s.vysat[i] = std::sqrt(s.msun / r) * std::cos(angle);
        s.stepped[i] = i % 7 != 0;
    }
    return s;
}

TEST(Grids, CountTheSameOnOneThreadAsOnMany) {
    const int n = 60000;
    const sim::State s = spiral(n);
    auto count = [&](int threads, lab::Grid& belt, lab::Grid& elements) {
        return lab::countPictures(s, n, threads, belt, elements);
    };
    lab::Grid belt1(90, 90, -250, 250, -250, 250), elements1(80, 40, 60, 160, 0, 0.5);
    lab::Grid belt8 = belt1, elements8 = elements1;
    const int left1 = count(1, belt1, elements1);
    const int left8 = count(8, belt8, elements8);
    const int expected = n - n / 7;  // every seventh is lost
    EXPECT_EQ(left1, expected);
    EXPECT_EQ(left8, expected);
    EXPECT_EQ(belt1.counts, belt8.counts);
    EXPECT_EQ(elements1.counts, elements8.counts);
    // The spiral runs out to 340: some asteroids are in play but outside the belt's grid.
    std::uint64_t inBelt = 0;
    for (const auto c : belt1.counts) inBelt += c;
    EXPECT_GT(inBelt, 0u);
    EXPECT_LT(inBelt, std::uint64_t(expected));
}

TEST(Grids, LeaveOutWhatFallsOutsideOrIsNotANumber) {
    lab::Grid g(10, 5, 0, 10, 0, 1);
    for (const double x : {-0.001, 10.0, std::nan("")}) g.add(x, 0.5);
    g.add(5, 1.0);
    EXPECT_EQ(std::accumulate(g.counts.begin(), g.counts.end(), 0u), 0u);
    g.add(0, 0);
    g.add(9.999, 0.999);
    g.add(5.5, 0.5);
    EXPECT_EQ(g.at(0, 0), 1u);
    EXPECT_EQ(g.at(9, 4), 1u);
    EXPECT_EQ(g.at(5, 2), 1u);
}

TEST(Depth, IsTheBinAgainstTheMeanOfItsNeighbours) {
    // Bins 60-64, 65-69 ... 85-89, 90-94, 95-99, 100-104 ... 155-159.
    const science::Bins bins{60, 5, 160, true};
    std::vector<int> counts(20, 100);
    counts[6] = 160;  // 90-94
    counts[7] = 120;  // 95-99
    counts[8] = 40;   // 100-104
    const struct {
        const char* name;
        double radius;
        std::optional<double> depth;
    } cases[] = {
        {"3:1 at 95.52 in 95-99", 95.52, 120.0 / ((160 + 40) / 2.0)},
        {"95.5 rounds up to 96", 95.5, 120.0 / ((160 + 40) / 2.0)},
        {"94.5 rounds to even 94, in 90-94", 94.5, 160.0 / ((100 + 120) / 2.0)},
        {"flat neighbourhood", 130, 1.0},
        {"first bin has one neighbour", 61, std::nullopt},
        {"last bin has one neighbour", 158, std::nullopt},
        {"outside the bins", 200, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto d = lab::binDepth(bins, counts, c.radius);
        ASSERT_EQ(d.has_value(), c.depth.has_value()) << c.name;
        if (d) {
            EXPECT_DOUBLE_EQ(*d, *c.depth) << c.name;
        }
    }
    std::vector<int> emptyBeside(20, 0);
    emptyBeside[7] = 5;
    EXPECT_FALSE(lab::binDepth(bins, emptyBeside, 95.52));
}

TEST(Colours, AreTheFiguresAtBothEndsAndDarkForEmptyPixels) {
    auto rgb = [](const std::array<double, 4>& anchor) {
        std::uint32_t c = 0xff000000u;
        for (int k = 1; k <= 3; ++k)
            c |= std::uint32_t(std::lround(anchor[k] * 255)) << (8 * (3 - k));
        return c;
    };
    EXPECT_EQ(lab::heatColour(0), rgb(plot::heatAnchors.front()));
    EXPECT_EQ(lab::heatColour(1), rgb(plot::heatAnchors.back()));
    EXPECT_EQ(lab::heatColour(0.4), rgb(plot::heatAnchors[2]));
    EXPECT_EQ(lab::heatColour(std::nan("")), lab::heatColour(0));
    EXPECT_EQ(lab::heatColour(7), lab::heatColour(1));

    lab::Grid g(3, 1, 0, 3, 0, 1);
    g.add(1.5, 0.5);
    g.add(2.5, 0.5);
    g.add(2.5, 0.5);
    g.add(2.5, 0.5);
    const auto pixels = lab::shadeDensity(g);
    EXPECT_EQ(pixels[0], lab::heatColour(0));
    EXPECT_EQ(pixels[2], lab::heatColour(1));
    // One asteroid of a fullest pixel of three: log 2 / log 4 of the way, half.
    EXPECT_EQ(pixels[1], lab::heatColour(0.5));
}

}  // namespace
