// The real main window's tick rate against a bare 1 ms timer in the same process, and the CPU
// time each tick costs, painting included. Run it in an X server (bench/window/run.sh starts
// Xvfb): N = 300, "Affichage" down, the rotating frame, an asteroid selected so that the trail
// grows.
//
//   window_bench [--seconds S]   (10 by default)
//
// Prints the figures and exits 1 when the window falls short of the targets: at least 0.95 of
// the bare timer's rate, at most 0.25 ms of CPU per tick (median over one-second windows).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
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

struct Rate {
    double perSecond;      // events over the whole span
    double cpuPerEventMs;  // median over one-second windows
};

// Counts `events()` over `seconds` one-second windows while the event loop runs.
template <class Count>
Rate measure(int seconds, Count events) {
    std::vector<double> cpuPerEvent;
    const long first = events();
    QElapsedTimer clock;
    clock.start();
    for (int s = 0; s < seconds; ++s) {
        const long before = events();
        const double cpu = cpuSeconds();
        runFor(1000);
        const long n = events() - before;
        if (n > 0) {
            cpuPerEvent.push_back((cpuSeconds() - cpu) * 1000 / n);
        }
    }
    return {(events() - first) * 1000.0 / clock.elapsed(), median(cpuPerEvent)};
}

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

    // The bare timer: what the event loop delivers with nothing to do.
    long bareEvents = 0;
    QTimer bare;
    bare.setTimerType(Qt::PreciseTimer);
    bare.setInterval(1);
    QObject::connect(&bare, &QTimer::timeout, [&] { ++bareEvents; });
    bare.start();
    runFor(500);
    const Rate idle = measure(seconds, [&] { return bareEvents; });
    bare.stop();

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

    counter.paintMs = 0;
    counter.repaintMs = 0;
    counter.repaints = 0;
    const long paintsBefore = counter.paints;
    const int ticksBefore = form.state.nbtick;
    QElapsedTimer span;
    span.start();
    const Rate window = measure(seconds, [&] { return static_cast<long>(form.state.nbtick); });
    const double paintsPerSecond = (counter.paints - paintsBefore) * 1000.0 / span.elapsed();
    const int ticksMeasured = form.state.nbtick - ticksBefore;

    // The tick alone, without the event loop or the painting, for comparison.
    form.sattime->stop();
    const int directTicks = 2000;
    const double cpuBefore = cpuSeconds();
    for (int i = 0; i < directTicks; ++i) {
        form.sattimeTimer();
    }
    const double tickAloneMs = (cpuSeconds() - cpuBefore) * 1000 / directTicks;

    const double ratio = window.perSecond / idle.perSecond;
    std::printf("bare 1 ms timer:   %.0f events/s, %.4f ms CPU per event\n", idle.perSecond,
                idle.cpuPerEventMs);
    std::printf("main window:       %.0f ticks/s (%.3f of the bare timer), %d ticks\n",
                window.perSecond, ratio, ticksMeasured);
    std::printf("CPU per tick:      %.3f ms (median of %d one-second windows)\n",
                window.cpuPerEventMs, seconds);
    std::printf("the tick alone:    %.3f ms CPU (%d ticks called directly, no painting)\n",
                tickAloneMs, directTicks);
    std::printf("repaints:          %.1f per second, %.2f ms each, of which the surface %.2f ms\n",
                paintsPerSecond, counter.repaints ? counter.repaintMs / counter.repaints : 0.0,
                counter.paints > paintsBefore
                    ? counter.paintMs / static_cast<double>(counter.paints - paintsBefore)
                    : 0.0);
    std::printf("asteroids:         %d markers, %s\n", form.componentCount() - 30,
                qPrintable(form.bar->panelText(3)));

    const bool fast = ratio >= 0.95;
    const bool cheap = window.cpuPerEventMs <= 0.25;
    std::printf("targets: rate %s, CPU %s\n", fast ? "met" : "MISSED", cheap ? "met" : "MISSED");
    return fast && cheap ? 0 : 1;
}
