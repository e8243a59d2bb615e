// SPDX-License-Identifier: GPL-3.0-or-later
// The program's beep: a tone of a frequency for a duration that returns when it has ended,
// holding the calling (UI) thread, so that no timer tick runs while it sounds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Where a tone's samples go. Tests put a fake in place of the desktop's sound server.
class ToneDevice {
  public:
    virtual ~ToneDevice() = default;
    // Plays mono 16-bit samples at `rate` per second and returns once they have been heard;
    // false when there is nothing to play them on.
    virtual bool play(const std::vector<int16_t>& samples, int rate) = 0;
    // Gets ready ahead of the first tone (connects), so that it starts on time.
    virtual void prepare() {}
};

// Sample rate of the synthesised tones.
inline constexpr int toneRate = 44100;

// A sine of `frequency` Hz lasting `durationMs`, at `rate` samples per second. Empty when
// there is nothing to sound: no duration, or a frequency that the rate cannot carry (at or
// above half the rate it would come out at another pitch).
std::vector<int16_t> toneSamples(int frequency, int durationMs, int rate = toneRate);

// The device of this machine: the desktop's sound server where the program was built with it,
// otherwise one that never plays.
std::unique_ptr<ToneDevice> makeSystemToneDevice();

// Puts `device` in place of the current one and hands back the previous one (null if none had
// been made yet). Null restores the system device on the next beep.
std::unique_ptr<ToneDevice> setToneDevice(std::unique_ptr<ToneDevice> device);

// Makes the device ready now rather than on the first beep. Quick and silent, whether or not
// a sound server is there; for start-up, since a sound server may take a while to follow a
// newly connected stream.
void prepareTone();

// Sounds the tone and returns when it has ended: never sooner than `durationMs` after the
// call, even when nothing could be played (then it is a silent wait of the same length).
void beep(int frequency, int durationMs);

}  // namespace platform
