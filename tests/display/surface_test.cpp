// SPDX-License-Identifier: GPL-3.0-or-later
// The window surface that the markers live on: graphic controls painted in creation order, a
// press or a move given to the topmost one whose box holds the pointer, clicks, and
// repaints held to about the screen's rate however often the controls change.
#include <QtTest>

#include "platform/colors.h"
#include "platform/form.h"
#include "platform/graphic.h"

#include <QScreen>

namespace {

// Neither colour is one the shapes, the paint box or the picture use, so one pixel read from the
// scene tells which layer it came from: ground for the bare window, back for the image.
const QColor ground(10, 20, 30);
const QColor back(200, 100, 0);

// A 60 x 40 window: a background image, a paint box, a transparent picture and two shapes.
struct Scene {
    // Declared first and so destroyed last. The pointers below are created on this form, and Scene
    // itself never deletes them.
    platform::Form form;
    platform::Image* image;
    platform::PaintBox* box;
    platform::Image* logo;
    platform::Shape* a;
    platform::Shape* b;
    QStringList events;  // "press a 3,4", "move image 10,2", "click logo", "move form 5,5"

    Scene() {
        // The palette is a copy, so the changed colour takes effect only once it is set back on
        // the form.
        QPalette p = form.palette();
        p.setColor(QPalette::Window, ground);
        form.setPalette(p);
        form.resize(60, 40);

        // Stops at column 49 of 60, leaving a strip on the right where, apart from the paint box,
        // only the window lies. The rows that probe (55, 35) depend on that strip.
        image = make<platform::Image>("image", {0, 0, 50, 40});
        image->canvas().brushColor = back;
        // The pen matches the brush, or the rectangle's border would differ from its filling.
        image->canvas().penColor = back;
        image->canvas().rectangle(0, 0, 50, 40);

        // Covers the whole window but draws only a 10 x 10 red patch, so it can take the pointer
        // at places where the image is what shows. Tests that need the image or the window to get
        // the pointer hide it first.
        box = make<platform::PaintBox>("box", {0, 0, 60, 40});
        box->onPaint = [this] {
            box->canvas().brushColor = platform::clRed;
            box->canvas().penColor = platform::clRed;
            box->canvas().rectangle(30, 0, 40, 10);
        };

        // A picture whose background (its bottom-left pixel's colour) is left out.
        logo = make<platform::Image>("logo", {40, 20, 10, 10});
        // The rectangle below fills the whole picture white, the bottom-left pixel included, so
        // white is the colour left out. What remains visible is the one black pixel at (5, 5),
        // which is (45, 25) in the window.
        logo->setTransparent(true);
        logo->canvas().brushColor = platform::clWhite;
        logo->canvas().penColor = platform::clWhite;
        logo->canvas().rectangle(0, 0, 10, 10);
        logo->canvas().setPixel(5, 5, platform::clBlack);

        a = make<platform::Shape>("a", {10, 10, 10, 10});
        a->setKind(platform::Shape::Kind::circle);
        a->setBrushColor(platform::clAqua);
        // Shares columns 15 to 19 with a, which spans 10 to 19, while b spans 15 to 24. So x = 12
        // meets a alone, x = 18 meets both and x = 22 meets b alone.
        b = make<platform::Shape>("b", {15, 10, 10, 10});
        b->setKind(platform::Shape::Kind::circle);
        b->setBrushColor(platform::clYellow);

        // The casts give the braced list a single element type; with three different pointer types
        // the loop could not deduce one.
        for (platform::GraphicControl* c : {static_cast<platform::GraphicControl*>(image),
                                            static_cast<platform::GraphicControl*>(box),
                                            static_cast<platform::GraphicControl*>(logo),
                                            static_cast<platform::GraphicControl*>(a),
                                            static_cast<platform::GraphicControl*>(b)}) {
            // The control comes in as the argument s, so the log names the one the form really
            // passed, with x and y relative to that control.
            c->onMouseDown = [this](platform::GraphicControl* s, Qt::MouseButton,
                                    Qt::KeyboardModifiers, int x, int y) {
                events << QString("press %1 %2,%3").arg(s->objectName()).arg(x).arg(y);
            };
            // A click handler gets no sender, so each one captures its own control. The capture is
            // by value because the loop variable is gone by the time a click arrives.
            c->onClick = [this, c] { events << "click " + c->objectName(); };
        }
        // Only the image and the paint box follow the pointer, as the trail image and the
        // graduations do; the shapes and the picture have no move handler.
        image->onMouseMove = [this](Qt::KeyboardModifiers, int x, int y) {
            events << QString("move image %1,%2").arg(x).arg(y);
        };
        box->onMouseMove = [this](Qt::KeyboardModifiers, int x, int y) {
            events << QString("move box %1,%2").arg(x).arg(y);
        };
        // Expected to be reached only where no visible control holds the pointer, so a "move form"
        // entry also shows that no control took the move.
        form.onMouseMove = [this](Qt::KeyboardModifiers, int x, int y) {
            events << QString("move form %1,%2").arg(x).arg(y);
        };
    }

