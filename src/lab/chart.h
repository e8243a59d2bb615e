// SPDX-License-Identifier: GPL-3.0-or-later
// What the four pictures share: a frame to draw, a plotting area inside margins, axes with
// round graduations and French captions, the resonance marks.
#pragma once

#include <QString>
#include <QWidget>

#include "lab/frame.h"

class QPainter;

namespace lab {

// Graduations of round values (1, 2 or 5 times a power of ten) within low..high, about `about`
// of them.
std::vector<double> graduations(double low, double high, int about);

// A number as the French write it: decimal comma, no needless zeros.
QString frenchNumber(double v, int decimals);

// What the histogram counts, as its axis names it.
QString measureCaption(science::Measure measure);

// One axis of a picture: its span and its caption.
struct Axis {
    double low, high;
    QString caption;
};

class Chart;

// What one picture draws from a frame; the chart lays it out and draws its axes.
struct Picture {
    QString (*title)(const Frame* frame);  // none before the first frame
    Axis (*x)(const Frame& frame);
    Axis (*y)(const Frame& frame);
    // Inside the plotting area, with the axes set.
    void (*draw)(const Chart& chart, QPainter& p, const Frame& frame);
    bool square;  // a length across is a length up
};

class Chart : public QWidget {
  public:
    Chart(const Picture& picture, QWidget* parent = nullptr);

    void setFrame(FramePtr frame);
    const FramePtr& frame() const { return frame_; }

    QRectF plotArea() const { return area_; }
    QPointF toPixel(double x, double y) const;
    // The marks as lines across x (vertical) or across y (horizontal), labelled.
    void drawMarks(QPainter& p, bool vertical) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void layOut();
    void drawAxes(QPainter& p) const;

    const Picture& picture_;
    FramePtr frame_;
    QRectF area_;
    Axis x_{0, 1, {}}, y_{0, 1, {}};
};

}  // namespace lab
