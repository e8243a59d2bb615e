// SPDX-License-Identifier: GPL-3.0-or-later
// Selecting an asteroid by a press on its marker, deselecting on the background, the trail it
// leaves in the rotating frame and "Clear", on the real window.
#include <QtTest>
#include <cmath>
#include <set>

#include "platform/colors.h"
#include "shell/unit3.h"
#include "tests/shell/window_fixture.h"

namespace {

using Place = std::pair<int, int>;

// Black pixels of the trail surface off its outer frame: the trail drawn so far.
std::set<Place> trailPixels(const QImage& trail) {
    std::set<Place> black;
    for (int y = 1; y < trail.height() - 1; ++y) {
        for (int x = 1; x < trail.width() - 1; ++x) {
            if (trail.pixelColor(x, y) == platform::clBlack) {
                black.insert({x, y});
            }
        }
    }
    return black;
}

bool isBlack(const QImage& trail, Place p) {
    return trail.valid(p.first, p.second) &&
           trail.pixelColor(p.first, p.second) == platform::clBlack;
}

// The selected marker's centre as the trail marks it.
Place centreOf(const platform::Shape& m) {
    return {m.left() + 3, m.top() + 3};
}

}  // namespace

class SelectionTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void selectingTheFirstAsteroidShows30();
    void aSecondSelectionMovesTheTrail();
    void selectingAgainRecoloursWithoutResizing();
    void pressOnTheSunOrJupiterDoesNothing_data();
    void pressOnTheSunOrJupiterDoesNothing();
    void pressInTheCornersOfAShapesBox_data();
    void pressInTheCornersOfAShapesBox();
    void pressOnTheBackgroundDeselects_data();
    void pressOnTheBackgroundDeselects();

    void trailPixelsOfATick_data();
    void trailPixelsOfATick();
    void noTrailOutsideTheRotatingFrameOrWhenFrozen_data();
    void noTrailOutsideTheRotatingFrameOrWhenFrozen();
    void trailPointOutsideTheSurface_data();
    void trailPointOutsideTheSurface();
    void clearDrawsTheFullFrame_data();
    void clearDrawsTheFullFrame();

  private:
    // N asteroids, started, placed once and then put side by side where nothing else lies, so
    // that a press finds each one.
    void startWithMarkersInARow(int n);
    void press(QPoint where);
    void select(int k) { press(wintest::middle(*form_->shsat[k])); }

    std::unique_ptr<TForm1> form_;
    std::unique_ptr<wintest::ToneRecorder> tones_;
};

void SelectionTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
}

void SelectionTest::init() {
    tones_ = std::make_unique<wintest::ToneRecorder>();
    form_ = wintest::openWindow();
    QVERIFY(form_);
}

void SelectionTest::cleanup() {
    form_.reset();
    Form1 = nullptr;
    tones_.reset();
}

void SelectionTest::startWithMarkersInARow(int n) {
    wintest::startRun(*form_, n);
    wintest::ticks(*form_, 1);
    for (int k = 1; k <= n; ++k) {
        form_->shsat[k]->setLeft(150 + 30 * k);
        form_->shsat[k]->setTop(420);
    }
}

void SelectionTest::press(QPoint where) {
    QTest::mouseClick(form_.get(), Qt::LeftButton, {}, where);
}

void SelectionTest::selectingTheFirstAsteroidShows30() {
    startWithMarkersInARow(3);
    const QPoint place = form_->shsat[1]->bounds().topLeft();
    select(1);

    QCOMPARE(form_->state.selsat, 30);
    QCOMPARE(form_->bar->panelText(2), QString("Astéroïde n: 30"));
    // Grown right and down from the same corner, in the colour box's colour.
    QCOMPARE(form_->shsat[1]->bounds(), QRect(place, QSize(6, 6)));
    QCOMPARE(form_->shsat[1]->brushColor(), platform::clRed);
    QCOMPARE(form_->shsat[2]->bounds().size(), QSize(4, 4));
    QCOMPARE(tones_->tones().size(), size_t(1));
    QCOMPARE(tones_->tones()[0].frequency, 440);
    QCOMPARE(tones_->tones()[0].durationMs, 100);
}

