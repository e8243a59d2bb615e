// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the real widgets: its layout, its resize rule, the trail image it starts
// with, the parameter bars, START, the markers in both frames and "Affichage".
#include <QtTest>
#include <cmath>
#include <map>
#include <utility>

#include "platform/colors.h"
#include "shell/unit3.h"
#include "tests/shell/window_fixture.h"

using wintest::openWindow;

namespace {

// Every named field of the window, so that a row can tell that the field and the component of
// that number are one and the same.
QHash<QString, QObject*> fields(TForm1& f) {
    // Each field is upcast to QObject*, so the map holds addresses that can be compared with
    // component(). The hash keeps no order, so numbers have to come from the rows of
    // components_data. An unknown name gives a null pointer from value(), which makes the lookups
    // in the tests fail at their next check.
    return {{"pic2", f.pic2},
            {"pic", f.pic},
            {"Image1", f.Image1},
            {"companel", f.companel},
            {"etikmin", f.etikmin},
            {"etikmax", f.etikmax},
            {"Shape1", f.Shape1},
            {"etikmass", f.etikmass},
            {"Label1", f.Label1},
            {"Label2", f.Label2},
            {"etikastero", f.etikastero},
            {"trakmin", f.trakmin},
            {"trakmax", f.trakmax},
            {"comstart", f.comstart},
            {"massejup", f.massejup},
            {"nbastero", f.nbastero},
            {"bar", f.bar},
            {"companel2", f.companel2},
            {"comgrad", f.comgrad},
            {"comaffic", f.comaffic},
            {"Panel1", f.Panel1},
            {"ref1", f.ref1},
            {"ref2", f.ref2},
            {"Button1", f.Button1},
            {"comhelpb", f.comhelpb},
            {"comcls", f.comcls},
            {"colorbox", f.colorbox},
            {"sattime", f.sattime},
            {"shjup", f.shjup},
            {"shsun", f.shsun}};
}

// Place and parent of a component: widgets in their parent's coordinates, graphic controls on
// the window, the timer nowhere.
QRect placeOf(QObject* c) {
    // Widgets and graphic controls share no geometry call here, so each kind is tried in turn.
    if (auto* w = qobject_cast<QWidget*>(c)) {
        return w->geometry();
    }
    if (auto* g = qobject_cast<platform::GraphicControl*>(c)) {
        return g->bounds();
    }
    // A null rectangle, the same value as the empty place in the timer's row, so that row passes
    // through the same comparison as the others.
    return {};
}

// A widget answers with its parent widget and a graphic control with the form it is drawn on; only
// what is neither, such as the timer, falls back to its QObject owner. An object without a parent
// gives an empty name instead of a crash, and the comparison then fails with a readable message.
QString parentOf(QObject* c) {
    if (auto* w = qobject_cast<QWidget*>(c)) {
        return w->parentWidget() ? w->parentWidget()->objectName() : QString();
    }
    if (auto* g = qobject_cast<platform::GraphicControl*>(c)) {
        return g->form().objectName();
    }
    return c->parent() ? c->parent()->objectName() : QString();
}

// The marker's middle as placed: its top-left corner plus its half-size.
QPointF markerMiddle(const platform::Shape& m) {
    // Divided as a double, so an odd size would keep its half pixel. The width serves for both
    // axes, which holds only for markers as wide as they are high: a marker 10 wide at left 3 has
    // its middle at 8.
    const double h = m.width() / 2.0;
    return {m.left() + h, m.top() + h};
}

}  // namespace

// Qt Test runs each slot once per row of the slot named like it with _data added, and calls
// cleanup() after every row. Tests of the design build a local TForm1 that is never shown, so they
// see the values of its creation. Tests of resizing, painting and runs take their window from
// openWindow(), after which the resize rule has already been applied, and keep it in form_ for
// cleanup() to destroy.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, before the first test.
    void initTestCase();
    // Runs after each row, also when a check has failed and left the test early.
    void cleanup();

    void components_data();
    void components();
    void texts_data();
    void texts();
    void fonts_data();
    void fonts();
    void trackBars_data();
    void trackBars();
    void barsMoveUpwardsTowardsTheMinimum_data();
    void barsMoveUpwardsTowardsTheMinimum();
    void speedButtons_data();
    void speedButtons();
    void speedButtonPresses_data();
    void speedButtonPresses();
    void statusPanels_data();
    void statusPanels();
    void windowSettings();
    void tabOrder();
    void logoShownWithoutItsBackground();

    void formresize_data();
    void formresize();
    void trailImageAfterStartUp();
    void resizeDuringARun();

    void zoneBars_data();
    void zoneBars();
    void massAndNumberLabels_data();
    void massAndNumberLabels();

    void start_data();
    void start();
    void startClickedTwice();
    void panelsAfterATick_data();
    void panelsAfterATick();
    void markersInBothFrames_data();
    void markersInBothFrames();
    void affichageUpFreezesMarkers();
    void halfSizeTakenOffBeforeRounding_data();
    void halfSizeTakenOffBeforeRounding();

  private:
    // Empty in the tests that build their own local window; there the reset in cleanup() does
    // nothing.
    std::unique_ptr<TForm1> form_;
};

// The default locale decides the decimal mark in the status bar, so it is fixed here instead of
// being taken from the machine that runs the tests.
void MainWindowTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
}

// The window goes first and the global Form1 is cleared after it, so the next row starts with
// neither. The locale is put back because panelsAfterATick() changes it for the whole process, and
// a failed check there returns before any line that could restore it.
void MainWindowTest::cleanup() {
    form_.reset();
    Form1 = nullptr;
    QLocale::setDefault(QLocale::c());
}

// --- Layout -----------------------------------------------------------------------------------

