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

// Read by the thread that finishes frames, and by the controller's thread for the captures; each
// capture reads only the snapshots there were when it was taken.
struct FrameBuilder::History {
    std::mutex mutex;
    std::shared_ptr<const SnapshotLog> snapshots;  // the run adds to it meanwhile
    // The largest count of the first topOf snapshots: the heat map's top shade.
    int top = 1;
    std::size_t topOf = 0;
    // The last heat map made, of the first heatSnapshots snapshots: a frame without a new
    // snapshot shares it.
    QImage heatMap;
    std::size_t heatSnapshots = 0;
    // The last density pictures made, for the frames that do not count them again.
    QImage belt, elements;
    QPointF sun, jupiter;

    // The largest count of the first n snapshots, going on from the last time.
    int topUpTo(std::size_t n) {
        const SnapshotLog& log = *snapshots;
        auto largest = [&](std::size_t from, std::size_t to, int most) {
            for (std::size_t k = from; k < to; ++k) {
                for (int b = 0; b < log.bins(); ++b) {
                    most = std::max(most, log.count(k, b));
                }
            }
            return most;
        };
        if (n < topOf) {
            return largest(0, n, 1);  // a capture older than the last one finished
        }
        top = largest(topOf, n, top);
        topOf = n;
        return top;
    }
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

QImage heatMapOf(const SnapshotLog& log, std::size_t snapshots, int top) {
    const int bins = log.bins();
    const std::size_t columns = std::min<std::size_t>(snapshots, FrameBuilder::heatColumns);
    QImage image(static_cast<int>(columns), bins, QImage::Format_RGB32);
    for (std::size_t j = 0; j < columns; ++j) {
        // Every snapshot once while there are few; the middle one of its share when many.
        const std::size_t k = (2 * j + 1) * snapshots / (2 * columns);
        for (int b = 0; b < bins; ++b) {
            reinterpret_cast<std::uint32_t*>(image.scanLine(bins - 1 - b))[j] =
                heatShade(numbers::nearest(255.0 * log.count(k, b) / std::max(top, 1)));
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
    history_->snapshots = run.sharedSnapshots();
}

FrameBuilder::~FrameBuilder() = default;

FrameBuilder::Capture FrameBuilder::capture(const Driver& run, bool running,
                                            double revolutionsPerSecond, bool pictures) {
    const sim::State& s = run.state();
    Capture c{history_,
              run.snapshots().size(),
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
        const SnapshotLog& log = *h.snapshots;
        const std::size_t last = c.snapshots - 1;
        f->counts = log.at(last).bins;
        f->startCounts = log.at(0).bins;
        f->snapshotRevolutions = log.revolutions(last);
        if (h.heatSnapshots != c.snapshots) {
            h.heatMap = heatMapOf(log, c.snapshots, h.topUpTo(c.snapshots));
            h.heatSnapshots = c.snapshots;
        }
        f->heatMap = h.heatMap;
        // Each snapshot owns the time halfway to its neighbours, as in the batch figure.
        const double step = c.snapshots > 1 ? log.revolutions(1) - log.revolutions(0) : 1;
        f->heatFrom = log.revolutions(0) - step / 2;
        f->heatTo = log.revolutions(last) + step / 2;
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
