// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's creation and its layout after every change of size.
#include <QImage>
#include <QPainter>

#include "numbers/rounding.h"
#include "platform/colors.h"
#include "shell/unit3.h"

void TForm1::FormCreate() {
    state.nbtick = 0;
    ref1->setChecked(true);
    state.refmode = 1;

    pic2->setHeight(1000);
    pic2->setWidth(1500);
    pic2->setLeft(0);
    pic2->setTop(0);
    // The first use of the canvas makes the trail surface at the control's present size, which
    // it keeps for good: 1500 x 1000.
    pic2->canvas().brushColor = platform::clBtnFace();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, platform::clBtnFace());
    setPalette(colours);
    pic2->canvas().rectangle(0, 0, 1500, 1000);

    shjup = new platform::Shape(*this);
    shjup->setObjectName(QStringLiteral("shjup"));
    shjup->setKind(platform::Shape::Kind::circle);
    shjup->setWidth(10);
    shjup->setHeight(10);
    shjup->setBrushColor(platform::clWhite);

    shsun = new platform::Shape(*this);
    shsun->setObjectName(QStringLiteral("shsun"));
    shsun->setKind(platform::Shape::Kind::circle);
    shsun->setWidth(20);
    shsun->setHeight(20);
    shsun->setBrushColor(platform::clYellow);
    shsun->setLeft(state.cx);
    shsun->setTop(state.cy);

    shsat.assign(capacity + 1, nullptr);

    // The logo is one column wider than its 45 x 45 surface: its last column is left out.
    const QImage logo(QStringLiteral(":/mivask.bmp"));
    QPainter(&Image1->canvas().image()).drawImage(0, 0, logo);
}

void TForm1::Formresize() {
    const QSize outer = platform::Form::outerSize();
    const int w = outer.width();
    const int h = outer.height();

    state.cx = numbers::nearest(w / 2.0);
    state.cy = numbers::nearest(h / 2.0);

    shsun->setLeft(state.cx - numbers::nearest(shsun->width() / 2.0));
    shsun->setTop(state.cy - numbers::nearest(shsun->height() / 2.0));

    pic->invalidate();
    pic->setLeft(0);
    pic->setTop(0);
    pic->setHeight(h);
    pic->setWidth(w);

    companel->move(w - companel->width() - 10, companel->y());
    bar->setGeometry(bar->x(), h - 53, w - 10, bar->height());
    Image1->setLeft(w - Image1->width() - 10);
    Image1->setTop(h - 100);

    // The surface stays 1500 x 1000: this wipes the trail and leaves only the frame's top row
    // and left column black.
    pic2->setWidth(2000);
    pic2->setHeight(1500);
    pic2->canvas().rectangle(0, 0, 2000, 1500);
}

void TForm1::centreOnDesktop() {
    moveToDesktopCentre();
    Formresize();
}