void MainWindowTest::components_data() {
    // The number is the component's index in the form, and the rows below are listed in that
    // order.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");

    // As designed; pic2 as FormCreate leaves it, the markers as FormCreate makes them (the
    // window is not shown, so no resize has run).
    struct Row {
        // Coordinates are relative to the parent named in the same row: etikmin at (23, 162) is
        // measured inside companel, not in the window.
        const char* name;
        const char* kind;
        const char* parent;
        QRect place;
    };
    const Row rows[] = {
        {"pic2", "platform::Image", "Form1", {0, 0, 1500, 1000}},
        {"pic", "platform::PaintBox", "Form1", {136, 52, 485, 389}},
        {"Image1", "platform::Image", "Form1", {618, 487, 45, 45}},
        {"companel", "platform::Panel", "Form1", {585, 1, 100, 400}},
        {"etikmin", "platform::Label", "companel", {23, 162, 12, 13}},
        {"etikmax", "platform::Label", "companel", {70, 160, 18, 13}},
        {"Shape1", "platform::ShapeWidget", "companel", {45, 124, 10, 10}},
        {"etikmass", "platform::Label", "companel", {39, 328, 18, 13}},
        {"Label1", "platform::Label", "companel", {28, 14, 50, 26}},
        {"Label2", "platform::Label", "companel", {12, 251, 72, 39}},
        {"etikastero", "platform::Label", "companel", {62, 198, 33, 29}},
        {"trakmin", "platform::TrackBar", "companel", {15, 40, 30, 119}},
        {"trakmax", "platform::TrackBar", "companel", {56, 41, 30, 119}},
        {"comstart", "QPushButton", "companel", {15, 355, 73, 33}},
        {"massejup", "platform::TrackBar", "companel", {8, 294, 80, 34}},
        {"nbastero", "platform::TrackBar", "companel", {8, 200, 52, 27}},
        {"bar", "platform::StatusBar", "Form1", {0, 567, 688, 25}},
        {"companel2", "platform::Panel", "Form1", {1, 1, 100, 400}},
        {"comgrad", "platform::SpeedButton", "companel2", {14, 9, 73, 33}},
        {"comaffic", "platform::SpeedButton", "companel2", {14, 243, 68, 32}},
        {"Panel1", "platform::Panel", "companel2", {4, 61, 91, 96}},
        {"ref1", "platform::SpeedButton", "Panel1", {5, 10, 81, 34}},
        {"ref2", "platform::SpeedButton", "Panel1", {5, 54, 81, 34}},
        {"Button1", "QPushButton", "companel2", {13, 184, 73, 33}},
        {"comhelpb", "QPushButton", "companel2", {74, 371, 20, 21}},
        {"comcls", "QPushButton", "companel2", {15, 334, 68, 32}},
        {"colorbox", "platform::ColorBox", "companel2", {4, 290, 89, 22}},
        {"sattime", "QTimer", "Form1", {}},
        {"shjup", "platform::Shape", "Form1", {0, 0, 10, 10}},
        {"shsun", "platform::Shape", "Form1", {0, 0, 20, 20}},
    };
    // Counted along with the rows, from 0 for pic2 to 29 for shsun. A row put in the middle shifts
    // the number expected of every later component, and start() relies on 29 being the last one
    // before the asteroids' markers.
    int number = 0;
    for (const Row& r : rows) {
        QTest::addRow("%d %s", number, r.name)
            << number << QString(r.name) << QString(r.kind) << QString(r.parent) << r.place;
        ++number;
    }
}

// Checks the two directions of the numbering against each other: component(number) must give the
// object, and componentIndex() must give the number back.
void MainWindowTest::components() {
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, place);

    TForm1 form;
    QCOMPARE(form.componentCount(), 30);  // nothing more before START
    QObject* c = form.component(number);
    QVERIFY(c);
    QCOMPARE(c->objectName(), name);
    // Compares addresses, not names: a second object that merely bore the right name would fail
    // here.
    QCOMPARE(fields(form).value(name), c);
    QCOMPARE(form.componentIndex(c), number);
    // This is the name of the object's own class, not of a base, so a platform::Panel replaced by
    // a plain widget at the same place is noticed.
    QCOMPARE(QString(c->metaObject()->className()), kind);
    QCOMPARE(parentOf(c), parent);
    QCOMPARE(placeOf(c), place);
}

// The figures in the labels repeat the bars' starting positions in trackBars_data(): 10, 200, 500
// and 200. A changed default has to be changed in both tables.
void MainWindowTest::texts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Compared for labels only; in the rows of buttons the column is just filled.
    QTest::addColumn<bool>("wordWrap");

    QTest::addRow("etikmin") << "etikmin"
                             << "10" << false;
    QTest::addRow("etikmax") << "etikmax"
                             << "200" << false;
    QTest::addRow("etikmass") << "etikmass"
                              << "500" << false;
    QTest::addRow("Label1") << "Label1"
                            << "Zones des orbites" << true;
    QTest::addRow("Label2") << "Label2"
                            << "Masse du perturbateur (centre: 10000)" << true;
    QTest::addRow("etikastero") << "etikastero"
                                << "200 astero" << true;
    QTest::addRow("comstart") << "comstart"
                              << "START" << false;
    QTest::addRow("comgrad") << "comgrad"
                             << "Graduations" << false;
    QTest::addRow("comaffic") << "comaffic"
                              << "Affichage" << false;
    // The literals go into QString columns, which decode them as UTF-8, so this source must stay
    // in UTF-8 for the accents to match.
    QTest::addRow("ref1") << "ref1"
                          << "Réf Barycent." << false;
    QTest::addRow("ref2") << "ref2"
                          << "Réf tournant" << false;
    QTest::addRow("Button1") << "Button1"
                             << "Statistique" << false;
    QTest::addRow("comhelpb") << "comhelpb"
                              << "?" << false;
    QTest::addRow("comcls") << "comcls"
                            << "Clear" << false;
}

void MainWindowTest::texts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, wordWrap);

    TForm1 form;
    QObject* c = fields(form).value(name);
    // The cast tells labels from buttons. A name missing from fields() gives null, fails this cast
    // as well as the next one, and stops at the QVERIFY below.
    if (auto* label = qobject_cast<QLabel*>(c)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->wordWrap(), wordWrap);
        // Tested as a flag, because alignment() also carries the vertical part, which is left open
        // here.
        QVERIFY(label->alignment() & Qt::AlignHCenter);
    } else {
        auto* button = qobject_cast<QAbstractButton*>(c);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
    }
}

void MainWindowTest::fonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");

    // An empty name stands for the window itself, which is not among its own fields.
    QTest::addRow("the window") << ""
                                << "MS Sans Serif" << false;
    QTest::addRow("a label takes the window's") << "etikmin"
                                                << "MS Sans Serif" << false;
    QTest::addRow("etikastero has its own") << "etikastero"
                                            << "Times New Roman" << false;
    QTest::addRow("START is bold") << "comstart"
                                   << "MS Sans Serif" << true;
    QTest::addRow("? is bold") << "comhelpb"
                               << "MS Sans Serif" << true;
    QTest::addRow("Clear takes the window's") << "comcls"
                                              << "MS Sans Serif" << false;
}

void MainWindowTest::fonts() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(bool, bold);

    TForm1 form;
    QWidget* w = name.isEmpty() ? &form : qobject_cast<QWidget*>(fields(form).value(name));
    QVERIFY(w);
    // QFont::family() gives the family that was asked for, not the one the system found for it, so
    // this passes on a machine without these fonts. How the texts look with the fonts really found
    // is a matter for QFontInfo.
    QCOMPARE(w->font().family(), family);
    // Every row expects the same 11 pixels. The size has to be set in pixels: a font sized in
    // points answers -1 here.
    QCOMPARE(w->font().pixelSize(), 11);
    QCOMPARE(w->font().bold(), bold);
}

