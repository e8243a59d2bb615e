// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of one asteroid's step, shared by the tick's sweep and the batch program's
// blocked sweep so that both give the same bits.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "simulation/state.h"

namespace sim {

// What every asteroid feels during one tick: the Sun and Jupiter where that tick's
// Sun-Jupiter step has just put them.
struct Pullers {
    double xsun, ysun;
    double xjup, yjup;
};

// Constant over a run: the masses as doubles and the time step.
struct StepConstants {
    double msun, mjup, dt;
};

inline Pullers pullers(const State& s) {
    return {s.xsun, s.ysun, s.xjup, s.yjup};
}
inline StepConstants stepConstants(const State& s) {
    return {static_cast<double>(s.msun), static_cast<double>(s.mjup), s.dt};
}

// One asteroid's elements as the step reads and writes them.
struct Asteroid {
    double ax, ay;  // the Sun's pull during the last step
    double vx, vy;
    double x, y;
    double r;  // distance from the Sun measured by the last step; 1500 or more: lost
};

// 1 / d^3, or 0 where two bodies coincide exactly: a pull with no direction is left out
// rather than letting an infinity or a NaN into the state.
[[gnu::always_inline]] inline double inverseCube(double d) {
    const double d3 = d * d * d;
    const double inv = 1.0 / d3;
    return d3 > 0 ? inv : 0.0;
}

// `fresh` where `mask` is all ones (an asteroid in play), `old` where it is zero (a lost one).
// Written with bits rather than `live ? fresh : old` because GCC turns that form into masked
// stores, which made the step up to 1.5 times slower here once the bodies move between calls;
// this one is a blend and a plain store. Exact either way.
[[gnu::always_inline]] inline double keepIf(std::uint64_t mask, double fresh, double old) {
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(fresh) & mask) |
                                 (std::bit_cast<std::uint64_t>(old) & ~mask));
}

// The step of one asteroid, or nothing for a lost one. Written without branches (a lost
// asteroid's new values are computed and thrown away by a select) so that the loops that call
// it run several asteroids at a time.
[[gnu::always_inline]] inline Asteroid stepAsteroid(const Pullers& b, const StepConstants& c,
                                                    const Asteroid& a) {
    const bool live = a.r < lostDistance;

    const double dx = b.xsun - a.x;
    const double dy = b.ysun - a.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double sunInv = inverseCube(d);
    const double ax = c.msun * dx * sunInv;
    const double ay = c.msun * dy * sunInv;

    const double ex = b.xjup - a.x;
    const double ey = b.yjup - a.y;
    const double jupInv = inverseCube(std::sqrt(ex * ex + ey * ey));
    const double jx = c.mjup * ex * jupInv;
    const double jy = c.mjup * ey * jupInv;

    const double vx = a.vx + (ax + jx) * c.dt;
    const double vy = a.vy + (ay + jy) * c.dt;

    const double nx = a.x + vx * c.dt;
    const double ny = a.y + vy * c.dt;

    const std::uint64_t mask = live ? ~std::uint64_t{0} : 0;
    // The distance is taken before the asteroid's own displacement: one that crosses the limit
    // is still advanced and placed, and found lost at the next tick.
    return {keepIf(mask, ax, a.ax), keepIf(mask, ay, a.ay), keepIf(mask, vx, a.vx),
            keepIf(mask, vy, a.vy), keepIf(mask, nx, a.x),  keepIf(mask, ny, a.y),
            keepIf(mask, d, a.r)};
}

// Asteroids lo..hi-1 through `len` ticks, the bodies standing at pullers[t] in tick t: one
// whole tick over the range after another, so that the window's tick (one tick, every
// asteroid) and the batch program's blocks (many ticks, a chunk) give the same bits. With
// `sum`, each asteroid's new distance is added to rsatSum[i] at every tick.
template <bool sum>
[[gnu::always_inline]] inline void sweep(const Pullers* __restrict pullers, int len,
                                         const StepConstants c, int lo, int hi,
                                         double* __restrict ax, double* __restrict ay,
                                         double* __restrict vx, double* __restrict vy,
                                         double* __restrict x, double* __restrict y,
                                         double* __restrict r, double* __restrict rsatSum) {
    for (int t = 0; t < len; ++t) {
        const Pullers b = pullers[t];
        for (int i = lo; i < hi; ++i) {
            const Asteroid a = stepAsteroid(b, c, {ax[i], ay[i], vx[i], vy[i], x[i], y[i], r[i]});
            ax[i] = a.ax;
            ay[i] = a.ay;
            vx[i] = a.vx;
            vy[i] = a.vy;
            x[i] = a.x;
            y[i] = a.y;
            r[i] = a.r;
            if constexpr (sum) {
                rsatSum[i] += a.r;
            }
        }
    }
}

}  // namespace sim
