// SPDX-License-Identifier: GPL-3.0-or-later
// The four pictures.
#include "lab/views.h"

#include <QPainter>
#include <algorithm>

namespace lab {

namespace {

// The image stretched over the whole plotting area, its pixels kept sharp: they are bins.
void drawImage(QPainter& p, const QRectF& area, const QImage& image) {
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(area, image);
}

// A bin holds the values that round into it: it starts half a unit below its lower edge.
Axis binsAxis(const Frame& f) {
    return {f.binLow - 0.5, f.binLow - 0.5 + f.binWidth * double(f.counts.size()),
            measureCaption(f.measure)};
}

// The histogram now, over the starting one in grey.

QString histogramTitle(const Frame* f) {
    return f ? QStringLiteral("Histogramme à %1 révolutions (en gris : au départ)")
                   .arg(frenchNumber(f->snapshotRevolutions, 1))
             : QStringLiteral("Histogramme");
}

Axis histogramY(const Frame& f) {
    int top = 1;
    for (const auto* counts : {&f.counts, &f.startCounts}) {
        for (const int c : *counts) top = std::max(top, c);
    }
    return {0, top * 1.12, QStringLiteral("Astéroïdes par classe")};
}

void drawHistogram(const Chart& chart, QPainter& p, const Frame& f) {
    auto bars = [&](const std::vector<int>& counts, const QColor& fill, const QColor& edge) {
        p.setPen(edge);
        p.setBrush(fill);
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const double x0 = f.binLow - 0.5 + double(k) * f.binWidth;
            p.drawRect(QRectF(chart.toPixel(x0, counts[k]), chart.toPixel(x0 + f.binWidth, 0)));
        }
    };
    bars(f.startCounts, QColor(200, 200, 200, 140), QColor(170, 170, 170));
    bars(f.counts, QColor(110, 150, 200, 200), QColor(40, 60, 100));  // the figure's bars
    chart.drawMarks(p, true);
}

// The histogram over time.

QString heatMapTitle(const Frame*) {
    return QStringLiteral("Histogramme au fil des révolutions");
}

Axis heatMapX(const Frame& f) {
    return {f.heatFrom, f.heatTo, QStringLiteral("Révolutions de Jupiter")};
}

void drawHeatMap(const Chart& chart, QPainter& p, const Frame& f) {
    drawImage(p, chart.plotArea(), f.heatMap);
    chart.drawMarks(p, false);
}

// The a-e diagram.

QString elementsTitle(const Frame*) {
    return QStringLiteral("Demi-grand axe et excentricité (autour du Soleil)");
}

Axis elementsX(const Frame& f) {
    return {f.aLow, f.aHigh, QStringLiteral("Demi-grand axe osculateur (unités)")};
}

Axis elementsY(const Frame& f) {
    return {0, f.eHigh, QStringLiteral("Excentricité")};
}

void drawElements(const Chart& chart, QPainter& p, const Frame& f) {
    drawImage(p, chart.plotArea(), f.elements);
    chart.drawMarks(p, true);
}

// The belt, with the Sun and Jupiter.

QString beltTitle(const Frame*) {
    return QStringLiteral("La ceinture dans le repère qui tourne avec Jupiter");
}

Axis beltX(const Frame& f) {
    return {-f.beltHalf, f.beltHalf, QStringLiteral("x (unités)")};
}

Axis beltY(const Frame& f) {
    // Up the screen is -y in the simulation, as in the main window.
    return {-f.beltHalf, f.beltHalf, QStringLiteral("-y (unités)")};
}

void drawBelt(const Chart& chart, QPainter& p, const Frame& f) {
    drawImage(p, chart.plotArea(), f.belt);
    p.setRenderHint(QPainter::Antialiasing, true);
    auto body = [&](const QPointF& at, double radius, const QColor& colour) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(colour);
        p.drawEllipse(chart.toPixel(at.x(), -at.y()), radius, radius);
    };
    body(f.sun, 6, QColor(255, 210, 0));
    body(f.jupiter, 4.5, QColor(230, 120, 40));
}

}  // namespace

const Picture histogramPicture{histogramTitle, binsAxis, histogramY, drawHistogram, false};
const Picture heatMapPicture{heatMapTitle, heatMapX, binsAxis, drawHeatMap, false};
const Picture elementsPicture{elementsTitle, elementsX, elementsY, drawElements, false};
const Picture beltPicture{beltTitle, beltX, beltY, drawBelt, true};

}  // namespace lab
