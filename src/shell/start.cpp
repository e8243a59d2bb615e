// SPDX-License-Identifier: GPL-3.0-or-later
// START, the timer's ticks, and the operations the run performs on the window.
#include <QLocale>

#include "platform/colors.h"
#include "shell/unit3.h"
#include "simulation/random.h"
#include "simulation/run.h"

// The window is both the holder of the state and, through sim::Controls, the interface that
// startRun calls back for bar positions, markers and the timer.
void TForm1::comstartClick() {
    sim::startRun(state, *this, sim::clockSeed());
}

void TForm1::sattimeTimer() {
    sim::tick(state, *this);
}

int TForm1::position(sim::Bar which) const {
    switch (which) {
        case sim::Bar::trakmin:
            return trakmin->position();
        case sim::Bar::trakmax:
            return trakmax->position();
        case sim::Bar::massejup:
            return massejup->position();
        case sim::Bar::nbastero:
            return nbastero->position();
    }
    // Reached only by a value outside the four enumerators.
    return 0;
}

sim::OuterSize TForm1::outerSize() const {
    // The qualified name is needed: a bare outerSize() would find this override and call itself
    // without end.
    const QSize outer = platform::Form::outerSize();
    return {outer.width(), outer.height()};
}

void TForm1::lockInputs() {
    // With START disabled, a click cannot begin a second run on the same state.
    comstart->setEnabled(false);
    nbastero->setEnabled(false);
    massejup->setEnabled(false);
    trakmin->setEnabled(false);
    trakmax->setEnabled(false);
}

void TForm1::createMarker(int i) {
    // Markers are numbered from 1, so 0 and 301 are both ignored; shsat must already reach index
    // i, as nothing here grows it.
    if (i < 1 || i > capacity) {
        return;
    }
    auto* marker = new platform::Shape(*this);
    marker->setObjectName(QStringLiteral("shsat%1").arg(i));
    marker->setKind(platform::Shape::Kind::circle);
    marker->setBrushColor(platform::clAqua);
    marker->setHeight(4);
    marker->setWidth(4);
    // Every marker shares satdown, which tells them apart by the sender.
    marker->onMouseDown = [this](platform::GraphicControl* sender, Qt::MouseButton button,
                                 Qt::KeyboardModifiers shift, int x,
                                 int y) { satdown(sender, button, shift, x, y); };
    shsat[i] = marker;
}

void TForm1::fitPaintBox() {
    pic->setLeft(0);
    pic->setTop(0);
    pic->setHeight(platform::Form::outerSize().height());
    pic->setWidth(platform::Form::outerSize().width());
    // The circles' radii come from the separation the set-up has just fixed.
    pic->invalidate();
}

void TForm1::enableTimer() {
    sattime->start();
}

// Read from the button at each call, so a change during the run counts from the next call.
bool TForm1::affichage() const {
    return comaffic->isChecked();
}

void TForm1::hideMarker(int i) {
    // The null test lets an asteroid without a marker be lost harmlessly.
    if (i >= 1 && i <= capacity && shsat[i]) {
        shsat[i]->setVisible(false);
    }
}

void TForm1::writePanel(int index, const std::string& text) {
    bar->setPanelText(index, QString::fromStdString(text));
}

std::string TForm1::decimalSeparator() const {
    // Empty means not read yet; once filled, a later change of locale goes unnoticed.
    if (separator_.empty()) {
        separator_ = QLocale().decimalPoint().toStdString();
    }
    return separator_;
}
