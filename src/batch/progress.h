// SPDX-License-Identifier: GPL-3.0-or-later
// Progress of a long run on standard error, for someone watching it in a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace batch {

// Silent unless standard error is a terminal and the run has lasted about a second; after
// that, one line redrawn in place a few times a second, wiped when the run ends. Piped or
// redirected standard error gets nothing, so that logs hold only the seed line.
class Progress {
  public:
    // `total` ticks; the clock starts now. Never shown when not `wanted` (--quiet).
    explicit Progress(std::int64_t total, bool wanted = true);
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` ticks of the total are done. Called from one thread only, a few times a second
    // or at each snapshot: it reads the clock.
    void update(std::int64_t done) {
        if (enabled_) {
            redraw(done);
        }
    }
    void finish();

  private:
    using Clock = std::chrono::steady_clock;
    void redraw(std::int64_t done);

    std::int64_t total_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point next_;  // earliest time of the next redraw
};

}  // namespace batch
