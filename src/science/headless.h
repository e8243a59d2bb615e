// SPDX-License-Identifier: GPL-3.0-or-later
// A run without a window: the bars' positions come from the settings, the window has its
// designed outer size, "Affichage" is up and nothing is drawn or written to a status bar.
#pragma once

#include <string>

#include "simulation/controls.h"

namespace science {

class HeadlessControls : public sim::Controls {
  public:
    HeadlessControls(int rmin, int rmax, int mass, int count)
        : rmin_(rmin), rmax_(rmax), mass_(mass), count_(count) {}

    int position(sim::Bar bar) const override {
        switch (bar) {
            case sim::Bar::trakmin:
                return rmin_;
            case sim::Bar::trakmax:
                return rmax_;
            case sim::Bar::massejup:
                return mass_;
            case sim::Bar::nbastero:
                return count_;
        }
        return 0;
    }
    // The main window's size as designed, so that cx and cy come out as in the program.
    sim::OuterSize outerSize() const override { return {696, 620}; }

    void lockInputs() override {}
    void createMarker(int) override {}
    void fitPaintBox() override {}
    void enableTimer() override {}
    bool affichage() const override { return false; }
    void placeBodies() override {}
    void placeAsteroid(int) override {}
    void hideMarker(int) override {}
    void writePanel(int, const std::string&) override {}
    std::string decimalSeparator() const override { return "."; }

  private:
    int rmin_, rmax_, mass_, count_;
};

}  // namespace science
