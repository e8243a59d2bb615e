// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up of a run without a window.
#include "simulation/setup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "simulation/random.h"

namespace sim {

void setUp(State& s, const SetUp& p, std::uint32_t seed) {
    s.rmax = p.rmax;
    s.rmin = p.rmin;
    s.dt = 0.1;
    s.msun = 10000;
    s.mjup = p.mass;
    s.djup = 200;

    // The window's formulas with the perihelion's two factors put in where they fall: both are
    // exactly 1 for a circular orbit, so that case gives the window's values to the bit. The
    // relative speed at perihelion is sqrt(M (1 + e) / (djup (1 - e))), that is M / sq.
    const double e = p.eccentricity;
    const double closer = 1 - e;
    const int m = s.msun + s.mjup;
    const double sq = std::sqrt(static_cast<double>(s.djup * m) * (closer / (1 + e)));
    s.xjup = 0;
    s.rjup = static_cast<double>(s.djup * s.msun) * closer / m;
    s.yjup = s.rjup;
    s.vxjup = s.msun / sq;
    s.vyjup = 0;
    s.vysun = 0;
    s.xsun = 0;
    s.ysun = -static_cast<double>(s.djup * s.mjup) * closer / m;
    s.vxsun = -s.mjup / sq;

    s.vdrift = (s.msun * s.vxsun + s.mjup * s.vxjup) / m;
    s.periode = 2 * std::numbers::pi * std::sqrt(std::pow(s.djup, 3) / m);

    const bool aboutSun = p.asteroidsAbout == Centre::sun;
    const double mu = aboutSun ? s.msun : m;
    const double x0 = aboutSun ? s.xsun : 0, y0 = aboutSun ? s.ysun : 0;
    const double vx0 = aboutSun ? s.vxsun : 0, vy0 = aboutSun ? s.vysun : 0;

    Random draws(seed);
    const int n = std::clamp(p.count, 0, s.capacity);
    for (int i = 1; i <= n; ++i) {
        s.rsat[i] = s.rmin + draws.below(s.rmax - s.rmin);
        s.angsat[i] = draws.below(6000) / 1000.0;
        const double sine = std::sin(s.angsat[i]);
        const double cosine = std::cos(s.angsat[i]);
        // About the barycentre the offsets are zeros, which leave every value as START makes it.
        s.xsat[i] = x0 + cosine * s.rsat[i];
        s.ysat[i] = y0 + sine * s.rsat[i];
        const double v = std::sqrt(mu / s.rsat[i]);
        s.vxsat[i] = vx0 + v * sine;
        s.vysat[i] = vy0 - v * cosine;
    }
}

double resonanceRadius(int p, int q, int msun, int mjup, int djup) {
    const double period = static_cast<double>(q) / p;
    return djup * std::cbrt(period * period * msun / (msun + mjup));
}

}  // namespace sim
