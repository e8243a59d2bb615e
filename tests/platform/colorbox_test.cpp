// SPDX-License-Identifier: GPL-3.0-or-later
// The colour drop-down: its list in order with each colour's value, the first choice, choosing
// by key and by colour, the swatches and the row height.
#include <QAbstractItemView>
#include <QApplication>
#include <QScopeGuard>
#include <QTest>

#include <memory>

#include "platform/colorbox.h"
#include "platform/colors.h"

namespace {

// A palette in which every role the list reads has a colour of its own, so that an entry tied
// to the wrong role shows.
QPalette distinctPalette() {
    QPalette p;
    // Without a colour group, setColor sets the role in the active, inactive and disabled groups
    // alike, so these values hold whichever group the list reads.
    p.setColor(QPalette::Window, QColor(11, 12, 13));
    p.setColor(QPalette::Base, QColor(21, 22, 23));
    p.setColor(QPalette::WindowText, QColor(31, 32, 33));
    p.setColor(QPalette::Highlight, QColor(41, 42, 43));
    p.setColor(QPalette::HighlightedText, QColor(51, 52, 53));
    p.setColor(QPalette::Button, QColor(61, 62, 63));
    p.setColor(QPalette::Dark, QColor(71, 72, 73));
    // The text role differs between groups: clGrayText is expected to be (81, 82, 83), so an entry
    // that read the active group would show (84, 85, 86) and fail.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(81, 82, 83));
    p.setColor(QPalette::Active, QPalette::Text, QColor(84, 85, 86));
    p.setColor(QPalette::ButtonText, QColor(91, 92, 93));
    p.setColor(QPalette::Light, QColor(101, 102, 103));
    p.setColor(QPalette::Shadow, QColor(111, 112, 113));
    p.setColor(QPalette::Midlight, QColor(121, 122, 123));
    p.setColor(QPalette::ToolTipText, QColor(131, 132, 133));
    p.setColor(QPalette::ToolTipBase, QColor(141, 142, 143));
    p.setColor(QPalette::Link, QColor(151, 152, 153));
    return p;
}

// Reads the pixel at half the width and height, clear of the frame: (7, 7) in a 14 x 14 swatch.
// The middle comes from the image itself, since a pixmap can differ in size from the one asked
// for.
QColor swatchCentre(const QIcon& icon, QSize size) {
    const QImage image = icon.pixmap(size).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

}  // namespace

// Each test function, and each row of one with data, gets a new box from init(), so no choice or
// row height carries over. The application's palette is shared by them all: a test that changes it
// must put it back.
class ColorBoxTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, before the first init(), so the boxes are built with the distinct palette already
    // in place.
    void initTestCase() { QApplication::setPalette(distinctPalette()); }
    void init() { box = std::make_unique<platform::ColorBox>(); }
    void cleanup() { box.reset(); }

    void listsTheColoursInOrder_data();
    void listsTheColoursInOrder();
    void listsNothingElse();
    void startsAtRed();
    void arrowKeyChoosesTheNextColour();
    void setSelectedChoosesTheFirstItemOfThatColour_data();
    void setSelectedChoosesTheFirstItemOfThatColour();
    void swatchShowsTheColour_data();
    void swatchShowsTheColour();
    void closedBoxShowsTheChosenSwatch();
    void rowsHaveTheItemHeight_data();
    void rowsHaveTheItemHeight();
    void followsTheDesktopsColours();

  private:
    std::unique_ptr<platform::ColorBox> box;
};

