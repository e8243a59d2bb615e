// SPDX-License-Identifier: GPL-3.0-or-later
// The one run of a launch: the Sun, Jupiter, the asteroids and what the display shares with them.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

// Lengths are screen pixels, x to the right and y down, about the barycentre of the Sun and
// Jupiter; time advances by dt per tick; masses are in units where G = 1.
// Everything is zero until the window is created, and most of it until START.
struct State {
    // Makes an empty state with room for `capacity` asteroids (numbered 1..capacity;
    // element 0 of every array is never used and stays zero).
    explicit State(int capacity = 300);

    int capacity;  // asteroids the arrays have room for

    int cx = 0;       // drawing centre, client x: half the window's outer width (resize, START)
    int cy = 0;       // drawing centre, client y: half the outer height
    int msun = 0;     // mass of the Sun: 10000 from START
    int mjup = 0;     // mass of Jupiter, 0..1000 (mass bar, START)
    int djup = 0;     // Sun-Jupiter separation at set-up: 200 from START (read by the graduations)
    int rmin = 0;     // lower bound of the orbit zone, 10..250 (zone bars, START)
    int rmax = 0;     // upper bound of the orbit zone, rmin..250
    int refmode = 0;  // frame of the markers: 1 barycentric, 2 rotating with Jupiter
    int nbtick = 0;   // ticks since START
    int selsat = 0;   // component number of the selected asteroid's marker, 0 for none

    double dt = 0;    // time step: 0.1
    double xjup = 0;  // Jupiter's position
    double yjup = 0;
    double vxjup = 0;  // Jupiter's velocity
    double vyjup = 0;
    double vxsun = 0;  // the Sun's velocity
    double vysun = 0;
    double xsun = 0;  // the Sun's position
    double ysun = 0;
    double vdrift = 0;   // barycentre's x velocity at set-up (0 up to rounding), off every step
    double sinjup = 0;   // yjup / rjup after the last step: Jupiter's angle, never renormalised
    double cosjup = 0;   // xjup / rjup after the last step
    double rjup = 0;     // Jupiter's distance from the barycentre at set-up
    double periode = 0;  // period of Jupiter's orbit

    // Per asteroid, element i for asteroid i. Kept as separate arrays so that the step vectorises.
    std::vector<double> axsat, aysat;  // pull of the Sun during the last step
    std::vector<double> vxsat, vysat;  // velocity
    std::vector<double> xsat, ysat;    // position
    // Orbit radius from the set-up until the first step; then the distance from the Sun's new
    // position to the asteroid's position before its own step. 1500 or more: lost for good.
    std::vector<double> rsat;
    std::vector<double> angsat;  // starting polar angle, k/1000 rad for k in 0..5999

    // Not part of the physics: 1 where the last tick advanced asteroid i, 0 where it found it
    // lost, so that the display can tell the two apart after the whole step has run.
    std::vector<std::uint8_t> stepped;
};

// Distance from the Sun at which an asteroid is lost.
inline constexpr double lostDistance = 1500.0;

}  // namespace sim
