// SPDX-License-Identifier: GPL-3.0-or-later
// Box-shaped figures on a QImage with the right column and bottom row of each box left out.
#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// The box normalised to x1 <= x2, y1 <= y2, as the figures take it.
QRect normalBox(int x1, int y1, int x2, int y2) {
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

void preparePainter(QPainter& p, const Canvas& c) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(c.penColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(c.brushClear ? QBrush(Qt::NoBrush) : QBrush(c.brushColor));
}

}  // namespace

void Canvas::rectangle(int x1, int y1, int x2, int y2) {
    const QRect box = normalBox(x1, y1, x2, y2);
    if (box.width() <= 0 || box.height() <= 0) {
        return;  // an empty box paints nothing
    }
    QPainter p(&image_);
    preparePainter(p, *this);
    if (!brushClear) {
        p.fillRect(box, brushColor);
    }
    // A 1-pixel pen on QRect(x, y, w - 1, h - 1) strokes exactly the outermost pixels.
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

void Canvas::ellipse(int x1, int y1, int x2, int y2) {
    const QRect box = normalBox(x1, y1, x2, y2);
    if (box.width() <= 0 || box.height() <= 0) {
        return;
    }
    QPainter p(&image_);
    if (box.width() == box.height()) {
        // Circles keep to their box.
        preparePainter(p, *this);
        p.drawEllipse(box.adjusted(0, 0, -1, -1));
        return;
    }
    // Qt's aliased flat ellipses stick out of their box by a pixel or more at the ends, and a
    // clip rectangle does not hold their fill back: draw on a picture of the box's size.
    QImage figure(box.size(), QImage::Format_ARGB32_Premultiplied);
    figure.fill(Qt::transparent);
    {
        QPainter f(&figure);
        preparePainter(f, *this);
        f.drawEllipse(QRect(0, 0, box.width() - 1, box.height() - 1));
    }
    p.drawImage(box.topLeft(), figure);
}

void Canvas::line(int x1, int y1, int x2, int y2) {
    // Rasterised here rather than by QPainter: Qt's aliased lines leave out whichever end has
    // the larger coordinates, not always the end point.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        setPixel(x, y, penColor);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::setPixel(int x, int y, QColor color) {
    if (image_.valid(x, y)) {
        image_.setPixelColor(x, y, color);
    }
}

void Canvas::textOut(int x, int y, const QString& text) {
    QPainter p(&image_);
    p.setFont(font);
    // Measured for this bitmap's resolution, which sizes the glyphs, not the screen's.
    const QFontMetrics metrics = p.fontMetrics();
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    if (!brushClear) {
        p.fillRect(box, brushColor);
    }
    p.setPen(fontColor);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace platform
