// SPDX-License-Identifier: GPL-3.0-or-later
// A window for the core's tests: bar positions to set, and a log of what the run asked of it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "simulation/controls.h"

namespace simtest {

class FakeControls : public sim::Controls {
  public:
    std::map<sim::Bar, int> bars{{sim::Bar::trakmin, 10},
                                 {sim::Bar::trakmax, 200},
                                 {sim::Bar::massejup, 500},
                                 {sim::Bar::nbastero, 200}};
    sim::OuterSize outer{696, 620};
    bool shown = true;
    std::string separator = ".";

    std::vector<std::string> log;  // "lock", "marker 1", "fit", "timer", "bodies", "place 3", ...
    std::map<int, std::string> panels;

    int position(sim::Bar bar) const override { return bars.at(bar); }
    sim::OuterSize outerSize() const override { return outer; }
    void lockInputs() override { log.push_back("lock"); }
    void createMarker(int i) override { log.push_back("marker " + std::to_string(i)); }
    void fitPaintBox() override { log.push_back("fit"); }
    void enableTimer() override { log.push_back("timer"); }
    bool affichage() const override { return shown; }
    void placeBodies() override { log.push_back("bodies"); }
    void placeAsteroid(int i) override { log.push_back("place " + std::to_string(i)); }
    void hideMarker(int i) override { log.push_back("hide " + std::to_string(i)); }
    void writePanel(int index, const std::string& text) override { panels[index] = text; }
    std::string decimalSeparator() const override { return separator; }
};

}  // namespace simtest
