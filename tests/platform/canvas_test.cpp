// SPDX-License-Identifier: GPL-3.0-or-later
// Boxes, ellipses, lines and text on a canvas: right column and bottom row left out, outlines
// in the pen, fills in the brush, text on an opaque ground.
#include <QtTest>

#include "platform/canvas.h"

namespace {

const QColor ground(10, 20, 30);
const QColor pen(0, 0, 0);
const QColor brush(166, 202, 240);

QImage freshImage() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(ground);
    return image;
}

// What a box from (x1, y1) to (x2, y2), right and bottom excluded, should leave at (x, y).
QColor expectedBox(QRect box, int x, int y, bool filled) {
    if (!box.contains(x, y)) {
        return ground;
    }
    const bool edge = x == box.left() || x == box.right() || y == box.top() || y == box.bottom();
    return edge ? pen : (filled ? brush : ground);
}

}  // namespace

class CanvasTest : public QObject {
    Q_OBJECT

  private slots:
    void rectangle_data();
    void rectangle();
    void ellipse_data();
    void ellipse();
    void line_data();
    void line();
    void setPixelOutside();
    void textOnOpaqueGround();
    void textOnClearBrush();
};

void CanvasTest::rectangle_data() {
    QTest::addColumn<QRect>("corners");  // (x1, y1) as topLeft, (x2, y2) as bottomRight point
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QRect>("painted");  // the pixels the box covers, empty for none

    // QRect(QPoint, QPoint) here just carries the two corners as given.
    QTest::newRow("box") << QRect(QPoint(2, 3), QPoint(7, 9)) << false << QRect(2, 3, 5, 6);
    QTest::newRow("corners swapped")
        << QRect(QPoint(7, 9), QPoint(2, 3)) << false << QRect(2, 3, 5, 6);
    QTest::newRow("one row high") << QRect(QPoint(10, 20), QPoint(20, 19)) << false
                                  << QRect(10, 19, 10, 1);
    QTest::newRow("two rows high")
        << QRect(QPoint(10, 20), QPoint(20, 18)) << false << QRect(10, 18, 10, 2);
    QTest::newRow("one column wide")
        << QRect(QPoint(5, 5), QPoint(6, 12)) << false << QRect(5, 5, 1, 7);
    QTest::newRow("zero height") << QRect(QPoint(10, 20), QPoint(20, 20)) << false << QRect();
    QTest::newRow("zero width") << QRect(QPoint(10, 5), QPoint(10, 20)) << false << QRect();
    QTest::newRow("above the top edge")
        << QRect(QPoint(3, 10), QPoint(13, -4)) << false << QRect(3, -4, 10, 14);
    QTest::newRow("whole image") << QRect(QPoint(0, 0), QPoint(40, 30)) << false
                                 << QRect(0, 0, 40, 30);
    QTest::newRow("clear brush") << QRect(QPoint(2, 3), QPoint(12, 13)) << true
                                 << QRect(2, 3, 10, 10);
}

void CanvasTest::rectangle() {
    QFETCH(QRect, corners);
    QFETCH(bool, clear);
    QFETCH(QRect, painted);
    QImage image = freshImage();
    platform::Canvas canvas(image);
    canvas.penColor = pen;
    canvas.brushColor = brush;
    canvas.brushClear = clear;
    canvas.rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor want = expectedBox(painted, x, y, !clear);
            if (image.pixelColor(x, y) != want) {
                QFAIL(qPrintable(QString("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(image.pixelColor(x, y).name(), want.name())));
            }
        }
    }
}

void CanvasTest::ellipse_data() {
    QTest::addColumn<QRect>("box");  // covered pixels: right column and bottom row excluded
    QTest::addColumn<bool>("touchesSides");
    QTest::newRow("disc 10") << QRect(0, 20, 10, 10) << true;
    QTest::newRow("disc 6") << QRect(23, 7, 6, 6) << true;
    // Qt draws flat ellipses a little too wide; they must at least keep to their box.
    QTest::newRow("flat") << QRect(5, 2, 20, 8) << false;
    QTest::newRow("very flat") << QRect(2, 10, 18, 4) << false;
}

void CanvasTest::ellipse() {
    QFETCH(QRect, box);
    QFETCH(bool, touchesSides);
    QImage image = freshImage();
    platform::Canvas canvas(image);
    canvas.penColor = pen;
    canvas.brushColor = brush;
    canvas.ellipse(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    const QPoint mid(box.left() + box.width() / 2, box.top() + box.height() / 2);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!box.contains(x, y) && image.pixelColor(x, y) != ground) {
                QFAIL(qPrintable(QString("(%1, %2) painted outside the box").arg(x).arg(y)));
            }
        }
    }
    QCOMPARE(image.pixelColor(box.topLeft()), ground);
    QCOMPARE(image.pixelColor(box.bottomRight()), ground);
    QCOMPARE(image.pixelColor(mid), brush);
    if (touchesSides) {
        // Inscribed: the outline meets the four sides in their middles.
        QCOMPARE(image.pixelColor(mid.x(), box.top()), pen);
        QCOMPARE(image.pixelColor(mid.x(), box.bottom()), pen);
        QCOMPARE(image.pixelColor(box.left(), mid.y()), pen);
        QCOMPARE(image.pixelColor(box.right(), mid.y()), pen);
    }
}

