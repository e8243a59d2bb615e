// SPDX-License-Identifier: GPL-3.0-or-later
// Set-up of the run at START and the step of every tick.
#pragma once

#include <cstdint>
#include <string>

#include "simulation/controls.h"
#include "simulation/state.h"

namespace sim {

// START: locks the inputs, puts the Sun and Jupiter on circular orbits, draws every asteroid's
// radius then angle from `seed`, creates the markers, fits the graduations and starts the timer.
// The number of asteroids is the position of nbastero, at most s.capacity.
void startRun(State& s, Controls& ui, std::uint32_t seed);

// One timer event: the Sun-Jupiter step, the revolutions in panel 1, the step (or the loss) of
// every asteroid, the asteroids left in panel 3.
void tick(State& s, Controls& ui);

// The Sun-Jupiter step alone (semi-implicit Euler, one separation for both bodies).
void mvtjup(State& s);

// The step of every asteroid 1..n not yet lost, against the Sun and Jupiter as they now stand.
// Records in s.stepped which were advanced and returns how many were found lost.
int mvtsat(State& s, int n);

// Panel texts: " 1.0 Tour(s)" and "200 Astéroïdes ".
std::string revolutionsText(const State& s, const std::string& separator);
std::string asteroidsLeftText(int left);

// Jupiter's revolutions since START: nbtick * dt / periode.
double revolutions(const State& s);
// The same at tick `tick` of the run of `s`.
double revolutions(const State& s, std::int64_t tick);

}  // namespace sim
