// SPDX-License-Identifier: GPL-3.0-or-later
// The help button and the logo: the help page and the maker's home page, opened by the desktop.
// A page the desktop does not take is reported: with no program to open it the click would
// otherwise do nothing at all.
#include <QDir>

#include "shell/openurl.h"
#include "shell/unit3.h"

void TForm1::comhelpbClick() {
    const QString path = shell::helpPagePath();
    if (!shell::openHelpPage() && reportOpenError) {
        reportOpenError(QStringLiteral("Impossible d'ouvrir la page d'aide « %1 ».").arg(path),
                        shell::whyHelpPageNotOpened(path));
    }
}

void TForm1::onrobclick() {
    const QString address = QString::fromLatin1(shell::homePage);
    if (!shell::openurl(address) && reportOpenError) {
        reportOpenError(
            QStringLiteral("Impossible d'ouvrir la page « %1 ».").arg(shell::withScheme(address)),
            shell::whyAddressNotOpened(address));
    }
}
