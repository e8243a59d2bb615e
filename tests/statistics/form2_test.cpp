// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window on the real windows: its layout, "Statistique" before and during a run,
// the zoom, the readouts, the placements of both windows, closing, and saving the chart.
#include <QtTest>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QApplication>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QScreen>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/colors.h"
#include "shell/unit3.h"
#include "statistics/chart.h"
#include "statistics/histogramcounts.h"
#include "statistics/locked_folder.h"
#include "statistics/unit2.h"

namespace {

using platform::clBlack;
using platform::clMoneyGreen;
using platform::clSkyBlue;
using platform::clWhite;

constexpr int baseline = 275;

QImage chart() {
    return Form2->picstat2->picture();
}

// The top row of the bar standing in column x: 275 for none, 0 for one that just reaches the
// top row, -1 for one cut off there (its fill shows in the top row, over the frame).
int barTopAt(const QImage& image, int x) {
    if (image.pixelColor(x, 0) == clSkyBlue) {
        return -1;
    }
    for (int y = 1; y < baseline; ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c == clBlack) {
            return y;
        }
        if (c == clSkyBlue) {
            return 0;  // the bar's top outline is the frame's row
        }
    }
    return baseline;
}

// The bins as the rule gives them, counted here from the state the chart was drawn from.
stats::Histo countedHere(const sim::State& s, int n) {
    stats::Histo h{};
    for (int i = 1; i <= n; ++i) {
        const double d = std::nearbyint(s.rsat[i]);  // the default rounding: halves to even
        if (d >= 10 && d <= 299) {
            ++h[static_cast<int>(d) / 10];
        }
    }
    return h;
}

// Compares every bar of the picture with the counts at zoom p; empty when they agree.
QString barsDiffer(const QImage& image, const stats::Histo& h, int p) {
    QString out;
    for (int k = 1; k <= stats::binCount; ++k) {
        const int want = std::max(stats::barTop(h[k], p, 295), -1);
        const int got = barTopAt(image, 10 * k + 5);
        if (got != want) {
            out += QString("bin %1: top %2, expected %3; ").arg(k).arg(got).arg(want);
        }
    }
    return out;
}

// The caption as the picture shows it must equal the text drawn alone on a white ground at
// (60, 280) in the picture's font.
QString captionDiffers(const QString& text) {
    QImage reference(300, 295, QImage::Format_RGB32);
    reference.fill(clMoneyGreen);
    platform::Canvas canvas(reference);
    canvas.font = Form2->picstat2->canvas().font;
    canvas.brushColor = clWhite;
    canvas.textOut(60, 280, text);
    const QFontMetrics metrics(canvas.font, &reference);
    const QRect box(60, 280, metrics.horizontalAdvance(text), metrics.height());
    const QImage shown = chart();
    if (shown.copy(box) != reference.copy(box)) {
        return "the caption is not \"" + text + "\"";
    }
    if (shown.pixelColor(box.right() + 1, box.top()) != clMoneyGreen) {
        return "the caption's ground is wider than \"" + text + "\"";
    }
    return {};
}

void setAll(sim::State& s, int n, double distance) {
    for (int i = 1; i <= n; ++i) {
        s.rsat[i] = distance;
    }
}

QSize screenSize() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

// The files of a folder that anything in the process or beside it opens while the object lives:
// a name shown in a dialog must cost no read of its file.
class OpenedFiles {
  public:
    explicit OpenedFiles(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) {
            inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
        }
    }
    ~OpenedFiles() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    bool watching() const { return fd_ >= 0; }

    // The files opened so far; the folder's own listing is not counted.
    QStringList names() const {
        QStringList found;
        alignas(inotify_event) char buffer[4096];
        ssize_t got;
        while ((got = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (!(event->mask & IN_ISDIR) && event->len > 0) {
                    found.append(QFile::decodeName(event->name));
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return found;
    }

  private:
    int fd_;
};

}  // namespace

class Form2Test : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void createdHidden();
    void emptyChartBeforeStart();
    void countsRightAfterStart();
    void refreshDuringTheRun();
    void roundingOfDistances();
    void barHeights_data();
    void barHeights();
    void zoomCaption_data();
    void zoomCaption();
    void dragRedrawsAtEveryPosition();
    void readouts_data();
    void readouts();
    void placements();
    void closeRecentresMainWindow();
    void minimisedComesBack();
    void dialogOpensWhereAFileCanBeMade_data();
    void dialogOpensWhereAFileCanBeMade();
    void save_data();
    void save();
    void saveThroughDialog_data();
    void saveThroughDialog();
    void browsingNeverBlocks_data();
    void browsingNeverBlocks();
    void fileTypesByNameOnly();
    void previewShowsPicturesByName_data();
    void previewShowsPicturesByName();
    void previewNeverReadsWhatIsNoPlainPicture();
    void errorBox_data();
    void errorBox();

  private:
    struct Report {
        QString file;
        QString reason;
    };
    QList<Report> reports_;
    std::function<void(const QString&, const QString&)> messageBox_;  // the window's own report
    std::unique_ptr<QTemporaryDir> dir_;
};

