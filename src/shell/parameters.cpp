// SPDX-License-Identifier: GPL-3.0-or-later
// The four parameter bars before START: the zone bounds that push each other, the mass and N.
#include "shell/unit3.h"

// A push changes the other bar, whose handler then runs in full inside this one. It finds the
// two bars equal and sets a position to the value it has, which fires nothing: one level deep.
void TForm1::trakminChange() {
    if (trakmin->position() >= trakmax->position()) {
        trakmax->setPosition(trakmin->position());
    }
    state.rmin = trakmin->position();
    etikmin->setCaption(QString::number(state.rmin));
    state.rmax = trakmax->position();
    etikmax->setCaption(QString::number(state.rmax));
}

void TForm1::trakmaxChange() {
    if (trakmax->position() <= trakmin->position()) {
        trakmin->setPosition(trakmax->position());
    }
    state.rmin = trakmin->position();
    etikmin->setCaption(QString::number(state.rmin));
    state.rmax = trakmax->position();
    etikmax->setCaption(QString::number(state.rmax));
}

void TForm1::massejupChange() {
    state.mjup = massejup->position();
    etikmass->setCaption(QString::number(state.mjup));
}

void TForm1::nbasteroChange() {
    etikastero->setCaption(QString::number(nbastero->position()) + QStringLiteral(" astero"));
}
