// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own error box.
#include "platform/errorbox.h"

#include <QMessageBox>

namespace platform {

void showErrorBox(QWidget* parent, const QString& what, const QString& why) {
    // Not Qt's application display name: the window system would then add it to the caption of
    // every window.
    QMessageBox::critical(parent, QStringLiteral("Astéroïdes"), what + u'\n' + why);
}

}  // namespace platform
