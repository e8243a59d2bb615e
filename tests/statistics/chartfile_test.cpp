// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's file: a Windows bitmap of the whole picture under any name, written whole or not
// at all through a temporary beside it, in place where none can be made there or where the
// target is a pipe; the system's reason for a failure, in French.
#include <QtTest>

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <optional>
#include <thread>

#include "statistics/chartfile.h"
#include "statistics/locked_folder.h"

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

// The bitmap that saveBitmap writes for the image, made apart from it.
QByteArray bitmapOf(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "BMP").write(image);
    return data;
}

// Files this process writes may not grow past `bytes` while the object lives; a write past it
// fails with EFBIG instead of ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace

class ChartFileTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void writesBitmap_data();
    void writesBitmap();
    void replacesExistingFile_data();
    void replacesExistingFile();
    void writesIntoAPipe();
    void failure_data();
    void failure();
    void systemError();
    void reasonInFrench_data();
    void reasonInFrench();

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
    // Legal, though a temporary named after it would pass the system's limit of 255.
    QTest::newRow("name too long for a temporary beside it") << QString(250, 'c');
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

void ChartFileTest::replacesExistingFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folderLocked");  // the folder takes no new file

    QTest::newRow("through a temporary beside it") << "chart.bmp" << false;
    QTest::newRow("name too long for a temporary: in place") << QString(250, 'c') << false;
    QTest::newRow("folder that cannot be written: in place") << "chart.bmp" << true;
}

// Replaced whole without a question: nothing of a longer earlier file remains at its end.
void ChartFileTest::replacesExistingFile() {
    QFETCH(QString, name);
    QFETCH(bool, folderLocked);
    QVERIFY(QDir(dir_->path()).mkdir("saves"));
    const QString folder = dir_->filePath("saves");
    const QString path = folder + "/" + name;
    writeFile(path, QByteArray(1 << 20, 'x'));
    std::unique_ptr<stattest::Locked> lock;
    if (folderLocked) {
        lock = std::make_unique<stattest::Locked>(folder);
        if (!lock->locked()) {
            QSKIP(qPrintable(lock->why()));
        }
        QVERIFY2(!QFile(folder + "/probe").open(QIODevice::WriteOnly), "the folder is locked");
    }

    const stats::SaveResult result = stats::saveBitmap(chartLike(), path);
    lock.reset();
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(contents(path), bitmapOf(chartLike()));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{name});
}

// A pipe (or a device) named as the file is written into; a rename would replace it with a
// plain file, for every program that uses it.
void ChartFileTest::writesIntoAPipe() {
    const QString path = dir_->filePath("pipe");
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QByteArray expected = bitmapOf(chartLike());

    // Held open for reading and writing, the pipe never blocks the writer's open; what comes
    // through is read until the whole bitmap has come or nothing more comes for two seconds.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QByteArray received;
    std::thread reader([&] {
        char chunk[65536];
        pollfd p{fd, POLLIN, 0};
        while (received.size() < expected.size() && poll(&p, 1, 2000) > 0) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                received.append(chunk, n);
            }
        }
    });
    const stats::SaveResult result = stats::saveBitmap(chartLike(), path);
    reader.join();
    ::close(fd);

    QVERIFY2(result.ok, qPrintable(result.reason));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QVERIFY2(S_ISFIFO(st.st_mode), "still a pipe");
    QCOMPARE(received, expected);
}

void ChartFileTest::failure_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("locked");    // "", "folder" or "file": may not be written
    QTest::addColumn<bool>("existing");     // a file of that name is there before the save
    QTest::addColumn<bool>("sizeLimited");  // no file may grow past 1000 bytes
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder that does not exist")
        << "missing/chart.bmp"
        << "" << false << false << "Le dossier n'existe pas.";
    QTest::newRow("a file's name as the folder")
        << "file/chart.bmp"
        << "" << false << false << "Le dossier n'existe pas.";
    QTest::newRow("name of a folder") << "folder"
                                      << "" << false << false << "Ce nom est celui d'un dossier.";
    QTest::newRow("name too long for the system")
        << QString(256, 'c') << "" << false << false << "Nom de fichier trop long.";
    QTest::newRow("new file in a folder that cannot be written")
        << "saves/chart.bmp"
        << "folder" << false << false << "Permission refusée.";
    QTest::newRow("file that cannot be written, kept")
        << "saves/chart.bmp"
        << "file" << true << false << "Permission refusée.";
    // The folder is there: the system refuses to make a file in it.
    QTest::newRow("a folder that takes no file (/proc)")
        << "/proc/chart.bmp"
        << "" << false << false << "Le système refuse de créer un fichier dans ce dossier.";
    QTest::newRow("a full disk (/dev/full)")
        << "/dev/full"
        << "" << false << false << "Plus de place sur le disque.";
    // The write stops short, as on a disk that fills up during it; the earlier file stays.
    QTest::newRow("the system's limit on a file's size, earlier file kept")
        << "chart.bmp"
        << "" << true << true << "Le fichier dépasserait la taille permise.";
}

