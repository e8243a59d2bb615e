// SPDX-License-Identifier: GPL-3.0-or-later
// The laboratory's window.
#include "lab/labwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "platform/savefolder.h"
#include "plot/plot.h"

namespace lab {

namespace {

const QString titleBase = QStringLiteral("Laboratoire des lacunes de Kirkwood");

}  // namespace

QString proposedSaveName(const QString& name) {
    const QString here = QDir::currentPath();
    const QString folder = platform::writableSaveFolder(here);
    return folder == here ? name : QDir(folder).filePath(name);
}

LabWindow::LabWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(titleBase);
    auto* side = new QVBoxLayout;
    auto* settingsBox = new QGroupBox(QStringLiteral("Réglages"), this);
    settings = new SettingsPanel(settingsBox);
    (new QVBoxLayout(settingsBox))->addWidget(settings);
    side->addWidget(settingsBox);

    startButton = new QPushButton(QStringLiteral("&Démarrer"), this);
    pauseButton = new QPushButton(QStringLiteral("&Pause"), this);
    pauseButton->setEnabled(false);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(startButton);
    runRow->addWidget(pauseButton);
    side->addLayout(runRow);

    auto* readoutBox = new QGroupBox(QStringLiteral("Mesures"), this);
    auto* readouts = new QVBoxLayout(readoutBox);
    revolutionsReadout = new QLabel(readoutBox);
    leftReadout = new QLabel(readoutBox);
    rateReadout = new QLabel(readoutBox);
    depthReadout = new QLabel(readoutBox);
    depthReadout->setTextFormat(Qt::PlainText);
    for (QLabel* l : {revolutionsReadout, leftReadout, rateReadout, depthReadout}) {
        readouts->addWidget(l);
    }
    side->addWidget(readoutBox);

    saveDataButton = new QPushButton(QStringLiteral("&Enregistrer les données"), this);
    saveImageButton = new QPushButton(QStringLiteral("Enregistrer l'&image"), this);
    saveDataButton->setEnabled(false);
    saveImageButton->setEnabled(false);
    side->addWidget(saveDataButton);
    side->addWidget(saveImageButton);

    message = new QLabel(this);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    side->addWidget(message);
    side->addStretch(1);

    histogram = new Chart(histogramPicture, this);
    heatMap = new Chart(heatMapPicture, this);
    elements = new Chart(elementsPicture, this);
    belt = new Chart(beltPicture, this);
    auto* pictures = new QGridLayout;
    pictures->addWidget(histogram, 0, 0);
    pictures->addWidget(heatMap, 0, 1);
    pictures->addWidget(elements, 1, 0);
    pictures->addWidget(belt, 1, 1);

    auto* whole = new QHBoxLayout(this);
    auto* sideWidget = new QWidget(this);
    sideWidget->setLayout(side);
    sideWidget->setMaximumWidth(sideWidget->sizeHint().width() + 40);
    whole->addWidget(sideWidget);
    whole->addLayout(pictures, 1);

    controller = new Controller(this);
    connect(controller, &Controller::frameReady, this, &LabWindow::showFrame);
    connect(controller, &Controller::failed, this, [this](const QString& text) {
        frame_.reset();
        showTitle();
        pauseButton->setEnabled(false);
        say(text, true);
    });
    connect(controller, &Controller::saved, this,
            [this](bool ok, const QString& text) { say(text, !ok); });
    connect(startButton, &QPushButton::clicked, this, &LabWindow::startRun);
    connect(pauseButton, &QPushButton::clicked, this, &LabWindow::togglePause);
    // The keyboard's own Pause key as well: it acts at once, where a button's Alt shortcut
    // shows the button pressed for a tenth of a second first.
    auto* pauseKey = new QShortcut(QKeySequence(Qt::Key_Pause), this);
    connect(pauseKey, &QShortcut::activated, this, [this] {
        if (pauseButton->isEnabled()) {
            togglePause();
        }
    });
    connect(saveDataButton, &QPushButton::clicked, this, [this] {
        chooseFile(QStringLiteral("Enregistrer les données"), QStringLiteral("lacunes.ecsv"),
                   QStringLiteral("Tableaux ECSV (*.ecsv);;Tous les fichiers (*)"),
                   &LabWindow::saveDataTo);
    });
    connect(saveImageButton, &QPushButton::clicked, this, [this] {
        chooseFile(QStringLiteral("Enregistrer l'image"), QStringLiteral("lacunes.png"),
                   QStringLiteral("Images (*.png *.svg *.pdf);;Tous les fichiers (*)"),
                   &LabWindow::saveImageTo);
    });

