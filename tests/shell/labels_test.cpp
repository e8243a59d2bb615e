// SPDX-License-Identifier: GPL-3.0-or-later
// The window's texts whole in their designed places with the fonts that fontconfig offers:
// the package test runs it with only the fonts of the package's dependencies.
#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

#include "window_fixture.h"

class LabelsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void textsFitTheirPlaces_data();
    void textsFitTheirPlaces();

  private:
    std::unique_ptr<TForm1> form;
};

void LabelsTest::initTestCase() {
    form = wintest::openWindow();
    QVERIFY(form);
}

void LabelsTest::textsFitTheirPlaces_data() {
    QTest::addColumn<QString>("name");

    // Every text of the right-hand panel, where the places are narrowest.
    for (const char* name :
         {"Label1", "Label2", "etikmin", "etikmax", "etikmass", "etikastero", "comstart"}) {
        QTest::addRow("%s", name) << name;
    }
}

// A wrapped text must keep each of its words on one line and all its lines inside the place;
// a text on one line must keep its whole width.
void LabelsTest::textsFitTheirPlaces() {
    QFETCH(QString, name);

    auto* widget = form->findChild<QWidget*>(name);
    QVERIFY(widget);
    QString text;
    QRect place;
    int flags = Qt::AlignHCenter | Qt::AlignTop;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
        place = label->contentsRect();
        flags |= label->wordWrap() ? Qt::TextWordWrap : 0;
    } else {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        QVERIFY(button);
        text = button->text();
        place = button->contentsRect();
    }
    const QFontMetrics metrics(widget->font());
    const QRect needed = metrics.boundingRect(place, flags, text);
    const QString face = QFontInfo(widget->font()).family();
    for (const QString& word : text.split(u' ')) {
        QVERIFY2(metrics.horizontalAdvance(word) <= place.width(),
                 qPrintable(QStringLiteral("« %1 » is %2 pixels wide in %3, its place %4")
                                .arg(word)
                                .arg(metrics.horizontalAdvance(word))
                                .arg(face)
                                .arg(place.width())));
    }
    QVERIFY2(needed.width() <= place.width() && needed.height() <= place.height(),
             qPrintable(QStringLiteral("« %1 » needs %2 x %3 pixels in %4, its place is %5 x %6")
                            .arg(text)
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(face)
                            .arg(place.width())
                            .arg(place.height())));
}

QTEST_MAIN(LabelsTest)
#include "labels_test.moc"
