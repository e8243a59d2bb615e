// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own error box, for a failure that the user has to hear of.
#pragma once

#include <QString>
#include <QWidget>

namespace platform {

// A critical message box titled with the program's name: what failed on its first line, why on
// its second. Returns once the user has closed it.
void showErrorBox(QWidget* parent, const QString& what, const QString& why);

}  // namespace platform
