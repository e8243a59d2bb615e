// SPDX-License-Identifier: GPL-3.0-or-later
// The distance histogram as a bar chart on the statistics window's picture.
#pragma once

#include <QString>

#include "platform/canvas.h"
#include "statistics/histogram.h"

namespace stats {

// The picture the chart is drawn on: its size and its left edge within the statistics window
// (the white disc is placed from that edge).
struct ChartFrame {
    int width;   // W
    int height;  // H
    int left;    // L
};

// The line under the bars: "zoom: " + the zoom caption + " , " + the revolutions panel's text,
// joined as they stand.
QString chartCaption(const QString& zoomCaption, const QString& revolutions);

// Height in pixels of the band under the bars that holds the discs and the caption.
inline constexpr int captionBand = 20;

// Row of the top of bin k's bar at zoom p: count * p / 10 pixels above the baseline H - 20,
// rounded halves to even. Above 0 when the bar is taller than the picture.
int barTop(int count, int p, int height);

// Paints the whole chart with the canvas's pen and leaves its brush white: the background,
// the 29 bars, the Sun's and Jupiter's discs and the caption.
void drawChart(platform::Canvas& canvas, const Histo& histo, int p, const ChartFrame& frame,
               const QString& caption);

}  // namespace stats