// Qt has one value for TicksRight and TicksBelow and another for TicksLeft and TicksAbove, so the
// side that is meant follows from the bar's orientation.
void MainWindowTest::trackBars_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("tickInterval");
    QTest::addColumn<QSlider::TickPosition>("ticks");

    QTest::addRow("trakmin: ticks on the right")
        << "trakmin" << Qt::Vertical << 10 << 250 << 10 << 10 << QSlider::TicksRight;
    QTest::addRow("trakmax: ticks on the left")
        << "trakmax" << Qt::Vertical << 10 << 250 << 200 << 10 << QSlider::TicksLeft;
    QTest::addRow("massejup: ticks below every 50")
        << "massejup" << Qt::Horizontal << 0 << 1000 << 500 << 50 << QSlider::TicksBelow;
    QTest::addRow("nbastero: no ticks")
        << "nbastero" << Qt::Horizontal << 1 << 300 << 200 << 0 << QSlider::NoTicks;
}

void MainWindowTest::trackBars() {
    QFETCH(QString, name);
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, position);
    QFETCH(int, tickInterval);
    QFETCH(QSlider::TickPosition, ticks);

    TForm1 form;
    auto* bar = qobject_cast<platform::TrackBar*>(fields(form).value(name));
    QVERIFY(bar);
    QCOMPARE(bar->orientation(), orientation);
    QCOMPARE(bar->minimum(), minimum);
    QCOMPARE(bar->maximum(), maximum);
    QCOMPARE(bar->position(), position);
    QCOMPARE(bar->tickPosition(), ticks);
    // A bar without ticks draws nothing at its interval, so the 0 in the row of nbastero is not
    // compared.
    if (ticks != QSlider::NoTicks) {
        QCOMPARE(bar->tickInterval(), tickInterval);
    }
    // These two steps are the sizes of the moves expected in barsMoveUpwardsTowardsTheMinimum(): 2
    // for a page key and 1 for an arrow key.
    QCOMPARE(bar->pageStep(), 2);
    QCOMPARE(bar->singleStep(), 1);
    QVERIFY(bar->isEnabled());
}

void MainWindowTest::barsMoveUpwardsTowardsTheMinimum_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("input");  // a key, or the wheel turned one notch
    QTest::addColumn<int>("change");

    // From position 100, on every bar whatever its orientation: Up, Left, Page Up and the wheel
    // turned up go towards the minimum.
    const std::pair<const char*, int> inputs[] = {
        {"Up", -1},   {"Down", +1},   {"Left", -1},     {"Right", +1},
        {"PgUp", -2}, {"PgDown", +2}, {"wheel up", -2}, {"wheel down", +2},
    };
    // Four bars by eight inputs make 32 rows, each with a fresh window, so no move starts from
    // where another ended.
    for (const char* bar : {"trakmin", "trakmax", "massejup", "nbastero"}) {
        for (const auto& [input, change] : inputs) {
            QTest::addRow("%s: %s", bar, input) << bar << input << change;
        }
    }
}

void MainWindowTest::barsMoveUpwardsTowardsTheMinimum() {
    QFETCH(QString, name);
    QFETCH(QString, input);
    QFETCH(int, change);

    TForm1 form;
    auto* bar = qobject_cast<platform::TrackBar*>(fields(form).value(name));
    QVERIFY(bar);
    // Keeps the two zone bars from pushing each other. With trakmax at 250, trakmin can go to 100
    // and two steps further without reaching it; when trakmax is itself the bar under test, it
    // goes to 100 while trakmin still stands at 10.
    form.trakmax->setPosition(250);
    // A hundred lies inside the range of all four bars with room for two steps either way, so no
    // move is cut off at an end.
    bar->setPosition(100);
    const std::map<QString, Qt::Key> keys = {
        {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},   {"Left", Qt::Key_Left},
        {"Right", Qt::Key_Right}, {"PgUp", Qt::Key_PageUp}, {"PgDown", Qt::Key_PageDown},
    };
    // An input that is not in the map is one of the two wheel rows.
    if (keys.count(input)) {
        QTest::keyClick(bar, keys.at(input));
    } else {
        // Qt counts wheel turns in eighths of a degree, and a usual notch is 15 degrees, hence
        // 120. Positive is the wheel turned up.
        const int notch = input == "wheel up" ? 120 : -120;
        const QPointF at = bar->rect().center();
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Delivered before the call returns, so the position can be read straight away.
        QApplication::sendEvent(bar, &wheel);
    }
    QCOMPARE(bar->position(), 100 + change);
    // A vertical bar draws its thumb near the top at the minimum.
    QCOMPARE(bar->invertedAppearance(), bar->orientation() == Qt::Vertical);
}

// comgrad, ref1 and ref2 all have group 1, but comgrad sits on companel2 and the other two on
// Panel1. Buttons exclude each other only within one parent, which is why the parent is checked
// together with the group; speedButtonPresses() shows the effect.
void MainWindowTest::speedButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("allowAllUp");
    QTest::addColumn<bool>("down");

    QTest::addRow("comgrad") << "comgrad"
                             << "companel2" << 1 << true << false;
    QTest::addRow("comaffic") << "comaffic"
                              << "companel2" << 2 << true << true;
    // The frame pair does not allow all buttons up, so one of the two is down at any time,
    // starting with ref1.
    QTest::addRow("ref1") << "ref1"
                          << "Panel1" << 1 << false << true;
    QTest::addRow("ref2") << "ref2"
                          << "Panel1" << 1 << false << false;
}

void MainWindowTest::speedButtons() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(int, group);
    QFETCH(bool, allowAllUp);
    QFETCH(bool, down);

    TForm1 form;
    auto* b = qobject_cast<platform::SpeedButton*>(fields(form).value(name));
    QVERIFY(b);
    QCOMPARE(b->parentWidget()->objectName(), parent);
    QCOMPARE(b->groupIndex(), group);
    QCOMPARE(b->allowAllUp(), allowAllUp);
    QCOMPARE(b->isChecked(), down);
}