void Form2Test::init() {
    // As at start-up: the main window, then the statistics window, hidden.
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    reports_.clear();
    messageBox_ = Form2->reportSaveError;
    Form2->reportSaveError = [this](const QString& file, const QString& reason) {
        reports_.append({file, reason});
    };
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void Form2Test::cleanup() {
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
    QLocale::setDefault(QLocale::system());
}

void Form2Test::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("x readout") << "Label3" << QRect(181, 308, 26, 18) << "x";
    QTest::newRow("y readout") << "Label1" << QRect(11, 148, 26, 20) << "y";
    QTest::newRow("Refresh") << "comrefresh" << QRect(97, 343, 93, 29) << "Refresh";
    QTest::newRow("Sauver") << "comsave" << QRect(211, 343, 93, 29) << "Sauver";
    QTest::newRow("zoom") << "zoom" << QRect(358, 61, 17, 194) << "";
}

void Form2Test::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    const std::map<QString, QWidget*> controls{{"Label3", Form2->Label3},
                                               {"Label1", Form2->Label1},
                                               {"comrefresh", Form2->comrefresh},
                                               {"comsave", Form2->comsave},
                                               {"zoom", Form2->zoom}};
    QWidget* control = controls.at(name);
    QCOMPARE(control->geometry(), geometry);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(label->font().family(), QString("Times New Roman"));
        QCOMPARE(label->font().pixelSize(), 13);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
    }
}

void Form2Test::createdHidden() {
    QVERIFY(!Form2->isVisible());
    QCOMPARE(Form2->windowTitle(), QString("Histogramme en fréquence"));
    QCOMPARE(Form2->outerSize(), QSize(394, 413));
    QCOMPARE(Form2->pos(), QPoint(301, 140));

    // The picture has its bitmap from the start, and the font the caption is written in.
    QCOMPARE(Form2->picstat2->bounds(), QRect(44, 10, 300, 295));
    QCOMPARE(chart().size(), QSize(300, 295));
    QCOMPARE(Form2->picstat2->cursor, Qt::CrossCursor);
    const QFont font = Form2->picstat2->canvas().font;
    QCOMPARE(font.family(), QString("times new roman"));
    QCOMPARE(font.pointSize(), 7);

    // The zoom: 1 at the top, 10 to start with, and "1x" until its first change.
    QScrollBar* zoom = Form2->zoom;
    QCOMPARE(zoom->orientation(), Qt::Vertical);
    QVERIFY(!zoom->invertedAppearance());
    QCOMPARE(zoom->minimum(), 1);
    QCOMPARE(zoom->maximum(), 1000);
    QCOMPARE(zoom->value(), 10);
    QCOMPARE(zoom->singleStep(), 1);
    QCOMPARE(zoom->pageStep(), 10);
    QVERIFY(zoom->hasTracking());
    QCOMPARE(Form2->etikzoom->text(), QString("1x"));
    QCOMPARE(Form2->etikzoom->pos(), QPoint(360, 37));

    QCOMPARE(Form2->comrefresh->nextInFocusChain(), Form2->zoom);
    QCOMPARE(Form2->zoom->nextInFocusChain(), Form2->comsave);

    QFileDialog* dialog = Form2->savedial;
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->defaultSuffix(), QString("bmp"));
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(dialog->isSizeGripEnabled());
}

