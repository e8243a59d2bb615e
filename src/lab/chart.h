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
QString measureCaption(batch::Measure measure);

class Chart : public QWidget {
  public:
    explicit Chart(QWidget* parent = nullptr);

    void setFrame(FramePtr frame);
    const FramePtr& frame() const { return frame_; }

    struct Axis {
        double low, high;
        QString caption;
    };

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the picture's contents inside plotArea(), its axes already set.
    virtual void drawContents(QPainter& p) = 0;
    virtual QString title() const = 0;
    virtual Axis xAxis() const = 0;
    virtual Axis yAxis() const = 0;
    // A square area, for a picture in which a length across is a length up.
    virtual bool square() const { return false; }

    QRectF plotArea() const { return area_; }
    QPointF toPixel(double x, double y) const;
    // The marks as lines across x (vertical) or across y (horizontal), labelled.
    void drawMarks(QPainter& p, bool vertical) const;

  private:
    void layOut();
    void drawAxes(QPainter& p, const Axis& x, const Axis& y) const;

    FramePtr frame_;
    QRectF area_;
    Axis x_{0, 1, {}}, y_{0, 1, {}};
};

}  // namespace lab
