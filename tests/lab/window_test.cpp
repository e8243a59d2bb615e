// SPDX-License-Identifier: GPL-3.0-or-later
// The laboratory's window on the real widgets (offscreen): its refusals as a table, a run that
// pauses, resumes and starts again, the saved figure's words, and memory that cannot be had.
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <map>
#include <optional>

#include "lab/address_limit.h"
#include "lab/density.h"
#include "lab/framebuilder.h"
#include "lab/labwindow.h"
#include "lab/shade.h"
#include "plot/svg_texts.h"
#include "statistics/locked_folder.h"

namespace {

// A small run, quick on any machine and under the sanitizers.
void smallRun(lab::LabWindow& w, int count = 1000) {
    w.settings->count->setValue(count);
    w.settings->rmin->setValue(60);
    w.settings->rmax->setValue(160);
    w.settings->seed->setText(QStringLiteral("2"));
}

// Waits for a frame that `wanted` accepts; false after `ms`.
template <class Wanted>
bool waitForFrame(lab::LabWindow& w, Wanted wanted, int ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (w.lastFrame() && wanted(*w.lastFrame())) {
            return true;
        }
        QTest::qWait(10);
    }
    return false;
}

}  // namespace

class LabWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void refusals_data();
    void refusals();
    void saveRefusals_data();
    void saveRefusals();
    void proposedSaveName_data();
    void proposedSaveName();
    void pauseResumeAndStartAgain();
    void savedFigureInFrench();
    void framesAtTheirPaceWhenSnapshotsAreMany();
    void framesInsideLongCuts();
    void framesFromCaptures();
    void heatMapOverTime_data();
    void heatMapOverTime();
    void memoryThatCannotBeHad();
};

void LabWindowTest::refusals_data() {
    QTest::addColumn<int>("rmin");
    QTest::addColumn<int>("rmax");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("message");
    QTest::newRow("zone upside down")
        << 170 << 160 << "2"
        << "La borne basse de la zone (170) dépasse la borne haute (160).";
    const QString notASeed =
        QStringLiteral("La graine doit être un nombre entier de 0 à 4294967295.");
    QTest::newRow("seed in words") << 60 << 160 << "deux" << notASeed;
    QTest::newRow("seed empty") << 60 << 160 << "" << notASeed;
    QTest::newRow("seed negative") << 60 << 160 << "-1" << notASeed;
    QTest::newRow("seed beyond 32 bits") << 60 << 160 << "4294967296" << notASeed;
    QTest::newRow("seed with a decimal comma") << 60 << 160 << "2,5" << notASeed;
}

void LabWindowTest::refusals() {
    QFETCH(int, rmin);
    QFETCH(int, rmax);
    QFETCH(QString, seed);
    QFETCH(QString, message);
    lab::LabWindow w;
    smallRun(w);
    w.settings->rmin->setValue(rmin);
    w.settings->rmax->setValue(rmax);
    w.settings->seed->setText(seed);
    QTest::mouseClick(w.startButton, Qt::LeftButton);
    QCOMPARE(w.message->text(), message);
    // Nothing was started: no frame comes, pausing and saving stay out of reach.
    QTest::qWait(300);
    QVERIFY(!w.lastFrame());
    QVERIFY(!w.pauseButton->isEnabled());
    QVERIFY(!w.saveDataButton->isEnabled());
}

void LabWindowTest::saveRefusals_data() {
    QTest::addColumn<QString>("name");  // in a fresh folder holding "dossier/" and "verrouillé/"
    QTest::addColumn<bool>("picture");  // "Enregistrer l'image", else "Enregistrer les données"
    QTest::addColumn<QString>("message");  // %1: the name as given, %2: its folder
    const QString noKind =
        QStringLiteral("Le nom de l'image doit finir par .png, .svg ou .pdf (et non « %1 »).");
    const QString missing =
        QStringLiteral("Impossible d'enregistrer « %1 » : le dossier « %2 » n'existe pas.");
    const QString locked = QStringLiteral(
        "Impossible d'enregistrer « %1 » : le dossier « %2 » ne peut pas être écrit.");
    QTest::newRow("picture without an ending") << "lacunes" << true << noKind;
    QTest::newRow("picture of an unknown kind") << "lacunes.jpg" << true << noKind;
    QTest::newRow("data into a missing folder") << "absent/lacunes.ecsv" << false << missing;
    QTest::newRow("picture into a missing folder") << "absent/lacunes.svg" << true << missing;
    QTest::newRow("data over a folder")
        << "dossier" << false
        << QStringLiteral("Impossible d'enregistrer « %1 » : c'est un dossier.");
    QTest::newRow("data into a locked folder") << "verrouillé/lacunes.ecsv" << false << locked;
    QTest::newRow("picture into a locked folder") << "verrouillé/lacunes.png" << true << locked;
}

