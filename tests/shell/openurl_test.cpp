// SPDX-License-Identifier: GPL-3.0-or-later
// Handing the home page and the help page to the desktop: the "http://" rule, the 255-character
// limit, the help path read at each call, a directory name that a shell would misread, and the
// box that says why a page could not be opened.
#include "shell/openurl.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "shell/unit3.h"

namespace {

// Stands in for the desktop: records what it was asked to open and answers as told.
struct FakeDesktop {
    QList<QUrl> opened;
    bool accepts = true;
    void install() {
        shell::setDesktopCall([this](const QUrl& url) {
            opened.append(url);
            return accepts;
        });
    }
};

// Restores the current directory, which the help path reads, whatever a test does to it.
struct CurrentDirGuard {
    QString saved = QDir::currentPath();
    ~CurrentDirGuard() { QDir::setCurrent(saved); }
};

QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// A directory name that a command line would split, unquote or run: spaces, both quotes, ';',
// a command substitution, back quotes, a pipe and an ampersand.
const QString kHostileName =
    QStringLiteral("a b 'c' \"d\"; touch marker; $(touch marker) `touch marker` |touch marker& #");

bool createFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>\n") > 0;
}

}  // namespace

// Receives what QDesktopServices::openUrl hands to a registered handler.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class OpenUrlTest : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { shell::setDesktopCall({}); }

    void openurl_data();
    void openurl();
    void homePageHasNoScheme();
    void defaultCallIsQDesktopServices();

    void helpPath_data();
    void helpPath();
    void helpPathFollowsTheCurrentDirectory();
    void hostileDirectoryNameReachesTheFile();
    void refusalIsReported_data();
    void refusalIsReported();
    void realDesktopRunsNothing();
    void realDesktopWithoutOpener();
};

void OpenUrlTest::openurl_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("desktopAccepts");
    QTest::addColumn<QString>("handedOver");  // empty: nothing may be opened
    QTest::addColumn<bool>("result");

    const QString wiki = QStringLiteral("fr.wikipedia.org/wiki/Lacunes_de_Kirkwood");
    QTest::addRow("no scheme: http:// in front")
        << wiki << true << QStringLiteral("http://") + wiki << true;
    QTest::addRow("http:// already there")
        << QStringLiteral("http://") + wiki << true << QStringLiteral("http://") + wiki << true;
    QTest::addRow("HTTP:// in capitals: no second prefix")
        << QStringLiteral("HTTP://") + wiki << true << QStringLiteral("HTTP://") + wiki << true;
    QTest::addRow("hTtP:// mixed case")
        << QStringLiteral("hTtP://") + wiki << true << QStringLiteral("hTtP://") + wiki << true;
    QTest::addRow("http:// further in: no prefix")
        << QStringLiteral("example.org/go?to=http://x") << true
        << QStringLiteral("example.org/go?to=http://x") << true;
    QTest::addRow("https:// passed on unchanged")
        << QStringLiteral("https://") + wiki << true << QStringLiteral("https://") + wiki << true;
    QTest::addRow("HTTPS:// in capitals passed on unchanged")
        << QStringLiteral("HTTPS://") + wiki << true << QStringLiteral("HTTPS://") + wiki << true;
    QTest::addRow("https:// further in: prefixed")
        << QStringLiteral("example.org/go?to=https://x") << true
        << QStringLiteral("http://example.org/go?to=https://x") << true;
    QTest::addRow("desktop refuses: false")
        << wiki << false << QStringLiteral("http://") + wiki << false;

    // The limit counts the prefix: 248 characters become 255 with "http://".
    const QString host248 = QStringLiteral("example.org/") + QString(236, QLatin1Char('a'));
    QTest::addRow("255 characters with the prefix: opened")
        << host248 << true << QStringLiteral("http://") + host248 << true;
    QTest::addRow("256 characters with the prefix: refused")
        << host248 + QLatin1Char('b') << true << QString() << false;
    QTest::addRow("255 characters with http:// of its own: opened")
        << QStringLiteral("http://") + host248 << true << QStringLiteral("http://") + host248
        << true;
    QTest::addRow("256 characters https://: refused")
        << QStringLiteral("https://") + host248 << true << QString() << false;
}

