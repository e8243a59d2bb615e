// SPDX-License-Identifier: GPL-3.0-or-later
// The laboratory's window: the settings, the buttons and the readouts on the left, the four
// pictures on the right. It only sends commands to the controller and shows the frames it gets
// back, so that it answers at once whatever the run's size.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "lab/controller.h"
#include "lab/frame.h"
#include "lab/settingspanel.h"
#include "lab/views.h"

namespace lab {

// The file a save dialog proposes for `name`: in the current folder where it can be written,
// else in the user's pictures folder as the desktop names it, else at home, so that a
// laboratory started from a folder of the system does not have its first save refused.
QString proposedSaveName(const QString& name);

class LabWindow : public QWidget {
    Q_OBJECT

  public:
    explicit LabWindow(QWidget* parent = nullptr);
    ~LabWindow() override;

    // Presets the settings (the command line's); the seed is drawn unless given.
    void preset(const Settings& s, bool seedGiven);
    // "Démarrer": a run from the settings shown, or a French refusal in the message line.
    void startRun();
    void togglePause();
    // The saves, once their file is named (the dialogs call them).
    void saveDataTo(const QString& path);
    void saveImageTo(const QString& path);

    SettingsPanel* settings;
    QPushButton* startButton;
    QPushButton* pauseButton;
    QPushButton* saveDataButton;
    QPushButton* saveImageButton;
    QLabel* revolutionsReadout;
    QLabel* leftReadout;
    QLabel* rateReadout;
    QLabel* depthReadout;
    QLabel* message;  // refusals and the outcome of saves
    Chart* histogram;
    Chart* heatMap;
    Chart* elements;
    Chart* belt;
    Controller* controller;

    // The last frame shown, for the tests.
    const FramePtr& lastFrame() const { return frame_; }

  signals:
    void frameShown();

  private:
    void showFrame(const FramePtr& frame);
    void say(const QString& text, bool problem);
    void showTitle();
    // A save dialog on the proposed name, which hands the file chosen, if any, to `saveTo`.
    void chooseFile(const QString& caption, const QString& name, const QString& filter,
                    void (LabWindow::*saveTo)(const QString&));

    FramePtr frame_;
    bool paused_ = false;
};

}  // namespace lab
