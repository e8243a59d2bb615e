// SPDX-License-Identifier: GPL-3.0-or-later
// The command line (--help, --version) and the check for a display, before the window is made.
#include "shell/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace shell {

namespace {

const char* const kProgram = "asteroides";

void print(FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
}

QString versionText() {
    return QStringLiteral("%1 " ASTEROIDES_VERSION
                          "\n"
                          "Copyright (C) 2026 The Astéroïdes developers.\n"
                          "License GPL-3.0-or-later: GNU GPL version 3 or later "
                          "<https://www.gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(QLatin1String(kProgram));
}

// Text after the options: what the window needs from where it is started.
const char* const kEpilogue =
    "\nThe window's \"?\" button opens the help page aide.htm from the current directory:\n"
    "start the program from a directory that holds it (the installed desktop entry starts it\n"
    "in the folder of the installed page). The window needs a display (X11 or Wayland).\n";

}  // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
    if (argc <= 1) {
        return std::nullopt;
    }
    // A core application only: parsing and the help need no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(kProgram));
    QCoreApplication::setApplicationVersion(QStringLiteral(ASTEROIDES_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the Sun, Jupiter and up to 300 asteroids orbiting in two dimensions, so that one\n"
        "can watch Jupiter clear and sculpt the asteroid belt (Kirkwood gaps). The window is in\n"
        "French; it takes no arguments other than these."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Display this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Output version information and exit."));
    // "-platform" and the like are the toolkit's options, not a row of one-letter ones.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);

    const QString tryHelp = QStringLiteral(" Try '%1 --help'.\n").arg(QLatin1String(kProgram));
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr,
              QStringLiteral("%1: %2").arg(QLatin1String(kProgram), parser.errorText()) + tryHelp);
        return kExitUsage;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("%1: unexpected argument '%2'.")
                              .arg(QLatin1String(kProgram), parser.positionalArguments().first()) +
                          tryHelp);
        return kExitUsage;
    }
    if (parser.isSet(help)) {
        // The usage line names the program as it is installed, not the path it was started by.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: %1 [options]").arg(QLatin1String(kProgram)));
        print(stdout, text + QLatin1String(kEpilogue));
    } else if (parser.isSet(version)) {
        print(stdout, versionText());
    }
    return EXIT_SUCCESS;
}

bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return true;
        }
    }
    std::fprintf(stderr,
                 "%s: no display to open the window on: neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set.\n",
                 kProgram);
    return false;
}

namespace {

QtMessageHandler previousHandler = nullptr;
QStringList heldMessages;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        // The platform plugin could not reach the display named in the environment. Its own
        // messages (which plugin, which display, "reinstalling may fix this") would only
        // mislead; the process ends here, before Qt aborts and leaves a core dump.
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: cannot open the window: the display%s%s could not be reached.\n",
                     kProgram, display && *display ? " " : "", display ? display : "");
        std::fflush(stderr);
        std::_Exit(kExitNoDisplay);
    }
    heldMessages << qFormatLogMessage(type, context, message);
}

}  // namespace

DisplayGuard::DisplayGuard() {
    heldMessages.clear();
    previousHandler = qInstallMessageHandler(holdMessage);
}

DisplayGuard::~DisplayGuard() {
    qInstallMessageHandler(previousHandler);
    for (const QString& message : std::as_const(heldMessages)) {
        print(stderr, message + QLatin1Char('\n'));
    }
    heldMessages.clear();
}

}  // namespace shell
