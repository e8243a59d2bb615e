// SPDX-License-Identifier: GPL-3.0-or-later
// The four pictures of a run, each drawn from the frame alone: the histogram now over the
// starting one, the histogram over time, the a-e diagram and the belt turning with Jupiter.
#pragma once

#include "lab/chart.h"

namespace lab {

class HistogramView : public Chart {
  public:
    using Chart::Chart;

  protected:
    void drawContents(QPainter& p) override;
    QString title() const override;
    Axis xAxis() const override;
    Axis yAxis() const override;
};

class HeatMapView : public Chart {
  public:
    using Chart::Chart;

  protected:
    void drawContents(QPainter& p) override;
    QString title() const override;
    Axis xAxis() const override;
    Axis yAxis() const override;
};

class ElementsView : public Chart {
  public:
    using Chart::Chart;

  protected:
    void drawContents(QPainter& p) override;
    QString title() const override;
    Axis xAxis() const override;
    Axis yAxis() const override;
};

class BeltView : public Chart {
  public:
    using Chart::Chart;

  protected:
    void drawContents(QPainter& p) override;
    QString title() const override;
    Axis xAxis() const override;
    Axis yAxis() const override;
    bool square() const override { return true; }
};

}  // namespace lab