void Form2Test::emptyChartBeforeStart() {
    Form1->Button1Click();
    QVERIFY(Form2->isVisible());
    const QImage image = chart();
    for (int y = 1; y < baseline; ++y) {
        for (int x = 1; x < 299; ++x) {
            if (image.pixelColor(x, y) != clMoneyGreen) {
                QFAIL(qPrintable(QString("(%1, %2) is not background").arg(x).arg(y)));
            }
        }
    }
    QCOMPARE(image.pixelColor(5, 290), platform::clYellow);
    QCOMPARE(image.pixelColor(206, 290), clWhite);
    // Panel 1 still has its layout text: two blanks after the comma.
    QCOMPARE(Form1->bar->panelText(1), QString(" Tour(s)"));
    const QString wrong = captionDiffers("zoom: 1x ,  Tour(s)");
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // As many entries as nbastero shows, all of them zero.
    QCOMPARE(histo, stats::Histo{});
}

// Before the first tick the distances are the orbit radii: with the zone 10..200, every one of
// the 200 asteroids lies in bins 1 to 19.
void Form2Test::countsRightAfterStart() {
    Form1->comstartClick();
    Form1->Button1Click();
    const stats::Histo want = countedHere(Form1->state, 200);
    QCOMPARE(histo, want);
    int inFirstBins = 0;
    for (int k = 1; k <= 19; ++k) {
        inFirstBins += histo[k];
    }
    QCOMPARE(inFirstBins, 200);
    const QString wrong = barsDiffer(chart(), want, 10);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// "Refresh" shows the distances of the moment, with the revolutions of the moment.
void Form2Test::refreshDuringTheRun() {
    Form1->comstartClick();
    Form1->Button1Click();
    const stats::Histo atStart = histo;
    QTRY_VERIFY_WITH_TIMEOUT(Form1->state.nbtick > 300, 20000);
    QTest::mouseClick(Form2->comrefresh, Qt::LeftButton);
    QVERIFY(histo != atStart);
    const QString wrong = barsDiffer(chart(), countedHere(Form1->state, 200), 10);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const QString caption = "zoom: 1x , " + Form1->bar->panelText(1);
    QVERIFY(Form1->bar->panelText(1) != " Tour(s)");
    const QString wrongCaption = captionDiffers(caption);
    QVERIFY2(wrongCaption.isEmpty(), qPrintable(wrongCaption));
}

// The distances are rounded halves to even before they are binned.
void Form2Test::roundingOfDistances() {
    const std::vector<double> distances{9.4, 300.0, 10.0, 299.0, 19.5, 20.5, 29.5};
    Form1->nbastero->setPosition(static_cast<int>(distances.size()));
    for (size_t i = 0; i < distances.size(); ++i) {
        Form1->state.rsat[i + 1] = distances[i];
    }
    Form1->Button1Click();
    stats::Histo want{};
    want[1] = 1;   // 10
    want[2] = 2;   // 19.5 and 20.5, both 20
    want[3] = 1;   // 29.5 is 30
    want[29] = 1;  // 299
    QCOMPARE(histo, want);
    const QString wrong = barsDiffer(chart(), want, 10);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void Form2Test::barHeights_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("top");  // in column 55, bin 5

    QTest::newRow("one pixel per asteroid at 1x") << 12 << 10 << 263;
    QTest::newRow("one at 0.1x: 274.9, no bar") << 1 << 1 << 275;
    QTest::newRow("five at 0.1x: 274.5, to even 274") << 5 << 1 << 274;
    QTest::newRow("one at 100x rises 100 pixels") << 1 << 1000 << 175;
    QTest::newRow("275 at 1x reach the top row") << 275 << 10 << 0;
    QTest::newRow("276 at 1x are cut off") << 276 << 10 << -1;
}

void Form2Test::barHeights() {
    QFETCH(int, count);
    QFETCH(int, position);
    QFETCH(int, top);
    Form1->nbastero->setPosition(count);
    setAll(Form1->state, count, 55);
    Form2->zoom->setValue(position);
    Form1->Button1Click();
    QCOMPARE(barTopAt(chart(), 55), top);
    QCOMPARE(barTopAt(chart(), 45), baseline);
    QCOMPARE(barTopAt(chart(), 65), baseline);
}

void Form2Test::zoomCaption_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("caption");
    const QLocale c = QLocale::c();
    QTest::newRow("scale 1") << 10 << c << "1x";
    QTest::newRow("a half") << 25 << c << "2.5x";
    QTest::newRow("ten") << 100 << c << "10x";
    QTest::newRow("the top: a tenth") << 1 << c << "0.1x";
    QTest::newRow("the bottom: a hundred") << 1000 << c << "100x";
    QTest::newRow("decimal comma") << 15 << QLocale(QLocale::French, QLocale::France) << "1,5x";
}

