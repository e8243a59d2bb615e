// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window's tick rate against a bare 1 ms timer in the same process, and the CPU
// time each tick costs, painting included. Run it in an X server (bench/window/run.sh starts
// Xvfb): N = 300, "Affichage" down, the rotating frame, an asteroid selected so that the trail
// grows.
//
//   window_bench [--seconds S]   (10 by default, for each of the two)
//
// The two take turns, one second each, so that both see the same load on a shared machine.
// Prints the figures and exits 1 when the window falls short of the targets: at least 0.95 of
// the bare timer's rate, at most 0.25 ms of CPU per tick (median over the one-second turns).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "shell/unit3.h"

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Events counted over the turns of one side, and the CPU each cost.
struct Turns {
    long events = 0;
    qint64 ms = 0;
    std::vector<double> cpuPerEventMs;

    template <class Count>
    void take(QTimer& timer, Count count) {
        const long before = count();
        const double cpu = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        timer.start();
        runFor(1000);
        timer.stop();
        const long n = count() - before;
        ms += clock.elapsed();
        events += n;
        if (n > 0) {
            cpuPerEventMs.push_back((cpuSeconds() - cpu) * 1000 / n);
        }
    }
    double perSecond() const { return ms > 0 ? events * 1000.0 / ms : 0; }
};

// Counts the window's paints and times them: the window's own surface (its paint event), and
// a whole repaint (the update request: the surface, the panels over it and the copy to the
// screen).
struct PaintCounter : QObject {
    long paints = 0;
    double paintMs = 0;
    long repaints = 0;
    double repaintMs = 0;
    QEvent* handling = nullptr;  // the event being timed, let through when it comes back

    bool eventFilter(QObject* target, QEvent* e) override {
        if (e == handling || (e->type() != QEvent::Paint && e->type() != QEvent::UpdateRequest)) {
            return false;
        }
        QEvent* outer = handling;
        handling = e;
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(target, e);
        const double ms = clock.nsecsElapsed() / 1e6;
        handling = outer;
        if (e->type() == QEvent::Paint) {
            ++paints;
            paintMs += ms;
        } else {
            ++repaints;
            repaintMs += ms;
        }
        return true;
    }
    void reset() {
        paints = repaints = 0;
        paintMs = repaintMs = 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    int seconds = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    QApplication app(argc, argv);

    TForm1 form;
    Form1 = &form;
    PaintCounter counter;
    form.installEventFilter(&counter);
    form.show();
    runFor(1500);  // shown, framed, painted

    form.nbastero->setPosition(300);
    form.comstartClick();
    form.ref2->click();
    runFor(200);  // the markers placed
    // A selection in the middle of the belt, as a click would make it (its beep included).
    int selected = 1;
    for (int i = 1; i <= 300; ++i) {
        if (std::abs(form.state.rsat[i] - 120) < std::abs(form.state.rsat[selected] - 120)) {
            selected = i;
        }
    }
    form.satdown(form.shsat[selected], Qt::LeftButton, {}, 1, 1);
    runFor(500);
    form.sattime->stop();

    // The bare timer: what the event loop delivers with nothing to do.
    long bareEvents = 0;
    QTimer bare;
    bare.setTimerType(Qt::PreciseTimer);
    bare.setInterval(1);
    QObject::connect(&bare, &QTimer::timeout, [&] { ++bareEvents; });

    Turns idle;
    Turns window;
    double windowPaintMs = 0;
    double windowRepaintMs = 0;
    long windowPaints = 0;
    long windowRepaints = 0;
    for (int s = 0; s < seconds; ++s) {
        idle.take(bare, [&] { return bareEvents; });
        counter.reset();
        window.take(*form.sattime, [&] { return static_cast<long>(form.state.nbtick); });
        windowPaints += counter.paints;
        windowPaintMs += counter.paintMs;
        windowRepaints += counter.repaints;
        windowRepaintMs += counter.repaintMs;
    }

    // The tick alone, without the event loop or the painting, for comparison.
    const int directTicks = 2000;
    const double cpuBefore = cpuSeconds();
    for (int i = 0; i < directTicks; ++i) {
        form.sattimeTimer();
    }
    const double tickAloneMs = (cpuSeconds() - cpuBefore) * 1000 / directTicks;

    const double ratio = window.perSecond() / idle.perSecond();
    const double cpuPerTick = median(window.cpuPerEventMs);
    std::printf("bare 1 ms timer:   %.0f events/s, %.4f ms CPU per event\n", idle.perSecond(),
                median(idle.cpuPerEventMs));
    std::printf("main window:       %.0f ticks/s (%.3f of the bare timer), %ld ticks\n",
                window.perSecond(), ratio, window.events);
    std::printf("CPU per tick:      %.3f ms (median of %d one-second turns)\n", cpuPerTick,
                seconds);
    std::printf("the tick alone:    %.3f ms CPU (%d ticks called directly, no painting)\n",
                tickAloneMs, directTicks);
    std::printf("repaints:          %.1f per second, %.2f ms each, of which the surface %.2f ms\n",
                windowRepaints * 1000.0 / window.ms,
                windowRepaints ? windowRepaintMs / windowRepaints : 0.0,
                windowPaints ? windowPaintMs / windowPaints : 0.0);
    std::printf("asteroids:         %d markers, %s\n", form.componentCount() - 30,
                qPrintable(form.bar->panelText(3)));

    const bool fast = ratio >= 0.95;
    const bool cheap = cpuPerTick <= 0.25;
    std::printf("targets: rate %s, CPU %s\n", fast ? "met" : "MISSED", cheap ? "met" : "MISSED");
    return fast && cheap ? 0 : 1;
}