// Asteroid i put on a circular orbit of radius r about the barycentre, as START puts them, so
// that a test can keep two paths apart: the clock's seed could make them cross.
static void putOnCircle(sim::State& s, int i, double r, double angle) {
    const double v = std::sqrt((s.msun + s.mjup) / r);
    s.xsat[i] = std::cos(angle) * r;
    s.ysat[i] = std::sin(angle) * r;
    s.vxsat[i] = v * std::sin(angle);
    s.vysat[i] = -v * std::cos(angle);
    s.rsat[i] = r;
}

void SelectionTest::aSecondSelectionMovesTheTrail() {
    startWithMarkersInARow(3);
    putOnCircle(form_->state, 1, 100, 0.5);
    putOnCircle(form_->state, 2, 160, 2.5);
    putOnCircle(form_->state, 3, 220, 4.5);
    QTest::mouseClick(form_->ref2, Qt::LeftButton);
    select(1);
    wintest::ticks(*form_, 30);
    const std::set<Place> firstPath = trailPixels(form_->pic2->picture());
    QVERIFY(firstPath.count(centreOf(*form_->shsat[1])));

    form_->colorbox->setSelected(platform::clBlue);
    select(2);
    QCOMPARE(form_->state.selsat, 31);
    QCOMPARE(form_->bar->panelText(2), QString("Astéroïde n: 31"));
    QCOMPARE(form_->shsat[1]->bounds().size(), QSize(6, 6));
    QCOMPARE(form_->shsat[1]->brushColor(), platform::clRed);
    QCOMPARE(form_->shsat[2]->brushColor(), platform::clBlue);

    wintest::ticks(*form_, 30);
    const QImage& trail = form_->pic2->picture();
    QVERIFY(isBlack(trail, centreOf(*form_->shsat[2])));
    QVERIFY(!isBlack(trail, centreOf(*form_->shsat[1])));
    for (const Place& p : firstPath) {
        QVERIFY(isBlack(trail, p));  // what was drawn for the first stays
    }
}

void SelectionTest::selectingAgainRecoloursWithoutResizing() {
    startWithMarkersInARow(2);
    select(1);
    wintest::ticks(*form_, 1);  // now centred with half-size 3
    const QRect place = form_->shsat[1]->bounds();
    form_->colorbox->setSelected(platform::clLime);
    select(1);
    QCOMPARE(form_->shsat[1]->bounds(), place);
    QCOMPARE(form_->shsat[1]->brushColor(), platform::clLime);
    QCOMPARE(form_->state.selsat, 30);
}

void SelectionTest::pressOnTheSunOrJupiterDoesNothing_data() {
    QTest::addColumn<QString>("body");
    QTest::addRow("the Sun") << "shsun";
    QTest::addRow("Jupiter") << "shjup";
}

void SelectionTest::pressOnTheSunOrJupiterDoesNothing() {
    QFETCH(QString, body);

    startWithMarkersInARow(2);
    select(2);
    tones_->clear();
    platform::Shape* marker = body == "shsun" ? form_->shsun : form_->shjup;
    const QRect place = marker->bounds();
    QCOMPARE(form_->controlAt(wintest::middle(*marker)), marker);
    press(wintest::middle(*marker));

    QCOMPARE(form_->state.selsat, 31);
    QCOMPARE(form_->bar->panelText(2), QString("Astéroïde n: 31"));
    QCOMPARE(marker->bounds(), place);
    QVERIFY(tones_->tones().empty());
}

void SelectionTest::pressInTheCornersOfAShapesBox_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("corner");
    QTest::addColumn<int>("selsat");  // after the press; 31 is the selection before it

    // A shape answers over its whole box: the corners beside a circle belong to it, not to the
    // background below.
    for (const char* corner : {"top left", "top right", "bottom left", "bottom right"}) {
        QTest::addRow("the Sun, %s: nothing", corner) << "shsun" << corner << 31;
        QTest::addRow("a selected 6 x 6 marker, %s: selected again", corner)
            << "shsat1" << corner << 30;
    }
    QTest::addRow("Jupiter, top left: nothing") << "shjup"
                                                << "top left" << 31;
    QTest::addRow("a 4 x 4 marker, bottom right: selected") << "shsat3"
                                                            << "bottom right" << 32;
    // Markers lie above the Sun: where one covers the corner of the Sun's box, it takes the press.
    QTest::addRow("a marker over the Sun's corner") << "over the Sun"
                                                    << "top left" << 32;
}