void CanvasTest::line_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("pixels");  // painted, the end point left out
    QTest::newRow("horizontal") << QPoint(2, 5) << QPoint(12, 5) << 10;
    QTest::newRow("vertical up") << QPoint(4, 20) << QPoint(4, 10) << 10;
    QTest::newRow("horizontal leftward") << QPoint(12, 5) << QPoint(2, 5) << 10;
    QTest::newRow("diagonal") << QPoint(1, 1) << QPoint(8, 8) << 7;
    QTest::newRow("diagonal back") << QPoint(8, 8) << QPoint(1, 1) << 7;
    QTest::newRow("shallow") << QPoint(1, 1) << QPoint(9, 4) << 8;
    QTest::newRow("one step") << QPoint(3, 3) << QPoint(4, 3) << 1;
    QTest::newRow("a point") << QPoint(3, 3) << QPoint(3, 3) << 0;
}

void CanvasTest::line() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, pixels);
    QImage image = freshImage();
    platform::Canvas canvas(image);
    canvas.line(from.x(), from.y(), to.x(), to.y());
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == pen ? 1 : 0;
        }
    }
    QCOMPARE(count, pixels);
    QCOMPARE(image.pixelColor(to), ground);
    if (pixels > 0) {
        QCOMPARE(image.pixelColor(from), pen);
    }
}

void CanvasTest::setPixelOutside() {
    QImage image = freshImage();
    platform::Canvas canvas(image);
    canvas.setPixel(-1, 0, Qt::red);
    canvas.setPixel(40, 29, Qt::red);
    canvas.setPixel(39, 29, Qt::red);
    QCOMPARE(image.pixelColor(39, 29), QColor(Qt::red));
    image.setPixelColor(39, 29, ground);
    QCOMPARE(image, freshImage());
}

// The ground is exactly the text's advance by the font's height, measured for the bitmap the
// text lands on (its resolution, not the screen's).
void CanvasTest::textOnOpaqueGround() {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(ground);
    image.setDotsPerMeterX(7874);  // 200 dpi, far from any screen's, so a mix-up shows
    image.setDotsPerMeterY(7874);
    platform::Canvas canvas(image);
    canvas.font = QFont("times new roman");
    canvas.font.setPointSize(7);
    canvas.brushColor = Qt::white;
    const QString text = "zoom: 1x ,  Tour(s)";
    canvas.textOut(5, 3, text);

    const QFontMetrics metrics(canvas.font, &image);
    const QRect want(5, 3, metrics.horizontalAdvance(text), metrics.height());
    QRect ground_;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == ground) {
                continue;
            }
            ground_ |= QRect(x, y, 1, 1);
            dark += c.lightness() < 128 ? 1 : 0;
        }
    }
    QCOMPARE(ground_, want);
    QCOMPARE(image.pixelColor(want.topLeft()), QColor(Qt::white));
    QVERIFY2(dark > 20, "the text itself is drawn in the font colour");
}

void CanvasTest::textOnClearBrush() {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(ground);
    platform::Canvas canvas(image);
    canvas.brushClear = true;
    canvas.fontColor = Qt::white;
    canvas.textOut(5, 3, "Tour(s)");
    QCOMPARE(image.pixelColor(5, 3), ground);  // no ground behind the text
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            lit += image.pixelColor(x, y).lightness() > 128 ? 1 : 0;
        }
    }
    QVERIFY(lit > 10);
}

QTEST_MAIN(CanvasTest)
#include "canvas_test.moc"
