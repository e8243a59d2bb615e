// SPDX-License-Identifier: GPL-3.0-or-later
// The named colours of the program's pictures and controls.
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace platform {

inline const QColor clBlack{0, 0, 0};
inline const QColor clMaroon{128, 0, 0};
inline const QColor clGreen{0, 128, 0};
inline const QColor clOlive{128, 128, 0};
inline const QColor clNavy{0, 0, 128};
inline const QColor clPurple{128, 0, 128};
inline const QColor clTeal{0, 128, 128};
inline const QColor clGray{128, 128, 128};
inline const QColor clSilver{192, 192, 192};
inline const QColor clRed{255, 0, 0};
inline const QColor clLime{0, 255, 0};
inline const QColor clYellow{255, 255, 0};
inline const QColor clBlue{0, 0, 255};
inline const QColor clFuchsia{255, 0, 255};
inline const QColor clAqua{0, 255, 255};
inline const QColor clWhite{255, 255, 255};
inline const QColor clMoneyGreen{192, 220, 192};
inline const QColor clSkyBlue{166, 202, 240};
inline const QColor clCream{255, 251, 240};
inline const QColor clMedGray{160, 160, 164};

// The desktop's button face, the background of the windows and of the trail image.
inline QColor clBtnFace() {
    return QGuiApplication::palette().color(QPalette::Button);
}
// The desktop's text colour for windows.
inline QColor clWindowText() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

}  // namespace platform
