// SPDX-License-Identifier: GPL-3.0-or-later
// Counting the asteroids into the pictures' grids.
#include "lab/density.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>

#include "science/elements.h"
#include "science/measure.h"
#include "simulation/step.h"

namespace lab {

Grid::Grid(int width, int height, double x0, double x1, double y0, double y1)
    : width(width),
      height(height),
      x0(x0),
      x1(x1),
      y0(y0),
      y1(y1),
      counts(static_cast<std::size_t>(width) * height, 0) {}

void Grid::add(double x, double y) {
    const Cells c = cells();
    if (const std::uint32_t cell = cellOf(x, y, c.x0, c.y0, c.perX, c.perY, c.width, c.height);
        cell != noCell) {
        ++counts[cell];
    }
}

void Grid::addGrid(const Grid& other) {
    for (std::size_t k = 0; k < counts.size(); ++k) {
        counts[k] += other.counts[k];
    }
}

namespace {

// The rotation into the frame turning with Jupiter, worked out once for all the asteroids.
struct Turning {
    explicit Turning(const sim::State& s) {
        const double dx = s.xjup - s.xsun, dy = s.yjup - s.ysun;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > 0) {
            c = dx / d;
            sn = dy / d;
        }
    }
    Turned operator()(double x, double y) const { return {x * c + y * sn, y * c - x * sn}; }
    double c = 1, sn = 0;  // unturned while the Sun and Jupiter coincide
};

}  // namespace

Turned turnWithJupiter(const sim::State& s, double x, double y) {
    return Turning(s)(x, y);
}

namespace {

// Asteroids placed at a time: their cells stay in the first-level cache until counted.
constexpr int blockLength = 1024;

// The cells of asteroids from..from + length - 1 (flagged in play by inPlay[k]) in the belt
// and the a-e diagram, noCell for those outside or not in play.
ASTEROIDES_CLONES void placeBlock(const sim::State& s, int from, int length,
                                  const std::uint8_t* __restrict inPlay, const Turning turn,
                                  const Grid::Cells belt, const Grid::Cells elements,
                                  std::uint32_t* __restrict beltCells,
                                  std::uint32_t* __restrict elementCells) {
    const double* __restrict xs = s.xsat.data() + from;
    const double* __restrict ys = s.ysat.data() + from;
    const double* __restrict vxs = s.vxsat.data() + from;
    const double* __restrict vys = s.vysat.data() + from;
    const double xsun = s.xsun, ysun = s.ysun, vxsun = s.vxsun, vysun = s.vysun, mu = s.msun;
    const double c = turn.c, sn = turn.sn;
    const double bx0 = belt.x0, by0 = belt.y0, bPerX = belt.perX, bPerY = belt.perY,
                 bWidth = belt.width, bHeight = belt.height;
    const double ex0 = elements.x0, ey0 = elements.y0, ePerX = elements.perX, ePerY = elements.perY,
                 eWidth = elements.width, eHeight = elements.height;
    for (int k = 0; k < length; ++k) {
        // As turn() does, written out: a structure returned stops the vectoriser.
        const std::uint32_t b = Grid::cellOf(xs[k] * c + ys[k] * sn, ys[k] * c - xs[k] * sn, bx0,
                                             by0, bPerX, bPerY, bWidth, bHeight);
        const science::Orbit o =
            science::orbitAboutSun(xs[k] - xsun, ys[k] - ysun, vxs[k] - vxsun, vys[k] - vysun, mu);
        // An orbit that is not bound has no place on the diagram.
        const std::uint32_t e =
            Grid::cellOf(1 / o.inverseA, o.e, ex0, ey0, ePerX, ePerY, eWidth, eHeight);
        beltCells[k] = inPlay[k] != 0 ? b : Grid::noCell;
        elementCells[k] = (inPlay[k] != 0) & (o.inverseA > 0) ? e : Grid::noCell;
    }
}

int countRange(const sim::State& s, int from, int to, Grid& belt, Grid& elements) {
    const Turning turn(s);
    const Grid::Cells beltCells = belt.cells(), elementCells = elements.cells();
    std::uint8_t inPlay[blockLength];
    std::uint32_t inBelt[blockLength], inDiagram[blockLength];
    int counted = 0;
    for (int lo = from; lo < to; lo += blockLength) {
        const int length = std::min(blockLength, to - lo);
        for (int k = 0; k < length; ++k) {
            inPlay[k] = science::inPlay(s, lo + k);
            counted += inPlay[k];
        }
        placeBlock(s, lo, length, inPlay, turn, beltCells, elementCells, inBelt, inDiagram);
        for (int k = 0; k < length; ++k) {
            if (inBelt[k] != Grid::noCell) {
                ++belt.counts[inBelt[k]];
            }
            if (inDiagram[k] != Grid::noCell) {
                ++elements.counts[inDiagram[k]];
            }
        }
    }
    return counted;
}

}  // namespace

int countInPlay(const sim::State& s, int n) {
    n = std::clamp(n, 0, s.capacity);
    int counted = 0;
    for (int i = 1; i <= n; ++i) {
        counted += science::inPlay(s, i);
    }
    return counted;
}

int countPictures(const sim::State& s, int n, int threads, Grid& belt, Grid& elements) {
    n = std::clamp(n, 0, s.capacity);
    // Below a few thousand asteroids a thread costs more than it saves.
    threads = std::clamp(std::min({threads, n / 4096, mostDensityThreads}), 1, mostDensityThreads);
    if (threads == 1) {
        return countRange(s, 1, n + 1, belt, elements);
    }
    std::vector<Grid> belts(threads - 1, belt), diagrams(threads - 1, elements);
    for (Grid& g : belts) std::fill(g.counts.begin(), g.counts.end(), 0);
    for (Grid& g : diagrams) std::fill(g.counts.begin(), g.counts.end(), 0);
    auto bound = [&](int k) { return 1 + static_cast<int>(std::int64_t(n) * k / threads); };
    std::vector<int> inPlay(threads, 0);
    {
        std::vector<std::jthread> workers;
        for (int k = 1; k < threads; ++k) {
            workers.emplace_back([&, k] {
                inPlay[k] = countRange(s, bound(k), bound(k + 1), belts[k - 1], diagrams[k - 1]);
            });
        }
        inPlay[0] = countRange(s, bound(0), bound(1), belt, elements);
    }
    for (int k = 0; k < threads - 1; ++k) {
        belt.addGrid(belts[k]);
        elements.addGrid(diagrams[k]);
    }
    return std::accumulate(inPlay.begin(), inPlay.end(), 0);
}

}  // namespace lab