void ColorBoxTest::listsTheColoursInOrder_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("color");

    struct Row {
        const char* name;
        QColor color;
    };
    // The position in this array is the index expected in the box: clBlack 0, clRed 9,
    // clMoneyGreen 16, clMenu 20, clHotLight 35. Inserting or moving a row shifts the expected
    // index of those after it.
    const Row rows[] = {
        // The sixteen standard colours.
        {"clBlack", {0, 0, 0}},
        {"clMaroon", {128, 0, 0}},
        {"clGreen", {0, 128, 0}},
        {"clOlive", {128, 128, 0}},
        {"clNavy", {0, 0, 128}},
        {"clPurple", {128, 0, 128}},
        {"clTeal", {0, 128, 128}},
        {"clGray", {128, 128, 128}},
        {"clSilver", {192, 192, 192}},
        {"clRed", {255, 0, 0}},
        {"clLime", {0, 255, 0}},
        {"clYellow", {255, 255, 0}},
        {"clBlue", {0, 0, 255}},
        {"clFuchsia", {255, 0, 255}},
        {"clAqua", {0, 255, 255}},
        {"clWhite", {255, 255, 255}},
        // The extended ones.
        {"clMoneyGreen", {192, 220, 192}},
        {"clSkyBlue", {166, 202, 240}},
        {"clCream", {255, 251, 240}},
        {"clMedGray", {160, 160, 164}},
        // The desktop's, from distinctPalette().
        {"clMenu", {11, 12, 13}},
        {"clWindow", {21, 22, 23}},
        {"clMenuText", {31, 32, 33}},
        {"clWindowText", {31, 32, 33}},
        {"clHighlight", {41, 42, 43}},
        {"clHighlightText", {51, 52, 53}},
        {"clBtnFace", {61, 62, 63}},
        {"clBtnShadow", {71, 72, 73}},
        {"clGrayText", {81, 82, 83}},
        {"clBtnText", {91, 92, 93}},
        {"clBtnHighlight", {101, 102, 103}},
        {"cl3DDkShadow", {111, 112, 113}},
        {"cl3DLight", {121, 122, 123}},
        {"clInfoText", {131, 132, 133}},
        {"clInfoBk", {141, 142, 143}},
        {"clHotLight", {151, 152, 153}},
    };
    int index = 0;
    for (const Row& row : rows) {
        QTest::addRow("%s", row.name) << index++ << QString::fromLatin1(row.name) << row.color;
    }
}

void ColorBoxTest::listsTheColoursInOrder() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QColor, color);

    // QVERIFY leaves the function when it fails, so a list that is too short is reported as such
    // and not as a wrong name.
    QVERIFY(index < box->count());
    QCOMPARE(box->itemText(index), name);
    // value() gives an invalid colour if the item's data is not a QColor, which also fails here.
    // QColor's equality compares the colour model as well as the components.
    QCOMPARE(box->itemData(index).value<QColor>(), color);
}

void ColorBoxTest::listsNothingElse() {
    // 16 standard, 4 extended and 16 desktop colours. The ordered rows check indices 0 to 35; this
    // rules out anything after them.
    QCOMPARE(box->count(), 36);
}

void ColorBoxTest::startsAtRed() {
    QCOMPARE(box->currentText(), QStringLiteral("clRed"));
    QCOMPARE(box->selected(), platform::clRed);
}

void ColorBoxTest::arrowKeyChoosesTheNextColour() {
    // From the first choice, clRed at index 9, one step down leads to clLime at index 10. This
    // relies on the new box that init() made.
    QTest::keyClick(box.get(), Qt::Key_Down);
    QCOMPARE(box->currentText(), QStringLiteral("clLime"));
    QCOMPARE(box->selected(), platform::clLime);
}

void ColorBoxTest::setSelectedChoosesTheFirstItemOfThatColour_data() {
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("chosen");

    QTest::addRow("standard colour") << QColor(0, 0, 128) << "clNavy";
    // QColor's == tells an HSV colour from an RGB one even when both are the same blue, so this
    // row needs a match on the RGB value.
    QTest::addRow("same colour made from HSV") << QColor::fromHsv(240, 255, 255) << "clBlue";
    QTest::addRow("desktop colour") << QColor(21, 22, 23) << "clWindow";
    // clMenuText (index 22) and clWindowText (index 23) both have this colour; the lower index
    // must win.
    QTest::addRow("two items of one colour") << QColor(31, 32, 33) << "clMenuText";
    QTest::addRow("not listed, choice kept") << QColor(10, 200, 30) << "clRed";
}

void ColorBoxTest::setSelectedChoosesTheFirstItemOfThatColour() {
    QFETCH(QColor, color);
    QFETCH(QString, chosen);

    box->setSelected(color);
    QCOMPARE(box->currentText(), chosen);
    // rgb() reduces both sides to 8-bit components, so the colour model does not matter. In the
    // row that is not listed, this also shows that selected() still goes with the kept item and
    // not with the colour passed in.
    QCOMPARE(box->selected().rgb(), box->itemData(box->currentIndex()).value<QColor>().rgb());
}

