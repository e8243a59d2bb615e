// SPDX-License-Identifier: GPL-3.0-or-later
// The graduation circles read back from the window's painted pixels, and the pointer readout:
// its distance and which control answers where.
#include <QtTest>
#include <set>

#include "platform/colors.h"
#include "shell/unit3.h"
#include "tests/shell/window_fixture.h"

// Drives the real window and checks two things: the circles shown by the comgrad button, read from
// the painted image, and the distance written in panel 0 of the status bar when the pointer moves.
// Each test opens its own window into form_, and cleanup closes it. The drawing tests press the
// button, take a picture with wintest::surface and look for grey pixels around the centre kept in
// the window's state. The pointer tests first call the handlers directly, then send real moves to
// see which control takes them. Functions ending in _data supply the rows for the test of the same
// name.
class GraduationsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();

    void radiiReadFromThePixels_data();
    void radiiReadFromThePixels();
    void collapsedBeforeStart();
    void hiddenAgainOnTheSecondPress();
    void circlesLieUnderTheMarkers();

    void readout_data();
    void readout();
    void whoAnswersAMove_data();
    void whoAnswersAMove();
    void theWindowAnswersBeyondTheTrailImage();

  private:
    // Empty between tests; a test that stops early leaves its window here for cleanup to destroy.
    std::unique_ptr<TForm1> form_;
};

void GraduationsTest::initTestCase() {
    // Keeps number formatting independent of the machine's regional settings.
    QLocale::setDefault(QLocale::c());
}

void GraduationsTest::cleanup() {
    form_.reset();
    // The global would otherwise still point to the window just destroyed.
    Form1 = nullptr;
}

void GraduationsTest::radiiReadFromThePixels_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addRow("designed size") << QSize(696, 620);
    // The expected radii are the same for both sizes: a larger window moves the centre but doesn't
    // scale the circles.
    QTest::addRow("after a resize, about the new centre") << QSize(801, 701);
}

void GraduationsTest::radiiReadFromThePixels() {
    QFETCH(QSize, outer);

    form_ = wintest::openWindow(outer);
    QVERIFY(form_);
    // The run must be started before the press, as without it all the radii are 0.
    wintest::startRun(*form_, 5);
    QTest::mouseClick(form_->comgrad, Qt::LeftButton);
    QVERIFY(form_->pic->isVisible());
    const QImage shown = wintest::surface(*form_);
    const int cx = form_->state.cx;
    const int cy = form_->state.cy;

    // Along the row of the centre, left of the Sun's marker, each circle leaves one grey pixel
    // at its radius.
    std::vector<int> radii;
    // Going outwards from the centre lists the radii in ascending order, and the scan passes the
    // largest, 200, to catch a stray circle further out. A line two pixels thick would add an
    // entry and fail the comparison.
    for (int x = cx - 11; x >= 0 && x >= cx - 260; --x) {
        if (shown.pixelColor(x, cy) == platform::clGray) {
            radii.push_back(cx - x);
        }
    }
    const std::vector<int> expected{43, 68, 90, 109, 126, 142, 158, 172, 186, 200};
    QCOMPARE(radii, expected);
    // The top of each circle, with its tick, on the vertical line.
    for (int r : expected) {
        // Two columns off the vertical line, so that the line itself can't supply the grey. Even
        // the smallest circle, 43, has dropped by only about 0.05 pixel there, so its top is still
        // on row cy - r.
        QCOMPARE(shown.pixelColor(cx - 2, cy - r), platform::clGray);
    }
    QCOMPARE(shown.pixelColor(cx, 1), platform::clGray);  // the line reaches the top
}