void SelectionTest::pressInTheCornersOfAShapesBox() {
    QFETCH(QString, shape);
    QFETCH(QString, corner);
    QFETCH(int, selsat);

    startWithMarkersInARow(3);
    select(1);  // 6 x 6 from now on
    select(2);
    tones_->clear();
    platform::Shape* target = shape == "shsun"    ? form_->shsun
                              : shape == "shjup"  ? form_->shjup
                              : shape == "shsat1" ? form_->shsat[1]
                                                  : form_->shsat[3];
    if (shape == "over the Sun") {
        target->setLeft(form_->shsun->left() - 1);
        target->setTop(form_->shsun->top() - 1);
    }
    const QRect box = shape == "over the Sun" ? form_->shsun->bounds() : target->bounds();
    const QPoint at = corner == "top left"      ? box.topLeft()
                      : corner == "top right"   ? box.topRight()
                      : corner == "bottom left" ? box.bottomLeft()
                                                : box.bottomRight();
    press(at);

    QCOMPARE(form_->state.selsat, selsat);
    if (selsat == 31) {
        QVERIFY(tones_->tones().empty());
    } else {
        QCOMPARE(tones_->tones().size(), size_t(1));
        QCOMPARE(tones_->tones()[0].frequency, 440);
    }
}

void SelectionTest::pressOnTheBackgroundDeselects_data() {
    QTest::addColumn<bool>("graduations");
    QTest::addColumn<bool>("selectFirst");
    QTest::addColumn<QString>("receiver");

    QTest::addRow("on the trail image") << false << true << "pic2";
    QTest::addRow("on the graduations") << true << true << "pic";
    QTest::addRow("with nothing selected, it still beeps") << false << false << "pic2";
}

void SelectionTest::pressOnTheBackgroundDeselects() {
    QFETCH(bool, graduations);
    QFETCH(bool, selectFirst);
    QFETCH(QString, receiver);

    startWithMarkersInARow(2);
    if (graduations) {
        QTest::mouseClick(form_->comgrad, Qt::LeftButton);
    }
    if (selectFirst) {
        select(1);
    }
    const QString panel = form_->bar->panelText(2);
    const QImage trail = form_->pic2->picture().copy();
    tones_->clear();

    const QPoint background(450, 150);
    QCOMPARE(form_->controlAt(background)->objectName(), receiver);
    press(background);

    QCOMPARE(form_->state.selsat, 0);
    QCOMPARE(tones_->tones().size(), size_t(1));
    QCOMPARE(tones_->tones()[0].frequency, 1000);
    QCOMPARE(tones_->tones()[0].durationMs, 100);
    // The marker keeps its size and colour, the panel its text, the trail its pixels.
    QCOMPARE(form_->shsat[1]->bounds().size(), selectFirst ? QSize(6, 6) : QSize(4, 4));
    QCOMPARE(form_->shsat[1]->brushColor(), selectFirst ? platform::clRed : platform::clAqua);
    QCOMPARE(form_->bar->panelText(2), panel);
    QCOMPARE(form_->pic2->picture(), trail);
}

// --- Trail -------------------------------------------------------------------------------------

void SelectionTest::trailPixelsOfATick_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("oldPlaceMarked");

    // The asteroids placed before the selected one in a tick mark where it stood before.
    QTest::addRow("first: nobody placed before it") << 1 << false;
    QTest::addRow("second: the first marks its old place") << 2 << true;
    QTest::addRow("last of three") << 3 << true;
}

void SelectionTest::trailPixelsOfATick() {
    QFETCH(int, selected);
    QFETCH(bool, oldPlaceMarked);

    startWithMarkersInARow(3);
    QTest::mouseClick(form_->ref2, Qt::LeftButton);
    select(selected);
    platform::Shape& marker = *form_->shsat[selected];

    // A tick in which the marker moves, on a trail wiped just before it.
    Place before, after;
    for (int attempt = 0; attempt < 50; ++attempt) {
        form_->comclsClick();
        before = centreOf(marker);
        wintest::ticks(*form_, 1);
        after = centreOf(marker);
        if (before != after) {
            break;
        }
    }
    QVERIFY(before != after);

    std::set<Place> expected{after};
    if (oldPlaceMarked) {
        expected.insert(before);
    }
    QCOMPARE(trailPixels(form_->pic2->picture()), expected);
}

