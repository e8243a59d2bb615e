// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the window's frames from a run in two halves, so that the engine waits for the first
// only: on the controller's thread, between two cuts, what the pictures read of the state (its
// asteroids counted into the two density grids, the snapshots taken since the last time); then,
// on another thread while the engine runs on, the colours, the heat map and the frame itself.
#pragma once

#include <QImage>
#include <QPointF>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lab/density.h"
#include "lab/driver.h"
#include "lab/frame.h"
#include "lab/snapshotlog.h"

namespace lab {

// The heat map of the first `snapshots` of `log`: a column per snapshot, the last at the right,
// or at most FrameBuilder::heatColumns columns, each showing the snapshot at its middle; a row
// per bin, the first at the bottom; the batch figure's 256 shades of the count against `top`,
// the largest count of them all.
QImage heatMapOf(const SnapshotLog& log, std::size_t snapshots, int top);

class FrameBuilder {
  public:
    explicit FrameBuilder(const Driver& run);
    ~FrameBuilder();

    // The run's snapshots and what the frames made of them, shared between a builder and its
    // captures.
    struct History;

    // What a frame needs of the run at one moment; owns nothing of the run.
    struct Capture {
        std::shared_ptr<History> history;
        std::size_t snapshots;  // taken by the run, at the moment
        std::int64_t tick;
        double revolutions;
        int left;
        bool running;
        double revolutionsPerSecond;
        science::Measure measure;
        science::Bins bins;
        std::vector<Mark> marks;  // radii only
        double beltHalf;
        std::chrono::steady_clock::time_point taken;
        // The density pictures counted again, or none: those of the frame before stand.
        std::optional<Grid> belt, elements;
        QPointF sun, jupiter;  // when the belt is counted
    };

    // On the controller's thread, between two cuts; the density pictures if `pictures`. In the
    // middle of an interrupted cut, nothing is read of the asteroids: the last count of those
    // in play stands, and the density pictures of the frame before.
    Capture capture(const Driver& run, bool running, double revolutionsPerSecond, bool pictures);
    // A frame of tick `tick` inside the cut that `end` was captured at the end of, shown before
    // it: `left` in play (as last counted), the first `snapshots` snapshots, the density
    // pictures of the frame before.
    static Capture between(const Capture& end, std::int64_t tick, double revolutions, int left,
                           std::size_t snapshots);
    // On any thread, the run going on meanwhile.
    static FramePtr finish(Capture capture);

    // The heat map's most columns: more than a panel shows, where a long run at a few thousand
    // asteroids takes hundreds of thousands of snapshots.
    static constexpr int heatColumns = 2048;

    // In play at the last capture that counted them.
    int left() const { return left_; }

  private:
    std::vector<Mark> marks_;
    double beltHalf_;
    int left_ = 0;
    std::shared_ptr<History> history_;
};

}  // namespace lab
