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
Chart::Axis binsAxis(const Frame& f) {
    return {f.binLow - 0.5, f.binLow - 0.5 + f.binWidth * double(f.counts.size()),
            measureCaption(f.measure)};
}

}  // namespace

// The histogram now.

QString HistogramView::title() const {
    return frame() ? QStringLiteral("Histogramme à %1 révolutions (en gris : au départ)")
                         .arg(frenchNumber(frame()->snapshotRevolutions, 1))
                   : QStringLiteral("Histogramme");
}

Chart::Axis HistogramView::xAxis() const {
    return binsAxis(*frame());
}

Chart::Axis HistogramView::yAxis() const {
    const Frame& f = *frame();
    int top = 1;
    for (const auto* counts : {&f.counts, &f.startCounts}) {
        for (const int c : *counts) top = std::max(top, c);
    }
    return {0, top * 1.12, QStringLiteral("Astéroïdes par classe")};
}

void HistogramView::drawContents(QPainter& p) {
    const Frame& f = *frame();
    auto bars = [&](const std::vector<int>& counts, const QColor& fill, const QColor& edge) {
        p.setPen(edge);
        p.setBrush(fill);
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const double x0 = f.binLow - 0.5 + double(k) * f.binWidth;
            p.drawRect(QRectF(toPixel(x0, counts[k]), toPixel(x0 + f.binWidth, 0)));
        }
    };
    bars(f.startCounts, QColor(200, 200, 200, 140), QColor(170, 170, 170));
    bars(f.counts, QColor(110, 150, 200, 200), QColor(40, 60, 100));  // the figure's bars
    drawMarks(p, true);
}

// The histogram over time.

QString HeatMapView::title() const {
    return QStringLiteral("Histogramme au fil des révolutions");
}

Chart::Axis HeatMapView::xAxis() const {
    return {frame()->heatFrom, frame()->heatTo, QStringLiteral("Révolutions de Jupiter")};
}

Chart::Axis HeatMapView::yAxis() const {
    return binsAxis(*frame());
}

void HeatMapView::drawContents(QPainter& p) {
    drawImage(p, plotArea(), frame()->heatMap);
    drawMarks(p, false);
}

// The a-e diagram.

QString ElementsView::title() const {
    return QStringLiteral("Demi-grand axe et excentricité (autour du Soleil)");
}

Chart::Axis ElementsView::xAxis() const {
    return {frame()->aLow, frame()->aHigh, QStringLiteral("Demi-grand axe osculateur (unités)")};
}

Chart::Axis ElementsView::yAxis() const {
    return {0, frame()->eHigh, QStringLiteral("Excentricité")};
}

void ElementsView::drawContents(QPainter& p) {
    drawImage(p, plotArea(), frame()->elements);
    drawMarks(p, true);
}

// The belt.

QString BeltView::title() const {
    return QStringLiteral("La ceinture dans le repère qui tourne avec Jupiter");
}

Chart::Axis BeltView::xAxis() const {
    return {-frame()->beltHalf, frame()->beltHalf, QStringLiteral("x (unités)")};
}

Chart::Axis BeltView::yAxis() const {
    // Up the screen is -y in the simulation, as in the main window.
    return {-frame()->beltHalf, frame()->beltHalf, QStringLiteral("-y (unités)")};
}

void BeltView::drawContents(QPainter& p) {
    const Frame& f = *frame();
    drawImage(p, plotArea(), f.belt);
    p.setRenderHint(QPainter::Antialiasing, true);
    auto body = [&](const QPointF& at, double radius, const QColor& colour) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(colour);
        p.drawEllipse(toPixel(at.x(), -at.y()), radius, radius);
    };
    body(f.sun, 6, QColor(255, 210, 0));
    body(f.jupiter, 4.5, QColor(230, 120, 40));
}

}  // namespace lab