void OpenUrlTest::openurl() {
    QFETCH(QString, address);
    QFETCH(bool, desktopAccepts);
    QFETCH(QString, handedOver);
    QFETCH(bool, result);

    FakeDesktop desktop;
    desktop.accepts = desktopAccepts;
    desktop.install();
    QCOMPARE(shell::openurl(address), result);
    if (handedOver.isEmpty()) {
        QVERIFY(desktop.opened.isEmpty());
        return;
    }
    QCOMPARE(desktop.opened.size(), 1);
    // QUrl writes scheme and host in lower case; the address is the same either way.
    QCOMPARE(desktop.opened.first(), QUrl(handedOver));
}

void OpenUrlTest::homePageHasNoScheme() {
    QCOMPARE(QString::fromUtf8(shell::homePage),
             QStringLiteral("fr.wikipedia.org/wiki/Lacunes_de_Kirkwood"));
    FakeDesktop desktop;
    desktop.install();
    QVERIFY(shell::openurl(QString::fromUtf8(shell::homePage)));
    QCOMPARE(desktop.opened.value(0).scheme(), QStringLiteral("http"));
    QCOMPARE(desktop.opened.value(0).host(), QStringLiteral("fr.wikipedia.org"));
    QCOMPARE(desktop.opened.value(0).path(), QStringLiteral("/wiki/Lacunes_de_Kirkwood"));
}

// Without an injected call both commands go through QDesktopServices, whose handlers catch them.
void OpenUrlTest::defaultCallIsQDesktopServices() {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    const bool opened = shell::openurl(QString::fromUtf8(shell::homePage));
#ifndef _WIN32  // the help page goes through the shell there
    shell::openHelpPage();
#endif
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QVERIFY(opened);
    QCOMPARE(recorder.opened.value(0),
             QUrl(QStringLiteral("http://fr.wikipedia.org/wiki/Lacunes_de_Kirkwood")));
#ifndef _WIN32
    QCOMPARE(recorder.opened.size(), 2);
    QCOMPARE(recorder.opened.value(1).toLocalFile(), shell::helpPagePath());
#endif
}

void OpenUrlTest::helpPath_data() {
    QTest::addColumn<bool>("atRoot");
    QTest::addRow("normal directory") << false;
    QTest::addRow("root: two separators in a row") << true;
}

void OpenUrlTest::helpPath() {
    QFETCH(bool, atRoot);
    CurrentDirGuard guard;
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString dir = atRoot ? QDir::rootPath() : temp.path();
    QVERIFY(QDir::setCurrent(dir));

    // The root path already ends with a separator, so the joined path repeats it.
    const QString expected = QDir::toNativeSeparators(QDir::currentPath() + "/aide.htm");
    QCOMPARE(shell::helpPagePath(), expected);
    if (atRoot)
        QVERIFY(expected.endsWith(QDir::separator() + QString(QDir::separator()) + "aide.htm"));

    FakeDesktop desktop;
    desktop.install();
    desktop.accepts = false;  // a refusal changes nothing and shows nothing
    shell::openHelpPage();
    QCOMPARE(desktop.opened.size(), 1);
    const QUrl url = desktop.opened.first();
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), QDir::fromNativeSeparators(expected));
    if (atRoot) {
        // Read as "file://aide.htm" the doubled separator would make a network host.
        QCOMPARE(url.host(), QString());
    } else {
        QVERIFY(createFile(temp.filePath("aide.htm")));
        QCOMPARE(canonical(url.toLocalFile()), canonical(temp.filePath("aide.htm")));
    }
}

// A file dialog may move the current directory between two clicks: each click reads it afresh.
void OpenUrlTest::helpPathFollowsTheCurrentDirectory() {
    CurrentDirGuard guard;
    QTemporaryDir first, second;
    QVERIFY(first.isValid() && second.isValid());
    FakeDesktop desktop;
    desktop.install();

    QVERIFY(QDir::setCurrent(first.path()));
    shell::openHelpPage();
    QVERIFY(QDir::setCurrent(second.path()));
    shell::openHelpPage();

    QCOMPARE(desktop.opened.size(), 2);
    QCOMPARE(canonical(QFileInfo(desktop.opened[0].toLocalFile()).path()), canonical(first.path()));
    QCOMPARE(canonical(QFileInfo(desktop.opened[1].toLocalFile()).path()),
             canonical(second.path()));
}