    // The order of the calls to make is the stacking order and the component numbering that the
    // tests rely on, so a control added between two others changes expected results throughout.
    template <class G>
    G* make(const char* name, QRect place) {
        G* g = new G(form);
        g->setObjectName(name);
        g->setLeft(place.left());
        g->setTop(place.top());
        g->setWidth(place.width());
        g->setHeight(place.height());
        return g;
    }

    // Renders into memory, so the form need not be on the screen. This is a fresh drawing of
    // everything and cannot show whether a change asked for a repaint;
    // theScreenFollowsAtTheNextRepaint covers that.
    QImage shown() {
        QImage out(form.size(), QImage::Format_RGB32);
        form.render(&out);
        return out;
    }
};

}  // namespace

// Qt Test runs the private slots in order and calls a test once for each row of the slot named
// after it with _data. Each call builds its own Scene, so no change or logged event carries over
// to the next row.
class SurfaceTest : public QObject {
    Q_OBJECT

  private slots:
    void paintedInCreationOrder_data();
    void paintedInCreationOrder();
    void componentNumbersFollowCreation();
    void pressGoesToTheTopmostFigure_data();
    void pressGoesToTheTopmostFigure();
    void moveGoesToTheTopmostControl_data();
    void moveGoesToTheTopmostControl();
    void clickIsTheLeftButtonPressedAndReleasedOnTheControl_data();
    void clickIsTheLeftButtonPressedAndReleasedOnTheControl();
    void theScreenFollowsAtTheNextRepaint_data();
    void theScreenFollowsAtTheNextRepaint();
    void repaintsAreCappedAtTheScreensRate();
};

void SurfaceTest::paintedInCreationOrder_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    QTest::addRow("the image at the bottom") << "" << QPoint(2, 30) << back;
    // The paint box does span this point but paints nothing there, so the window's colour must
    // come through it.
    QTest::addRow("beyond every control, the window") << "" << QPoint(55, 35) << ground;
    QTest::addRow("the paint box above the image")
        << "" << QPoint(33, 3) << QColor(platform::clRed);
    QTest::addRow("a later shape above an earlier one")
        << "" << QPoint(18, 15) << QColor(platform::clYellow);
    QTest::addRow("an earlier shape where the later leaves it")
        << "" << QPoint(12, 15) << QColor(platform::clAqua);
    // Column 10 on the middle row is where the circle touches the left side of its box, so the
    // pixel is outline and not aqua filling.
    QTest::addRow("the shape's outline") << "" << QPoint(10, 15) << QColor(platform::clBlack);
    QTest::addRow("outside the circle, inside its box") << "" << QPoint(10, 10) << back;
    QTest::addRow("a hidden shape shows what lies below")
        << "hide b" << QPoint(18, 15) << QColor(platform::clAqua);
    QTest::addRow("a hidden paint box") << "hide box" << QPoint(33, 3) << back;
    QTest::addRow("the picture's background left out") << "" << QPoint(42, 22) << back;
    QTest::addRow("the picture itself") << "" << QPoint(45, 25) << QColor(platform::clBlack);
    // The point is left of b, which starts at column 15, so once a has gone only the image is left
    // there.
    QTest::addRow("a moved shape leaves its old place") << "move a" << QPoint(12, 15) << back;
}

void SurfaceTest::paintedInCreationOrder() {
    QFETCH(QString, change);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    Scene scene;
    // An empty change matches no branch and leaves the scene as built.
    if (change == "hide b") {
        scene.b->setVisible(false);
    } else if (change == "hide box") {
        scene.box->setVisible(false);
    } else if (change == "move a") {
        // The new box spans (30, 25) to (39, 34), clear of the probed point (12, 15).
        scene.a->setLeft(30);
        scene.a->setTop(25);
    }
    QCOMPARE(scene.shown().pixelColor(point), colour);
}

