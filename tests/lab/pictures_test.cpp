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
#include "science/elements.h"
#include "science/measure.h"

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

// The grids as each asteroid in play placed alone gives them, whatever the threads: the counting
// loop is vectorised and shared out in blocks, the reference is the plain arithmetic.
TEST(Grids, CountAsEachAsteroidPlacedAloneOnOneThreadOrMany) {
    const int n = 60000;
    sim::State after = spiral(n);
    // Jupiter off the x axis and the Sun off the centre, so that the turn is no identity.
    after.xjup = 150;
    after.yjup = 130;
    after.xsun = -2;
    after.ysun = 1.5;
    after.xsat[3] = std::nan("");  // in play, placed nowhere
    sim::State atSetUp = after;
    atSetUp.nbtick = 0;
    for (int i = 1; i <= n; ++i) {
        atSetUp.rsat[i] = i % 5 == 0 ? sim::lostDistance : 100;
    }
    const struct {
        const char* name;
        const sim::State& s;
        int inPlay;
    } cases[] = {
        {"after a tick: those it advanced", after, n - n / 7},  // every seventh is lost
        {"at the set-up: those within the limit", atSetUp, n - n / 5},
    };
    for (const auto& c : cases) {
        lab::Grid belt(90, 90, -250, 250, -250, 250), elements(80, 40, 60, 160, 0, 0.5);
        lab::Grid beltAlone = belt, elementsAlone = elements;
        int inPlay = 0;
        for (int i = 1; i <= n; ++i) {
            if (!science::inPlay(c.s, i)) {
                continue;
            }
            ++inPlay;
            const lab::Turned p = lab::turnWithJupiter(c.s, c.s.xsat[i], c.s.ysat[i]);
            beltAlone.add(p.x, p.y);
            // A bound orbit only: an unbound one has no place on the diagram.
            if (const science::Elements el = science::elementsAboutSun(c.s, i); el.a && *el.a > 0) {
                elementsAlone.add(*el.a, el.e);
            }
        }
        ASSERT_EQ(inPlay, c.inPlay) << c.name;
        EXPECT_EQ(lab::countInPlay(c.s, n), c.inPlay) << c.name;
        for (const int threads : {1, 8}) {
            lab::Grid b = belt, e = elements;
            EXPECT_EQ(lab::countPictures(c.s, n, threads, b, e), c.inPlay) << c.name << threads;
            EXPECT_EQ(b.counts, beltAlone.counts) << c.name << ", threads " << threads;
            EXPECT_EQ(e.counts, elementsAlone.counts) << c.name << ", threads " << threads;
        }
        // The spiral runs out to 340 and some of its orbits are not bound: some asteroids are
        // in play but outside each grid.
        const auto sum = [](const lab::Grid& g) {
            return std::accumulate(g.counts.begin(), g.counts.end(), std::uint64_t(0));
        };
        EXPECT_GT(sum(beltAlone), 0u) << c.name;
        EXPECT_LT(sum(beltAlone), std::uint64_t(c.inPlay)) << c.name;
        EXPECT_GT(sum(elementsAlone), 0u) << c.name;
        EXPECT_LT(sum(elementsAlone), std::uint64_t(c.inPlay)) << c.name;
    }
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

    // Counts on either side of those whose colours are worked out once each.
    const std::vector<std::uint32_t> counts = {0, 1, 2, 4094, 4095, 4096, 4097, 60000, 250000};
    lab::Grid wide(int(counts.size()), 1, 0, 1, 0, 1);
    wide.counts = counts;
    const auto shades = lab::shadeDensity(wide);
    for (std::size_t k = 0; k < counts.size(); ++k) {
        EXPECT_EQ(shades[k], lab::heatColour(std::log1p(double(counts[k])) / std::log1p(250000.0)))
            << counts[k];
    }
}

}  // namespace
