// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the window's frames from a run, on the controller's thread: the histograms and marks
// of the last snapshot, the heat map (made again only when a snapshot comes), and the two
// density pictures of the state as it stands.
#pragma once

#include <cstddef>

#include "lab/driver.h"
#include "lab/frame.h"

namespace lab {

class FrameBuilder {
  public:
    explicit FrameBuilder(const Driver& run);

    FramePtr build(const Driver& run, bool running, double revolutionsPerSecond);

    // Sizes of the density pictures, in pixels: enough for a window's panel, small enough to
    // be counted in a millisecond or two at a million asteroids.
    static constexpr int beltSize = 360;
    static constexpr int elementsWidth = 400, elementsHeight = 250;

  private:
    void makeHeatMap(const Driver& run);

    std::vector<Mark> marks_;  // radii only; depths are filled per frame
    double beltHalf_;
    QImage heatMap_;
    std::size_t heatSnapshots_ = 0;  // snapshots in heatMap_
};

}  // namespace lab
