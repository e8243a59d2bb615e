// SPDX-License-Identifier: GPL-3.0-or-later
// asteroides-labo: the command line, then the laboratory's window until it closes.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "lab/commandline.h"
#include "lab/labwindow.h"

namespace {

constexpr int exitNoDisplay = 1;
constexpr int exitUsage = 2;

bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return true;
        }
    }
    std::fputs(
        "asteroides-labo: no display to open the window on: neither DISPLAY nor "
        "WAYLAND_DISPLAY is set.\n",
        stderr);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const lab::ParsedLaunch parsed = lab::parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\nTry 'asteroides-labo --help'.\n", parsed.error.c_str());
        return exitUsage;
    }
    if (parsed.launch.help || parsed.launch.version) {
        const std::string text = parsed.launch.help ? lab::usage() : lab::versionText();
        return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!displayNamed()) {
        return exitNoDisplay;
    }
    // The toolkit is given the program's name alone: the options were ours.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ASTEROIDES_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(ASTEROIDES_APP_ID ".labo"));
    // The icon of its desktop entry, where it is installed; none otherwise.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(ASTEROIDES_APP_ID ".labo")));
    // Decimal commas in the spin boxes, and Qt's own dialogs in French where its translation
    // is installed.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtFrench);
    }

    lab::LabWindow window;
    window.preset(parsed.launch.settings, parsed.launch.seedGiven);
    window.show();
    if (parsed.launch.start) {
        window.startRun();
    }
    return app.exec();
}