void MainWindowTest::speedButtonPresses_data() {
    QTest::addColumn<QStringList>("presses");
    // The lists are compared in order, so each expected one must follow this order, whatever the
    // order of the presses.
    QTest::addColumn<QStringList>("down");  // of comgrad, comaffic, ref1, ref2
    QTest::addColumn<int>("refmode");

    QTest::addRow("as designed") << QStringList{} << QStringList{"comaffic", "ref1"} << 1;
    QTest::addRow("ref2 raises ref1")
        << QStringList{"ref2"} << QStringList{"comaffic", "ref2"} << 2;
    QTest::addRow("ref1 pressed while down stays down")
        << QStringList{"ref1"} << QStringList{"comaffic", "ref1"} << 1;
    QTest::addRow("ref2 then ref1")
        << QStringList{"ref2", "ref1"} << QStringList{"comaffic", "ref1"} << 1;
    QTest::addRow("comgrad is not tied to the frame pair")
        << QStringList{"comgrad"} << QStringList{"comgrad", "comaffic", "ref1"} << 1;
    QTest::addRow("comgrad pressed twice is up again")
        << QStringList{"comgrad", "comgrad"} << QStringList{"comaffic", "ref1"} << 1;
    QTest::addRow("comaffic toggles alone")
        << QStringList{"comaffic", "ref2"} << QStringList{"ref2"} << 2;
    QTest::addRow("comaffic twice is down again")
        << QStringList{"comaffic", "comaffic"} << QStringList{"comaffic", "ref1"} << 1;
}

void MainWindowTest::speedButtonPresses() {
    QFETCH(QStringList, presses);
    QFETCH(QStringList, down);
    QFETCH(int, refmode);

    TForm1 form;
    const auto all = fields(form);
    for (const QString& name : presses) {
        // A press and release through the widget's own event handling, so that the grouping rules
        // and the click handlers run as they do for a user.
        QTest::mouseClick(qobject_cast<QWidget*>(all.value(name)), Qt::LeftButton);
    }
    QStringList isDown;
    for (const char* name : {"comgrad", "comaffic", "ref1", "ref2"}) {
        if (qobject_cast<QAbstractButton*>(all.value(name))->isChecked()) {
            isDown << name;
        }
    }
    QCOMPARE(isDown, down);
    // The frame in use must follow the buttons: 1 with ref1 down, 2 with ref2 down.
    QCOMPARE(form.state.refmode, refmode);
    // The paint box of the graduations has no state of its own to compare: it must be visible
    // exactly when comgrad is down, also after a second press.
    QCOMPARE(form.pic->isVisible(), down.contains("comgrad"));
}

// Each left edge is the sum of the widths before it: 0, then 120, then 120 + 100 = 220, then 220 +
// 120 = 340.
void MainWindowTest::statusPanels_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<int>("left");

    QTest::addRow("0: pointer") << 0 << " Position souris:" << 120 << Qt::Alignment(Qt::AlignLeft)
                                << 0;
    QTest::addRow("1: revolutions")
        << 1 << " Tour(s)" << 100 << Qt::Alignment(Qt::AlignLeft) << 120;
    QTest::addRow("2: selection") << 2 << "Astéroïde n:" << 120 << Qt::Alignment(Qt::AlignLeft)
                                  << 220;
    QTest::addRow("3: left, to the right end")
        << 3 << "Astéroïdes " << 50 << Qt::Alignment(Qt::AlignRight) << 340;
}

void MainWindowTest::statusPanels() {
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(Qt::Alignment, alignment);
    QFETCH(int, left);

    TForm1 form;
    QCOMPARE(form.bar->panelCount(), 4);
    QCOMPARE(form.bar->panelText(index), text);
    QCOMPARE(form.bar->panelWidth(index), width);
    QCOMPARE(form.bar->panelAlignment(index), alignment);
    const QRect r = form.bar->panelRect(index);
    QCOMPARE(r.left(), left);
    // Side by side with their stored widths, except the last, which reaches the bar's end.
    QCOMPARE(r.right() + 1, index == 3 ? form.bar->width() : left + width);
}

void MainWindowTest::windowSettings() {
    TForm1 form;
    QCOMPARE(form.windowTitle(), QString("Astéroïdes"));
    // The qualified call reaches the base class's own function, even if TForm1 declares one of the
    // same name.
    QCOMPARE(form.platform::Form::outerSize(), QSize(696, 620));  // no frame before the show
    QCOMPARE(form.palette().color(QPalette::Window), platform::clBtnFace());
    QCOMPARE(form.cursor().shape(), Qt::CrossCursor);
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));

    QCOMPARE(form.sattime->interval(), 1);
    // QTimer is coarse unless told otherwise, and a coarse timer may shift its ticks to save
    // wake-ups; the type therefore has to be set explicitly.
    QCOMPARE(form.sattime->timerType(), Qt::PreciseTimer);
    // Nothing may tick before START; start() checks that the same timer is active afterwards.
    QVERIFY(!form.sattime->isActive());

    QVERIFY(!form.pic->isVisible());
    QCOMPARE(form.pic->cursor, Qt::CrossCursor);
    QCOMPARE(form.Image1->cursor, Qt::PointingHandCursor);
    QVERIFY(form.Image1->autoSize());
    QVERIFY(form.Image1->transparent());
    QCOMPARE(form.comhelpb->toolTip(), QString("Aide"));
    QCOMPARE(form.comhelpb->palette().color(QPalette::ButtonText), platform::clRed);
    QCOMPARE(form.colorbox->toolTip(), QString("Couleur astéroïde sélectionné"));
    QCOMPARE(form.colorbox->selected(), platform::clRed);
    QCOMPARE(form.colorbox->itemHeight(), 16);

    // Agrees with ref1 being the button that is down in a new window.
    QCOMPARE(form.state.refmode, 1);
    QCOMPARE(form.state.nbtick, 0);
    QCOMPARE(form.state.selsat, 0);
    QCOMPARE(form.shjup->brushColor(), platform::clWhite);
    QCOMPARE(form.shsun->brushColor(), platform::clYellow);
    QCOMPARE(form.shjup->kind(), platform::Shape::Kind::circle);
}

// Follows Qt's focus chain from each listed widget to the next one that accepts focus. A focusable
// widget that is not in the list fails the test if it stands between two listed neighbours. The
// step from the last back to the first is not checked.
void MainWindowTest::tabOrder() {
    TForm1 form;
    const QList<QWidget*> order{form.trakmin,  form.trakmax,  form.comstart,
                                form.massejup, form.nbastero, form.Button1,
                                form.comhelpb, form.comcls,   form.colorbox};
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        // The chain also runs through widgets that never take the focus, and Tab passes over
        // those.
        while (next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next->objectName(), order[i + 1]->objectName());
    }
}