// The caption follows the zoom and the chart is drawn at once, with the caption in its line.
void Form2Test::zoomCaption() {
    QFETCH(int, position);
    QFETCH(QLocale, locale);
    QFETCH(QString, caption);
    QLocale::setDefault(locale);
    Form1->nbastero->setPosition(3);
    setAll(Form1->state, 3, 150);
    // From elsewhere, so that every row is a change of position.
    Form2->zoom->setValue(position == 500 ? 400 : 500);
    Form2->zoom->setValue(position);
    QCOMPARE(Form2->etikzoom->text(), caption);
    QVERIFY(Form2->isVisible());
    QCOMPARE(barTopAt(chart(), 155), std::max(stats::barTop(3, position, 295), -1));
    const QString wrong = captionDiffers("zoom: " + caption + " ,  Tour(s)");
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// While the thumb is held, every new position redraws the chart.
void Form2Test::dragRedrawsAtEveryPosition() {
    Form1->nbastero->setPosition(2);
    setAll(Form1->state, 2, 95);
    Form1->Button1Click();
    Form2->zoom->setSliderDown(true);
    for (int position : {20, 35, 80}) {
        Form2->zoom->setSliderPosition(position);
        QCOMPARE(barTopAt(chart(), 95), stats::barTop(2, position, 295));
    }
    Form2->zoom->setSliderDown(false);
}

void Form2Test::readouts_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("at");  // in picture pixels
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");

    QTest::newRow("left column") << 10 << QPoint(0, 100) << "-5"
                                 << "175";
    QTest::newRow("right column") << 10 << QPoint(299, 100) << "294"
                                  << "175";
    QTest::newRow("middle of bar 20 reads its lower limit") << 10 << QPoint(205, 100) << "200"
                                                            << "175";
    QTest::newRow("baseline") << 10 << QPoint(150, 275) << "145"
                              << "0";
    QTest::newRow("top row at 1x") << 10 << QPoint(150, 0) << "145"
                                   << "275";
    QTest::newRow("bottom row at 1x") << 10 << QPoint(150, 294) << "145"
                                      << "-19";
    QTest::newRow("top row at 0.1x") << 1 << QPoint(150, 0) << "145"
                                     << "2750";
    QTest::newRow("top row at 100x: 2.75") << 1000 << QPoint(150, 0) << "145"
                                           << "3";
    QTest::newRow("half at 2x: 2.5 to even") << 20 << QPoint(150, 270) << "145"
                                             << "2";
}

void Form2Test::readouts() {
    QFETCH(int, position);
    QFETCH(QPoint, at);
    QFETCH(QString, x);
    QFETCH(QString, y);
    Form1->Button1Click();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    // Nothing is read until the pointer first moves over the picture.
    QCOMPARE(Form2->Label3->text(), QString("x"));
    QCOMPARE(Form2->Label1->text(), QString("y"));
    Form2->zoom->setValue(position);
    // To the window itself: the main window may lie over it where the screen is narrow. A
    // move to where the pointer already is would be dropped, so it comes from a step away.
    const QPoint inWindow = Form2->picstat2->bounds().topLeft() + at;
    QTest::mouseMove(Form2->windowHandle(), inWindow + QPoint(1, 1));
    QTest::mouseMove(Form2->windowHandle(), inWindow);
    QCOMPARE(Form2->Label3->text(), x);
    QCOMPARE(Form2->Label1->text(), y);
}

// Both windows go to the edges of the screen at every run, wherever the user has put them;
// their tops stay.
void Form2Test::placements() {
    const int screenWidth = screenSize().width();
    for (QPoint mainAt : {QPoint(120, 40), QPoint(200, 70)}) {
        Form1->move(mainAt);
        if (Form2->isVisible()) {
            Form2->move(15, 90);
        }
        const int statsTop = Form2->isVisible() ? 90 : 140;
        Form1->Button1Click();
        QCOMPARE(Form1->pos(), QPoint(0, mainAt.y()));
        QCOMPARE(Form2->outerSize().width(), 394);
        QCOMPARE(Form2->pos(), QPoint(screenWidth - 394, statsTop));
        QCOMPARE(Form2->frameGeometry().right() + 1, screenWidth);
        QVERIFY(Form2->isVisible());
    }
}

