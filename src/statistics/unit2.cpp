// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window: its layout and handlers.
#include "statistics/unit2.h"

#include <QCloseEvent>
#include <QDir>
#include <QLocale>

#include "numbers/numtext.h"
#include "numbers/rounding.h"
#include "platform/colors.h"
#include "platform/errorbox.h"
#include "shell/unit3.h"
#include "statistics/chart.h"
#include "statistics/chartfile.h"

TForm2* Form2 = nullptr;

namespace {

// The readouts' font: "Times New Roman", 13 pixels high.
QFont readoutFont() {
    QFont font("Times New Roman");
    font.setPixelSize(13);
    return font;
}

void showSaveError(QWidget* parent, const QString& file, const QString& reason) {
    platform::showErrorBox(parent,
                           QStringLiteral("Impossible d'écrire le fichier « %1 ».")
                               .arg(QDir::toNativeSeparators(file)),
                           reason);
}

}  // namespace

TForm2::TForm2(QWidget* parent) : platform::Form(parent) {
    reportSaveError = [this](const QString& file, const QString& reason) {
        showSaveError(this, file, reason);
    };
    createLayout();
    FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::createLayout() {
    setWindowTitle(QStringLiteral("Histogramme en fréquence"));
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, platform::clBtnFace());
    setPalette(colours);
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    picstat2 = new platform::Image(*this);
    picstat2->setLeft(44);
    picstat2->setTop(10);
    picstat2->setWidth(300);
    picstat2->setHeight(295);
    picstat2->cursor = Qt::CrossCursor;
    picstat2->onMouseMove = [this](Qt::KeyboardModifiers shift, int x, int y) {
        onpicmove(shift, x, y);
    };

    Label3 = new platform::Label(this);
    Label3->setAutoSize(false);
    Label3->setGeometry(181, 308, 26, 18);
    Label3->setFont(readoutFont());
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3->setCaption(QStringLiteral("x"));

    etikzoom = new platform::Label(this);
    etikzoom->setGeometry(360, 37, 11, 15);
    etikzoom->setFont(readoutFont());
    etikzoom->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    etikzoom->setCaption(QStringLiteral("1x"));

    Label1 = new platform::Label(this);
    Label1->setAutoSize(false);
    Label1->setGeometry(11, 148, 26, 20);
    Label1->setFont(readoutFont());
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setCaption(QStringLiteral("y"));

    comrefresh = new QPushButton(QStringLiteral("Refresh"), this);
    comrefresh->setGeometry(97, 343, 93, 29);
    connect(comrefresh, &QPushButton::clicked, this, &TForm2::comrefreshClick);

    // A vertical scroll bar has its minimum at the top: dragging down makes the bars taller.
    zoom = new QScrollBar(Qt::Vertical, this);
    zoom->setGeometry(358, 61, 17, 194);
    zoom->setRange(1, 1000);
    zoom->setValue(10);
    zoom->setSingleStep(1);
    zoom->setPageStep(10);
    zoom->setFocusPolicy(Qt::StrongFocus);
    // Tracking is on: the chart follows every position while the thumb is dragged. Connected
    // after the position is set, so that loading the layout does not run the handler.
    zoom->setTracking(true);
    connect(zoom, &QScrollBar::valueChanged, this, &TForm2::zoomChange);

    comsave = new QPushButton(QStringLiteral("Sauver"), this);
    comsave->setGeometry(211, 343, 93, 29);
    connect(comsave, &QPushButton::clicked, this, &TForm2::comsaveClick);

    setTabOrder(comrefresh, zoom);
    setTabOrder(zoom, comsave);

    savedial = new stats::SaveDialog(this, QStringLiteral("Enregistrer l'histogramme"));
    savedial->setAcceptMode(QFileDialog::AcceptSave);
    savedial->setFileMode(QFileDialog::AnyFile);
    savedial->setDefaultSuffix(QStringLiteral("bmp"));
    savedial->setNameFilters(
        {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Tous les fichiers (*)")});
    // An existing file is replaced without a question.
    savedial->setOption(QFileDialog::DontConfirmOverwrite);
    savedial->setSizeGripEnabled(true);

    // Opens where it was put: 301, 140 until "Statistique" moves it to the screen's right edge.
    centreWhenShown = false;
    setOuterSize(394, 413);
    moveFrame(301, 140);
}

void TForm2::FormCreate() {
    // Reaching the surface makes the picture's bitmap, 300 x 295.
    platform::Canvas& canvas = picstat2->canvas();
    canvas.font = QFont(QStringLiteral("times new roman"));
    canvas.font.setPointSize(7);
    canvas.fontColor = platform::clWindowText();
}

void TForm2::comrefreshClick() {
    Form1->Button1Click();
}

void TForm2::zoomChange() {
    const std::string separator = QLocale().decimalPoint().toStdString();
    etikzoom->setCaption(
        QString::fromStdString(numbers::formatGeneral(zoom->value() / 10.0, separator)) +
        QStringLiteral("x"));
    Form1->Button1Click();
}

void TForm2::onpicmove(Qt::KeyboardModifiers, int X, int Y) {
    const int h = picstat2->height();
    const int p = zoom->value();  // never below 1
    // The count whose bar would end at this row: the product is whole, the division real.
    const long long rise = (static_cast<long long>(h) - Y - stats::captionBand) * 10;
    Label3->setCaption(QString::number(X - 5));
    Label1->setCaption(QString::number(numbers::nearest(static_cast<double>(rise) / p)));
}

void TForm2::onpicclose() {
    if (Form1) {
        Form1->centreOnDesktop();
    }
}

void TForm2::comsaveClick() {
    savedial->startInWritableFolder();
    // Modal, but the run goes on: the dialog's own event loop keeps the timer's ticks coming.
    if (savedial->exec() != QDialog::Accepted) {
        return;
    }
    const QString file = savedial->chosenFile();
    if (!file.isEmpty()) {
        sauver(file);
    }
}

void TForm2::sauver(const QString& file) {
    const stats::SaveResult result = stats::saveBitmap(picstat2->picture(), file);
    if (!result.ok && reportSaveError) {
        reportSaveError(file, result.reason);
    }
}

void TForm2::closeEvent(QCloseEvent* event) {
    onpicclose();
    event->accept();  // hidden, not destroyed
}
