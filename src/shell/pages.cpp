// SPDX-License-Identifier: GPL-3.0-or-later
// The help button and the logo: the help page and the maker's home page, opened by the desktop.
#include "shell/openurl.h"
#include "shell/unit3.h"

void TForm1::comhelpbClick() {
    shell::openHelpPage();
}

void TForm1::onrobclick() {
    shell::openurl(QString::fromLatin1(shell::homePage));
}