void MainWindowTest::logoShownWithoutItsBackground() {
    form_ = openWindow();
    QVERIFY(form_);
    const platform::Image& logo = *form_->Image1;
    QCOMPARE(logo.picture().size(), QSize(45, 45));  // the 46th column falls outside
    QCOMPARE(logo.bounds().size(), QSize(45, 45));
    const QColor background(212, 208, 200);
    const QImage shown = wintest::surface(*form_);
    // Each corner is read twice: in the picture, where it still holds the background colour, and
    // on the painted window, where the window's own colour must show. The last pixel of 45 is
    // number 44.
    for (const QPoint corner : {QPoint(0, 0), QPoint(44, 0), QPoint(0, 44), QPoint(44, 44)}) {
        QCOMPARE(logo.picture().pixelColor(corner), background);
        QCOMPARE(shown.pixelColor(logo.bounds().topLeft() + corner), platform::clBtnFace());
    }
    // And the picture itself shows: not every pixel is the window's colour.
    int drawn = 0;
    // Counts the logo's pixels that differ from the window's colour, each comparison adding 0 or
    // 1. Without this count, a logo that was not painted at all would pass the corner checks
    // above.
    for (int y = 0; y < 45; ++y) {
        for (int x = 0; x < 45; ++x) {
            drawn +=
                shown.pixelColor(logo.bounds().topLeft() + QPoint(x, y)) != platform::clBtnFace();
        }
    }
    QVERIFY2(drawn > 100, qPrintable(QString::number(drawn)));
}

// --- Resize ----------------------------------------------------------------------------------

void MainWindowTest::formresize_data() {
    // The places follow from the outer size W x H. The centre is W / 2 and H / 2, with halves
    // rounded to the even neighbour, and the Sun's corner lies 10 before it. companel goes to W -
    // 110; the bar is W - 10 wide with its top at H - 53; the logo goes to W - 55 and H - 100. For
    // 1001 x 801 that gives 500 and 400, then 891, 991, 748, 946 and 701.
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<QPoint>("sun");
    QTest::addColumn<int>("companelLeft");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<QPoint>("logo");

    QTest::addRow("designed 696 x 620") << QSize(696, 620) << QPoint(348, 310) << QPoint(338, 300)
                                        << 586 << QRect(0, 567, 686, 25) << QPoint(641, 520);
    // This row and the next are needed together. Rounding halves up would give 349 here, and
    // cutting the fraction off would give 349 for a width of 699; only rounding to even gives 348
    // and 350.
    QTest::addRow("697 wide: 348.5 goes to 348")
        << QSize(697, 620) << QPoint(348, 310) << QPoint(338, 300) << 587 << QRect(0, 567, 687, 25)
        << QPoint(642, 520);
    QTest::addRow("699 wide: 349.5 goes to 350")
        << QSize(699, 620) << QPoint(350, 310) << QPoint(340, 300) << 589 << QRect(0, 567, 689, 25)
        << QPoint(644, 520);
    QTest::addRow("621 high: 310.5 goes to 310")
        << QSize(696, 621) << QPoint(348, 310) << QPoint(338, 300) << 586 << QRect(0, 568, 686, 25)
        << QPoint(641, 521);
    QTest::addRow("623 high: 311.5 goes to 312")
        << QSize(696, 623) << QPoint(348, 312) << QPoint(338, 302) << 586 << QRect(0, 570, 686, 25)
        << QPoint(641, 523);
    QTest::addRow("larger: 1001 x 801") << QSize(1001, 801) << QPoint(500, 400) << QPoint(490, 390)
                                        << 891 << QRect(0, 748, 991, 25) << QPoint(946, 701);
}

void MainWindowTest::formresize() {
    QFETCH(QSize, outer);
    QFETCH(QPoint, centre);
    QFETCH(QPoint, sun);
    QFETCH(int, companelLeft);
    QFETCH(QRect, bar);
    QFETCH(QPoint, logo);

    form_ = openWindow(outer);
    QVERIFY(form_);
    TForm1& f = *form_;
    QCOMPARE(QPoint(f.state.cx, f.state.cy), centre);
    QCOMPARE(f.shsun->bounds(), QRect(sun, QSize(20, 20)));
    QCOMPARE(f.shjup->bounds(), QRect(0, 0, 10, 10));  // not moved by a resize
    QCOMPARE(f.companel->geometry(), QRect(companelLeft, 1, 100, 400));
    QCOMPARE(f.bar->geometry(), bar);
    QCOMPARE(f.Image1->bounds(), QRect(logo, QSize(45, 45)));
    // The paint box covers the outer size from the window's corner, no longer its designed place
    // inside the window.
    QCOMPARE(f.pic->bounds(), QRect(QPoint(0, 0), outer));
    // The control grows while its picture keeps the size it was created with, so bounds and
    // picture must not be taken for one another.
    QCOMPARE(f.pic2->bounds(), QRect(0, 0, 2000, 1500));
    QCOMPARE(f.pic2->picture().size(), QSize(1500, 1000));
    QCOMPARE(f.companel2->geometry(), QRect(1, 1, 100, 400));  // never moved
}

void MainWindowTest::trailImageAfterStartUp() {
    form_ = openWindow();
    QVERIFY(form_);
    const QImage& trail = form_->pic2->picture();
    QCOMPARE(trail.size(), QSize(1500, 1000));
    const QColor face = platform::clBtnFace();
    // The frame's right column and bottom row, drawn at creation, are painted over by the
    // first resize; its top row and left column stay.
    for (int x = 0; x < 1500; ++x) {
        QCOMPARE(trail.pixelColor(x, 0), platform::clBlack);
        // Column 0 belongs to the black left edge even in these rows, so it is left to the loop
        // over y. Row 500 is a sample of the inside.
        if (x > 0) {
            QCOMPARE(trail.pixelColor(x, 999), face);
            QCOMPARE(trail.pixelColor(x, 500), face);
        }
    }
    for (int y = 0; y < 1000; ++y) {
        QCOMPARE(trail.pixelColor(0, y), platform::clBlack);
        // Row 0 is the black top edge and was checked above. Column 700 is the second sample of
        // the inside.
        if (y > 0) {
            QCOMPARE(trail.pixelColor(1499, y), face);
            QCOMPARE(trail.pixelColor(700, y), face);
        }
    }
}

