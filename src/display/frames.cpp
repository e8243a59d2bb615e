// SPDX-License-Identifier: GPL-3.0-or-later
// The markers' places in the barycentric and the rotating frame, and the two frame buttons.
#include "numbers/rounding.h"
#include "shell/unit3.h"

namespace {

// Moves a marker whose body is at (x, y) about the barycentre, h being its half-size. The
// half-size is taken off before rounding and the centre added after, so a body exactly between
// two pixels goes to the even one whatever the centre.
void placeMarker(TForm1& form, platform::Shape& marker, double x, double y, int h) {
    const sim::State& s = form.state;
    double X = x;
    double Y = y;
    if (s.refmode == 2) {
        // Turned by minus Jupiter's angle, so that Jupiter stays on the positive X axis.
        X = x * s.cosjup + y * s.sinjup;
        Y = y * s.cosjup - x * s.sinjup;
    }
    marker.setLeft(numbers::nearest(X - h) + s.cx);
    marker.setTop(numbers::nearest(Y - h) + s.cy);
}

}  // namespace

void TForm1::placeBodies() {
    placeMarker(*this, *shjup, state.xjup, state.yjup, 5);
    placeMarker(*this, *shsun, state.xsun, state.ysun, 10);
}

void TForm1::placeAsteroid(int i) {
    platform::Shape* marker = i >= 1 && i <= capacity ? shsat[i] : nullptr;
    if (!marker) {
        return;
    }
    // Read on every step: a marker enlarged by a selection is centred from its next step on.
    const int h = numbers::nearest(marker->width() / 2.0);
    placeMarker(*this, *marker, state.xsat[i], state.ysat[i], h);
    if (state.refmode == 2) {
        trailStep();
    }
}

// Both read ref1 only: the pair is exclusive, so that tells the frame.
void TForm1::ref1Click() {
    state.refmode = ref1->isChecked() ? 1 : 2;
}

void TForm1::ref2Click() {
    state.refmode = ref1->isChecked() ? 1 : 2;
}
