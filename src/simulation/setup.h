// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up of a run without a window, with the choices the window does not offer: an
// eccentric Jupiter and asteroids started about the Sun. With neither it is the window's set-up
// to the bit.
#pragma once

#include <cstdint>

#include "simulation/state.h"

namespace sim {

enum class Centre { barycentre, sun };

struct SetUp {
    int rmin = 10;  // orbit zone, 10..250, rmin <= rmax
    int rmax = 200;
    int mass = 500;   // Jupiter's, 0..1000
    int count = 200;  // asteroids, at most the state's capacity
    // Of Jupiter's orbit about the Sun, 0..0.5: the run starts at perihelion, a separation of
    // djup (1 - e), with the two-body speeds; djup stays the semi-major axis, so the period does
    // not change.
    double eccentricity = 0;
    // What each asteroid's circular orbit is about: the whole mass at the barycentre (as in the
    // window), or the Sun alone, from where the Sun stands and moving with it.
    Centre asteroidsAbout = Centre::barycentre;
};

// Fills every value that the window's START stores (the drawing centre aside), drawing every
// asteroid's radius then angle from `seed` exactly as START does.
void setUp(State& s, const SetUp& p, std::uint32_t seed);

// The radius about the Sun of the p:q mean-motion resonance with Jupiter (p turns of the
// asteroid for q of Jupiter): Kepler's third law about the Sun alone, against Jupiter's period
// about the whole mass, djup (q/p)^(2/3) (msun / (msun + mjup))^(1/3).
double resonanceRadius(int p, int q, int msun, int mjup, int djup);

struct Resonance {
    int p, q;
};
// The mean-motion resonances that shape the belt, from the Sun outwards.
inline constexpr Resonance mainResonances[] = {{3, 1}, {5, 2}, {7, 3}, {2, 1}, {3, 2}};

}  // namespace sim
