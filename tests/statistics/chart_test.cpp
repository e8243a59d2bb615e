// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram's chart read back pixel by pixel: background and frame, bars and their rounding,
// the cut at the top, the two discs and the caption on its white ground.
#include <QtTest>

#include "platform/colors.h"
#include "statistics/chart.h"

namespace {

using platform::clBlack;
using platform::clMoneyGreen;
using platform::clSkyBlue;
using platform::clWhite;
using platform::clYellow;

constexpr stats::ChartFrame layout{300, 295, 44};
constexpr int baseline = 275;

QFont captionFont() {
    QFont font("times new roman");
    font.setPointSize(7);
    return font;
}

QImage drawn(const stats::Histo& histo, int p, const QString& caption = "zoom: 1x ,  Tour(s)") {
    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    image.fill(Qt::red);  // anything left unpainted shows
    platform::Canvas canvas(image);
    canvas.font = captionFont();
    stats::drawChart(canvas, histo, p, layout, caption);
    return image;
}

// The column's colours from row `from` to `to` included, as one text for readable failures.
QString column(const QImage& image, int x, int from, int to) {
    QString out;
    for (int y = from; y <= to; ++y) {
        const QColor c = image.pixelColor(x, y);
        out += c == clBlack ? 'k' : c == clMoneyGreen ? 'g' : c == clSkyBlue ? 'b' : '?';
    }
    return out;
}

// What the middle column of a bar whose top row is `top` shows from row 1 to the baseline.
QString expectedBar(int top) {
    QString out;
    for (int y = 1; y <= baseline; ++y) {
        out += y < top || y == baseline ? 'g' : (y == top || y == baseline - 1) ? 'k' : 'b';
    }
    return out;
}

}  // namespace

class ChartTest : public QObject {
    Q_OBJECT

  private slots:
    void caption();
    void emptyChart();
    void barHeight_data();
    void barHeight();
    void barsSideBySide();
    void captionOnWhite();
};

void ChartTest::caption() {
    // Before the first tick the revolutions panel still holds its own text.
    QCOMPARE(stats::chartCaption("1x", " Tour(s)"), QString("zoom: 1x ,  Tour(s)"));
    QCOMPARE(stats::chartCaption("2,5x", " 3,1 Tour(s)"), QString("zoom: 2,5x ,  3,1 Tour(s)"));
}

void ChartTest::emptyChart() {
    const QImage image = drawn(stats::Histo{}, 10);
    // A black frame round a green field; nothing rises above the baseline.
    for (int i = 0; i < layout.width; ++i) {
        QCOMPARE(image.pixelColor(i, 0), clBlack);
        QCOMPARE(image.pixelColor(i, 294), clBlack);
    }
    for (int y = 0; y < layout.height; ++y) {
        QCOMPARE(image.pixelColor(0, y), clBlack);
        QCOMPARE(image.pixelColor(299, y), clBlack);
    }
    for (int y = 1; y <= baseline; ++y) {
        for (int x = 1; x < 299; ++x) {
            if (image.pixelColor(x, y) != clMoneyGreen) {
                QFAIL(qPrintable(QString("(%1, %2) is not background").arg(x).arg(y)));
            }
        }
    }
    // The Sun's disc in the bottom left corner, Jupiter's at distance 200 to 205.
    QCOMPARE(image.pixelColor(5, 290), clYellow);
    QCOMPARE(image.pixelColor(5, 285), clBlack);
    QCOMPARE(image.pixelColor(206, 290), clWhite);
    QCOMPARE(image.pixelColor(206, 287), clBlack);
    QCOMPARE(image.pixelColor(202, 290), clMoneyGreen);
    QCOMPARE(image.pixelColor(209, 290), clMoneyGreen);
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            if (image.pixelColor(x, y) == QColor(Qt::red)) {
                QFAIL(qPrintable(QString("(%1, %2) left unpainted").arg(x).arg(y)));
            }
        }
    }
}