// Closing hides the window; the main window goes back to the centre of the desktop and lays
// itself out once, which wipes the trail. Every close does it again.
void Form2Test::closeRecentresMainWindow() {
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    for (int round = 0; round < 2; ++round) {
        Form1->Button1Click();
        QCOMPARE(Form1->pos().x(), 0);
        Form1->move(10, 30);  // moved by the user afterwards
        Form1->pic2->canvas().setPixel(500, 400, clBlack);
        Form1->shsun->setLeft(7);

        QVERIFY(Form2->close());
        QVERIFY(!Form2->isVisible());
        const QSize outer = Form1->frameGeometry().size();
        QCOMPARE(Form1->pos(),
                 QPoint(desktop.left() + std::max((desktop.width() - outer.width()) / 2, 0),
                        desktop.top() + std::max((desktop.height() - outer.height()) / 2, 0)));
        QCOMPARE(Form1->pic2->picture().pixelColor(500, 400), platform::clBtnFace());
        QCOMPARE(Form1->shsun->left(), Form1->state.cx - 10);
    }
}

// "Statistique" on a window the user minimised brings it back, not only to the front.
void Form2Test::minimisedComesBack() {
    Form1->Button1Click();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    Form2->showMinimized();
    QTRY_VERIFY(Form2->isMinimized());
    Form1->Button1Click();
    QVERIFY(!Form2->isMinimized());
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->pos().x(), screenSize().width() - Form2->outerSize().width());
}

void Form2Test::dialogOpensWhereAFileCanBeMade_data() {
    QTest::addColumn<bool>("workLocked");     // no file can be made in the working directory
    QTest::addColumn<bool>("picturesThere");  // the desktop's pictures folder exists
    QTest::addColumn<QString>("opensIn");     // "work", "Images" (the pictures folder) or "home"

    QTest::addRow("working directory writable: opens there") << false << true << "work";
    QTest::addRow("working directory locked: the pictures folder") << true << true << "Images";
    QTest::addRow("locked, no pictures folder: home") << true << false << "home";
}

// Started from the desktop's menu, the program runs in its installed folder, where no file can
// be made: the dialog opens where the user can save, and the working directory (where "?" finds
// the help page) stays. The pictures folder is the one the desktop's user-dirs.dirs names.
void Form2Test::dialogOpensWhereAFileCanBeMade() {
    QFETCH(bool, workLocked);
    QFETCH(bool, picturesThere);
    QFETCH(QString, opensIn);
    QDir dir(dir_->path());
    for (const char* folder : {"work", "home", "config"}) {
        QVERIFY(dir.mkdir(folder));
    }
    if (picturesThere) {
        QVERIFY(dir.mkdir("home/Images"));
    }
    {
        QFile dirs(dir_->filePath("config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"$HOME/Images\"\n");
    }
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QString savedCurrent = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(dir_->filePath("home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->filePath("config")));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        QDir::setCurrent(savedCurrent);
    });
    const QString work = dir_->filePath("work");
    std::unique_ptr<stattest::Locked> lock;
    if (workLocked) {
        lock = std::make_unique<stattest::Locked>(work);
        if (!lock->locked()) {
            QSKIP(qPrintable(lock->why()));
        }
    }
    QVERIFY(QDir::setCurrent(work));
    // As when the window is made in that working directory.
    Form2->savedial->setDirectory(QDir::currentPath());

    QString openedIn;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            poll.stop();
            openedIn = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    poll.start();
    QTest::mouseClick(Form2->comsave, Qt::LeftButton);
    lock.reset();

    const QString expected = opensIn == "work"     ? work
                             : opensIn == "Images" ? dir_->filePath("home/Images")
                                                   : dir_->filePath("home");
    QCOMPARE(QFileInfo(openedIn).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
             QFileInfo(work).canonicalFilePath());
}

void Form2Test::save_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");  // a file is there before
    QTest::addColumn<bool>("written");

    QTest::newRow("bitmap") << "chart.bmp" << false << true;
    QTest::newRow("other picture type, bitmap data") << "chart.png" << false << true;
    QTest::newRow("existing file replaced") << "chart.bmp" << true << true;
    QTest::newRow("folder that does not exist") << "missing/chart.bmp" << false << false;
    // No temporary file named after it fits beside a name this long: written in place.
    QTest::newRow("existing file, name too long for a temporary")
        << QString(250, 'c') << true << true;
}

