// SPDX-License-Identifier: GPL-3.0-or-later
// What a run needs of the window: the few user-interface operations that the set-up and the tick
// perform. The main window implements them on its controls; the batch program on its options.
#pragma once

#include <string>

namespace sim {

enum class Bar { trakmin, trakmax, massejup, nbastero };

struct OuterSize {
    int width;
    int height;
};

class Controls {
  public:
    virtual ~Controls() = default;

    virtual int position(Bar bar) const = 0;  // a track bar's position
    virtual OuterSize outerSize() const = 0;  // the main window, frame and caption included

    // Disables START and the four bars, in the order comstart, nbastero, massejup, trakmin,
    // trakmax; nothing enables them again.
    virtual void lockInputs() = 0;
    // Creates asteroid i's marker: an aqua 4 x 4 circle, unplaced, with the selection handler.
    virtual void createMarker(int i) = 0;
    virtual void fitPaintBox() = 0;  // the graduations' box to the window's outer size
    virtual void enableTimer() = 0;

    virtual bool affichage() const = 0;  // whether "Affichage" is down: markers follow the bodies
    virtual void placeBodies() = 0;      // Jupiter's marker, then the Sun's
    // Asteroid i's marker, then (in the rotating frame) the trail pixel of the selection.
    virtual void placeAsteroid(int i) = 0;
    virtual void hideMarker(int i) = 0;  // asteroid i is lost

    virtual void writePanel(int index, const std::string& text) = 0;
    virtual std::string decimalSeparator() const = 0;  // of the user's locale
};

}  // namespace sim
