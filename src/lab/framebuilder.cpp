// SPDX-License-Identifier: GPL-3.0-or-later
// The window's frames.
#include "lab/framebuilder.h"

#include <algorithm>
#include <cmath>

#include "lab/shade.h"
#include "numbers/rounding.h"
#include "science/depth.h"
#include "simulation/run.h"
#include "simulation/setup.h"

namespace lab {

namespace {

// The grid's counts as an image, its row 0 at the top or (for a y axis that goes up) at the
// bottom.
QImage imageOf(const Grid& grid, bool rowZeroAtBottom) {
    const std::vector<std::uint32_t> pixels = shadeDensity(grid);
    QImage image(grid.width, grid.height, QImage::Format_RGB32);
    for (int row = 0; row < grid.height; ++row) {
        const int line = rowZeroAtBottom ? grid.height - 1 - row : row;
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * grid.width, grid.width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(line)));
    }
    return image;
}

}  // namespace

FrameBuilder::FrameBuilder(const Driver& run) {
    const sim::State& s = run.state();
    for (const sim::Resonance r : sim::mainResonances) {
        marks_.push_back({QStringLiteral("%1:%2").arg(r.p).arg(r.q),
                          sim::resonanceRadius(r.p, r.q, s.msun, s.mjup, s.djup), std::nullopt});
    }
    // Room for Jupiter at its farthest and for the zone, with a margin for the scattered.
    const double jupiterFarthest = s.djup * (1 + run.settings().eccentricity);
    beltHalf_ = 1.15 * std::max<double>(jupiterFarthest, run.settings().rmax);
}

void FrameBuilder::makeHeatMap(const Driver& run) {
    const auto& snaps = run.snapshots();
    const int bins = run.bins().count();
    int top = 1;
    for (const science::Snapshot& snap : snaps) {
        top = std::max(top, *std::max_element(snap.bins.begin(), snap.bins.end()));
    }
    QImage image(static_cast<int>(snaps.size()), bins, QImage::Format_RGB32);
    for (int b = 0; b < bins; ++b) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(bins - 1 - b));
        for (std::size_t k = 0; k < snaps.size(); ++k) {
            // The batch figure's 256 shades of the count against the largest.
            const double level = numbers::nearest(255.0 * snaps[k].bins[b] / top) / 255.0;
            line[k] = heatColour(level);
        }
    }
    heatMap_ = image;
    heatSnapshots_ = snaps.size();
}

FramePtr FrameBuilder::build(const Driver& run, bool running, double revolutionsPerSecond) {
    auto f = std::make_shared<Frame>();
    const sim::State& s = run.state();
    const auto& snaps = run.snapshots();
    const science::Snapshot& last = snaps.back();
    f->tick = run.tick();
    f->revolutions = sim::revolutions(s);
    f->running = running;
    f->revolutionsPerSecond = revolutionsPerSecond;
    f->measure = run.settings().measure;

    const science::Bins& bins = run.bins();
    f->binLow = bins.low;
    f->binWidth = bins.width;
    f->counts = last.bins;
    f->startCounts = snaps.front().bins;
    f->snapshotRevolutions = last.revolutions;
    f->marks = marks_;
    for (Mark& m : f->marks) {
        const auto d = science::depthAt(bins, last.bins, m.radius);
        m.depth = d ? std::optional(d->ratio) : std::nullopt;
    }

    if (heatSnapshots_ != snaps.size()) {
        makeHeatMap(run);
    }
    f->heatMap = heatMap_;
    // Each snapshot owns the time halfway to its neighbours, as in the batch figure.
    const double step = snaps.size() > 1 ? snaps[1].revolutions - snaps[0].revolutions : 1;
    f->heatFrom = snaps.front().revolutions - step / 2;
    f->heatTo = last.revolutions + step / 2;

    // Across the histogram's span, so that the marks stand where they stand there.
    f->aLow = bins.low - 0.5;
    f->aHigh = bins.high - 0.5;
    f->eHigh = 0.5;
    Grid belt(beltSize, beltSize, -beltHalf_, beltHalf_, -beltHalf_, beltHalf_);
    Grid elements(elementsWidth, elementsHeight, f->aLow, f->aHigh, 0, f->eHigh);
    // The state now, not the last snapshot.
    f->left = run.countPictures(belt, elements);
    f->belt = imageOf(belt, false);
    f->elements = imageOf(elements, true);
    f->beltHalf = beltHalf_;
    const Turned sun = turnWithJupiter(s, s.xsun, s.ysun);
    const Turned jupiter = turnWithJupiter(s, s.xjup, s.yjup);
    f->sun = QPointF(sun.x, sun.y);
    f->jupiter = QPointF(jupiter.x, jupiter.y);
    return f;
}

}  // namespace lab