void MainWindowTest::resizeDuringARun() {
    form_ = openWindow();
    QVERIFY(form_);
    TForm1& f = *form_;
    wintest::startRun(f, 5);
    wintest::ticks(f, 3);
    // Noted after three ticks, when the markers have left the corner they are created in, so that
    // standing still means keeping a real place.
    const QRect jupiter = f.shjup->bounds();
    const QRect asteroid = f.shsat[1]->bounds();

    // The new centre is (400, 350), half of 800 x 700, and the Sun's marker of 20 x 20 therefore
    // starts at (390, 340).
    QVERIFY(wintest::resizeOuter(f, QSize(800, 700)));
    // The Sun jumps to the new centre; the others keep their places until the next tick.
    QCOMPARE(f.shsun->bounds().topLeft(), QPoint(390, 340));
    QCOMPARE(f.shjup->bounds(), jupiter);
    QCOMPARE(f.shsat[1]->bounds(), asteroid);

    wintest::ticks(f, 1);
    // Only the distance from the new centre is looked at, so the check does not depend on how far
    // Jupiter has turned. Rounding alone can shift the middle by half a pixel on each axis, about
    // 0.71 in all, which is well within the 2 allowed.
    const QPointF about = markerMiddle(*f.shjup) - QPointF(400, 350);
    QVERIFY2(std::abs(std::hypot(about.x(), about.y()) - f.state.rjup) < 2,
             "Jupiter placed about the new centre");
}

// --- Parameter bars ----------------------------------------------------------------------------

void MainWindowTest::zoneBars_data() {
    // The moves are made one after the other on the same window. The event columns count real
    // changes of a bar, including those caused by the other bar's push.
    QTest::addColumn<QStringList>("moves");  // "trakmin=250": a position set on a bar
    QTest::addColumn<int>("rmin");
    QTest::addColumn<int>("rmax");
    QTest::addColumn<int>("trakminEvents");
    QTest::addColumn<int>("trakmaxEvents");

    QTest::addRow("trakmin past trakmax pushes it up")
        << QStringList{"trakmin=250"} << 250 << 250 << 1 << 1;
    // trakmin moves to 50, then is pushed from 50 to 20 by trakmax: two events on trakmin, one on
    // trakmax.
    QTest::addRow("trakmax below trakmin pushes it down")
        << QStringList{"trakmin=50", "trakmax=20"} << 20 << 20 << 2 << 1;
    QTest::addRow("trakmax down to 10 pushes trakmin to 10")
        << QStringList{"trakmin=120", "trakmax=10"} << 10 << 10 << 2 << 1;
    QTest::addRow("equal is allowed and pushes nothing")
        << QStringList{"trakmin=200"} << 200 << 200 << 1 << 0;
    // trakmin at 250 takes trakmax from 200 to 250. When trakmin goes back to 100, trakmax stays
    // at 250, so the zone ends as 100 to 250.
    QTest::addRow("pushed, never pulled back")
        << QStringList{"trakmin=250", "trakmin=100"} << 100 << 250 << 2 << 1;
    // The state gets rmin = 10 although trakmin never moved: a move of either bar stores both
    // limits.
    QTest::addRow("widest zone") << QStringList{"trakmax=250"} << 10 << 250 << 0 << 1;
    QTest::addRow("the same position again fires nothing")
        << QStringList{"trakmin=10", "trakmax=200"} << 0 << 0 << 0 << 0;
}

void MainWindowTest::zoneBars() {
    QFETCH(QStringList, moves);
    QFETCH(int, rmin);
    QFETCH(int, rmax);
    QFETCH(int, trakminEvents);
    QFETCH(int, trakmaxEvents);

    TForm1 form;
    // Attached once the window is built, so changes made while it was being set up are not
    // counted.
    QSignalSpy minSpy(form.trakmin, &QSlider::valueChanged);
    QSignalSpy maxSpy(form.trakmax, &QSlider::valueChanged);
    for (const QString& move : moves) {
        const QStringList parts = move.split('=');
        auto* bar = parts[0] == "trakmin" ? form.trakmin : form.trakmax;
        bar->setPosition(parts[1].toInt());
    }
    QCOMPARE(minSpy.count(), trakminEvents);
    QCOMPARE(maxSpy.count(), trakmaxEvents);
    // No handler ran when nothing changed: the state keeps its load-time zeros.
    QCOMPARE(form.state.rmin, rmin);
    QCOMPARE(form.state.rmax, rmax);
    // Zero cannot be a position of these bars, whose minimum is 10, so it marks the row in which
    // no handler ran. There the bars and labels still show their designed values, and comparing
    // them with 0 would fail.
    if (rmin != 0) {
        QCOMPARE(form.trakmin->position(), rmin);
        QCOMPARE(form.trakmax->position(), rmax);
        QCOMPARE(form.etikmin->text(), QString::number(rmin));
        QCOMPARE(form.etikmax->text(), QString::number(rmax));
    }
    QVERIFY(form.trakmin->position() <= form.trakmax->position());
}

void MainWindowTest::massAndNumberLabels_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("mjup");

    // The mass is 0 here as it is before any move, so it is the label, going from 500 to 0, that
    // shows the handler ran.
    QTest::addRow("no Jupiter") << "massejup" << 0 << "0" << 0;
    QTest::addRow("heaviest Jupiter") << "massejup" << 1000 << "1000" << 1000;
    QTest::addRow("one asteroid") << "nbastero" << 1 << "1 astero" << 0;
    QTest::addRow("three hundred") << "nbastero" << 300 << "300 astero" << 0;
}

void MainWindowTest::massAndNumberLabels() {
    QFETCH(QString, bar);
    QFETCH(int, position);
    QFETCH(QString, label);
    QFETCH(int, mjup);

    TForm1 form;
    if (bar == "massejup") {
        form.massejup->setPosition(position);
        QCOMPARE(form.etikmass->text(), label);
    } else {
        form.nbastero->setPosition(position);
        QCOMPARE(form.etikastero->text(), label);
        QCOMPARE(form.etikastero->size(), QSize(33, 29));  // fixed, wraps within
    }
    // In the rows of nbastero the mass stays at its initial 0 although its bar stands at 500: the
    // state follows a bar only once that bar is moved, and the number of asteroids leaves the mass
    // alone.
    QCOMPARE(form.state.mjup, mjup);
}

// --- START and the ticks -----------------------------------------------------------------------

void MainWindowTest::start_data() {
    // The two ends of the bar's range, 1 and 300, and its starting position.
    QTest::addColumn<int>("n");
    QTest::addRow("one asteroid") << 1;
    QTest::addRow("default 200") << 200;
    QTest::addRow("the most, 300") << 300;
}