void GraduationsTest::collapsedBeforeStart() {
    form_ = wintest::openWindow();
    QVERIFY(form_);
    QTest::mouseClick(form_->comgrad, Qt::LeftButton);
    form_->shsun->setVisible(false);  // it covers the centre
    const QImage shown = wintest::surface(*form_);
    const int cx = form_->state.cx;
    const int cy = form_->state.cy;

    // Every radius is 0: only the line to the top edge and one small circle about the centre.
    int onLine = 0;
    int nearCentre = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixelColor(x, y) != platform::clGray) {
                continue;
            }
            // The 5 x 5 box takes in the small circle and the lower end of the line, so onLine
            // counts only what lies above it.
            if (std::abs(x - cx) <= 2 && std::abs(y - cy) <= 2) {
                ++nearCentre;
            } else if (x == cx && y < cy) {
                ++onLine;
            } else {
                // Grey anywhere else fails at once, which rules out a circle with a radius other
                // than 0.
                QFAIL(qPrintable(QString("grey at %1, %2").arg(x).arg(y)));
            }
        }
    }
    // With cy = 350 that is rows 1 to 347, 347 pixels; the box begins at row 348.
    QCOMPARE(onLine, cy - 1 - 2);  // rows 1 .. cy - 3; row 0 is the trail's black frame
    QVERIFY(nearCentre > 0);
}

void GraduationsTest::hiddenAgainOnTheSecondPress() {
    form_ = wintest::openWindow();
    QVERIFY(form_);
    wintest::startRun(*form_, 5);
    QTest::mouseClick(form_->comgrad, Qt::LeftButton);
    QTest::mouseClick(form_->comgrad, Qt::LeftButton);
    QVERIFY(!form_->pic->isVisible());
    const QImage shown = wintest::surface(*form_);
    // Each circle crosses the centre's row, so one row is enough to find any still showing.
    for (int x = 0; x < shown.width(); ++x) {
        QVERIFY(shown.pixelColor(x, form_->state.cy) != platform::clGray);
    }
}

void GraduationsTest::circlesLieUnderTheMarkers() {
    form_ = wintest::openWindow();
    QVERIFY(form_);
    wintest::startRun(*form_, 1);
    QTest::mouseClick(form_->comgrad, Qt::LeftButton);
    // The asteroid's marker on the outermost circle's leftmost pixel.
    platform::Shape& marker = *form_->shsat[1];
    // The marker starts one pixel left of and above the point tested, which puts that point inside
    // it rather than on its corner. No tick may follow, since it would move the marker again.
    marker.setLeft(form_->state.cx - 200 - 1);
    marker.setTop(form_->state.cy - 1);
    const QImage shown = wintest::surface(*form_);
    QCOMPARE(shown.pixelColor(form_->state.cx - 200, form_->state.cy), platform::clAqua);
}

// --- Pointer readout ---------------------------------------------------------------------------

void GraduationsTest::readout_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QString>("text");

    // All three handlers must give the same text for the same point. 3.61 shown as 4 rules out
    // cutting off the decimals, and 1.41 shown as 1 rules out rounding up.
    for (const char* handler : {"onformmove", "onpicmove", "onpic2move"}) {
        QTest::addRow("%s: on the centre", handler) << handler << QPoint(0, 0) << " Pos. souris: 0";
        QTest::addRow("%s: 3, -4 is 5", handler) << handler << QPoint(3, -4) << " Pos. souris: 5";
        QTest::addRow("%s: 1, 1 is 1.41, shown 1", handler)
            << handler << QPoint(1, 1) << " Pos. souris: 1";
        QTest::addRow("%s: 1, 2 is 2.24, shown 2", handler)
            << handler << QPoint(1, 2) << " Pos. souris: 2";
        QTest::addRow("%s: -2, -3 is 3.61, shown 4", handler)
            << handler << QPoint(-2, -3) << " Pos. souris: 4";
    }
}

void GraduationsTest::readout() {
    QFETCH(QString, handler);
    QFETCH(QPoint, offset);
    QFETCH(QString, text);

    form_ = wintest::openWindow();
    QVERIFY(form_);
    // The handlers take window coordinates and subtract the centre themselves, so the offset is
    // added to it here.
    const QPoint at = QPoint(form_->state.cx, form_->state.cy) + offset;
    if (handler == "onformmove") {
        form_->onformmove({}, at.x(), at.y());
    } else if (handler == "onpicmove") {
        form_->onpicmove({}, at.x(), at.y());
    } else {
        form_->onpic2move({}, at.x(), at.y());
    }
    QCOMPARE(form_->bar->panelText(0), text);
}