void Form2Test::save() {
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QFETCH(bool, written);
    const QString path = dir_->filePath(name);
    const QByteArray earlier = "an earlier file";
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    Form1->nbastero->setPosition(40);
    setAll(Form1->state, 40, 123);
    Form1->Button1Click();
    const QImage picture = chart();

    Form2->sauver(path);

    QCOMPARE(chart(), picture);
    QFile file(path);
    if (written) {
        QVERIFY(reports_.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(2) == "BM");
        file.close();
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("bmp"));
        const QImage back = reader.read();
        QCOMPARE(back.size(), QSize(300, 295));
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), picture);
    } else {
        QCOMPARE(reports_.size(), 1);
        QCOMPARE(reports_[0].file, path);
        QVERIFY(!reports_[0].reason.isEmpty());
        if (existing) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), earlier);
        }
    }
}

void Form2Test::saveThroughDialog_data() {
    QTest::addColumn<QString>("typed");   // empty: the dialog is cancelled
    QTest::addColumn<QString>("file");    // what is written, empty for nothing
    QTest::addColumn<QString>("reason");  // the report of a failure, empty for none

    QTest::newRow("name without extension gets .bmp") << "chart"
                                                      << "chart.bmp"
                                                      << "";
    QTest::newRow("name of another type kept") << "chart.png"
                                               << "chart.png"
                                               << "";
    // The text after the last dot holds a blank: no extension.
    QTest::newRow("a dot followed by words gets .bmp") << "v1.2 chart"
                                                       << "v1.2 chart.bmp"
                                                       << "";
    QTest::newRow("a dot followed by a word: its extension") << "v1.2"
                                                             << "v1.2"
                                                             << "";
    QTest::newRow("cancel") << ""
                            << ""
                            << "";
    // Qt's dialog would read a '"' as opening one of several quoted names.
    QTest::newRow("a quote in a name in a folder") << "saves/with\"quote.bmp"
                                                   << "saves/with\"quote.bmp"
                                                   << "";
    QTest::newRow("a quote, no extension") << "with\"quote"
                                           << "with\"quote.bmp"
                                           << "";
    QTest::newRow("a quoted name") << "\"quoted\""
                                   << "\"quoted\".bmp"
                                   << "";
    QTest::newRow("a quote in a name in a missing folder: the box says why")
        << "missing/with\"quote.bmp"
        << ""
        << "Le dossier n'existe pas.";
}

// "Sauver" through the real dialog; the run's ticks go on while it is open.
void Form2Test::saveThroughDialog() {
    QFETCH(QString, typed);
    QFETCH(QString, file);
    QFETCH(QString, reason);
    Form1->comstartClick();
    Form1->Button1Click();
    const QImage picture = chart();
    QVERIFY(QDir(dir_->path()).mkdir("saves"));
    Form2->savedial->setDirectory(dir_->path());

    int ticksWhileOpen = -1;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        poll.stop();
        const int ticksAtOpen = Form1->state.nbtick;
        QTimer::singleShot(200, dialog, [&, dialog, ticksAtOpen] {
            ticksWhileOpen = Form1->state.nbtick - ticksAtOpen;
            if (typed.isEmpty()) {
                dialog->reject();
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(edit);
            edit->setText(typed);
            static_cast<QDialog*>(dialog)->accept();  // as the Save button does
        });
    });
    poll.start();
    QTest::mouseClick(Form2->comsave, Qt::LeftButton);

    QVERIFY2(ticksWhileOpen > 0, "the timer ran while the dialog was open");
    QCOMPARE(chart(), picture);
    if (reason.isEmpty()) {
        QVERIFY(reports_.isEmpty());
    } else {
        QCOMPARE(reports_.size(), 1);
        QCOMPARE(reports_[0].reason, reason);
    }
    QStringList files;
    QDirIterator it(dir_->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(dir_->path()).relativeFilePath(it.next());
    }
    if (file.isEmpty()) {
        QVERIFY(files.isEmpty());
        return;
    }
    QCOMPARE(files, QStringList{file});
    QImageReader reader(dir_->filePath(file));
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    QCOMPARE(reader.read().convertToFormat(QImage::Format_RGB32), picture);
}

void Form2Test::browsingNeverBlocks_data() {
    QTest::addColumn<QString>("typed");  // "@" stands for the test's own folder

    // Qt's own icons would read /proc/kmsg, which as root waits for the kernel's next message.
    QTest::addRow("/proc") << "/proc/";
    QTest::addRow("/sys") << "/sys/kernel/";
    QTest::addRow("a folder with a pipe") << "@/pipes/";
    QTest::addRow("a folder of many files of unknown type") << "@/many/";
}

