// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's file: a Windows bitmap of the whole picture under any name, written whole or not
// at all.
#include <QtTest>

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include "statistics/chartfile.h"

namespace {

// A picture with something in every corner, so that a flipped or shifted copy shows.
QImage chartLike() {
    QImage image(300, 295, QImage::Format_RGB32);
    image.fill(QColor(192, 220, 192));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((x * 7 + y * 3) % 11 == 0) {
                image.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
            }
        }
    }
    image.setPixelColor(0, 0, Qt::red);
    image.setPixelColor(299, 294, Qt::blue);
    return image;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

// The image that the file holds, read by its content whatever its name says.
QImage readByContent(const QString& path, QByteArray* format) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    *format = reader.format();
    return reader.read();
}

}  // namespace

class ChartFileTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void writesBitmap_data();
    void writesBitmap();
    void replacesExistingFile();
    void failure_data();
    void failure();

  private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void ChartFileTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void ChartFileTest::writesBitmap_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("bitmap name") << "chart.bmp";
    QTest::newRow("name of another picture type") << "chart.png";
    QTest::newRow("no extension") << "chart";
    QTest::newRow("blanks and accents") << "répartition du 3 mai.bmp";
}

void ChartFileTest::writesBitmap() {
    QFETCH(QString, name);
    const QString path = dir_->filePath(name);
    const QImage chart = chartLike();

    const stats::SaveResult result = stats::saveBitmap(chart, path);
    QVERIFY2(result.ok, qPrintable(result.reason));
    QVERIFY(result.reason.isEmpty());

    QVERIFY(contents(path).startsWith("BM"));
    QByteArray format;
    const QImage back = readByContent(path, &format);
    QCOMPARE(format, QByteArray("bmp"));
    QCOMPARE(back.size(), QSize(300, 295));
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), chart);
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

// Replaced whole without a question: nothing of a longer earlier file remains at its end.
void ChartFileTest::replacesExistingFile() {
    const QString path = dir_->filePath("chart.bmp");
    writeFile(path, QByteArray(1 << 20, 'x'));
    QVERIFY(stats::saveBitmap(chartLike(), path).ok);

    const QString fresh = dir_->filePath("fresh.bmp");
    QVERIFY(stats::saveBitmap(chartLike(), fresh).ok);
    QCOMPARE(contents(path), contents(fresh));
}

void ChartFileTest::failure_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");  // a file of that name is there before the save

    QTest::newRow("folder that does not exist") << "missing/chart.bmp" << false;
    QTest::newRow("name of a folder") << "folder" << false;
    // No temporary file can be made beside a name this long (its name would pass the system's
    // limit), so the save must fail without touching the file in place.
    QTest::newRow("no room for a temporary file") << QString(250, 'c') << true;
}

void ChartFileTest::failure() {
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    const QString path = dir_->filePath(name);
    const QByteArray earlier = "an earlier chart";
    if (existing) {
        writeFile(path, earlier);
    }
    const QStringList before = QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden);

    const stats::SaveResult result = stats::saveBitmap(chartLike(), path);
    QVERIFY(!result.ok);
    QVERIFY2(!result.reason.isEmpty(), "the report says why");
    if (existing) {
        QCOMPARE(contents(path), earlier);
    }
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden), before);
}

QTEST_MAIN(ChartFileTest)
#include "chartfile_test.moc"
