// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the command line, the application, the two windows, then the event loop
// until the main window closes.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <optional>

#include "platform/tone.h"
#include "shell/commandline.h"
#include "shell/unit3.h"
#include "statistics/unit2.h"

int main(int argc, char** argv) {
    if (const std::optional<int> answered = shell::answerCommandLine(argc, argv)) {
        return *answered;
    }
    if (!shell::displayNamed()) {
        return shell::kExitNoDisplay;
    }
    std::optional<shell::DisplayGuard> guard(std::in_place);
    QApplication app(argc, argv);
    guard.reset();
    QApplication::setApplicationVersion(QStringLiteral(ASTEROIDES_VERSION));
    // The window is matched to its desktop entry and icon by this id (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(ASTEROIDES_APP_ID));
    // The program speaks French: so do the dialogs and buttons that Qt provides (the save
    // dialog), where Qt's French translation is installed.
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtFrench);
    }
    // Connected now, the first selection's beep starts on time.
    platform::prepareTone();

    // The main window is made first: closing it ends the program (the statistics window, hidden
    // or shown, does not hold it open).
    TForm1 main;
    Form1 = &main;
    TForm2 statistics;
    Form2 = &statistics;
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    main.show();
    const int status = app.exec();
    Form2 = nullptr;
    Form1 = nullptr;
    return status;
}