// Whatever the user types or browses in the dialog, the window goes on: no file is opened to name
// its type or draw its icon, so that the user-interface thread never waits on one (a pipe, a
// file of /proc that as root waits for the kernel, a slow network folder). A wait for good on
// /proc or a pipe stops the heartbeat on that thread: a watchdog then ends the test rather than
// letting it hang. How long the listing takes is not the measure: a busy machine stretches it.
void Form2Test::browsingNeverBlocks() {
    QFETCH(QString, typed);
    QDir dir(dir_->path());
    QVERIFY(dir.mkdir("pipes"));
    QCOMPARE(mkfifo(QFile::encodeName(dir_->filePath("pipes/pipe")).constData(), 0600), 0);
    QVERIFY(dir.mkdir("many"));
    for (int i = 0; i < 2000; ++i) {
        QFile f(dir_->filePath(QString("many/file%1").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, char(i)));
    }
    typed.replace("@", dir_->path());
    const OpenedFiles openedInPipes(dir_->filePath("pipes"));
    const OpenedFiles openedInMany(dir_->filePath("many"));
    QVERIFY(openedInPipes.watching() && openedInMany.watching());

    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> lastBeat{Clock::now().time_since_epoch().count()};
    std::atomic<bool> done{false};
    QTimer heart;
    heart.setInterval(10);
    connect(&heart, &QTimer::timeout, this,
            [&] { lastBeat = Clock::now().time_since_epoch().count(); });
    heart.start();
    std::thread watchdog([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto silent = Clock::now() - Clock::time_point(Clock::duration(lastBeat));
            // Far longer than listing a few thousand files takes on a loaded machine.
            if (silent > std::chrono::seconds(20)) {
                std::fprintf(stderr, "FAIL: the user interface thread is blocked (typed %s)\n",
                             qPrintable(typed));
                std::_Exit(1);
            }
        }
    });

    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        poll.stop();
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(edit);
        // Typed key by key, as a user does: the completion lists the folder at every key.
        QTest::keyClicks(edit, typed);
        QTimer::singleShot(1500, dialog, &QDialog::reject);
    });
    poll.start();
    QTest::mouseClick(Form2->comsave, Qt::LeftButton);
    done = true;
    watchdog.join();

    const QStringList opened = openedInPipes.names() + openedInMany.names();
    QVERIFY2(opened.isEmpty(), qPrintable("opened: " + opened.mid(0, 5).join(", ")));
    QVERIFY(reports_.isEmpty());
}

// The dialog names a file's type by its name: its contents are never read for it.
void Form2Test::fileTypesByNameOnly() {
    const QString path = dir_->filePath("noext");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));  // a PNG's first bytes
    file.close();

    const QAbstractFileIconProvider* icons = Form2->savedial->iconProvider();
    QVERIFY(icons);
    const QMimeDatabase mimes;
    QVERIFY(icons->type(QFileInfo(path)) != mimes.mimeTypeForName("image/png").comment());
    QCOMPARE(icons->type(QFileInfo(path)),
             mimes.mimeTypeForName("application/octet-stream").comment());
    QFile png(dir_->filePath("chart.png"));  // empty: only its name says PNG
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.close();
    QCOMPARE(icons->type(QFileInfo(png.fileName())), mimes.mimeTypeForName("image/png").comment());
}

void Form2Test::previewShowsPicturesByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pointedAt");  // under the pointer; otherwise selected
    QTest::addColumn<bool>("shown");

    for (bool pointed : {false, true}) {
        const char* how = pointed ? "pointed at" : "selected";
        QTest::addRow("a bitmap, %s", how) << "chart.bmp" << pointed << true;
        QTest::addRow("a PNG, %s", how) << "picture.png" << pointed << true;
        // A whole PNG, which its name does not call one: never read.
        QTest::addRow("a picture under a name of no picture type, %s", how)
            << "picture.dat" << pointed << false;
        QTest::addRow("an empty file named as a picture, %s", how)
            << "empty.png" << pointed << false;
        QTest::addRow("a folder named as a picture, %s", how) << "folder.png" << pointed << false;
    }
}