void OpenUrlTest::hostileDirectoryNameReachesTheFile() {
    CurrentDirGuard guard;
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(QDir(temp.path()).mkdir(kHostileName));
    const QString dir = temp.filePath(kHostileName);
    QVERIFY(createFile(dir + "/aide.htm"));
    QVERIFY(QDir::setCurrent(dir));

    FakeDesktop desktop;
    desktop.install();
    shell::openHelpPage();
    QCOMPARE(desktop.opened.size(), 1);
    QCOMPARE(canonical(desktop.opened.first().toLocalFile()), canonical(dir + "/aide.htm"));
    QVERIFY(!QFile::exists(temp.filePath("marker")));
    QVERIFY(!QFile::exists(dir + "/marker"));
}

namespace {

// What a modal message box said, read and closed as soon as it is up; empty if none came.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

BoxSeen closeNextBox(const std::function<void()>& action) {
    BoxSeen seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll.stop();
            seen = {box->windowTitle(), box->text(), box->icon()};
            box->accept();
        }
    });
    poll.start();
    action();
    return seen;
}

// Puts a folder holding only what is asked first in PATH, for as long as the object lives.
struct PathGuard {
    QByteArray saved = qgetenv("PATH");
    explicit PathGuard(const QString& only) { qputenv("PATH", only.toLocal8Bit()); }
    ~PathGuard() { qputenv("PATH", saved); }
};

// Why a run of the platform's own route to the desktop is not taken here, or nothing when it is.
// It needs an X server and is taken only as its own CTest entry under xvfb-run, which sets
// ASTEROIDES_STUB_DESKTOP; Windows hands the pages to the shell's own call instead.
const char* realDesktopSkipped() {
#ifdef _WIN32
    return "the pages go through the shell's own call on Windows";
#else
    return qEnvironmentVariableIsEmpty("ASTEROIDES_STUB_DESKTOP")
               ? "runs as its own CTest entry under xvfb-run"
               : nullptr;
#endif
}

// The folder of a run of the platform's own route, which comes back as the current directory
// after it.
struct RealDesktopRun {
    CurrentDirGuard guard;
    QTemporaryDir temp;
};

}  // namespace

void OpenUrlTest::refusalIsReported_data() {
    QTest::addColumn<QString>("command");  // "help" or "logo"
    QTest::addColumn<bool>("accepts");     // the desktop takes the page
    QTest::addColumn<bool>("helpPage");    // aide.htm lies in the current directory
    QTest::addColumn<bool>("opener");      // an xdg-open on PATH
    QTest::addColumn<QString>("why");      // empty: no box

    const QString noOpener = QStringLiteral(
        "Aucun programme ne peut l'ouvrir : xdg-open (paquet xdg-utils) n'est pas installé.");
    const QString refused = QStringLiteral("Le bureau ne l'a confiée à aucun programme.");
    QTest::addRow("help page taken: no box") << "help" << true << true << true << "";
    QTest::addRow("home page taken: no box") << "logo" << true << true << true << "";
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QTest::addRow("help page, no opener installed") << "help" << false << true << false << noOpener;
    QTest::addRow("home page, no opener installed") << "logo" << false << true << false << noOpener;
#endif
    QTest::addRow("help page refused by the opener") << "help" << false << true << true << refused;
    QTest::addRow("home page refused by the opener") << "logo" << false << true << true << refused;
    QTest::addRow("no help page in the current directory")
        << "help" << false << false << true << "Le fichier n'existe pas.";
}