void ColorBoxTest::swatchShowsTheColour_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("color");

    QTest::addRow("standard") << "clRed" << QColor(255, 0, 0);
    QTest::addRow("light, framed") << "clCream" << QColor(255, 251, 240);
    QTest::addRow("desktop") << "clBtnFace" << QColor(61, 62, 63);
}

void ColorBoxTest::swatchShowsTheColour() {
    QFETCH(QString, name);
    QFETCH(QColor, color);

    const int index = box->findText(name);
    // findText gives -1 for a missing name, which must not go on to itemIcon.
    QVERIFY(index >= 0);
    const QIcon icon = box->itemIcon(index);
    QCOMPARE(swatchCentre(icon, box->iconSize()), color);
    const QImage image = icon.pixmap(box->iconSize()).toImage();
    // Two opposite corners stand for the frame: it is black and reaches the very edge of the
    // pixmap on all four sides.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::black));
}

void ColorBoxTest::closedBoxShowsTheChosenSwatch() {
    // The chosen colour, fuchsia, appears nowhere else in the box: count its pixels on screen.
    box->setSelected(platform::clFuchsia);
    box->resize(145, 22);
    const QImage shot = box->grab().toImage();
    int fuchsia = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // The comparison adds 1 for a match and 0 otherwise.
            fuchsia += shot.pixelColor(x, y).rgb() == platform::clFuchsia.rgb();
        }
    }
    // The 14 x 14 swatch of a 16-pixel row, less its black frame, is 12 x 12 inside.
    QVERIFY2(fuchsia >= 12 * 12, qPrintable(QString::number(fuchsia)));
}

void ColorBoxTest::rowsHaveTheItemHeight_data() {
    QTest::addColumn<int>("height");
    QTest::addRow("the layout's 16") << 16;
    // A height other than the layout's shows that the rows and swatches follow setItemHeight.
    QTest::addRow("taller, 24") << 24;
}

void ColorBoxTest::rowsHaveTheItemHeight() {
    QFETCH(int, height);

    box->setItemHeight(height);
    QCOMPARE(box->itemHeight(), height);
    QCOMPARE(box->view()->sizeHintForRow(0), height);
    // The first and last rows are both measured.
    QCOMPARE(box->view()->sizeHintForRow(box->count() - 1), height);
    // The swatch fills the row less a pixel above and below.
    const QImage swatch = box->itemIcon(0).pixmap(box->iconSize()).toImage();
    // 14 for a height of 16, and 22 for 24. QIcon does not enlarge a stored pixmap, so a swatch
    // left at its old size would fall short in the taller row.
    QCOMPARE(swatch.height(), height - 2);
}

void ColorBoxTest::followsTheDesktopsColours() {
    // Placed in a window as the program's box is; the change reaches it through the event loop.
    QWidget window;
    // The window owns this box and deletes it at the end of the test; the fixture's own box is not
    // used here.
    auto* child = new platform::ColorBox(&window);
    child->setSelected(QColor(61, 62, 63));  // clBtnFace under distinctPalette()
    const int face = child->findText(QStringLiteral("clBtnFace"));
    QPalette changed = distinctPalette();
    changed.setColor(QPalette::Button, QColor(65, 66, 67));
    QApplication::setPalette(changed);
    // A failed comparison returns early, and the guard still restores the palette for the tests
    // that follow. It needs a name: an unnamed guard would run at once.
    const auto restore = qScopeGuard([] { QApplication::setPalette(distinctPalette()); });

    // Runs the event loop and compares again until the value matches or the time runs out. The
    // checks after it do not wait, so the swatch and the selection must be up to date as soon as
    // the item's data is.
    QTRY_COMPARE(child->itemData(face).value<QColor>(), QColor(65, 66, 67));
    QCOMPARE(swatchCentre(child->itemIcon(face), child->iconSize()), QColor(65, 66, 67));
    QCOMPARE(child->selected(), QColor(65, 66, 67));
    // The choice stays with its entry, although its old colour (61, 62, 63) is no longer in the
    // list.
    QCOMPARE(child->currentText(), QStringLiteral("clBtnFace"));
}

QTEST_MAIN(ColorBoxTest)
#include "colorbox_test.moc"
