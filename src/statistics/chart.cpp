// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the distance histogram: one pixel column per unit of distance, bins 10 wide.
#include "statistics/chart.h"

#include <cstdint>

#include "numbers/rounding.h"
#include "platform/colors.h"

namespace stats {

QString chartCaption(const QString& zoomCaption, const QString& revolutions) {
    return QStringLiteral("zoom: ") + zoomCaption + QStringLiteral(" , ") + revolutions;
}

int barTop(int count, int p, int height) {
    // The product is whole; only the division by 10 is real, so halves can occur at p = 1, 5...
    const std::int64_t scaled = static_cast<std::int64_t>(count) * p;
    return numbers::nearest(height - captionBand - static_cast<double>(scaled) / 10.0);
}

void drawChart(platform::Canvas& canvas, const Histo& histo, int p, const ChartFrame& frame,
               const QString& caption) {
    const int w = frame.width;
    const int h = frame.height;
    const int baseline = h - captionBand;

    // Wipes the previous chart.
    canvas.brushColor = platform::clMoneyGreen;
    canvas.rectangle(0, 0, w, h);

    // Bar k covers the distances 10k..10k+9, one column each; an empty bin is a box of zero
    // height and paints nothing. The picture's edge cuts off a bar that would rise above it.
    canvas.brushColor = platform::clSkyBlue;
    for (int k = 1; k <= binCount; ++k) {
        canvas.rectangle(10 * k, baseline, 10 * k + 10, barTop(histo[k], p, h));
    }

    // The Sun at distance 0, and Jupiter, in the colours of their markers; Jupiter's disc is
    // placed from the picture's left edge in the window, which puts it in bin 20 (distance 200).
    canvas.brushColor = platform::clYellow;
    canvas.ellipse(0, h - 10, 10, h);
    canvas.brushColor = platform::clWhite;
    canvas.ellipse(frame.left + 159, h - 8, frame.left + 165, h - 2);

    // The brush is still white: the caption stands on an opaque white ground.
    canvas.textOut(60, h - 15, caption);
}

}  // namespace stats