void ChartTest::barHeight_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("top");  // the bar's top row; 275 for no bar

    QTest::newRow("one at 1x: one pixel") << 1 << 10 << 274;
    QTest::newRow("ten at 1x") << 10 << 10 << 265;
    QTest::newRow("one at 0.1x: 274.9 gives no bar") << 1 << 1 << 275;
    QTest::newRow("five at 0.1x: 274.5 to even 274") << 5 << 1 << 274;
    QTest::newRow("fifteen at 0.1x: 273.5 to even 274") << 15 << 1 << 274;
    QTest::newRow("one at 0.5x: 274.5 to even 274") << 1 << 5 << 274;
    QTest::newRow("three at 0.5x: 273.5 to even 274") << 3 << 5 << 274;
    QTest::newRow("one at 100x: 100 pixels") << 1 << 1000 << 175;
    QTest::newRow("275 at 1x: reaches the top row") << 275 << 10 << 0;
    QTest::newRow("276 at 1x: cut off at the top") << 276 << 10 << -1;
    QTest::newRow("300 at 100x: far above") << 300 << 1000 << -29725;
}

void ChartTest::barHeight() {
    QFETCH(int, count);
    QFETCH(int, p);
    QFETCH(int, top);
    QCOMPARE(stats::barTop(count, p, layout.height), top);

    stats::Histo histo{};
    histo[7] = count;  // columns 70 to 79
    const QImage image = drawn(histo, p);
    QCOMPARE(column(image, 75, 1, baseline), expectedBar(top));
    if (top < baseline) {
        // Outlined on both sides, the neighbours untouched.
        QCOMPARE(column(image, 70, std::max(top, 1), baseline - 1),
                 QString(baseline - std::max(top, 1), 'k'));
        QCOMPARE(column(image, 79, std::max(top, 1), baseline - 1),
                 QString(baseline - std::max(top, 1), 'k'));
        QCOMPARE(column(image, 69, 1, baseline), QString(baseline, 'g'));
        QCOMPARE(column(image, 80, 1, baseline), QString(baseline, 'g'));
    }
    // A bar cut off at the top shows its fill in the top row, over the frame.
    if (top < 0) {
        QCOMPARE(image.pixelColor(75, 0), clSkyBlue);
    } else {
        QCOMPARE(image.pixelColor(75, 0), clBlack);
    }
}

void ChartTest::barsSideBySide() {
    stats::Histo histo{};
    histo[1] = 3;
    histo[2] = 5;
    histo[29] = 2;
    const QImage image = drawn(histo, 10);
    QCOMPARE(column(image, 9, 268, baseline), QString("gggggggg"));
    QCOMPARE(column(image, 10, 268, baseline), QString("ggggkkkg"));
    QCOMPARE(column(image, 19, 268, baseline), QString("ggggkkkg"));
    QCOMPARE(column(image, 20, 268, baseline), QString("ggkkkkkg"));
    QCOMPARE(column(image, 25, 268, baseline), QString("ggkbbbkg"));
    QCOMPARE(column(image, 295, 271, baseline), QString("ggkkg"));
    QCOMPARE(column(image, 299, 1, baseline - 1), QString(baseline - 1, 'k'));
}

// The caption is the text asked for, at (60, 280), on an opaque white ground of the text's size.
void ChartTest::captionOnWhite() {
    const QString text = "zoom: 1x ,  Tour(s)";
    const QImage image = drawn(stats::Histo{}, 10, text);

    QImage reference(layout.width, layout.height, QImage::Format_RGB32);
    reference.fill(clMoneyGreen);
    platform::Canvas canvas(reference);
    canvas.font = captionFont();
    canvas.textOut(60, 280, text);
    const QFontMetrics metrics(canvas.font, &reference);
    const QRect box(60, 280, metrics.horizontalAdvance(text), metrics.height());
    QVERIFY(box.bottom() < layout.height - 1);

    QCOMPARE(image.copy(box), reference.copy(box));
    QCOMPARE(image.pixelColor(box.topLeft()), clWhite);
    QCOMPARE(image.pixelColor(box.bottomRight()), clWhite);
    QCOMPARE(image.pixelColor(box.left() - 1, box.top()), clMoneyGreen);
    QCOMPARE(image.pixelColor(box.right() + 1, box.top()), clMoneyGreen);
    // A caption with one blank after the comma is a different picture.
    QVERIFY(drawn(stats::Histo{}, 10, "zoom: 1x , Tour(s)").copy(box) != image.copy(box));
}

QTEST_MAIN(ChartTest)
#include "chart_test.moc"