// "?" and the logo on the main window: a page the desktop does not take is reported in the
// program's error box, naming the page and saying why.
void OpenUrlTest::refusalIsReported() {
    QFETCH(QString, command);
    QFETCH(bool, accepts);
    QFETCH(bool, helpPage);
    QFETCH(bool, opener);
    QFETCH(QString, why);

    CurrentDirGuard guard;
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(QDir(temp.path()).mkdir("bin"));
    if (opener) {
        QFile stub(temp.filePath("bin/xdg-open"));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\nexit 1\n");
        stub.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    PathGuard path(temp.filePath("bin"));
    if (helpPage) {
        QVERIFY(createFile(temp.filePath("aide.htm")));
    }
    QVERIFY(QDir::setCurrent(temp.path()));
    FakeDesktop desktop;
    desktop.accepts = accepts;
    desktop.install();
    TForm1 form;

    const BoxSeen box = closeNextBox([&] {
        if (command == "help") {
            form.comhelpbClick();
        } else {
            form.onrobclick();
        }
    });
    QCOMPARE(desktop.opened.size(), 1);
    if (why.isEmpty()) {
        QVERIFY2(box.text.isEmpty(), qPrintable(box.text));
        return;
    }
    QCOMPARE(box.title, QStringLiteral("Astéroïdes"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    const QString what =
        command == "help"
            ? QStringLiteral("Impossible d'ouvrir la page d'aide « %1 ».")
                  .arg(shell::helpPagePath())
            : QStringLiteral(
                  "Impossible d'ouvrir la page « http://fr.wikipedia.org/wiki/Lacunes_de_Kirkwood "
                  "».");
    QCOMPARE(box.text, what + "\n" + why);
}

// The platform's own route to the desktop, through a stand-in "xdg-open" that writes down its
// arguments: the path must arrive as one argument naming the file, and nothing in the name may run.
void OpenUrlTest::realDesktopRunsNothing() {
    if (const char* why = realDesktopSkipped())
        QSKIP(why);
    RealDesktopRun run;
    QVERIFY(run.temp.isValid());
    const QString log = run.temp.filePath("xdg-open.log");
    QVERIFY(QDir(run.temp.path()).mkdir("bin"));
    {
        QFile stub(run.temp.filePath("bin/xdg-open"));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write(
            "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$ASTEROIDES_STUB_LOG.part\"\n"
            "mv \"$ASTEROIDES_STUB_LOG.part\" \"$ASTEROIDES_STUB_LOG\"\n");
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("ASTEROIDES_STUB_LOG", log.toLocal8Bit());
    qputenv("PATH", (run.temp.filePath("bin") + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());

    QVERIFY(QDir(run.temp.path()).mkdir(kHostileName));
    const QString dir = run.temp.filePath(kHostileName);
    QVERIFY(createFile(dir + "/aide.htm"));
    QVERIFY(QDir::setCurrent(dir));

    shell::openHelpPage();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 10000);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split('\n');
    QCOMPARE(lines.value(0), QStringLiteral("1"));  // one argument
    const QUrl url(lines.value(1));
    QVERIFY2(url.isLocalFile(), qPrintable(lines.value(1)));
    QCOMPARE(canonical(url.toLocalFile()), canonical(dir + "/aide.htm"));
    QTest::qWait(200);  // anything the name could have started has had time to run
    QVERIFY(!QFile::exists(run.temp.filePath("marker")));
    QVERIFY(!QFile::exists(dir + "/marker"));

    file.close();
    QVERIFY(QFile::remove(log));
    QVERIFY(shell::openurl(QString::fromUtf8(shell::homePage)));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 10000);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(file.readAll()),
             QStringLiteral("1\nhttp://fr.wikipedia.org/wiki/Lacunes_de_Kirkwood\n"));
}

// The platform's own route with no opener installed: both commands are refused, so that the
// window can say why.
void OpenUrlTest::realDesktopWithoutOpener() {
    if (const char* why = realDesktopSkipped())
        QSKIP(why);
    RealDesktopRun run;
    QVERIFY(run.temp.isValid());
    QVERIFY(createFile(run.temp.filePath("aide.htm")));
    QVERIFY(QDir::setCurrent(run.temp.path()));
    // No program at all on PATH, and no browser named by the environment.
    PathGuard path(run.temp.filePath("no-such-folder"));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    QVERIFY(!shell::openHelpPage());
    QVERIFY(!shell::openurl(QString::fromUtf8(shell::homePage)));
}

QTEST_MAIN(OpenUrlTest)
#include "openurl_test.moc"