void MainWindowTest::start() {
    QFETCH(int, n);

    form_ = openWindow();
    QVERIFY(form_);
    TForm1& f = *form_;
    f.nbastero->setPosition(n);
    // A real click, so the test covers the button's connection as well as what START does.
    QTest::mouseClick(f.comstart, Qt::LeftButton);

    // What sets up a run cannot be changed during it. The casts give the elements of the list one
    // common type, which the loop needs.
    for (QWidget* locked : {static_cast<QWidget*>(f.comstart), static_cast<QWidget*>(f.nbastero),
                            static_cast<QWidget*>(f.massejup), static_cast<QWidget*>(f.trakmin),
                            static_cast<QWidget*>(f.trakmax)}) {
        QVERIFY2(!locked->isEnabled(), qPrintable(locked->objectName()));
    }
    for (QWidget* usable : {static_cast<QWidget*>(f.Button1), static_cast<QWidget*>(f.ref1),
                            static_cast<QWidget*>(f.ref2), static_cast<QWidget*>(f.comaffic),
                            static_cast<QWidget*>(f.comgrad), static_cast<QWidget*>(f.comcls),
                            static_cast<QWidget*>(f.colorbox), static_cast<QWidget*>(f.comhelpb)}) {
        QVERIFY2(usable->isEnabled(), qPrintable(usable->objectName()));
    }

    // START adds one marker per asteroid to the 30 components of the design.
    QCOMPARE(f.componentCount(), 30 + n);
    for (int i = 1; i <= n; ++i) {
        platform::Shape* m = f.shsat[i];
        QVERIFY(m);
        // Asteroids are numbered from 1 and their markers follow shsun, which is component 29, so
        // the first marker is component 30.
        QCOMPARE(f.componentIndex(m), 29 + i);
        QCOMPARE(m->kind(), platform::Shape::Kind::circle);
        QCOMPARE(m->brushColor(), platform::clAqua);
        QCOMPARE(m->bounds(), QRect(0, 0, 4, 4));  // unplaced until the first tick
        QVERIFY(m->onMouseDown);
    }
    QCOMPARE(f.pic->bounds(), QRect(0, 0, 696, 620));
    QVERIFY(f.sattime->isActive());
    QCOMPARE(f.state.djup, 200);
    // The zone bars were never moved, so their handlers did not store these limits; START has to
    // read them from the bars itself.
    QCOMPARE(f.state.rmin, 10);
    QCOMPARE(f.state.rmax, 200);

    // The real timer ticks on its own.
    QVERIFY(QTest::qWaitFor([&] { return f.state.nbtick >= 5; }, 5000));
}

void MainWindowTest::startClickedTwice() {
    form_ = openWindow();
    QVERIFY(form_);
    wintest::startRun(*form_, 10);
    // START is disabled while a run is on, so this click must change nothing. A second set-up
    // would leave 50 components instead of 30 + 10.
    QTest::mouseClick(form_->comstart, Qt::LeftButton);
    QCOMPARE(form_->componentCount(), 40);
}

void MainWindowTest::panelsAfterATick_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("revolutions");

    // One tick is about 1 / 1734 of a revolution, which shows as zero with one decimal. The two
    // rows differ only in the decimal mark.
    QTest::addRow("point") << QLocale::c() << " 0.0 Tour(s)";
    QTest::addRow("comma") << QLocale(QLocale::French, QLocale::France) << " 0,0 Tour(s)";
}

void MainWindowTest::panelsAfterATick() {
    QFETCH(QLocale, locale);
    QFETCH(QString, revolutions);

    // Set before the window is opened, so that whatever reads the locale while it is being built
    // gets this one too.
    QLocale::setDefault(locale);
    form_ = openWindow();
    QVERIFY(form_);
    wintest::startRun(*form_, 200);
    wintest::ticks(*form_, 1);
    QCOMPARE(form_->bar->panelText(1), revolutions);
    QCOMPARE(form_->bar->panelText(3), QString("200 Astéroïdes "));

    form_->state.rsat[7] = 1500;  // lost from the next tick on
    // The loss is found and the panel rewritten within this single tick.
    wintest::ticks(*form_, 1);
    QCOMPARE(form_->bar->panelText(3), QString("199 Astéroïdes "));
}

void MainWindowTest::markersInBothFrames_data() {
    QTest::addColumn<bool>("rotating");
    QTest::addColumn<int>("mass");
    QTest::addRow("barycentric") << false << 500;
    QTest::addRow("rotating") << true << 500;
    // Without a mass Jupiter does not pull the Sun off the barycentre, so the Sun's marker must
    // stay at the centre.
    QTest::addRow("rotating, no Jupiter mass") << true << 0;
}

void MainWindowTest::markersInBothFrames() {
    QFETCH(bool, rotating);
    QFETCH(int, mass);

    form_ = openWindow();
    QVERIFY(form_);
    TForm1& f = *form_;
    // Has to come before the run, which locks this bar.
    f.massejup->setPosition(mass);
    if (rotating) {
        QTest::mouseClick(f.ref2, Qt::LeftButton);
    }
    wintest::startRun(f, 50);
    const sim::State& s = f.state;
    const QPointF centre(s.cx, s.cy);

    if (!rotating) {
        // Jupiter starts below the centre (y points down) and turns counter-clockwise on the
        // screen: a quarter of a revolution (about 1734 / 4 ticks) on, it is right of it.
        wintest::ticks(f, 1);
        // The distance between Sun and Jupiter starts at 200, so 150 leaves room for the Sun's
        // share of it and for rounding, yet still tells the direction clearly.
        QVERIFY(markerMiddle(*f.shjup).y() - centre.y() > 150);
        // One tick is already done and 1734 / 4 is 433 in whole numbers, so 432 more complete the
        // quarter.
        wintest::ticks(f, 1734 / 4 - 1);
        QVERIFY(markerMiddle(*f.shjup).x() - centre.x() > 150);
        QVERIFY(std::abs(markerMiddle(*f.shjup).y() - centre.y()) < 20);
    }
    // Forty steps of 25 ticks cover 1000 ticks, more than half a revolution, so the markers are
    // checked over widely different angles.
    for (int step = 0; step < 40; ++step) {
        wintest::ticks(f, 25);
        // Rounding puts a marker's middle within half a pixel of its body on each axis.
        const QPointF jupiter = markerMiddle(*f.shjup) - centre;
        const QPointF sun = markerMiddle(*f.shsun) - centre;
        if (rotating) {
            // Jupiter stands still right of the centre; the Sun stays on the same line, left.
            QVERIFY(std::abs(jupiter.y()) <= 1);
            QVERIFY(std::abs(jupiter.x() - s.rjup) <= 1);
            QVERIFY(std::abs(sun.y()) <= 1);
            // With a mass of 500 against the Sun's 10000, the Sun is about a twentieth of their
            // distance from the barycentre, near 10 pixels of 200, so -5 is passed easily. With no
            // mass only the rounding is left.
            QVERIFY(mass == 0 ? std::abs(sun.x()) <= 0.5 : sun.x() < -5);
        } else {
            // Half a pixel is the whole allowance: the markers have even sizes, so their half-size
            // is a whole number and adds no error to the rounding.
            QVERIFY(std::abs(jupiter.x() - s.xjup) <= 0.5 && std::abs(jupiter.y() - s.yjup) <= 0.5);
            QVERIFY(std::abs(sun.x() - s.xsun) <= 0.5 && std::abs(sun.y() - s.ysun) <= 0.5);
        }
        for (int i = 1; i <= 50; ++i) {
            // The marker of a lost asteroid is hidden and no longer follows a body.
            if (!f.shsat[i]->isVisible()) {
                continue;
            }
            const QPointF at = markerMiddle(*f.shsat[i]) - centre;
            if (rotating) {
                // A turn keeps the distance from the barycentre, scaled as Jupiter's own
                // distance has drifted from its starting one.
                const double r = std::hypot(s.xsat[i], s.ysat[i]) * std::hypot(s.cosjup, s.sinjup);
                // Each axis may be off by half a pixel, which together is about 0.71, hence a
                // limit of 1 on the distance.
                QVERIFY(std::abs(std::hypot(at.x(), at.y()) - r) <= 1);
            } else {
                QVERIFY(std::abs(at.x() - s.xsat[i]) <= 0.5 && std::abs(at.y() - s.ysat[i]) <= 0.5);
            }
        }
    }
}

