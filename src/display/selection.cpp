// SPDX-License-Identifier: GPL-3.0-or-later
// Selecting an asteroid by its marker, deselecting on the background, the trail and "Clear".
#include "platform/colors.h"
#include "platform/tone.h"
#include "shell/unit3.h"

void TForm1::satdown(platform::GraphicControl* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int,
                     int) {
    auto* marker = qobject_cast<platform::Shape*>(Sender);
    if (!marker) {
        return;
    }
    platform::beep(440, 100);
    // The place is kept: the marker grows right and down until its next step centres it.
    marker->setHeight(6);
    marker->setWidth(6);
    marker->setBrushColor(colorbox->selected());
    state.selsat = componentIndex(marker);
    bar->setPanelText(2, QStringLiteral("Astéroïde n: ") + QString::number(state.selsat));
}

void TForm1::onpicdown(platform::GraphicControl*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                       int) {
    state.selsat = 0;
    platform::beep(1000, 100);
}

void TForm1::onpic2down(platform::GraphicControl*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                        int) {
    state.selsat = 0;
    platform::beep(1000, 100);
}

// Run after each asteroid placed in the rotating frame, whichever it is: those placed before the
// selected one in a tick mark where it stood at the previous tick.
void TForm1::trailStep() {
    if (state.selsat == 0) {
        return;
    }
    const auto* selected = qobject_cast<const platform::Shape*>(component(state.selsat));
    if (!selected) {
        return;
    }
    pic2->setPixel(selected->left() + 3, selected->top() + 3, platform::clBlack);
}

void TForm1::comclsClick() {
    pic2->canvas().rectangle(0, 0, 1500, 1000);
}
