// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of many asteroids as densities: each asteroid in play counted into a pixel of
// the belt, in the frame that turns with Jupiter, and of the diagram of its osculating
// semi-major axis and eccentricity about the Sun.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "simulation/state.h"

namespace lab {

// Sizes of the density pictures, in pixels: enough for a window's panel, small enough to be
// counted in a millisecond or two at a million asteroids.
constexpr int beltSize = 360;
constexpr int elementsWidth = 400, elementsHeight = 250;

// The most threads that count the pictures' grids, each into grids of its own, almost a
// megabyte a pair: a few of them count a million asteroids in a few milliseconds, where one per
// processor would cost the memory of a tenth of the run's state.
constexpr int mostDensityThreads = 4;

// What the density pictures take at most: a pair of grids per counting thread, and the images
// made of them (four bytes a pixel, as a grid's cell), of which the painter, the frames and the
// window hold up to four.
constexpr std::uint64_t densityBytes =
    (mostDensityThreads + 4) * sizeof(std::uint32_t) *
    std::uint64_t(beltSize * beltSize + elementsWidth * elementsHeight);

// Counts over a rectangle of the plane, row 0 at y0.
struct Grid {
    Grid(int width, int height, double x0, double x1, double y0, double y1);
    int width, height;
    double x0, x1, y0, y1;
    std::vector<std::uint32_t> counts;  // width * height, row by row

    static constexpr std::uint32_t noCell = 0xffffffffu;
    // Where a point falls, as plain numbers that a vectorised loop keeps in registers.
    struct Cells {
        double x0, y0, perX, perY;  // cells per unit, so that placing a point takes no division
        double width, height;
    };
    Cells cells() const {
        return {x0, y0, width / (x1 - x0), height / (y1 - y0), double(width), double(height)};
    }
    // The point's index into counts, or noCell outside the grid (NaN included). The grid's
    // numbers taken by value: read from a structure, they stop the vectoriser.
    static std::uint32_t cellOf(double x, double y, double x0, double y0, double perX, double perY,
                                double width, double height) {
        const double u = (x - x0) * perX, v = (y - y0) * perY;
        // Without short cuts, which stop the vectoriser.
        const bool inside = (u >= 0) & (u < width) & (v >= 0) & (v < height);
        // Clamped first, so that the conversion is defined for every lane (NaN to 0); by
        // values, not std::clamp's references, which stop it too.
        const int column = static_cast<int>(u > 0 ? (u < width ? u : width - 1) : 0);
        const int row = static_cast<int>(v > 0 ? (v < height ? v : height - 1) : 0);
        return inside ? static_cast<std::uint32_t>(row * static_cast<int>(width) + column) : noCell;
    }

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

// How many of asteroids 1..n are in play, as the batch program counts them: every asteroid at the
// set-up, then those the last tick advanced.
int countInPlay(const sim::State& s, int n);

// Counts asteroids 1..n that are in play into `belt` (positions in the turning frame) and
// `elements` (a across, e up), sharing them between at most `threads` threads; a few of them
// count into grids of their own, added up at the end. Returns how many are in play, those
// outside the grids included.
int countPictures(const sim::State& s, int n, int threads, Grid& belt, Grid& elements);

}  // namespace lab
