// SPDX-License-Identifier: GPL-3.0-or-later
// The window's frames.
#include "lab/framebuilder.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "lab/shade.h"
#include "numbers/rounding.h"
#include "science/depth.h"
#include "simulation/setup.h"

namespace lab {

// Appended to by the controller's thread and read by the one that finishes frames; each capture
// reads only the snapshots there were when it was taken.
struct FrameBuilder::History {
    std::mutex mutex;
    int bins = 0;
    std::vector<int> counts;          // each snapshot's bins after the one before
    std::vector<double> revolutions;  // of each snapshot
    // The last heat map made, of the first heatSnapshots snapshots: a frame without a new
    // snapshot shares it.
    QImage heatMap;
    std::size_t heatSnapshots = 0;
    // The last density pictures made, for the frames that do not count them again.
    QImage belt, elements;
    QPointF sun, jupiter;

    const int* snapshot(std::size_t k) const { return counts.data() + k * bins; }
};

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

QImage heatMapOf(const std::vector<int>& counts, int bins, std::size_t snapshots) {
    const auto all = counts.begin();
    const auto end = all + static_cast<std::ptrdiff_t>(snapshots) * bins;
    const int top = std::max(1, end == all ? 1 : *std::max_element(all, end));
    const std::size_t columns = std::min<std::size_t>(snapshots, FrameBuilder::heatColumns);
    QImage image(static_cast<int>(columns), bins, QImage::Format_RGB32);
    for (std::size_t j = 0; j < columns; ++j) {
        // Every snapshot once while there are few; the middle one of its share when many.
        const std::size_t k = (2 * j + 1) * snapshots / (2 * columns);
        const int* snapshot = counts.data() + k * bins;
        for (int b = 0; b < bins; ++b) {
            reinterpret_cast<std::uint32_t*>(image.scanLine(bins - 1 - b))[j] =
                heatShade(numbers::nearest(255.0 * snapshot[b] / top));
        }
    }
    return image;
}

FrameBuilder::FrameBuilder(const Driver& run) : history_(std::make_shared<History>()) {
    const sim::State& s = run.state();
    for (const sim::Resonance r : sim::mainResonances) {
        marks_.push_back({QStringLiteral("%1:%2").arg(r.p).arg(r.q),
                          sim::resonanceRadius(r.p, r.q, s.msun, s.mjup, s.djup), std::nullopt});
    }
    // Room for Jupiter at its farthest and for the zone, with a margin for the scattered.
    const double jupiterFarthest = s.djup * (1 + run.settings().eccentricity);
    beltHalf_ = 1.15 * std::max<double>(jupiterFarthest, run.settings().rmax);
    history_->bins = run.bins().count();
}

FrameBuilder::~FrameBuilder() = default;

FrameBuilder::Capture FrameBuilder::capture(const Driver& run, bool running,
                                            double revolutionsPerSecond, bool pictures) {
    const auto& snaps = run.snapshots();
    std::size_t recorded = 0;
    {
        std::lock_guard lock(history_->mutex);
        for (std::size_t k = history_->revolutions.size(); k < snaps.size(); ++k) {
            history_->counts.insert(history_->counts.end(), snaps[k].bins.begin(),
                                    snaps[k].bins.end());
            history_->revolutions.push_back(snaps[k].revolutions);
        }
        recorded = history_->revolutions.size();
    }
    const sim::State& s = run.state();
    Capture c{history_,
              recorded,
              run.tick(),
              run.revolutions(),
              left_,
              running,
              revolutionsPerSecond,
              run.settings().measure,
              run.bins(),
              marks_,
              beltHalf_,
              std::chrono::steady_clock::now(),
              std::nullopt,
              std::nullopt,
              {},
              {}};
    if (run.midCut()) {
        return c;
    }
    // The state now, not the last snapshot.
    if (!pictures) {
        c.left = left_ = countInPlay(s, run.settings().count);
        return c;
    }
    // Across the histogram's span, so that the marks stand where they stand there.
    c.belt.emplace(beltSize, beltSize, -beltHalf_, beltHalf_, -beltHalf_, beltHalf_);
    c.elements.emplace(elementsWidth, elementsHeight, c.bins.low - 0.5, c.bins.high - 0.5, 0, 0.5);
    c.left = left_ = run.countPictures(*c.belt, *c.elements);
    const Turned sun = turnWithJupiter(s, s.xsun, s.ysun);
    const Turned jupiter = turnWithJupiter(s, s.xjup, s.yjup);
    c.sun = QPointF(sun.x, sun.y);
    c.jupiter = QPointF(jupiter.x, jupiter.y);
    return c;
}

FrameBuilder::Capture FrameBuilder::between(const Capture& end, std::int64_t tick,
                                            double revolutions, int left, std::size_t snapshots) {
    return {end.history,
            std::clamp<std::size_t>(snapshots, 1, end.snapshots),
            tick,
            revolutions,
            left,
            end.running,
            end.revolutionsPerSecond,
            end.measure,
            end.bins,
            end.marks,
            end.beltHalf,
            end.taken,
            std::nullopt,
            std::nullopt,
            {},
            {}};
}

FramePtr FrameBuilder::finish(Capture c) {
    auto f = std::make_shared<Frame>();
    f->tick = c.tick;
    f->revolutions = c.revolutions;
    f->left = c.left;
    f->running = c.running;
    f->revolutionsPerSecond = c.revolutionsPerSecond;
    f->measure = c.measure;
    f->binLow = c.bins.low;
    f->binWidth = c.bins.width;
    {
        History& h = *c.history;
        std::lock_guard lock(h.mutex);
        const std::size_t last = c.snapshots - 1;
        f->counts.assign(h.snapshot(last), h.snapshot(last) + h.bins);
        f->startCounts.assign(h.snapshot(0), h.snapshot(0) + h.bins);
        f->snapshotRevolutions = h.revolutions[last];
        if (h.heatSnapshots != c.snapshots) {
            h.heatMap = heatMapOf(h.counts, h.bins, c.snapshots);
            h.heatSnapshots = c.snapshots;
        }
        f->heatMap = h.heatMap;
        // Each snapshot owns the time halfway to its neighbours, as in the batch figure.
        const double step = c.snapshots > 1 ? h.revolutions[1] - h.revolutions[0] : 1;
        f->heatFrom = h.revolutions[0] - step / 2;
        f->heatTo = h.revolutions[last] + step / 2;
        if (c.belt) {
            h.belt = imageOf(*c.belt, false);
            h.elements = imageOf(*c.elements, true);
            h.sun = c.sun;
            h.jupiter = c.jupiter;
        }
        f->belt = h.belt;
        f->elements = h.elements;
        f->sun = h.sun;
        f->jupiter = h.jupiter;
    }
    f->marks = std::move(c.marks);
    for (Mark& m : f->marks) {
        const auto d = science::depthAt(c.bins, f->counts, m.radius);
        m.depth = d ? std::optional(d->ratio) : std::nullopt;
    }
    f->aLow = c.bins.low - 0.5;
    f->aHigh = c.bins.high - 0.5;
    f->eHigh = 0.5;
    f->beltHalf = c.beltHalf;
    f->taken = c.taken;
    return f;
}

}  // namespace lab
