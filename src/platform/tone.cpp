// SPDX-License-Identifier: GPL-3.0-or-later
// The beep: sine synthesis, the desktop's sound server, and the wait that makes every beep last
// its whole duration.
#include "platform/tone.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <utility>

#include "numbers/rounding.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(ASTEROIDES_HAVE_PULSE)
#include <pulse/error.h>
#include <pulse/simple.h>
#endif

namespace platform {

namespace {

// A third of full scale: clearly heard without clipping or startling.
constexpr double amplitude = 0.3 * 32767;
// Fade in and out over 2 ms: a tone cut off mid-wave clicks.
constexpr int fadeMs = 2;

// Never plays: the silent wait alone stands in for the tone.
class SilentDevice : public ToneDevice {
  public:
    bool play(const std::vector<int16_t>&, int) override { return false; }
};

#if defined(ASTEROIDES_HAVE_PULSE) && !defined(_WIN32)
// The desktop's sound server. The connection is kept from one beep to the next: a server can
// hold a new stream's first tone back by up to its idle buffer (two seconds), where a stream it
// already follows plays at once. A failed connection is dropped and tried again on the next
// beep, so a server that starts (or restarts) later is picked up.
class PulseDevice : public ToneDevice {
  public:
    ~PulseDevice() override { close(); }

    void prepare() override {
        if (!conn_) {
            open(toneRate);
        }
    }

    bool play(const std::vector<int16_t>& samples, int rate) override {
        if (conn_ && rate != rate_) {
            close();
        }
        if (!conn_ && !open(rate)) {
            return false;
        }
        int error = 0;
        if (pa_simple_write(conn_, samples.data(), samples.size() * sizeof(int16_t), &error) < 0 ||
            pa_simple_drain(conn_, &error) < 0) {
            close();
            return false;
        }
        return true;
    }

  private:
    bool open(int rate) {
        const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<uint32_t>(rate), 1};
        // A short server buffer: the write returns as the tone nears its end and the drain soon
        // after. With the server's default of two seconds a 100 ms beep took 210 ms.
        const uint32_t bytes = static_cast<uint32_t>(rate / 50) * sizeof(int16_t);  // 20 ms
        const pa_buffer_attr attr{static_cast<uint32_t>(-1), bytes, static_cast<uint32_t>(-1),
                                  static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
        int error = 0;
        conn_ = pa_simple_new(nullptr, "Astéroïdes", PA_STREAM_PLAYBACK, nullptr, "Bip", &spec,
                              nullptr, &attr, &error);
        rate_ = rate;
        return conn_ != nullptr;
    }

    void close() {
        if (conn_) {
            pa_simple_free(conn_);
            conn_ = nullptr;
        }
    }

    pa_simple* conn_ = nullptr;
    int rate_ = 0;
};
#endif

std::unique_ptr<ToneDevice>& currentDevice() {
    static std::unique_ptr<ToneDevice> device;
    return device;
}

// The current device, made on first use.
ToneDevice& device() {
    std::unique_ptr<ToneDevice>& current = currentDevice();
    if (!current) {
        current = makeSystemToneDevice();
    }
    return *current;
}

// True once a test has put its own device in place of the system one.
bool& deviceReplaced() {
    static bool replaced = false;
    return replaced;
}

}  // namespace

std::vector<int16_t> toneSamples(int frequency, int durationMs, int rate) {
    if (durationMs <= 0 || rate <= 0 || frequency <= 0 || frequency >= rate / 2.0) {
        return {};
    }
    const int count = numbers::nearest(static_cast<double>(rate) * durationMs / 1000.0);
    const int fade = std::max(1, rate * fadeMs / 1000);
    std::vector<int16_t> samples(static_cast<size_t>(count));
    const double step = 2 * std::numbers::pi * frequency / rate;
    for (int i = 0; i < count; ++i) {
        const double envelope =
            std::min({1.0, (i + 1.0) / fade, static_cast<double>(count - i) / fade});
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(numbers::nearest(amplitude * envelope * std::sin(step * i)));
    }
    return samples;
}

std::unique_ptr<ToneDevice> makeSystemToneDevice() {
#if defined(ASTEROIDES_HAVE_PULSE) && !defined(_WIN32)
    return std::make_unique<PulseDevice>();
#else
    return std::make_unique<SilentDevice>();
#endif
}

std::unique_ptr<ToneDevice> setToneDevice(std::unique_ptr<ToneDevice> device) {
    deviceReplaced() = device != nullptr;
    return std::exchange(currentDevice(), std::move(device));
}

void prepareTone() {
#ifdef _WIN32
    if (!deviceReplaced()) {
        return;  // the system's tone generator needs no preparing
    }
#endif
    device().prepare();
}

void beep(int frequency, int durationMs) {
    // The deadline is taken first, so time spent connecting or synthesising counts towards the
    // duration instead of lengthening it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(durationMs, 0));
#ifdef _WIN32
    if (!deviceReplaced()) {
        // The system's own tone generator; it fails at once outside 37 to 32767 Hz.
        ::Beep(static_cast<DWORD>(std::max(frequency, 0)),
               static_cast<DWORD>(std::max(durationMs, 0)));
        std::this_thread::sleep_until(deadline);
        return;
    }
#endif
    const std::vector<int16_t> samples = toneSamples(frequency, durationMs);
    if (!samples.empty()) {
        device().play(samples, toneRate);
    }
    std::this_thread::sleep_until(deadline);
}

}  // namespace platform