void MainWindowTest::affichageUpFreezesMarkers() {
    form_ = openWindow();
    QVERIFY(form_);
    TForm1& f = *form_;
    wintest::startRun(f, 20);
    wintest::ticks(f, 5);

    // The button is down in a new window, so one click raises it.
    QTest::mouseClick(f.comaffic, Qt::LeftButton);
    QVERIFY(!f.comaffic->isChecked());
    // Indexed from 0 while the asteroids count from 1, hence places[i - 1] below.
    std::vector<QRect> places;
    for (int i = 1; i <= 20; ++i) {
        places.push_back(f.shsat[i]->bounds());
    }
    const QRect jupiter = f.shjup->bounds();
    const QRect sun = f.shsun->bounds();
    const double xjup = f.state.xjup;
    // Makes asteroid 4 lost while the display is frozen, so the test can tell moving a marker from
    // hiding it.
    f.state.rsat[4] = 1500;
    wintest::ticks(f, 50);

    QCOMPARE(f.state.nbtick, 55);  // the run goes on
    // The position in the state has changed, so the unmoved marker below is due to the display
    // being off and not to a stopped run.
    QVERIFY(f.state.xjup != xjup);
    QCOMPARE(f.shjup->bounds(), jupiter);
    QCOMPARE(f.shsun->bounds(), sun);
    for (int i = 1; i <= 20; ++i) {
        QCOMPARE(f.shsat[i]->bounds(), places[i - 1]);
    }
    QVERIFY(!f.shsat[4]->isVisible());  // lost ones still vanish

    // Down again: every marker jumps to its body at the next tick; the lost one stays hidden.
    QTest::mouseClick(f.comaffic, Qt::LeftButton);
    wintest::ticks(f, 1);
    // Jupiter moves about 0.7 pixel a tick, so after 51 ticks its marker lands some 35 pixels from
    // where it was frozen.
    QVERIFY(f.shjup->bounds() != jupiter);
    QVERIFY(!f.shsat[4]->isVisible());
    const QPointF at = markerMiddle(*f.shsat[1]) - QPointF(f.state.cx, f.state.cy);
    QVERIFY(std::abs(at.x() - f.state.xsat[1]) <= 0.5);
}

void MainWindowTest::halfSizeTakenOffBeforeRounding_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<double>("x");
    // Halves round to the even neighbour, and only an odd half-size shows the order of the steps.
    // Jupiter's 5 does: at 8.5, 8.5 - 5 = 3.5 gives 4, while rounding first gives 8 - 5 = 3. So
    // does the selected asteroid's 3: 0 against 4 - 3 = 1. The Sun's 10 and the plain asteroid's 2
    // give the same result either way, so those rows check the size and the rounding rule alone.
    QTest::addColumn<int>("left");  // relative to cx

    QTest::addRow("Jupiter at 7.5: nearest(2.5) is 2, not nearest(7.5) - 5 = 3")
        << "jupiter" << 7.5 << 2;
    QTest::addRow("Jupiter at 8.5: nearest(3.5) is 4") << "jupiter" << 8.5 << 4;
    QTest::addRow("Jupiter at -2.5: nearest(-7.5) is -8") << "jupiter" << -2.5 << -8;
    QTest::addRow("Sun at 10.5: nearest(0.5) is 0") << "sun" << 10.5 << 0;
    QTest::addRow("asteroid at 2.5: nearest(0.5) is 0") << "asteroid" << 2.5 << 0;
    QTest::addRow("asteroid at 3.5: nearest(1.5) is 2") << "asteroid" << 3.5 << 2;
    QTest::addRow("selected asteroid at 3.5: nearest(0.5) is 0") << "selected" << 3.5 << 0;
}

void MainWindowTest::halfSizeTakenOffBeforeRounding() {
    QFETCH(QString, marker);
    QFETCH(double, x);
    QFETCH(int, left);

    form_ = openWindow();
    QVERIFY(form_);
    TForm1& f = *form_;
    wintest::startRun(f, 1);
    sim::State& s = f.state;
    platform::Shape* shape = nullptr;
    if (marker == "jupiter" || marker == "sun") {
        // All the coordinates get the same value, so one expected number serves for left and top,
        // and for whichever of the two markers the row names.
        s.xjup = s.yjup = s.xsun = s.ysun = x;
        // Called directly instead of through a tick, which would move the bodies away from the
        // exact halves set above.
        f.placeBodies();
        shape = marker == "jupiter" ? f.shjup : f.shsun;
    } else {
        if (marker == "selected") {
            // Enlarged before it is placed, because the half-size taken off is that of the marker
            // at that moment: 3 instead of 2.
            f.shsat[1]->setWidth(6);
            f.shsat[1]->setHeight(6);
        }
        s.xsat[1] = s.ysat[1] = x;
        f.placeAsteroid(1);
        shape = f.shsat[1];
    }
    // The centre is a whole number, so taking it off leaves the rounding of the marker's own
    // offset untouched.
    QCOMPARE(shape->left() - s.cx, left);
    QCOMPARE(shape->top() - s.cy, left);
}

// Makes the main() that creates the application and runs the slots. The test class is defined in
// this .cpp file, so the moc output has to be included after it; without it the class's
// meta-object would be missing at link time.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
