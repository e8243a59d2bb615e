// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows of a run at one moment, built on the controller's thread and handed
// over whole: the window reads nothing else of the run.
#pragma once

#include <QImage>
#include <QMetaType>
#include <QPointF>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "science/settings.h"

namespace lab {

// A resonance as the pictures mark it and the readouts quote it.
struct Mark {
    QString label;                // "3:1"
    double radius;                // about the Sun, for the run's masses
    std::optional<double> depth;  // its bin against its neighbours in the last snapshot
};

struct Frame {
    std::int64_t tick = 0;
    std::chrono::steady_clock::time_point taken;  // when the state was read
    double revolutions = 0;                       // Jupiter's, since the set-up
    int left = 0;                                 // asteroids in play
    double revolutionsPerSecond = 0;              // over the last second of running
    bool running = false;                         // false once paused or over
    science::Measure measure = science::Measure::meanDistance;

    // The histogram of the last snapshot and of the set-up, bins `binWidth` wide from binLow.
    int binLow = 0, binWidth = 1;
    std::vector<int> counts, startCounts;
    double snapshotRevolutions = 0;  // of the last snapshot
    std::vector<Mark> marks;

    // The histogram over time: a column per snapshot (left to right), a row per bin (the
    // first at the bottom), spanning heatFrom to heatTo revolutions.
    QImage heatMap;
    double heatFrom = 0, heatTo = 1;

    // Osculating semi-major axis across (aLow to aHigh), eccentricity up (0 to eHigh).
    QImage elements;
    double aLow = 0, aHigh = 1, eHigh = 0.5;

    // The belt in the frame turning with Jupiter, `beltHalf` either side of the barycentre,
    // y down as on the screen; the Sun and Jupiter in the same frame.
    QImage belt;
    double beltHalf = 1;
    QPointF sun, jupiter;
};

using FramePtr = std::shared_ptr<const Frame>;

}  // namespace lab

Q_DECLARE_METATYPE(lab::FramePtr)
