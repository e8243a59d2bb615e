// SPDX-License-Identifier: GPL-3.0-or-later
// The beep: the pitch and length of its samples, and that every call holds the thread for the
// tone's whole duration, whatever the device does.
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/tone.h"

using namespace std::chrono;

namespace {

// Times at which the samples change sign, in samples, placed between the two samples on either
// side by linear interpolation. Zero samples are passed over, so a wave that touches zero on a
// sample is not counted twice.
std::vector<double> zeroCrossings(const std::vector<int16_t>& s) {
    std::vector<double> times;
    int last = -1;
    for (int i = 0; i < static_cast<int>(s.size()); ++i) {
        if (s[i] == 0) {
            continue;
        }
        if (last >= 0 && (s[last] < 0) != (s[i] < 0)) {
            const double a = s[last], b = s[i];
            times.push_back(last + (i - last) * a / (a - b));
        }
        last = i;
    }
    return times;
}

// Plays nothing and remembers what it was given; `holdFor` makes it take as long as a real
// device (the samples' own length) before it returns.
class FakeDevice : public platform::ToneDevice {
  public:
    FakeDevice(bool result, bool holdFor) : result_(result), holdFor_(holdFor) {}
    bool play(const std::vector<int16_t>& samples, int rate) override {
        ++calls;
        lastCount = samples.size();
        lastRate = rate;
        if (holdFor_) {
            std::this_thread::sleep_for(microseconds(samples.size() * 1000000LL / rate));
        }
        return result_;
    }
    int calls = 0;
    size_t lastCount = 0;
    int lastRate = 0;

  private:
    bool result_;
    bool holdFor_;
};

milliseconds timedBeep(int frequency, int durationMs) {
    const auto start = steady_clock::now();
    platform::beep(frequency, durationMs);
    return duration_cast<milliseconds>(steady_clock::now() - start);
}

}  // namespace

class ToneTest : public QObject {
    Q_OBJECT

  private slots:
    void samplesHaveTheFrequencyAndLength_data();
    void samplesHaveTheFrequencyAndLength();
    void nothingToSound_data();
    void nothingToSound();
    void beepLastsItsDuration_data();
    void beepLastsItsDuration();
    void noServerIsASilentWait();
    void noTimerFiresDuringABeep();
    void cleanup() { platform::setToneDevice(nullptr); }
};

void ToneTest::samplesHaveTheFrequencyAndLength_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<int>("length");  // duration x 44100 / 1000, halves to even

    QTest::addRow("selection 440 Hz 100 ms") << 440 << 100 << 4410;
    QTest::addRow("deselection 1000 Hz 100 ms") << 1000 << 100 << 4410;
    QTest::addRow("uneven 1234 Hz 37 ms") << 1234 << 37 << 1632;    // 1631.7
    QTest::addRow("half sample 1000 Hz 5 ms") << 1000 << 5 << 220;  // 220.5
}

void ToneTest::samplesHaveTheFrequencyAndLength() {
    QFETCH(int, frequency);
    QFETCH(int, durationMs);
    QFETCH(int, length);

    const std::vector<int16_t> samples = platform::toneSamples(frequency, durationMs);
    QCOMPARE(static_cast<int>(samples.size()), length);

    // A sine crosses zero twice a period: 2 f d times. The crossing on the first sample is not
    // counted and the last may fall just past the end, hence one either way.
    const std::vector<double> crossings = zeroCrossings(samples);
    const double expected = 2.0 * frequency * durationMs / 1000.0;
    QVERIFY2(
        std::abs(static_cast<double>(crossings.size()) - expected) <= 1.0,
        qPrintable(
            QStringLiteral("%1 crossings for %2 expected").arg(crossings.size()).arg(expected)));

    // The pitch from the span of the crossings. Interpolated, they put it within 0.01 % on
    // these rows; 0.05 % is loose for that and still tells 440 Hz from the 441 Hz that a period
    // rounded to whole samples (100) would give.
    const double span = crossings.back() - crossings.front();
    const double measured = (crossings.size() - 1) / 2.0 * platform::toneRate / span;
    QVERIFY2(std::abs(measured - frequency) <= 0.0005 * frequency,
             qPrintable(QStringLiteral("measured %1 Hz").arg(measured, 0, 'f', 3)));
}

void ToneTest::nothingToSound_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("durationMs");

    QTest::addRow("zero duration") << 440 << 0;
    QTest::addRow("negative duration") << 440 << -5;
    QTest::addRow("zero frequency") << 0 << 100;
    QTest::addRow("half the rate, would alias") << platform::toneRate / 2 << 100;
}

