// SPDX-License-Identifier: GPL-3.0-or-later
// Axes, graduations and marks of the laboratory's pictures.
#include "lab/chart.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace lab {

// Draws a picture of the current frame together with its axes, graduations and marks. Setting a
// frame stores it and asks for a repaint; the repaint measures the margins, takes both axes from
// the picture's functions, lets the picture draw inside the plotting area, then lays the axes over
// the result. The area and axes held by the chart are what toPixel works from, so its results hold
// for the latest paint. The graduation and number helpers keep no state of their own.
std::vector<double> graduations(double low, double high, int about) {
    std::vector<double> at;
    // Written as a negation so that a NaN bound is refused too; an empty or reversed span gives no
    // graduations.
    if (!(high > low) || about < 1) {
        return at;
    }
    const double raw = (high - low) / about;
    // For 0 to 250 with about 7, raw is 35.7 and power 10; steps 10 and 20 are too small, so 50 is
    // kept and gives six graduations, 0 to 250.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (const double f : {1.0, 2.0, 5.0, 10.0}) {
        step = f * power;
        if (step >= raw) {
            break;
        }
    }
    // Each value is a multiple of the step rather than a running sum, so rounding does not build
    // up; the 1e-9 margins keep a graduation that falls on a bound despite rounding.
    for (double k = std::ceil(low / step - 1e-9); k * step <= high + 1e-9 * step; k += 1) {
        at.push_back(k * step);
    }
    return at;
}

QString frenchNumber(double v, int decimals) {
    QString text = QString::number(v, 'f', decimals);
    // Zeros go only after a decimal point: 2.50 becomes 2,5, while 100 without decimals keeps its
    // zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative such as -0.001 with two decimals is "-0.00", cut to "-0" by now.
    if (text == QLatin1String("-0")) {
        text = QStringLiteral("0");
    }
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString measureCaption(science::Measure measure) {
    switch (measure) {
        case science::Measure::distance:
            return QStringLiteral("Distance au Soleil (unités)");
        case science::Measure::meanDistance:
            return QStringLiteral("Distance moyenne au Soleil (unités)");
        case science::Measure::semiMajorAxis:
            return QStringLiteral("Demi-grand axe (unités)");
    }
    return {};
}

// The picture is held by reference, so it must outlive the chart.
Chart::Chart(const Picture& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setMinimumSize(280, 220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void Chart::setFrame(FramePtr frame) {
    frame_ = std::move(frame);
    update();
}

void Chart::layOut() {
    const QFontMetrics fm(font());
    const double left = fm.height() * 2 + fm.horizontalAdvance(QStringLiteral("00000"));
    const double bottom = fm.height() * 2.6;
    const double top = fm.height() * 1.8;
    const double right = fm.height() * 1.2;
    QRectF area(left, top, width() - left - right, height() - top - bottom);
    // The square takes the shorter side and stays centred: an area of 500 by 300 becomes 300 by
    // 300, moved 100 to the right.
    if (picture_.square) {
        const double side = std::min(area.width(), area.height());
        area = QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    }
    area_ = area;
}

// Pixel rows grow downwards, so y is measured up from the bottom edge. Each axis needs high
// different from low, as the span is the divisor.
QPointF Chart::toPixel(double x, double y) const {
    return {area_.left() + (x - x_.low) / (x_.high - x_.low) * area_.width(),
            area_.bottom() - (y - y_.low) / (y_.high - y_.low) * area_.height()};
}

void Chart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    layOut();
    p.setPen(palette().text().color());
    p.drawText(QRectF(0, 0, width(), fontMetrics().height() * 1.6), Qt::AlignCenter,
               picture_.title(frame_.get()));
    // The margins are fixed by the font, so a small widget can leave an area with no room, or a
    // negative size.
    if (!frame_ || area_.width() < 10 || area_.height() < 10) {
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("En attente d'une simulation"));
        return;
    }
    // Set before the picture draws, as it places its points through toPixel.
    x_ = picture_.x(*frame_);
    y_ = picture_.y(*frame_);
    p.save();
    p.setClipRect(area_);
    picture_.draw(*this, p, *frame_);
    // Lifts the clipping, which would hide the graduations and captions drawn in the margins.
    p.restore();
    drawAxes(p);
}

void Chart::drawAxes(QPainter& p) const {
    const Axis& x = x_;
    const Axis& y = y_;
    const QFontMetrics fm(font());
    p.setPen(palette().text().color());
    p.setBrush(Qt::NoBrush);
    p.drawRect(area_);
    const double decimalsX = x.high - x.low < 5 ? 2 : 0;
    for (const double v : graduations(x.low, x.high, std::max(2, int(area_.width() / 70)))) {
        const QPointF at = toPixel(v, y.low);
        p.drawLine(at, at + QPointF(0, 4));
        const QString text = frenchNumber(v, int(decimalsX));
        p.drawText(QRectF(at.x() - 40, at.y() + 5, 80, fm.height()), Qt::AlignHCenter, text);
    }
    const double decimalsY = y.high - y.low < 5 ? 2 : 0;
    for (const double v : graduations(y.low, y.high, std::max(2, int(area_.height() / 40)))) {
        const QPointF at = toPixel(x.low, v);
        p.drawLine(at, at - QPointF(4, 0));
        const QString text = frenchNumber(v, int(decimalsY));
        p.drawText(QRectF(at.x() - 86, at.y() - fm.height() / 2.0, 80, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, text);
    }
    p.drawText(QRectF(area_.left(), area_.bottom() + fm.height() * 1.3, area_.width(), fm.height()),
               Qt::AlignHCenter, x.caption);
    p.save();
    // After the quarter turn, the painter's x runs up the screen, so a rectangle centred on zero
    // and as long as the area's height centres the caption.
    p.translate(fm.height() * 0.2, area_.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-area_.height() / 2, 0, area_.height(), fm.height()), Qt::AlignHCenter,
               y.caption);
    p.restore();
}

// Reads the marks from the frame without a test, so a frame must be set, as it is while a picture
// draws. Marks outside the axis are skipped.
void Chart::drawMarks(QPainter& p, bool vertical) const {
    const QColor red(230, 0, 0);  // the batch figure's marks
    p.setPen(QPen(red, 1, Qt::DashLine));
    const QFontMetrics fm(font());
    int row = 0;
    for (const Mark& m : frame_->marks) {
        if (vertical) {
            if (m.radius < x_.low || m.radius > x_.high)
                continue;
            const QPointF top = toPixel(m.radius, y_.high);
            p.drawLine(top, toPixel(m.radius, y_.low));
            // The row alternates between two heights, counting only marks that are drawn, so that
            // neighbouring labels overlap less.
            p.drawText(top + QPointF(3, fm.ascent() + 2 + fm.height() * (row++ % 2)), m.label);
        } else {
            if (m.radius < y_.low || m.radius > y_.high)
                continue;
            const QPointF right = toPixel(x_.high, m.radius);
            p.drawLine(toPixel(x_.low, m.radius), right);
            p.drawText(right + QPointF(-fm.horizontalAdvance(m.label) - 3, -2), m.label);
        }
    }
}

}  // namespace lab
