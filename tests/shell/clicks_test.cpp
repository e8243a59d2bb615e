// SPDX-License-Identifier: GPL-3.0-or-later
// Which gestures are clicks on the main window: the logo opens the home page for the left
// button pressed and released on it, once per click, and the window's buttons answer the left
// button only.
#include <QSignalSpy>
#include <QtTest>

#include "shell/openurl.h"
#include "shell/unit3.h"
#include "tests/shell/window_fixture.h"

namespace {

enum class Gesture {
    leftClick,
    rightClick,
    middleClick,
    doubleClick,
    pressOnReleaseOutside,
    pressOutsideReleaseOn,
};

// Plays the gesture on `target` at `on`, `off` being a point of the same widget beside it.
void play(QWidget* target, Gesture gesture, QPoint on, QPoint off) {
    switch (gesture) {
        case Gesture::leftClick:
            QTest::mouseClick(target, Qt::LeftButton, {}, on);
            break;
        case Gesture::rightClick:
            QTest::mouseClick(target, Qt::RightButton, {}, on);
            break;
        case Gesture::middleClick:
            QTest::mouseClick(target, Qt::MiddleButton, {}, on);
            break;
        case Gesture::doubleClick:
            // As the window system sends it: a click, then a second press as a double-click.
            QTest::mouseClick(target, Qt::LeftButton, {}, on);
            QTest::mouseDClick(target, Qt::LeftButton, {}, on);
            QTest::mouseRelease(target, Qt::LeftButton, {}, on);
            break;
        case Gesture::pressOnReleaseOutside:
            QTest::mousePress(target, Qt::LeftButton, {}, on);
            QTest::mouseMove(target, off);
            QTest::mouseRelease(target, Qt::LeftButton, {}, off);
            break;
        case Gesture::pressOutsideReleaseOn:
            QTest::mousePress(target, Qt::LeftButton, {}, off);
            QTest::mouseMove(target, on);
            QTest::mouseRelease(target, Qt::LeftButton, {}, on);
            break;
    }
}

}  // namespace

class ClicksTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void logo_data();
    void logo();
    void buttons_data();
    void buttons();

  private:
    std::unique_ptr<TForm1> form_;
    QList<QUrl> opened_;
};

void ClicksTest::init() {
    opened_.clear();
    shell::setDesktopCall([this](const QUrl& url) {
        opened_.append(url);
        return true;
    });
    form_ = wintest::openWindow();
    QVERIFY(form_);
}

void ClicksTest::cleanup() {
    form_.reset();
    Form1 = nullptr;
    shell::setDesktopCall({});
}

void ClicksTest::logo_data() {
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("opened");

    QTest::addRow("left click") << Gesture::leftClick << 1;
    QTest::addRow("right click") << Gesture::rightClick << 0;
    QTest::addRow("middle click") << Gesture::middleClick << 0;
    QTest::addRow("double-click: its second press is no click") << Gesture::doubleClick << 1;
    QTest::addRow("pressed on it, released beside it") << Gesture::pressOnReleaseOutside << 0;
    QTest::addRow("pressed beside it, released on it") << Gesture::pressOutsideReleaseOn << 0;
}

void ClicksTest::logo() {
    QFETCH(Gesture, gesture);
    QFETCH(int, opened);

    const platform::Image& logo = *form_->Image1;
    // Left of the logo lies the trail image, which takes presses but has no click.
    play(form_.get(), gesture, wintest::middle(logo), logo.bounds().topLeft() - QPoint(20, 0));

    QCOMPARE(opened_.size(), opened);
    for (const QUrl& url : opened_) {
        QCOMPARE(url.host(), QStringLiteral("fr.wikipedia.org"));
    }
}

void ClicksTest::buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("clicks");

    for (const char* name : {"comcls", "comgrad"}) {
        QTest::addRow("%s, left click", name) << name << Gesture::leftClick << 1;
        QTest::addRow("%s, right click", name) << name << Gesture::rightClick << 0;
        QTest::addRow("%s, middle click", name) << name << Gesture::middleClick << 0;
        QTest::addRow("%s, pressed on it, released beside it", name)
            << name << Gesture::pressOnReleaseOutside << 0;
    }
}

void ClicksTest::buttons() {
    QFETCH(QString, button);
    QFETCH(Gesture, gesture);
    QFETCH(int, clicks);

    auto* target = form_->findChild<QAbstractButton*>(button);
    QVERIFY(target);
    QSignalSpy clicked(target, &QAbstractButton::clicked);
    const QPoint middle = target->rect().center();
    play(target, gesture, middle, middle + QPoint(target->width(), 0));
    QCOMPARE(clicked.size(), clicks);
}

QTEST_MAIN(ClicksTest)
#include "clicks_test.moc"
