// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of many asteroids as densities: each asteroid in play counted into a pixel of
// the belt, in the frame that turns with Jupiter, and of the diagram of its osculating
// semi-major axis and eccentricity about the Sun.
#pragma once

#include <cstdint>
#include <vector>

#include "simulation/state.h"

namespace lab {

// Counts over a rectangle of the plane, row 0 at y0.
struct Grid {
    Grid(int width, int height, double x0, double x1, double y0, double y1);
    int width, height;
    double x0, x1, y0, y1;
    std::vector<std::uint32_t> counts;  // width * height, row by row

    void add(double x, double y);  // a point outside (or NaN) is not counted
    void addGrid(const Grid& other);
    std::uint32_t at(int column, int row) const { return counts[row * width + column]; }
};

// Where the asteroid or body at (x, y) about the barycentre stands in the frame that turns with
// Jupiter: Jupiter on the positive x axis, whatever its distance on an eccentric orbit.
struct Turned {
    double x, y;
};
Turned turnWithJupiter(const sim::State& s, double x, double y);

// Counts asteroids 1..n that are in play into `belt` (positions in the turning frame) and
// `elements` (a across, e up), sharing them between `threads` threads with a grid each.
// Returns how many are in play, those outside the grids included.
int countPictures(const sim::State& s, int n, int threads, Grid& belt, Grid& elements);

}  // namespace lab
