// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing on a bitmap with the rules the program's pictures are made by: a pen for outlines, a
// brush for fills, and boxes from (x1, y1) to (x2, y2) that leave out their right column and
// bottom row.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace platform {

class Canvas {
  public:
    explicit Canvas(QImage& image) : image_(image) {}

    QColor penColor = Qt::black;  // 1 pixel wide, solid
    QColor brushColor = Qt::white;
    bool brushClear = false;  // outlines only, nothing filled
    QFont font;
    QColor fontColor = Qt::black;

    // Fills the box with the brush and outlines it with the pen; corners in either order.
    void rectangle(int x1, int y1, int x2, int y2);
    // The ellipse inscribed in the same box, filled and outlined likewise.
    void ellipse(int x1, int y1, int x2, int y2);
    // A line from (x1, y1) to (x2, y2), the end point left out.
    void line(int x1, int y1, int x2, int y2);
    // One pixel; a point outside the bitmap is not drawn.
    void setPixel(int x, int y, QColor color);
    // A line of text with its top left corner at (x, y), on an opaque brush-coloured ground
    // unless the brush is clear.
    void textOut(int x, int y, const QString& text);

    QImage& image() { return image_; }

  private:
    QImage& image_;
};

}  // namespace platform
