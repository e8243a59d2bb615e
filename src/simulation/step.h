// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of one asteroid's step, shared by the tick's sweep and the batch program's
// blocked sweep so that both give the same bits.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "simulation/state.h"

// The asteroid sweeps are built for 512-bit and 256-bit vectors beside the baseline, and the
// processor's widest is used; without FMA contraction every width gives the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ASTEROIDES_VECTOR_WIDTHS 1
#else
#define ASTEROIDES_VECTOR_WIDTHS 0
#endif
// The clones' resolvers run while the program is loaded, before ThreadSanitizer's runtime is up:
// a build under it keeps the baseline alone.
#if ASTEROIDES_VECTOR_WIDTHS && !defined(__SANITIZE_THREAD__)
#define ASTEROIDES_CLONES [[gnu::target_clones("avx512f", "avx2", "default")]]
#else
#define ASTEROIDES_CLONES
#endif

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
    // Distance from Jupiter measured by the same step, for the runs that watch it; nothing
    // stores it otherwise.
    double rj = 0;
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

// The new values of an asteroid in play. `guarded` leaves out a pull with no direction
// (inverseCube); without it a distance of exactly zero turns into an infinite pull, and so into
// an infinity or a NaN in the velocity, which a caller that goes without the guard looks for.
template <bool guarded>
[[gnu::always_inline]] inline Asteroid advance(const Pullers& b, const StepConstants& c, double vx,
                                               double vy, double x, double y) {
    const double dx = b.xsun - x;
    const double dy = b.ysun - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double sunInv = guarded ? inverseCube(d) : 1.0 / (d * d * d);
    const double ax = c.msun * dx * sunInv;
    const double ay = c.msun * dy * sunInv;

    const double ex = b.xjup - x;
    const double ey = b.yjup - y;
    const double e = std::sqrt(ex * ex + ey * ey);
    const double jupInv = guarded ? inverseCube(e) : 1.0 / (e * e * e);
    const double jx = c.mjup * ex * jupInv;
    const double jy = c.mjup * ey * jupInv;

    const double nvx = vx + (ax + jx) * c.dt;
    const double nvy = vy + (ay + jy) * c.dt;
    // The distance is taken before the asteroid's own displacement: one that crosses the limit
    // is still advanced and placed, and found lost at the next tick.
    return {ax, ay, nvx, nvy, x + nvx * c.dt, y + nvy * c.dt, d, e};
}

// The step of one asteroid, or nothing for a lost one. Written without branches (a lost
// asteroid's new values are computed and thrown away by a select) so that the loops that call
// it run several asteroids at a time.
[[gnu::always_inline]] inline Asteroid stepAsteroid(const Pullers& b, const StepConstants& c,
                                                    const Asteroid& a) {
    const bool live = a.r < lostDistance;
    const Asteroid n = advance<true>(b, c, a.vx, a.vy, a.x, a.y);
    const std::uint64_t mask = live ? ~std::uint64_t{0} : 0;
    return {keepIf(mask, n.ax, a.ax), keepIf(mask, n.ay, a.ay), keepIf(mask, n.vx, a.vx),
            keepIf(mask, n.vy, a.vy), keepIf(mask, n.x, a.x),   keepIf(mask, n.y, a.y),
            keepIf(mask, n.r, a.r)};
}

// Writes `a` as asteroid i of the step's arrays.
[[gnu::always_inline]] inline void store(const Asteroid& a, int i, double* ax, double* ay,
                                         double* vx, double* vy, double* x, double* y, double* r) {
    ax[i] = a.ax;
    ay[i] = a.ay;
    vx[i] = a.vx;
    vy[i] = a.vy;
    x[i] = a.x;
    y[i] = a.y;
    r[i] = a.r;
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
            store(a, i, ax, ay, vx, vy, x, y, r);
            if constexpr (sum) {
                rsatSum[i] += a.r;
            }
        }
    }
}

}  // namespace sim