    revolutionsReadout->setText(QStringLiteral("Révolutions de Jupiter : —"));
    leftReadout->setText(QStringLiteral("Astéroïdes en jeu : —"));
    rateReadout->setText(QStringLiteral("Révolutions par seconde : —"));
    depthReadout->setText(QStringLiteral("Profondeur des lacunes : —"));
    resize(1280, 820);
}

void LabWindow::preset(const Settings& s, bool seedGiven) {
    settings->show(s, seedGiven);
}

void LabWindow::say(const QString& text, bool problem) {
    message->setStyleSheet(problem ? QStringLiteral("color: #b00000; font-weight: bold")
                                   : QString());
    message->setText(text);
}

void LabWindow::startRun() {
    std::string refusal;
    const std::optional<Settings> s = settings->read(refusal);
    if (!s) {
        say(QString::fromStdString(refusal), true);
        return;
    }
    say(QString(), false);
    paused_ = false;
    pauseButton->setText(QStringLiteral("&Pause"));
    pauseButton->setEnabled(true);
    startButton->setText(QStringLiteral("&Recommencer"));
    saveDataButton->setEnabled(true);
    saveImageButton->setEnabled(true);
    controller->start(*s);
}

// The run's progress also in the title, where a minimised window or a task bar shows it; a
// pause shows there at once, before the controller has stopped.
void LabWindow::showTitle() {
    if (!frame_) {
        setWindowTitle(titleBase);
        return;
    }
    setWindowTitle(
        QStringLiteral("%1 — %2 révolutions%3")
            .arg(titleBase, frenchNumber(frame_->revolutions, 1),
                 paused_ || !frame_->running ? QStringLiteral(" (en pause)") : QString()));
}

void LabWindow::togglePause() {
    paused_ = !paused_;
    showTitle();
    pauseButton->setText(paused_ ? QStringLiteral("Re&prendre") : QStringLiteral("&Pause"));
    if (paused_) {
        controller->pause();
    } else {
        controller->resume();
    }
}

void LabWindow::showFrame(const FramePtr& frame) {
    frame_ = frame;
    const Frame& f = *frame;
    revolutionsReadout->setText(
        QStringLiteral("Révolutions de Jupiter : %1").arg(frenchNumber(f.revolutions, 1)));
    leftReadout->setText(QStringLiteral("Astéroïdes en jeu : %L1").arg(f.left));
    rateReadout->setText(QStringLiteral("Révolutions par seconde : %1")
                             .arg(f.running ? frenchNumber(f.revolutionsPerSecond, 1)
                                            : QStringLiteral("0 (à l'arrêt)")));
    QString depths = QStringLiteral("Profondeur des lacunes\n(classe / moyenne des voisines) :");
    for (const Mark& m : f.marks) {
        depths += QStringLiteral("\n  %1 (%2) : %3")
                      .arg(m.label, frenchNumber(m.radius, 1),
                           m.depth ? frenchNumber(std::round(*m.depth * 100) / 100, 2)
                                   : QStringLiteral("—"));
    }
    depthReadout->setText(depths);
    showTitle();
    for (Chart* c : std::initializer_list<Chart*>{histogram, heatMap, elements, belt}) {
        c->setFrame(frame);
    }
    emit frameShown();
}

void LabWindow::saveDataTo(const QString& path) {
    controller->saveData(path);
}

void LabWindow::saveImageTo(const QString& path) {
    if (!plot::plotFormatOf(path.toStdString())) {
        say(QStringLiteral("Le nom de l'image doit finir par .png, .svg ou .pdf (et non « %1 »).")
                .arg(path),
            true);
        return;
    }
    controller->saveImage(path);
}

void LabWindow::chooseFile(const QString& caption, const QString& name, const QString& filter,
                           void (LabWindow::*saveTo)(const QString&)) {
    const QString path =
        QFileDialog::getSaveFileName(this, caption, proposedSaveName(name), filter);
    if (!path.isEmpty()) {
        (this->*saveTo)(path);
    }
}

LabWindow::~LabWindow() {
    // The controller's thread ends its cut and stops, the engine's workers with it, before the
    // pictures it sends frames to go.
    delete controller;
}

}  // namespace lab
