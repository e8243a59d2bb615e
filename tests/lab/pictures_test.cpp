// SPDX-License-Identifier: GPL-3.0-or-later
// What the laboratory's pictures are made of: the turning frame, the grids counted on several
// threads, the colours.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>

#include "lab/density.h"
#include "lab/shade.h"
#include "plot/plot.h"

namespace {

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
