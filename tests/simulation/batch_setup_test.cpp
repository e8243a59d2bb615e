// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up without a window: the window's own to the bit when circular and about the
// barycentre, Jupiter at perihelion when eccentric, asteroids about the Sun, resonance radii.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "simulation/fake_controls.h"
#include "simulation/run.h"
#include "simulation/setup.h"

namespace {

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

struct Zone {
    const char* name;
    int mass, rmin, rmax, count;
    std::uint32_t seed;
};

// Every value START stores, compared bit by bit (so that -0 and 0 differ too).
TEST(BatchSetUp, CircularAboutTheBarycentreIsTheWindowsSetUpToTheBit) {
    const Zone zones[] = {
        {"defaults", 500, 10, 200, 200, 1},
        {"massless Jupiter", 0, 10, 250, 300, 7},
        {"heaviest, one radius", 1000, 120, 120, 50, 4294967295u},
        {"odd mass, outer zone", 333, 200, 250, 100, 0},
    };
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.name);
        simtest::FakeControls ui;
        ui.bars = {{sim::Bar::trakmin, z.rmin},
                   {sim::Bar::trakmax, z.rmax},
                   {sim::Bar::massejup, z.mass},
                   {sim::Bar::nbastero, z.count}};
        sim::State window(z.count), batch(z.count);
        sim::startRun(window, ui, z.seed);
        sim::setUp(batch, {z.rmin, z.rmax, z.mass, z.count, 0.0, sim::Centre::barycentre}, z.seed);

        EXPECT_EQ(batch.msun, window.msun);
        EXPECT_EQ(batch.mjup, window.mjup);
        EXPECT_EQ(batch.djup, window.djup);
        EXPECT_EQ(batch.rmin, window.rmin);
        EXPECT_EQ(batch.rmax, window.rmax);
        const double sim::State::*const fields[] = {
            &sim::State::dt,    &sim::State::xjup,   &sim::State::yjup,  &sim::State::vxjup,
            &sim::State::vyjup, &sim::State::vxsun,  &sim::State::vysun, &sim::State::xsun,
            &sim::State::ysun,  &sim::State::vdrift, &sim::State::rjup,  &sim::State::periode};
        for (const auto field : fields) {
            EXPECT_EQ(bits(batch.*field), bits(window.*field));
        }
        for (int i = 1; i <= z.count; ++i) {
            for (const auto array : {&sim::State::xsat, &sim::State::ysat, &sim::State::vxsat,
                                     &sim::State::vysat, &sim::State::rsat, &sim::State::angsat}) {
                ASSERT_EQ(bits((batch.*array)[i]), bits((window.*array)[i])) << "asteroid " << i;
            }
        }
    }
}

struct Orbit {
    const char* name;
    int mass;
    double e;
};