void GraduationsTest::whoAnswersAMove_data() {
    QTest::addColumn<bool>("graduations");
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("receiver");  // empty: nothing answers, panel 0 keeps its text
    QTest::addColumn<QString>("text");

    // The pointer goes to 30, 40 from the centre, hence the distance of 50.
    QTest::addRow("background: the trail image") << false << "background"
                                                 << "pic2"
                                                 << " Pos. souris: 50";
    QTest::addRow("background with the graduations: the paint box") << true << "background"
                                                                    << "pic"
                                                                    << " Pos. souris: 50";
    QTest::addRow("the Sun's marker") << false << "shsun"
                                      << "shsun"
                                      << "";
    QTest::addRow("the Sun's marker over the graduations") << true << "shsun"
                                                           << "shsun"
                                                           << "";
    QTest::addRow("the logo") << false << "Image1"
                              << "Image1"
                              << "";
    // An empty receiver goes with the two widgets that get the move directly; the lookup by
    // controlAt is skipped for them.
    QTest::addRow("a panel") << false << "companel"
                             << ""
                             << "";
    QTest::addRow("the status bar") << true << "bar"
                                    << ""
                                    << "";
}

void GraduationsTest::whoAnswersAMove() {
    QFETCH(bool, graduations);
    QFETCH(QString, over);
    QFETCH(QString, receiver);
    QFETCH(QString, text);

    form_ = wintest::openWindow();
    QVERIFY(form_);
    TForm1& f = *form_;
    if (graduations) {
        QTest::mouseClick(f.comgrad, Qt::LeftButton);
    }
    // A text the readout never produces, so an untouched panel can be told from a rewritten one.
    // It is set after the press, so that nothing the press may write there remains.
    const QString before = QStringLiteral("before");
    f.bar->setPanelText(0, before);

    if (over == "companel" || over == "bar") {
        // The cast gives both branches of the conditional one pointer type.
        QWidget* widget = over == "bar" ? static_cast<QWidget*>(f.bar) : f.companel;
        wintest::moveTo(widget, QPoint(20, 10));
    } else {
        QPoint at = QPoint(f.state.cx + 30, f.state.cy + 40);
        if (over == "shsun") {
            at = wintest::middle(*f.shsun);
        } else if (over == "Image1") {
            at = wintest::middle(*f.Image1);
        }
        // Checks first which control the window finds at the point; finding none gives an empty
        // name instead of a null dereference.
        platform::GraphicControl* under = f.controlAt(at);
        QCOMPARE(under ? under->objectName() : QString(), receiver);
        // The move is sent to the window, not to the control, so the window's own dispatch is
        // tested too.
        wintest::moveTo(&f, at);
    }
    QCOMPARE(f.bar->panelText(0), text.isEmpty() ? before : text);
}

void GraduationsTest::theWindowAnswersBeyondTheTrailImage() {
    // pic2 stays 2000 x 1500 however large the window: beyond it only the window is left.
    form_ = wintest::openWindow(QSize(2100, 700));
    QVERIFY(form_);
    TForm1& f = *form_;
    const QPoint beyond(2050, 100);
    // With no control at this point, the text below can come only from the window's own handler.
    QVERIFY(f.controlAt(beyond) == nullptr);
    wintest::moveTo(&f, beyond);
    // (2050 - 1050, 100 - 350): 1000 and -250 make 1030.78.
    QCOMPARE(f.bar->panelText(0), QString(" Pos. souris: 1031"));

    // With the graduations shown, the paint box covers the whole window.
    QTest::mouseClick(f.comgrad, Qt::LeftButton);
    // The same point that had no control before now belongs to the paint box.
    QCOMPARE(f.controlAt(beyond), f.pic);
}

// Supplies main. The .moc file has to be included below because the Q_OBJECT class is defined in
// this source file, not in a header.
QTEST_MAIN(GraduationsTest)
#include "graduations_test.moc"
