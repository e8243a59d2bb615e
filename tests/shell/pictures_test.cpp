// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own pictures: the logo's bitmap format and background corners, the icon's format,
// and the PNG twin of the icon showing the same picture.
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray readResource(const char* name) {
    QFile file(QStringLiteral(ASTEROIDES_RESOURCES_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Little-endian field of a Windows file header; -1 when the file is too short to hold it.
qint64 field(const QByteArray& data, int offset, int size) {
    if (offset < 0 || offset + size > data.size())
        return -1;
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + offset;
    switch (size) {
        case 1:
            return *p;
        case 2:
            return qFromLittleEndian<quint16>(p);
        default:
            return qFromLittleEndian<qint32>(p);
    }
}

constexpr int kLogoWidth = 46, kLogoHeight = 45;
const QRgb kLogoBackground = qRgb(212, 208, 200);

// Pixel (x, y) of the logo read straight from the file: rows stored bottom first, BGR, each row
// padded to a multiple of 4 bytes. Independent of Qt's reader, so the two can check each other.
QRgb logoPixel(const QByteArray& bmp, int x, int y) {
    const int stride = (kLogoWidth * 3 + 3) & ~3;
    const int at = int(field(bmp, 10, 4)) + (kLogoHeight - 1 - y) * stride + 3 * x;
    return qRgb(int(field(bmp, at + 2, 1)), int(field(bmp, at + 1, 1)), int(field(bmp, at, 1)));
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT
  private slots:
    void headerFields_data();
    void headerFields();
    void logoCornersHoldTheBackground_data();
    void logoCornersHoldTheBackground();
    void logoIsStoredBottomRowFirst();
    void logoIsDrawn();
    void iconLoadsAt32();
    void pngShowsTheIcon();
    void desktopIconsAtTheirSizes_data();
    void desktopIconsAtTheirSizes();
};

void PicturesTest::headerFields_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("expected");

    const int stride = (kLogoWidth * 3 + 3) & ~3;
    QTest::addRow("bmp: signature BM") << QByteArray("mivask.bmp") << 0 << 2 << qint64(0x4D42);
    QTest::addRow("bmp: file size")
        << QByteArray("mivask.bmp") << 2 << 4 << qint64(54 + stride * kLogoHeight);
    QTest::addRow("bmp: pixels after the headers")
        << QByteArray("mivask.bmp") << 10 << 4 << qint64(54);
    QTest::addRow("bmp: info header") << QByteArray("mivask.bmp") << 14 << 4 << qint64(40);
    QTest::addRow("bmp: width") << QByteArray("mivask.bmp") << 18 << 4 << qint64(kLogoWidth);
    QTest::addRow("bmp: positive height, bottom row first")
        << QByteArray("mivask.bmp") << 22 << 4 << qint64(kLogoHeight);
    QTest::addRow("bmp: one plane") << QByteArray("mivask.bmp") << 26 << 2 << qint64(1);
    QTest::addRow("bmp: 24 bits per pixel") << QByteArray("mivask.bmp") << 28 << 2 << qint64(24);
    QTest::addRow("bmp: uncompressed") << QByteArray("mivask.bmp") << 30 << 4 << qint64(0);

    // Icon directory, its one entry, then the image's own info header at offset 22.
    QTest::addRow("ico: reserved") << QByteArray("icon.ico") << 0 << 2 << qint64(0);
    QTest::addRow("ico: type icon") << QByteArray("icon.ico") << 2 << 2 << qint64(1);
    QTest::addRow("ico: one image") << QByteArray("icon.ico") << 4 << 2 << qint64(1);
    QTest::addRow("ico: entry width") << QByteArray("icon.ico") << 6 << 1 << qint64(32);
    QTest::addRow("ico: entry height") << QByteArray("icon.ico") << 7 << 1 << qint64(32);
    QTest::addRow("ico: entry 16 colours") << QByteArray("icon.ico") << 8 << 1 << qint64(16);
    QTest::addRow("ico: entry 4 bits") << QByteArray("icon.ico") << 12 << 2 << qint64(4);
    QTest::addRow("ico: image size: header, palette, pixels, mask")
        << QByteArray("icon.ico") << 14 << 4 << qint64(40 + 16 * 4 + 32 * 16 + 32 * 4);
    QTest::addRow("ico: image offset") << QByteArray("icon.ico") << 18 << 4 << qint64(22);
    QTest::addRow("ico: image width") << QByteArray("icon.ico") << 26 << 4 << qint64(32);
    QTest::addRow("ico: image height, pixels and mask")
        << QByteArray("icon.ico") << 30 << 4 << qint64(64);
    QTest::addRow("ico: image 4 bits") << QByteArray("icon.ico") << 36 << 2 << qint64(4);
    QTest::addRow("ico: image uncompressed") << QByteArray("icon.ico") << 38 << 4 << qint64(0);
}

void PicturesTest::headerFields() {
    QFETCH(QByteArray, file);
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(qint64, expected);
    const QByteArray data = readResource(file.constData());
    QVERIFY2(!data.isEmpty(), file.constData());
    QCOMPARE(field(data, offset, size), expected);
}

void PicturesTest::logoCornersHoldTheBackground_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addRow("top left") << 0 << 0;
    QTest::addRow("top right") << kLogoWidth - 1 << 0;
    QTest::addRow("bottom left") << 0 << kLogoHeight - 1;
    QTest::addRow("bottom right") << kLogoWidth - 1 << kLogoHeight - 1;
}

void PicturesTest::logoCornersHoldTheBackground() {
    QFETCH(int, x);
    QFETCH(int, y);
    const QByteArray bmp = readResource("mivask.bmp");
    QCOMPARE(logoPixel(bmp, x, y), kLogoBackground);
    QImage image;
    QVERIFY(image.loadFromData(bmp, "BMP"));
    QCOMPARE(image.pixel(x, y), kLogoBackground);
}

// Qt's reader and the raw rows agree pixel for pixel only if the rows are where a BMP reader
// expects them; the drawing is not symmetric top to bottom, so a flipped file fails here.
void PicturesTest::logoIsStoredBottomRowFirst() {
    const QByteArray bmp = readResource("mivask.bmp");
    QImage image;
    QVERIFY(image.loadFromData(bmp, "BMP"));
    QCOMPARE(image.size(), QSize(kLogoWidth, kLogoHeight));
    QImage flipped = image.mirrored(false, true);
    QVERIFY2(flipped != image, "the logo must not read the same upside down");
    for (int y = 0; y < kLogoHeight; ++y)
        for (int x = 0; x < kLogoWidth; ++x) QCOMPARE(logoPixel(bmp, x, y), image.pixel(x, y));
}

// The logo is shown 45 wide with its background left out: something must remain, inside the
// 45 columns that show.
void PicturesTest::logoIsDrawn() {
    QImage image;
    QVERIFY(image.load(QStringLiteral(ASTEROIDES_RESOURCES_DIR "/mivask.bmp")));
    int drawn = 0;
    for (int y = 0; y < kLogoHeight; ++y)
        for (int x = 0; x < kLogoWidth - 1; ++x) drawn += image.pixel(x, y) != kLogoBackground;
    QVERIFY2(drawn > 200, qPrintable(QString::number(drawn)));
}

void PicturesTest::iconLoadsAt32() {
    QImage icon;
    QVERIFY(icon.load(QStringLiteral(ASTEROIDES_RESOURCES_DIR "/icon.ico"), "ICO"));
    QCOMPARE(icon.size(), QSize(32, 32));
}

// The window icon comes from the PNG; the Windows build takes the ICO. Both must show one picture,
// transparent pixels included (compared premultiplied, where every transparent pixel is 0).
void PicturesTest::pngShowsTheIcon() {
    QImage ico, png;
    QVERIFY(ico.load(QStringLiteral(ASTEROIDES_RESOURCES_DIR "/icon.ico"), "ICO"));
    QVERIFY(png.load(QStringLiteral(ASTEROIDES_RESOURCES_DIR "/icon.png"), "PNG"));
    QCOMPARE(png.size(), QSize(32, 32));
    ico = ico.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    png = png.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int transparent = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            QCOMPARE(png.pixel(x, y), ico.pixel(x, y));
            transparent += qAlpha(png.pixel(x, y)) == 0;
        }
    }
    QVERIFY2(transparent > 0 && transparent < 32 * 32 / 2, "round icon: transparent corners only");
}

void PicturesTest::desktopIconsAtTheirSizes_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 32, 48, 64, 128, 256}) QTest::addRow("%dx%d", size, size) << size;
}

// A desktop looks an icon up by the folder's size: the picture must have that size, a round sky
// with transparent corners, and the Sun opaque at its centre.
void PicturesTest::desktopIconsAtTheirSizes() {
    QFETCH(int, size);
    QImage icon;
    QVERIFY(icon.load(
        QStringLiteral(ASTEROIDES_RESOURCES_DIR "/hicolor/%1x%1/apps/" ASTEROIDES_APP_ID ".png")
            .arg(size),
        "PNG"));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(size - 1, size - 1)), 0);
    const QRgb centre = icon.pixel(size / 2, size / 2);
    QCOMPARE(qAlpha(centre), 255);
    QVERIFY2(qRed(centre) > 200 && qGreen(centre) > 150 && qBlue(centre) < 200, "the Sun");
}

QTEST_GUILESS_MAIN(PicturesTest)
#include "pictures_test.moc"