// The two-body orbit that the bodies start on, read back from their positions and velocities:
// at perihelion, with semi-major axis 200 and eccentricity e, about a barycentre at rest.
TEST(BatchSetUp, AnEccentricJupiterStartsAtPerihelion) {
    const Orbit orbits[] = {{"e 0.1, mass 200", 200, 0.1},
                            {"e 0.5, mass 200", 200, 0.5},
                            {"e 0.1, heaviest", 1000, 0.1},
                            {"e 0.5, massless", 0, 0.5}};
    for (const Orbit& o : orbits) {
        SCOPED_TRACE(o.name);
        sim::State s(1);
        sim::setUp(s, {10, 200, o.mass, 1, o.e, sim::Centre::barycentre}, 1);
        const double m = 10000 + o.mass;

        const double dx = s.xjup - s.xsun, dy = s.yjup - s.ysun;
        const double dvx = s.vxjup - s.vxsun, dvy = s.vyjup - s.vysun;
        const double r = std::hypot(dx, dy), v = std::hypot(dvx, dvy);
        // Rounding of a few operations on numbers near 200: well under 1e-12.
        EXPECT_NEAR(r, 200 * (1 - o.e), 1e-12);
        EXPECT_NEAR(v, std::sqrt(m * (1 + o.e) / (200 * (1 - o.e))), 1e-12);
        EXPECT_NEAR(dx * dvx + dy * dvy, 0, 1e-12) << "the velocity is across the separation";
        // Vis-viva and the angular momentum give back the orbit asked for.
        EXPECT_NEAR(1 / (2 / r - v * v / m), 200, 1e-9);
        const double h = dx * dvy - dy * dvx;
        EXPECT_NEAR(std::sqrt(1 - h * h / (m * 200)), o.e, 1e-9);
        // Both turn the way the circular set-up turns them (Jupiter below, moving right).
        EXPECT_GT(s.yjup, 0);
        EXPECT_GT(s.vxjup, 0);

        // The barycentre at the origin and at rest, to the rounding of products near 2e6.
        EXPECT_NEAR(s.msun * s.xsun + s.mjup * s.xjup, 0, 1e-9);
        EXPECT_NEAR(s.msun * s.ysun + s.mjup * s.yjup, 0, 1e-9);
        EXPECT_NEAR(s.msun * s.vxsun + s.mjup * s.vxjup, 0, 1e-9);
        EXPECT_NEAR(s.msun * s.vysun + s.mjup * s.vyjup, 0, 1e-9);
        EXPECT_LE(std::abs(s.vdrift), 1e-15);
        // Jupiter's distance from the barycentre at the set-up.
        EXPECT_NEAR(s.rjup, 200 * (1 - o.e) * 10000 / m, 1e-12);
        // The period belongs to the semi-major axis, so it does not change with e.
        EXPECT_DOUBLE_EQ(s.periode, 2 * std::numbers::pi * std::sqrt(8e6 / m));
    }
}

// Each asteroid on the circular orbit of its radius about the Sun, moving with the Sun.
TEST(BatchSetUp, AsteroidsAboutTheSunCircleTheSun) {
    for (const Orbit o : {Orbit{"circular, mass 500", 500, 0}, Orbit{"eccentric", 1000, 0.3}}) {
        SCOPED_TRACE(o.name);
        sim::State s(100);
        sim::setUp(s, {10, 250, o.mass, 100, o.e, sim::Centre::sun}, 5);
        for (int i = 1; i <= 100; ++i) {
            const double dx = s.xsat[i] - s.xsun, dy = s.ysat[i] - s.ysun;
            const double dvx = s.vxsat[i] - s.vxsun, dvy = s.vysat[i] - s.vysun;
            // Rounding of sums of numbers up to 270: well under 1e-12 of the radius.
            EXPECT_NEAR(std::hypot(dx, dy), s.rsat[i], 1e-12 * s.rsat[i]);
            EXPECT_NEAR(std::hypot(dvx, dvy), std::sqrt(10000 / s.rsat[i]), 1e-12);
            EXPECT_NEAR(dx * dvx + dy * dvy, 0, 1e-9);
            EXPECT_LT(dx * dvy - dy * dvx, 0) << "turns the way Jupiter turns";
        }
    }
}

// Kepler's third law about the Sun: the asteroid's period is q / p of Jupiter's about the whole
// mass. The radii are the law's, computed apart.
TEST(BatchSetUp, ResonanceRadiiFollowTheMass) {
    struct Case {
        int mass, p, q;
        double radius;
    };
    const Case cases[] = {
        {10, 3, 1, 96.1179},   {200, 3, 1, 95.5174},  {500, 3, 1, 94.5989},  {200, 5, 2, 107.8624},
        {200, 7, 3, 112.9394}, {200, 2, 1, 125.1632}, {200, 3, 2, 151.6244}, {0, 2, 1, 125.9921},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mass " + std::to_string(c.mass) + ", " + std::to_string(c.p) + ":" +
                     std::to_string(c.q));
        const double a = sim::resonanceRadius(c.p, c.q, 10000, c.mass, 200);
        EXPECT_NEAR(a, c.radius, 5e-5);  // the table's 4 decimals
        const double asteroid = 2 * std::numbers::pi * std::sqrt(a * a * a / 10000);
        const double jupiter = 2 * std::numbers::pi * std::sqrt(8e6 / (10000 + c.mass));
        EXPECT_NEAR(asteroid / jupiter, static_cast<double>(c.q) / c.p, 1e-12);
    }
}

}  // namespace