void SurfaceTest::componentNumbersFollowCreation() {
    Scene scene;
    QCOMPARE(scene.form.componentCount(), 5);
    QCOMPARE(scene.form.componentIndex(scene.image), 0);
    QCOMPARE(scene.form.componentIndex(scene.b), 4);
    QCOMPARE(scene.form.component(3), scene.a);
    // The five controls are numbered 0 to 4, so 5 and -1 are the nearest numbers outside the range
    // on either side; both must give null.
    QVERIFY(scene.form.component(5) == nullptr);
    QVERIFY(scene.form.component(-1) == nullptr);
    QTimer timer;
    QCOMPARE(scene.form.componentIndex(&timer), -1);
    // The timer was unknown to the form a line earlier (-1). Owning it gives it the next number
    // after the controls, although it is not a graphic control.
    QCOMPARE(scene.form.own(&timer), 5);
}

void SurfaceTest::pressGoesToTheTopmostFigure_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("event");

    // Handlers get coordinates relative to the control: b stands at (15, 10), so (18, 15) arrives
    // as 3,5.
    QTest::addRow("where two shapes overlap, the later") << QPoint(18, 15) << "press b 3,5";
    QTest::addRow("the earlier where it alone lies") << QPoint(12, 15) << "press a 2,5";
    QTest::addRow("the box's corner beside the circle: still the shape")
        << QPoint(10, 10) << "press a 0,0";
    QTest::addRow("the paint box over the image") << QPoint(2, 30) << "press box 2,30";
    QTest::addRow("the picture's transparent pixels still belong to it")
        << QPoint(42, 22) << "press logo 2,2";
}

void SurfaceTest::pressGoesToTheTopmostFigure() {
    QFETCH(QPoint, point);
    QFETCH(QString, event);

    Scene scene;
    QTest::mousePress(&scene.form, Qt::LeftButton, {}, point);
    // Comparing the whole list also fails the test if a control underneath gets the press too, or
    // if a press without a release counts as a click.
    QCOMPARE(scene.events, QStringList{event});
}

void SurfaceTest::moveGoesToTheTopmostControl_data() {
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QStringList>("events");

    QTest::addRow("the paint box") << true << QPoint(2, 30) << QStringList{"move box 2,30"};
    QTest::addRow("the image where the box is hidden")
        << false << QPoint(2, 30) << QStringList{"move image 2,30"};
    // The topmost control takes the move even without a handler: the paint box below a has one and
    // must stay silent.
    QTest::addRow("a shape has no move handler: nothing")
        << true << QPoint(12, 15) << QStringList{};
    QTest::addRow("the picture has none either") << false << QPoint(45, 25) << QStringList{};
    QTest::addRow("beyond the image, the window's own")
        << false << QPoint(55, 35) << QStringList{"move form 55,35"};
}

void SurfaceTest::moveGoesToTheTopmostControl() {
    QFETCH(bool, boxShown);
    QFETCH(QPoint, point);
    QFETCH(QStringList, events);

    Scene scene;
    // The paint box spans the whole window, so while it is shown neither the image nor the form
    // can get a move.
    scene.box->setVisible(boxShown);
    // A move with no button held, delivered directly to the form. sendEvent returns after the
    // handlers have run, so the log can be compared at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(point), scene.form.mapToGlobal(QPointF(point)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&scene.form, &move);
    QCOMPARE(scene.events, events);
}

void SurfaceTest::clickIsTheLeftButtonPressedAndReleasedOnTheControl_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QStringList>("events");

    // Every press reaches the mouse-down handler, whatever the button; only the left button
    // pressed and released on the control clicks it, once per click.
    const QString press = "press logo 5,5";
    QTest::addRow("left click") << "left" << QStringList{press, "click logo"};
    QTest::addRow("right click") << "right" << QStringList{press};
    QTest::addRow("middle click") << "middle" << QStringList{press};
    QTest::addRow("double-click: the second press is no click")
        << "double" << QStringList{press, "click logo", press};
    QTest::addRow("released beside it") << "release off" << QStringList{press};
    // The image gets the press and the logo the release, so neither has both halves of a click.
    QTest::addRow("pressed beside it") << "press off" << QStringList{"press image 2,30"};
}

void SurfaceTest::clickIsTheLeftButtonPressedAndReleasedOnTheControl() {
    QFETCH(QString, gesture);
    QFETCH(QStringList, events);

    Scene scene;
    // Otherwise the paint box, lying above the image, would take the press at off.
    scene.box->setVisible(false);
    const QPoint on(45, 25);
    const QPoint off(2, 30);  // on the image
    if (gesture == "left" || gesture == "right" || gesture == "middle") {
        const Qt::MouseButton button = gesture == "left"    ? Qt::LeftButton
                                       : gesture == "right" ? Qt::RightButton
                                                            : Qt::MiddleButton;
        QTest::mouseClick(&scene.form, button, {}, on);
    } else if (gesture == "double") {
        // As the window system sends it: a click, then the second press as a double-click.
        QTest::mouseClick(&scene.form, Qt::LeftButton, {}, on);
        QTest::mouseDClick(&scene.form, Qt::LeftButton, {}, on);
        // Completes the second press, so that the missing second click in the expected list is
        // really put to the test.
        QTest::mouseRelease(&scene.form, Qt::LeftButton, {}, on);
    } else {
        const bool onFirst = gesture == "release off";
        QTest::mousePress(&scene.form, Qt::LeftButton, {}, onFirst ? on : off);
        QTest::mouseRelease(&scene.form, Qt::LeftButton, {}, onFirst ? off : on);
    }
    QCOMPARE(scene.events, events);
}

