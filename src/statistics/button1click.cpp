// SPDX-License-Identifier: GPL-3.0-or-later
// "Statistique": the main window's histogram command, also run by the statistics window's
// "Refresh" and by every change of its zoom.
#include <QGuiApplication>
#include <QScreen>

#include "shell/unit3.h"
#include "statistics/chart.h"
#include "statistics/histogram.h"
#include "statistics/histogramcounts.h"
#include "statistics/unit2.h"

stats::Histo histo{};

void TForm1::Button1Click() {
    // A window the user minimised comes back as well as to the front; a maximised one stays so.
    Form2->setWindowState(Form2->windowState() & ~Qt::WindowMinimized);
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
    // Where the window system frames the window at once, its outer size is set right before
    // the window is placed by it.
    Form2->checkFrame();

    // Both windows go back to the edges of the screen at every run, wherever the user put
    // them; their tops stay. Places are those of the frames.
    moveFrame(0, framePosition().y());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    Form2->moveFrame(screenWidth - Form2->outerSize().width(), Form2->framePosition().y());

    // The distances as the last whole tick left them.
    histo = stats::countDistances(state, nbastero->position());

    platform::Image& picture = *Form2->picstat2;
    const stats::ChartFrame frame{picture.width(), picture.height(), picture.left()};
    stats::drawChart(picture.canvas(), histo, Form2->zoom->value(), frame,
                     stats::chartCaption(Form2->etikzoom->text(), bar->panelText(1)));
}
