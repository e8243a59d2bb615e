// SPDX-License-Identifier: GPL-3.0-or-later
// Osculating elements about the Sun, read back from asteroids put on known Kepler orbits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "science/elements.h"

namespace {

constexpr double mu = 10000;

struct Orbit {
    const char* name;
    double p;  // semi-latus rectum a (1 - e^2), in pixels; twice the pericentre for a parabola
    double e;
    double anomaly;    // true anomaly of the asteroid on it, radians from the pericentre
    double tolerance;  // relative, on a: 1 / (1 - e) amplifies the rounding of r and v
};

const Orbit orbits[] = {
    {"circular", 100, 0, 1.0, 1e-13},
    {"eccentric, at the pericentre", 64, 0.6, 0, 1e-13},
    {"eccentric, rising", 64, 0.6, 2.0, 1e-13},
    {"eccentric, falling back", 150, 0.3, -1.2, 1e-13},
    {"near-parabolic", 40, 0.999, 0.5, 1e-9},
    {"parabolic", 100, 1, 0, 0},
    {"hyperbolic (not bound)", 90, 1.5, 0.7, 1e-13},
};

// The Sun off the barycentre and moving, as in a run: the elements are about the Sun.
void place(sim::State& s, int i, const Orbit& o) {
    s.msun = 10000;
    s.xsun = -7.25;
    s.ysun = 3.5;
    s.vxsun = 0.375;
    s.vysun = -1.125;
    const double argument = 0.4;  // where the pericentre points
    const double angle = o.anomaly + argument;
    const double r = o.p / (1 + o.e * std::cos(o.anomaly));
    const double h = std::sqrt(mu / o.p);
    const double radial = h * o.e * std::sin(o.anomaly),
                 across = h * (1 + o.e * std::cos(o.anomaly));
    s.xsat[i] = s.xsun + r * std::cos(angle);
    s.ysat[i] = s.ysun + r * std::sin(angle);
    s.vxsat[i] = s.vxsun + radial * std::cos(angle) - across * std::sin(angle);
    s.vysat[i] = s.vysun + radial * std::sin(angle) + across * std::cos(angle);
}

TEST(ScienceElements, KeplerOrbitsReadBack) {
    for (const Orbit& o : orbits) {
        SCOPED_TRACE(o.name);
        sim::State s(1);
        place(s, 1, o);
        const science::Elements el = science::elementsAboutSun(s, 1);
        EXPECT_NEAR(el.e, o.e, 1e-12);
        if (o.e == 1) {
            // Placed by sines and cosines, a parabola is an ellipse or a hyperbola of vast a.
            EXPECT_TRUE(!el.a || std::abs(*el.a) > 1e12) << *el.a;
            continue;
        }
        ASSERT_TRUE(el.a.has_value());
        const double a = o.p / (1 - o.e * o.e);
        EXPECT_NEAR(*el.a, a, std::abs(a) * o.tolerance);
        EXPECT_EQ(*el.a<0, o.e> 1) << "negative exactly for the unbound";
    }
}

TEST(ScienceElements, AnExactParabolaHasNoSemiMajorAxis) {
    sim::State s(1);
    s.msun = 10000;
    s.xsat[1] = 50;  // 2 / 50 and 20^2 / 10000 are the same double
    s.vysat[1] = 20;
    const science::Elements el = science::elementsAboutSun(s, 1);
    EXPECT_FALSE(el.a.has_value());
    EXPECT_DOUBLE_EQ(el.e, 1);
}

}  // namespace
