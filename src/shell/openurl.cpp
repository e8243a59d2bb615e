// SPDX-License-Identifier: GPL-3.0-or-later
// Handing the help page and the home page to the desktop: never through a shell or a command line
// made from the path, so a directory name with quotes, spaces or ';' opens that file and runs
// nothing.
#include "shell/openurl.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#include <QGuiApplication>
#include <QWindow>
#endif

namespace shell {

const char* const homePage = "fr.wikipedia.org/wiki/Lacunes_de_Kirkwood";

namespace {

// The longest address handed on, prefix included: it must fit 256 characters with a terminator.
constexpr qsizetype kMaxAddress = 255;

DesktopCall& injectedCall() {
    static DesktopCall call;  // empty: the platform's own
    return call;
}

bool toDesktop(const QUrl& url) {
    if (const DesktopCall& call = injectedCall())
        return call(url);
    return QDesktopServices::openUrl(url);
}

// The file URL of a path. At the root of a Unix file system the path starts with two separators,
// which QUrl::fromLocalFile would read as a network host named "aide.htm"; an explicit empty host
// keeps the path whole, and "//aide.htm" names the same file as "/aide.htm".
QUrl fileUrl(const QString& path) {
#ifndef _WIN32
    if (path.startsWith(QLatin1String("//"))) {
        QUrl url;
        url.setScheme(QStringLiteral("file"));
        url.setHost(QStringLiteral(""));
        url.setPath(path);
        return url;
    }
#endif
    return QUrl::fromLocalFile(path);
}

}  // namespace

void setDesktopCall(DesktopCall call) {
    injectedCall() = std::move(call);
}

QString withScheme(const QString& address) {
    QString full = address;
    const QString lower = address.toLower();
    // "https://" would otherwise become "http://https://...", an address no browser can open.
    if (!lower.contains(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
        full.prepend(QLatin1String("http://"));
    return full;
}

bool openurl(const QString& address) {
    const QString full = withScheme(address);
    if (full.size() > kMaxAddress)
        return false;
    return toDesktop(QUrl(full));
}

QString helpPagePath() {
    // Read at every call: a file dialog may have moved the current directory since start-up.
    return QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator() +
           QLatin1String("aide.htm");
}

bool openHelpPage() {
    const QString path = helpPagePath();
#ifdef _WIN32
    // Only the shell's own call takes a show command: ask it for a maximised window. The owner is
    // the window that has the focus, the main window when "?" was clicked.
    if (!injectedCall()) {
        const QWindow* focus = QGuiApplication::focusWindow();
        HWND owner = focus ? reinterpret_cast<HWND>(focus->winId()) : nullptr;
        const HINSTANCE result = ShellExecuteW(
            owner, L"open", reinterpret_cast<LPCWSTR>(path.utf16()), L"", L"", SW_SHOWMAXIMIZED);
        return reinterpret_cast<INT_PTR>(result) > 32;
    }
#endif
    return toDesktop(fileUrl(path));
}

namespace {

// Why the desktop took nothing, once the page itself is not the cause.
QString desktopRefused() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktops of these systems open documents and pages through xdg-open.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        return QStringLiteral(
            "Aucun programme ne peut l'ouvrir : xdg-open (paquet xdg-utils) n'est pas installé.");
    }
#endif
    return QStringLiteral("Le bureau ne l'a confiée à aucun programme.");
}

}  // namespace

QString whyHelpPageNotOpened(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return QStringLiteral("Le fichier n'existe pas.");
    }
    return desktopRefused();
}

QString whyAddressNotOpened(const QString& address) {
    if (withScheme(address).size() > kMaxAddress) {
        return QStringLiteral("L'adresse dépasse %1 caractères.").arg(kMaxAddress);
    }
    return desktopRefused();
}

}  // namespace shell
