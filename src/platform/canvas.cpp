// Box-shaped figures on a QImage with the right column and bottom row of each box left out.
#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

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
    preparePainter(p, *this);
    p.drawEllipse(box.adjusted(0, 0, -1, -1));
}

void Canvas::line(int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2) {
        return;
    }
    QPainter p(&image_);
    preparePainter(p, *this);
    p.setPen(QPen(penColor, 1, Qt::SolidLine, Qt::FlatCap));
    // Stop one pixel short along the major axis: the end point is not painted.
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const QPoint last(x1 + dx * (steps - 1) / steps, y1 + dy * (steps - 1) / steps);
    if (last == QPoint(x1, y1)) {
        p.drawPoint(last);
    } else {
        p.drawLine(QPoint(x1, y1), last);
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
    const QFontMetrics metrics(font);
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    if (!brushClear) {
        p.fillRect(box, brushColor);
    }
    p.setPen(fontColor);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace platform
