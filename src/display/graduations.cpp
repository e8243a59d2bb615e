// SPDX-License-Identifier: GPL-3.0-or-later
// The graduation circles about the centre, and the pointer's distance from it.
#include <cmath>
#include <cstdint>

#include "numbers/numtext.h"
#include "numbers/rounding.h"
#include "platform/colors.h"
#include "shell/unit3.h"

void TForm1::comgradClick() {
    pic->setVisible(comgrad->isChecked());
}

// Circle i has the radius of the circular orbit whose period is i/10 of Jupiter's (Kepler's
// third law), with a small tick circle on the vertical line above the centre.
void TForm1::onpicpaint() {
    platform::Canvas& canvas = pic->canvas();
    canvas.penColor = platform::clGray;
    canvas.brushClear = true;
    const int cx = state.cx;
    const int cy = state.cy;
    canvas.line(cx, cy, cx, 0);
    for (int i = 1; i <= 10; ++i) {
        const int r = numbers::nearest(state.djup * std::pow(i / 10.0, 2.0 / 3.0));
        canvas.ellipse(cx - 2, cy - r + 2, cx + 2, cy - r - 2);
        canvas.ellipse(cx - r, cy - r, cx + r, cy + r);
    }
}

namespace {

// " Pos. souris: " and the distance from the centre to the nearest whole pixel. The squares are
// summed in 64 bits: a pointer far off a large screen could overflow 32.
void showPointer(TForm1& form, int x, int y) {
    const std::int64_t dx = x - form.state.cx;
    const std::int64_t dy = y - form.state.cy;
    const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    form.bar->setPanelText(
        0, QStringLiteral(" Pos. souris: ") +
               QString::fromStdString(numbers::formatFixed(d, 0, form.decimalSeparator())));
}

}  // namespace

// The window's own handler answers only where neither pic nor pic2 lies under the pointer; the
// two boxes sit at the client origin, so all three read client coordinates.
void TForm1::onformmove(Qt::KeyboardModifiers, int X, int Y) {
    showPointer(*this, X, Y);
}

void TForm1::onpicmove(Qt::KeyboardModifiers, int X, int Y) {
    showPointer(*this, X, Y);
}

void TForm1::onpic2move(Qt::KeyboardModifiers, int X, int Y) {
    showPointer(*this, X, Y);
}