void ToneTest::nothingToSound() {
    QFETCH(int, frequency);
    QFETCH(int, durationMs);
    QVERIFY(platform::toneSamples(frequency, durationMs).empty());
}

void ToneTest::beepLastsItsDuration_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("firstSlackMs");   // over 100 ms, for the first beep on the device
    QTest::addColumn<int>("steadySlackMs");  // and for the next

    // 90 ms over a 100 ms beep leaves room for a loaded machine's scheduling and still fails a
    // beep that waits its duration again after a device that has already played it (200 ms).
    QTest::addRow("device returns at once") << "instant" << 90 << 90;
    QTest::addRow("device fails") << "failing" << 90 << 90;
    QTest::addRow("device takes the tone's length") << "holding" << 90 << 90;
    // Whatever this machine has: without a sound server, a silent wait. With one, the first
    // beep also connects and may wait for the server to take up a new stream (up to its 2 s
    // idle buffer) or wake its output; after that the tone and a 20 ms buffer (107 ms measured
    // on a null output), where 500 ms over still fails a beep played behind a 2 s buffer.
    QTest::addRow("this machine's device") << "system" << 3000 << 500;
}

void ToneTest::beepLastsItsDuration() {
    QFETCH(QString, device);
    QFETCH(int, firstSlackMs);
    QFETCH(int, steadySlackMs);

    FakeDevice* fake = nullptr;
    if (device == "system") {
        platform::setToneDevice(platform::makeSystemToneDevice());
    } else {
        auto owned = std::make_unique<FakeDevice>(device != "failing", device == "holding");
        fake = owned.get();
        platform::setToneDevice(std::move(owned));
    }

    for (int slackMs : {firstSlackMs, steadySlackMs}) {
        const milliseconds elapsed = timedBeep(440, 100);
        QVERIFY2(elapsed >= milliseconds(100), qPrintable(QString::number(elapsed.count())));
        QVERIFY2(elapsed < milliseconds(100 + slackMs),
                 qPrintable(QString::number(elapsed.count())));
    }
    if (fake) {
        QCOMPARE(fake->calls, 2);
        QCOMPARE(fake->lastCount, size_t{4410});
        QCOMPARE(fake->lastRate, platform::toneRate);
    }
}

void ToneTest::noServerIsASilentWait() {
    // A server address where nothing listens stands for a machine without sound.
    const QByteArray saved = qgetenv("PULSE_SERVER");
    const bool hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/asteroides-no-server");
    platform::setToneDevice(platform::makeSystemToneDevice());

    // Whatever the libraries print goes to the standard error: catch it in a file.
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    QVERIFY(capture);
    const int savedStderr = dup(fileno(stderr));
    dup2(fileno(capture), fileno(stderr));
    const auto start = steady_clock::now();
    platform::prepareTone();
    const milliseconds preparing = duration_cast<milliseconds>(steady_clock::now() - start);
    const milliseconds elapsed = timedBeep(1000, 100);
    std::fflush(stderr);
    dup2(savedStderr, fileno(stderr));
    close(savedStderr);
    const long printed = std::ftell(capture);
    std::fclose(capture);

    if (hadServer) {
        qputenv("PULSE_SERVER", saved);
    } else {
        qunsetenv("PULSE_SERVER");
    }
    QVERIFY2(elapsed >= milliseconds(100), qPrintable(QString::number(elapsed.count())));
    // As for a failing device, with the same reason.
    QVERIFY2(elapsed < milliseconds(190), qPrintable(QString::number(elapsed.count())));
    // Finding no server takes 1-2 ms; a tenth of a second would already show at start-up.
    QVERIFY2(preparing < milliseconds(100), qPrintable(QString::number(preparing.count())));
    QCOMPARE(printed, 0L);
}

void ToneTest::noTimerFiresDuringABeep() {
    // The beep holds the thread: a 1 ms timer, due many times over during a 100 ms beep run
    // from the event loop as a click's is, does not fire until the beep has returned.
    platform::setToneDevice(std::make_unique<FakeDevice>(true, false));
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    int ticksDuringBeep = -1;
    QTimer::singleShot(0, [&] {
        const int before = ticks;
        platform::beep(440, 100);
        ticksDuringBeep = ticks - before;
    });
    timer.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(ticksDuringBeep >= 0, 5000);
    QCOMPARE(ticksDuringBeep, 0);
    // The timer itself works: it fires once the thread is free again.
    QTRY_VERIFY_WITH_TIMEOUT(ticks > 0, 5000);
}

QTEST_GUILESS_MAIN(ToneTest)
#include "tone_test.moc"