// A save refused says why in French and leaves every file as it was.
void LabWindowTest::saveRefusals() {
    QFETCH(QString, name);
    QFETCH(bool, picture);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("dossier")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("verrouillé")));
    for (const char* old : {"verrouillé/lacunes.ecsv", "dossier/lacunes.ecsv"}) {
        QFile f(dir.filePath(QString::fromUtf8(old)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("avant\n");
    }
    stattest::Locked lock(dir.filePath(QStringLiteral("verrouillé")));
    if (name.startsWith(QStringLiteral("verrouillé")) && !lock.locked()) {
        QSKIP(qPrintable(lock.why()));
    }
    auto everything = [&] {
        QStringList files;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            files << file + QStringLiteral(": ") +
                         (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
        }
        files.sort();
        return files;
    };
    const QStringList before = everything();

    lab::LabWindow w;
    smallRun(w);
    QTest::mouseClick(w.startButton, Qt::LeftButton);
    QVERIFY(waitForFrame(w, [](const lab::Frame&) { return true; }));
    const QString path = dir.filePath(name);
    if (picture) {
        w.saveImageTo(path);
    } else {
        w.saveDataTo(path);
    }
    const QString expected = message.contains(QStringLiteral("%2"))
                                 ? message.arg(path, QFileInfo(path).path())
                                 : message.arg(path);
    QTRY_COMPARE_WITH_TIMEOUT(w.message->text(), expected, 10000);
    QCOMPARE(everything(), before);
}

void LabWindowTest::proposedSaveName_data() {
    QTest::addColumn<bool>("hereLocked");   // the current folder may not be written
    QTest::addColumn<bool>("pictures");     // the home has a pictures folder
    QTest::addColumn<QString>("proposed");  // relative to the home, or as given
    QTest::newRow("current folder writable") << false << true << "lacunes.ecsv";
    QTest::newRow("current folder locked, pictures folder")
        << true << true << "~/Pictures/lacunes.ecsv";
    QTest::newRow("current folder locked, no pictures folder") << true << false << "~/lacunes.ecsv";
}

// Started from a folder it cannot write (the system's), the dialog proposes the user's own.
void LabWindowTest::proposedSaveName() {
    QFETCH(bool, hereLocked);
    QFETCH(bool, pictures);
    QFETCH(QString, proposed);
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString here = dir.filePath(QStringLiteral("ici"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.config")));
    QVERIFY(QDir().mkpath(here));
    if (pictures) {
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Pictures")));
    }
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString oldCurrent = QDir::currentPath();
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    QVERIFY(QDir::setCurrent(here));
    QString got;
    {
        std::optional<stattest::Locked> lock;
        if (hereLocked) {
            lock.emplace(here);
        }
        if (!lock || lock->locked()) {
            got = lab::proposedSaveName(QStringLiteral("lacunes.ecsv"));
        }
    }
    QDir::setCurrent(oldCurrent);
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    if (got.isEmpty()) {
        QSKIP("the current folder could not be locked");
    }
    QCOMPARE(got, QString(proposed).replace(QStringLiteral("~"), home));
}

void LabWindowTest::pauseResumeAndStartAgain() {
    lab::LabWindow w;
    // The window opens on the laboratory's defaults.
    QCOMPARE(w.settings->mass->value(), 200);
    QCOMPARE(w.settings->eccentricity->value(), 0.1);
    QCOMPARE(w.settings->count->value(), 100000);
    QCOMPARE(w.settings->binWidth->value(), 5);
    QCOMPARE(w.settings->measure->currentText(),
             QStringLiteral("la distance moyenne (5 révolutions)"));
    smallRun(w);
    QTest::mouseClick(w.startButton, Qt::LeftButton);
    QCOMPARE(w.startButton->text(), QStringLiteral("&Recommencer"));
    QVERIFY(waitForFrame(w, [](const lab::Frame& f) { return f.revolutions > 2; }));
    QVERIFY(w.revolutionsReadout->text().startsWith(QStringLiteral("Révolutions de Jupiter : ")));

    QTest::mouseClick(w.pauseButton, Qt::LeftButton);
    QCOMPARE(w.pauseButton->text(), QStringLiteral("Re&prendre"));
    QVERIFY(waitForFrame(w, [](const lab::Frame& f) { return !f.running; }));
    const QString stopped = w.revolutionsReadout->text();
    const std::int64_t tick = w.lastFrame()->tick;
    QSignalSpy frames(&w, &lab::LabWindow::frameShown);
    QTest::qWait(400);
    QCOMPARE(frames.count(), 0);
    QCOMPARE(w.revolutionsReadout->text(), stopped);
    QCOMPARE(w.rateReadout->text(), QStringLiteral("Révolutions par seconde : 0 (à l'arrêt)"));

    QTest::mouseClick(w.pauseButton, Qt::LeftButton);
    QVERIFY(waitForFrame(w, [&](const lab::Frame& f) { return f.running && f.tick > tick; }));

    // Again with other settings: a new run from the set-up, with the new number of asteroids.
    w.settings->count->setValue(2000);
    w.settings->measure->setCurrentIndex(0);
    QTest::mouseClick(w.startButton, Qt::LeftButton);
    QVERIFY(waitForFrame(w, [](const lab::Frame& f) {
        return f.measure == science::Measure::distance && f.startCounts.size() == 20 &&
               std::accumulate(f.startCounts.begin(), f.startCounts.end(), 0) == 2000;
    }));
    QVERIFY(w.depthReadout->text().contains(QStringLiteral("3:1 (95,5) : ")));
}

// The saved figure is the window's: French words and numbers, the start drawn behind.
void LabWindowTest::savedFigureInFrench() {
    lab::LabWindow w;
    smallRun(w);
    QTest::mouseClick(w.startButton, Qt::LeftButton);
    // Two snapshots at least, so that the figure has its heat map over time as well.
    QVERIFY(waitForFrame(w, [](const lab::Frame& f) { return f.revolutions > 2; }));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lacunes.svg"));
    QSignalSpy saved(w.controller, &lab::Controller::saved);
    w.saveImageTo(path);
    QVERIFY(saved.wait(20000));
    QVERIFY2(saved.first().at(0).toBool(), qPrintable(w.message->text()));

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    std::map<std::string, int> shown;
    for (const std::string& t : plottest::svgTexts(f.readAll().toStdString())) {
        ++shown[t];
        for (const char* english :
             {"revolutions", "asteroids", "snapshot", "from the Sun", "eccentricity", "seed"}) {
            QVERIFY2(t.find(english) == std::string::npos, t.c_str());
        }
    }
    QCOMPARE(shown["tours de Jupiter"], 1);
    QCOMPARE(shown["distance moyenne au Soleil (unités)"], 2);
    QCOMPARE(shown["astéroïdes par tranche au fil des tours"], 1);
    QCOMPARE(shown["Masse de Jupiter 200, excentricité 0,1, graine 2"], 1);
    QCOMPARE(shown["1000 astéroïdes de 60 à 160 autour du barycentre"], 1);
    QCOMPARE(shown["en gris\u00a0: le premier comptage, après 0,00 tours"], 1);
}

// At a thousand asteroids a revolution, and its snapshot, takes about a millisecond: the window
// gets its frames at their pace, not one per snapshot, which it could not take as fast.
void LabWindowTest::framesAtTheirPaceWhenSnapshotsAreMany() {
    lab::LabWindow w;
    smallRun(w);
    QTest::mouseClick(w.startButton, Qt::LeftButton);
    QVERIFY(waitForFrame(w, [](const lab::Frame& f) { return f.revolutions > 0; }));
    const double from = w.lastFrame()->revolutions;
    QSignalSpy frames(&w, &lab::LabWindow::frameShown);
    QElapsedTimer clock;
    clock.start();
    // Forty snapshots: in a fraction of a second on an idle machine.
    QVERIFY(waitForFrame(w, [&](const lab::Frame& f) { return f.revolutions > from + 40; }));
    const double seconds = clock.elapsed() / 1000.0;
    QVERIFY2(frames.count() <= 15 * seconds + 3,
             qPrintable(QStringLiteral("%1 frames in %2 s").arg(frames.count()).arg(seconds)));
    // Every snapshot has its column in the heat map all the same.
    QVERIFY(w.lastFrame()->heatMap.width() >= 40);
}

// On one thread a revolution of 300 000 asteroids takes most of a second, a cut half a second:
// the window still gets its frames at their pace, of ticks inside the cuts, in order.
void LabWindowTest::framesInsideLongCuts() {
    lab::LabWindow w;
    lab::Settings s;
    s.count = 300000;
    s.seed = 2;
    s.threads = 1;
    w.preset(s, false);
    QTest::mouseClick(w.startButton, Qt::LeftButton);
    QVERIFY(waitForFrame(w, [](const lab::Frame& f) { return f.running && f.tick > 0; }));
    std::vector<std::int64_t> ticks;
    QObject::connect(&w, &lab::LabWindow::frameShown,
                     [&] { ticks.push_back(w.lastFrame()->tick); });
    QTest::qWait(2000);
    // Two seconds are four cuts or so, which alone would give as many frames.
    QVERIFY2(ticks.size() >= 10, qPrintable(QString::number(ticks.size())));
    QVERIFY(std::is_sorted(ticks.begin(), ticks.end()));
    QVERIFY(std::adjacent_find(ticks.begin(), ticks.end()) == ticks.end());
}

// Frames finished from captures taken between cuts: each reads the snapshots there were when it
// was taken, and one without density pictures shows the last ones made.
void LabWindowTest::framesFromCaptures() {
    lab::Settings settings;
    settings.count = 5000;
    settings.seed = 2;
    settings.threads = 2;
    lab::Driver run(settings);
    lab::FrameBuilder builder(run);
    const lab::FramePtr start = lab::FrameBuilder::finish(builder.capture(run, true, 0, true));
    QCOMPARE(start->heatMap.width(), 1);
    QCOMPARE(start->left, 5000);

    while (run.snapshots().size() < 3) {
        run.advance(run.every());
    }
    lab::FrameBuilder::Capture early = builder.capture(run, true, 0, false);
    const std::vector<int> earlyCounts = run.snapshots().at(2).bins;
    while (run.snapshots().size() < 5) {
        run.advance(run.every());
    }
    const lab::FramePtr late = lab::FrameBuilder::finish(builder.capture(run, true, 0, true));
    const lab::FramePtr old = lab::FrameBuilder::finish(std::move(early));
    QCOMPARE(old->heatMap.width(), 3);
    QCOMPARE(old->counts, earlyCounts);
    QCOMPARE(old->startCounts, run.snapshots().at(0).bins);
    QCOMPARE(late->heatMap.width(), 5);
    QCOMPARE(late->counts, run.snapshots().at(4).bins);
    QCOMPARE(late->snapshotRevolutions, run.snapshots().revolutions(4));
    // Each heat map shaded against the largest count of its own snapshots, the one finished
    // after a later one's included.
    for (const QImage* heat : {&old->heatMap, &late->heatMap}) {
        bool top = false;
        for (int x = 0; x < heat->width(); ++x) {
            for (int y = 0; y < heat->height(); ++y) {
                top = top || heat->pixel(x, y) == lab::heatShade(255);
            }
        }
        QVERIFY(top);
    }
    // Four revolutions on, the asteroids stand elsewhere.
    QVERIFY(late->belt != start->belt);
    QVERIFY(late->elements != start->elements);

    run.advance(run.every() / 2);
    const lab::FramePtr between = lab::FrameBuilder::finish(builder.capture(run, false, 0, false));
    QCOMPARE(between->belt, late->belt);
    QCOMPARE(between->elements, late->elements);
    QCOMPARE(between->jupiter, late->jupiter);
    QCOMPARE(between->tick, run.tick());
    QCOMPARE(between->left, lab::countInPlay(run.state(), settings.count));
    QVERIFY(!between->running);

    // A frame of a tick inside a cut, shown before the cut's end: the snapshots before it.
    while (run.snapshots().size() < 6) {
        run.advance(run.every());
    }
    const lab::FrameBuilder::Capture end = builder.capture(run, true, 0, true);
    const lab::FramePtr inside = lab::FrameBuilder::finish(
        lab::FrameBuilder::between(end, run.tick() - 7, 1.5, 4321, run.snapshots().size() - 1));
    QCOMPARE(inside->tick, run.tick() - 7);
    QCOMPARE(inside->revolutions, 1.5);
    QCOMPARE(inside->left, 4321);
    QCOMPARE(inside->heatMap.width(), 5);
    QCOMPARE(inside->counts, run.snapshots().at(4).bins);
    QCOMPARE(inside->belt, late->belt);

    // In the middle of an interrupted cut nothing is read of the asteroids, which stand partly
    // through it: the cut's start and what was last counted. (The workers may get through the
    // whole cut before the engine looks at the flag, on a busy machine: then once more.)
    const std::atomic<bool> stop = true;
    int counted = 0;
    std::int64_t cutFrom = 0;
    for (int tries = 0; tries < 5 && !run.midCut(); ++tries) {
        counted = lab::FrameBuilder::finish(builder.capture(run, true, 0, false))->left;
        cutFrom = run.tick();
        run.advance(run.every(), &stop);
    }
    QVERIFY(run.midCut());
    const lab::FramePtr paused = lab::FrameBuilder::finish(builder.capture(run, false, 0, true));
    QCOMPARE(paused->tick, cutFrom);
    QCOMPARE(paused->revolutions,
             static_cast<double>(cutFrom) * run.state().dt / run.state().periode);
    QCOMPARE(paused->left, counted);
    QCOMPARE(paused->counts, run.snapshots().at(run.snapshots().size() - 1).bins);
    run.advance(1);
    QVERIFY(!run.midCut());
    // Finished at the snapshot it was going to, whatever the second call asked for.
    QVERIFY(run.tick() > cutFrom + 1);
    QCOMPARE(run.snapshots().tick(run.snapshots().size() - 1), run.tick());
}

void LabWindowTest::heatMapOverTime_data() {
    QTest::addColumn<int>("snapshots");
    QTest::newRow("the set-up alone") << 1;
    QTest::newRow("a few") << 5;
    QTest::newRow("as many as the columns") << lab::FrameBuilder::heatColumns;
    QTest::newRow("a long run at a thousand asteroids") << 50000;
}

// The heat map in time order, the first bin at the bottom, a column per snapshot up to its most
// columns, past which each column shows a snapshot of its own share of the run.
void LabWindowTest::heatMapOverTime() {
    QFETCH(int, snapshots);
    // Bin 0 empty in the first half of the run and full in the second; bin 1 always full (the
    // largest count); bin 2 always at half of it.
    const int bins = 3;
    lab::SnapshotLog log(bins, 1000, std::size_t(snapshots));
    for (int k = 0; k < snapshots; ++k) {
        log.add({k, k / 10.0, 250, 0, {k < snapshots / 2.0 ? 0 : 100, 100, 50}});
    }
    const QImage image = lab::heatMapOf(log, std::size_t(snapshots), 100);
    const int columns = std::min(snapshots, lab::FrameBuilder::heatColumns);
    QCOMPARE(image.width(), columns);
    QCOMPARE(image.height(), bins);
    for (int j = 0; j < columns; ++j) {
        const QString at = QStringLiteral("column %1").arg(j);
        QCOMPARE(image.pixel(j, 2), j < columns / 2.0 ? lab::heatShade(0) : lab::heatShade(255));
        QVERIFY2(image.pixel(j, 1) == lab::heatShade(255), qPrintable(at));
        QVERIFY2(image.pixel(j, 0) == lab::heatShade(128), qPrintable(at));
    }
}

// The child's part of memoryThatCannotBeHad: a window with a limit on the address space a
// little above what it uses, asked for a million asteroids; prints the message it shows.
int memoryChild() {
    lab::LabWindow w;
    w.settings->count->setValue(1000000);
    w.settings->seed->setText(QStringLiteral("1"));
    // Once the window stands: what Qt maps for a while to set it up is given back by then.
    w.show();
    QTest::qWait(200);
    // 16 MB more than now: room for the window to go on, not for the state's 65 MB and the
    // threads' stacks.
    labtest::limitAddressSpace(rlim_t(16) << 20);
    QTest::mouseClick(w.startButton, Qt::LeftButton);
    // The refusal comes from the controller's thread, often before the click returns, and the
    // window shows it once its queued slot has run: waited for there, where no signal can be
    // missed.
    const QString refusal = QStringLiteral("Mémoire insuffisante");
    if (!QTest::qWaitFor([&] { return w.message->text().startsWith(refusal); }, 20000)) {
        return 1;
    }
    std::fputs(w.message->text().toUtf8().constData(), stdout);
    // Refused before anything ran: the window takes another start.
    return !w.pauseButton->isEnabled() && w.startButton->isEnabled() ? 0 : 1;
}

void LabWindowTest::memoryThatCannotBeHad() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than any limit leaves");
#endif
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-child")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    // Refused on the reckoning, not on running out, which could as well end in a crash.
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(said.startsWith(
                 QStringLiteral("Mémoire insuffisante : 1000000 astéroïdes demandent environ ")) &&
                 said.endsWith(QStringLiteral(
                     " pour ce programme. Choisissez moins d'astéroïdes et démarrez de nouveau.")),
             qPrintable(said));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 2 && std::string_view(argv[1]) == "--memory-child") {
        return memoryChild();
    }
    LabWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
