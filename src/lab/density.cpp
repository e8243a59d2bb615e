// SPDX-License-Identifier: GPL-3.0-or-later
// Counting the asteroids into the pictures' grids.
#include "lab/density.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>

#include "science/elements.h"
#include "science/measure.h"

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
    const double u = (x - x0) / (x1 - x0) * width;
    const double v = (y - y0) / (y1 - y0) * height;
    // Written so that NaN fails too.
    if (!(u >= 0 && u < width && v >= 0 && v < height)) {
        return;
    }
    ++counts[static_cast<std::size_t>(v) * width + static_cast<std::size_t>(u)];
}

void Grid::addGrid(const Grid& other) {
    for (std::size_t k = 0; k < counts.size(); ++k) {
        counts[k] += other.counts[k];
    }
}

Turned turnWithJupiter(const sim::State& s, double x, double y) {
    const double dx = s.xjup - s.xsun, dy = s.yjup - s.ysun;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0)) {
        return {x, y};
    }
    const double c = dx / d, sn = dy / d;
    return {x * c + y * sn, y * c - x * sn};
}

namespace {

int countRange(const sim::State& s, int from, int to, Grid& belt, Grid& elements) {
    int inPlay = 0;
    for (int i = from; i < to; ++i) {
        // As the batch program counts them.
        if (!science::inPlay(s, i)) {
            continue;
        }
        ++inPlay;
        const Turned p = turnWithJupiter(s, s.xsat[i], s.ysat[i]);
        belt.add(p.x, p.y);
        // A bound orbit only: an unbound one has no place on the diagram.
        if (const science::Elements el = science::elementsAboutSun(s, i); el.a && *el.a > 0) {
            elements.add(*el.a, el.e);
        }
    }
    return inPlay;
}

}  // namespace

int countPictures(const sim::State& s, int n, int threads, Grid& belt, Grid& elements) {
    n = std::clamp(n, 0, s.capacity);
    // Below a few thousand asteroids a thread costs more than it saves.
    threads = std::clamp(std::min(threads, n / 4096), 1, 64);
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
