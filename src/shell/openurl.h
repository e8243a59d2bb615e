// SPDX-License-Identifier: GPL-3.0-or-later
// Handing the help page and the home page to the desktop.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace shell {

// The maker's home page, without a scheme: openurl puts "http://" in front.
extern const char* const homePage;

// The address as it is opened: "http://" goes in front unless some letter-case variant of it
// already occurs in the address or the address starts with "https://" (any case).
QString withScheme(const QString& address);

// Opens withScheme(address) in the desktop's browser. An address that would exceed 255
// characters with its prefix is refused: false, nothing opened. Returns whether the desktop
// accepted the address.
bool openurl(const QString& address);

// "aide.htm" in the current working directory as it stands now, joined with the platform's
// separator; at the root this gives two separators in a row, which are kept.
QString helpPagePath();

// Hands helpPagePath() to the desktop as a local file, shown maximised where the platform's call
// takes a show command. Returns whether the desktop accepted it; once accepted, any message on
// a failure is the desktop's.
bool openHelpPage();

// Why the desktop did not take the help page at this path, or this address, for the user.
QString whyHelpPageNotOpened(const QString& path);
QString whyAddressNotOpened(const QString& address);

// How a URL reaches the desktop; the default is QDesktopServices::openUrl (on Windows the help
// page goes through the shell with a maximised window). An empty call restores the default.
using DesktopCall = std::function<bool(const QUrl&)>;
void setDesktopCall(DesktopCall call);

}  // namespace shell