void SelectionTest::noTrailOutsideTheRotatingFrameOrWhenFrozen_data() {
    QTest::addColumn<bool>("rotating");
    QTest::addColumn<bool>("affichage");
    QTest::addColumn<bool>("drawn");

    QTest::addRow("barycentric frame") << false << true << false;
    QTest::addRow("rotating, Affichage up") << true << false << false;
    QTest::addRow("rotating, Affichage down") << true << true << true;
}

void SelectionTest::noTrailOutsideTheRotatingFrameOrWhenFrozen() {
    QFETCH(bool, rotating);
    QFETCH(bool, affichage);
    QFETCH(bool, drawn);

    startWithMarkersInARow(3);
    select(2);
    if (rotating) {
        QTest::mouseClick(form_->ref2, Qt::LeftButton);
    }
    if (!affichage) {
        QTest::mouseClick(form_->comaffic, Qt::LeftButton);
    }
    const QImage trail = form_->pic2->picture().copy();
    wintest::ticks(*form_, 20);
    QCOMPARE(form_->pic2->picture() != trail, drawn);
}

void SelectionTest::trailPointOutsideTheSurface_data() {
    QTest::addColumn<QPointF>("offset");  // in the rotating frame, from the centre
    QTest::addColumn<bool>("drawn");

    QTest::addRow("inside") << QPointF(100, 50) << true;
    QTest::addRow("right of column 1499") << QPointF(1700, 0) << false;
    QTest::addRow("below row 999") << QPointF(0, 1200) << false;
    QTest::addRow("left of column 0") << QPointF(-450, 0) << false;
    QTest::addRow("above row 0") << QPointF(0, -400) << false;
}

void SelectionTest::trailPointOutsideTheSurface() {
    QFETCH(QPointF, offset);
    QFETCH(bool, drawn);

    startWithMarkersInARow(1);
    QTest::mouseClick(form_->ref2, Qt::LeftButton);
    select(1);
    form_->comclsClick();
    const QImage trail = form_->pic2->picture().copy();

    // Put the asteroid at rest where the rotating frame shows it at `offset`; it is not lost
    // before the next tick, which reads its distance from the set-up. In one tick Jupiter turns
    // by about 0.0036 rad: a few pixels at these distances, far less than the margins here.
    sim::State& s = form_->state;
    s.xsat[1] = offset.x() * s.cosjup - offset.y() * s.sinjup;
    s.ysat[1] = offset.x() * s.sinjup + offset.y() * s.cosjup;
    s.vxsat[1] = s.vysat[1] = 0;
    wintest::ticks(*form_, 1);

    QCOMPARE(form_->pic2->picture() != trail, drawn);
    if (drawn) {
        QCOMPARE(trailPixels(form_->pic2->picture()), std::set<Place>{centreOf(*form_->shsat[1])});
    }
}

void SelectionTest::clearDrawsTheFullFrame_data() {
    QTest::addColumn<QString>("when");
    QTest::addRow("after a trail") << "trail";
    QTest::addRow("before START") << "before";
    QTest::addRow("with Affichage up") << "frozen";
    QTest::addRow("in the barycentric frame") << "barycentric";
}

void SelectionTest::clearDrawsTheFullFrame() {
    QFETCH(QString, when);

    if (when != "before") {
        startWithMarkersInARow(3);
        select(1);
        if (when == "trail") {
            QTest::mouseClick(form_->ref2, Qt::LeftButton);
            wintest::ticks(*form_, 20);
            QVERIFY(!trailPixels(form_->pic2->picture()).empty());
        }
        if (when == "frozen") {
            QTest::mouseClick(form_->comaffic, Qt::LeftButton);
        }
    }
    QTest::mouseClick(form_->comcls, Qt::LeftButton);

    const QImage& trail = form_->pic2->picture();
    QCOMPARE(trail.size(), QSize(1500, 1000));
    const QColor face = platform::clBtnFace();
    for (int y = 0; y < 1000; ++y) {
        for (int x = 0; x < 1500; ++x) {
            const bool edge = x == 0 || y == 0 || x == 1499 || y == 999;
            if (trail.pixelColor(x, y) != (edge ? platform::clBlack : face)) {
                QFAIL(qPrintable(QString("pixel %1, %2").arg(x).arg(y)));
            }
        }
    }
}

QTEST_MAIN(SelectionTest)
#include "selection_test.moc"