void SurfaceTest::theScreenFollowsAtTheNextRepaint_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    // What the window system shows, not a fresh rendering: only the areas that changed are
    // painted again, and each must be.
    QTest::addRow("a moved shape's old place") << "move a" << QPoint(12, 15) << back;
    // With a moved to (200, 150), this is its own point (3, 5), inside the circle.
    QTest::addRow("a moved shape's new place")
        << "move a" << QPoint(203, 155) << QColor(platform::clAqua);
    // Column 22 lies beyond a, so hiding b uncovers the image and not the other shape.
    QTest::addRow("a hidden shape") << "hide b" << QPoint(22, 15) << back;
    QTest::addRow("a recoloured shape")
        << "recolour b" << QPoint(22, 15) << QColor(platform::clRed);
    QTest::addRow("one pixel of the image")
        << "pixel" << QPoint(5, 35) << QColor(platform::clBlack);
    QTest::addRow("the paint box hidden") << "hide box" << QPoint(33, 3) << back;
}

void SurfaceTest::theScreenFollowsAtTheNextRepaint() {
    QFETCH(QString, change);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    Scene scene;
    scene.form.resize(300, 200);  // room for areas far apart
    scene.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.form));
    // Lets the first paints finish, so that the change below has to bring about a repaint of its
    // own.
    QTest::qWait(3 * platform::Form::repaintIntervalMs);
    if (change == "move a") {
        scene.a->setLeft(200);
        scene.a->setTop(150);
    } else if (change == "hide b") {
        scene.b->setVisible(false);
    } else if (change == "recolour b") {
        scene.b->setBrushColor(platform::clRed);
    } else if (change == "pixel") {
        scene.image->setPixel(5, 35, platform::clBlack);
    } else if (change == "hide box") {
        scene.box->setVisible(false);
    }
    // A change may have to wait out the repaint interval before it is shown; three intervals leave
    // room for that.
    QTest::qWait(3 * platform::Form::repaintIntervalMs);
    const QImage screen = scene.form.screen()->grabWindow(scene.form.winId()).toImage();
    // The window's coordinates index the grabbed picture directly, which needs one picture pixel
    // per window unit.
    QCOMPARE(screen.pixelColor(point), colour);
}

void SurfaceTest::repaintsAreCappedAtTheScreensRate() {
    Scene scene;
    scene.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.form));

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // The comparison adds 1 for a paint event and 0 for others. Returning false passes the
            // event on, so the form still paints while being counted.
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    scene.form.installEventFilter(&counter);

    // A marker moving at every 1 ms tick for half a second.
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    int moves = 0;
    // The left edge runs through 10 to 29 and wraps, so it differs from the last at every tick and
    // each tick is a real change.
    QObject::connect(&ticks, &QTimer::timeout, [&] { scene.a->setLeft(10 + (++moves % 20)); });
    QElapsedTimer clock;
    clock.start();
    ticks.start();
    // An event loop of its own: QTest::qWait sleeps between its rounds, which would hold the
    // 1 ms timer to about a hundred events a second.
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    ticks.stop();
    // Measured and not taken as 500, since the loop may end late and a longer run allows more
    // repaints.
    const qint64 elapsed = clock.elapsed();

    // Each repaint waits at least the repaint interval after the one before; one more may come
    // from the window system.
    const qint64 most = elapsed / platform::Form::repaintIntervalMs + 2;
    QVERIFY2(counter.paints <= most, qPrintable(QString("%1 paints in %2 ms for %3 moves")
                                                    .arg(counter.paints)
                                                    .arg(elapsed)
                                                    .arg(moves)));
    // Without this the cap could hold merely because the timer ticked slowly: 33 paints call for
    // at least 100 moves.
    QVERIFY2(moves > counter.paints * 3,
             qPrintable(QString("%1 moves, %2 paints").arg(moves).arg(counter.paints)));
    // A form that never repainted would pass both checks above, so a few paints are required as
    // well.
    QVERIFY2(counter.paints >= 3, "the moves were shown");
}

QTEST_MAIN(SurfaceTest)
#include "surface_test.moc"