void ChartFileTest::failure() {
    QFETCH(QString, name);
    QFETCH(QString, locked);
    QFETCH(bool, existing);
    QFETCH(bool, sizeLimited);
    QFETCH(QString, reason);
    QDir dir(dir_->path());
    QVERIFY(dir.mkdir("folder"));
    QVERIFY(dir.mkdir("saves"));
    writeFile(dir_->filePath("file"), "a file");
    // A name from the root is taken as it is: the system's own folders and devices.
    const QString path = QDir(dir_->path()).filePath(name);
    const QByteArray earlier = "an earlier chart";
    if (existing) {
        writeFile(path, earlier);
    }
    std::unique_ptr<stattest::Locked> lock;
    if (!locked.isEmpty()) {
        lock =
            std::make_unique<stattest::Locked>(locked == "folder" ? dir_->filePath("saves") : path);
        if (!lock->locked()) {
            QSKIP(qPrintable(lock->why()));
        }
    }
    const auto everything = [&] {
        QStringList all;
        QDirIterator it(dir_->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            all << it.next();
        }
        all.sort();
        return all;
    };
    const QStringList before = everything();

    std::optional<FileSizeLimit> limit;
    if (sizeLimited) {
        limit.emplace(1000);
    }
    const stats::SaveResult result = stats::saveBitmap(chartLike(), path);
    limit.reset();
    lock.reset();
    QVERIFY(!result.ok);
    QCOMPARE(result.reason, reason);
    if (existing) {
        QCOMPARE(contents(path), earlier);
    }
    QCOMPARE(everything(), before);
}

// Qt hands the system's error on as its text: the number is found again from it.
void ChartFileTest::systemError() {
    for (int error : {EACCES, ENOENT, ENOSPC, EFBIG, EIO}) {
        QCOMPARE(stats::systemError(qt_error_string(error)), error);
    }
    QCOMPARE(stats::systemError("Unknown error"), 0);
    QCOMPARE(stats::systemError(QString()), 0);
}

void ChartFileTest::reasonInFrench_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("name");  // the file, in the test's folder
    QTest::addColumn<QString>("french");

    QTest::newRow("permission denied") << EACCES << "chart.bmp"
                                       << "Permission refusée.";
    QTest::newRow("operation not permitted") << EPERM << "chart.bmp"
                                             << "Permission refusée.";
    QTest::newRow("no space left") << ENOSPC << "chart.bmp"
                                   << "Plus de place sur le disque.";
    QTest::newRow("quota exceeded") << EDQUOT << "chart.bmp"
                                    << "Plus de place sur le disque.";
    QTest::newRow("missing folder") << ENOENT << "missing/chart.bmp"
                                    << "Le dossier n'existe pas.";
    QTest::newRow("no such file in a folder that is there")
        << ENOENT << "chart.bmp"
        << "Le système refuse de créer un fichier dans ce dossier.";
    QTest::newRow("not a folder") << ENOTDIR << "chart.bmp"
                                  << "Le dossier n'existe pas.";
    QTest::newRow("read-only file system") << EROFS << "chart.bmp"
                                           << "Système de fichiers en lecture seule.";
    QTest::newRow("input/output error") << EIO << "chart.bmp"
                                        << "Erreur d'entrée-sortie sur le disque.";
    QTest::newRow("a rare error: its number and the system's text")
        << EXDEV << "chart.bmp"
        << QString("Erreur du système n° %1 : %2.").arg(EXDEV).arg(qt_error_string(EXDEV));
}

void ChartFileTest::reasonInFrench() {
    QFETCH(int, error);
    QFETCH(QString, name);
    QFETCH(QString, french);
    QCOMPARE(stats::reasonInFrench(error, dir_->filePath(name)), french);
}

QTEST_MAIN(ChartFileTest)
#include "chartfile_test.moc"