// The dialog's preview pane shows the picture file selected or under the pointer, read only
// when its name says it is a picture and it is a plain file (a pipe would block the window).
void Form2Test::previewShowsPicturesByName() {
    QFETCH(QString, name);
    QFETCH(bool, pointedAt);
    QFETCH(bool, shown);
    const QColor colour(20, 180, 90);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(colour);
    QVERIFY(picture.save(dir_->filePath("chart.bmp"), "BMP"));
    QVERIFY(picture.save(dir_->filePath("picture.png"), "PNG"));
    QVERIFY(picture.save(dir_->filePath("picture.dat"), "PNG"));
    QFile empty(dir_->filePath("empty.png"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(QDir(dir_->path()).mkdir("folder.png"));

    stats::SaveDialog& dialog = *Form2->savedial;
    stats::PicturePreview* preview = dialog.preview();
    QVERIFY(preview);
    QVERIFY(dialog.isAncestorOf(preview));
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.selectNameFilter("Tous les fichiers (*)");
    dialog.setDirectory(dir_->path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(loaded.count() > 0 || loaded.wait(5000));
    const QString path = dir_->filePath(name);
    QTRY_VERIFY(model->index(path).isValid());
    // The list of files as the dialog shows it (a list or a detailed view).
    QAbstractItemView* view = nullptr;
    for (QAbstractItemView* candidate : dialog.findChildren<QAbstractItemView*>()) {
        if (candidate->isVisible() && candidate->model() == model &&
            !qobject_cast<QHeaderView*>(candidate)) {
            view = candidate;
        }
    }
    QVERIFY(view);
    // The pane stands in the dialog, beside the list.
    QVERIFY(preview->isVisible());
    const QRect pane(preview->mapTo(&dialog, QPoint()), preview->size());
    QVERIFY(dialog.rect().contains(pane));
    QVERIFY(!pane.intersects(QRect(view->mapTo(&dialog, QPoint()), view->size())));
    const QModelIndex index = model->index(path);
    QTRY_VERIFY(view->visualRect(index).isValid());
    const QPoint at = view->visualRect(index).center();
    if (pointedAt) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    } else {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    if (shown) {
        QTRY_COMPARE(preview->shownFile(), path);
        const QImage image = preview->pixmap().toImage();
        QCOMPARE(image.size(), picture.size());
        QCOMPARE(image.pixelColor(10, 10), colour);
    } else {
        // Long enough for a read that a pipe would block for good.
        QTest::qWait(200);
        QVERIFY(preview->shownFile().isEmpty());
        QVERIFY(preview->pixmap().isNull());
    }
    dialog.hide();
}

// The pane itself, handed what the list never shows: a pipe named as a picture, and a link to it,
// are never opened (a read from a pipe would block the window for good).
void Form2Test::previewNeverReadsWhatIsNoPlainPicture() {
    QCOMPARE(mkfifo(QFile::encodeName(dir_->filePath("pipe.bmp")).constData(), 0600), 0);
    QVERIFY(QFile::link(dir_->filePath("pipe.bmp"), dir_->filePath("link.png")));
    stats::PicturePreview* preview = Form2->savedial->preview();
    for (const QString& path : {dir_->filePath("pipe.bmp"), dir_->filePath("link.png")}) {
        preview->showFile(path);
        QVERIFY2(preview->shownFile().isEmpty(), qPrintable(path));
        QVERIFY(!stats::PicturePreview::isPictureByName(QFileInfo(path)));
    }
}

void Form2Test::errorBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");  // empty: Qt's text

    QTest::newRow("a common cause, in French") << "missing/chart.bmp"
                                               << "Le dossier n'existe pas.";
    QTest::newRow("another cause, Qt's text") << "folder"
                                              << "";
}

// The window's own report: a message box titled with the program's name, the file named on its
// first line and the reason on its second.
void Form2Test::errorBox() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    const QString path = dir_->filePath(name);
    Form2->reportSaveError = messageBox_;

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        poll.stop();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    poll.start();
    Form2->sauver(path);

    QCOMPARE(title, QString("Astéroïdes"));
    QCOMPARE(icon, QMessageBox::Critical);
    const QStringList lines = text.split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0],
             QString("Impossible d'écrire le fichier « %1 ».").arg(QDir::toNativeSeparators(path)));
    if (reason.isEmpty()) {
        QVERIFY(!lines[1].isEmpty());
    } else {
        QCOMPARE(lines[1], reason);
    }
}

QTEST_MAIN(Form2Test)
#include "form2_test.moc"
