// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window "Histogramme en fréquence": the chart of the asteroids' distances that
// the main window's "Statistique" draws, its zoom, the pointer readouts, "Refresh" and "Sauver".
//
// The chart itself is drawn by TForm1::Button1Click (statistics/button1click.cpp, with
// statistics/chart.cpp); the file is named in statistics/savedialog.cpp and written by
// statistics/chartfile.cpp.
#pragma once

#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <functional>

#include "platform/form.h"
#include "platform/graphic.h"
#include "platform/widgets.h"
#include "statistics/savedialog.h"

class TForm2 : public platform::Form {
    Q_OBJECT

  public:
    // Builds the layout and runs FormCreate; the window stays hidden until "Statistique".
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Designed controls, owned by the window.
    platform::Image* picstat2 = nullptr;    // the chart, 300 x 295, with a bitmap of its own
    QPushButton* comrefresh = nullptr;      // "Refresh"
    platform::Label* Label3 = nullptr;      // distance under the pointer
    QScrollBar* zoom = nullptr;             // p: p/10 pixels per asteroid, 1..1000, 1 at the top
    platform::Label* etikzoom = nullptr;    // the zoom as "1x"
    platform::Label* Label1 = nullptr;      // count under the pointer
    QPushButton* comsave = nullptr;         // "Sauver"
    stats::SaveDialog* savedial = nullptr;  // where "Sauver" asks for the file

    void comrefreshClick();
    void onpicmove(Qt::KeyboardModifiers Shift, int X, int Y);
    void zoomChange();
    void onpicclose();
    void comsaveClick();
    void FormCreate();

    // Writes the chart to the file as a bitmap, or reports why it could not.
    void sauver(const QString& file);

    // Tells the user that the chart could not be saved, naming the file and the reason; a
    // message box unless replaced (tests record the report instead).
    std::function<void(const QString& file, const QString& reason)> reportSaveError;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void createLayout();
};

// The statistics window, made hidden at start-up right after the main window.
extern TForm2* Form2;
