// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line.
#include "batch/progress.h"

#include <unistd.h>

#include <cstdio>

namespace batch {

using namespace std::chrono_literals;

// Redraws one terminal line at most every 200 ms, starting a second after construction, and wipes
// it at the end; shown_ remembers whether there is anything to wipe.
Progress::Progress(std::int64_t total, bool wanted)
    : total_(total),
      enabled_(wanted && ::isatty(STDERR_FILENO) == 1),
      start_(Clock::now()),
      next_(start_ + 1s) {}

void Progress::redraw(std::int64_t done) {
    const auto now = Clock::now();
    if (now < next_) {
        return;
    }
    next_ = now + 200ms;
    shown_ = true;
    // A run of zero ticks counts as 100%, which avoids dividing by zero.
    const long long percent = total_ > 0 ? done * 100 / total_ : 100;
    std::fprintf(stderr, "\rtick %lld of %lld (%lld%%)  ", static_cast<long long>(done),
                 static_cast<long long>(total_), percent);
    std::fflush(stderr);
}

void Progress::finish() {
    if (shown_) {
        std::fprintf(stderr, "\r%60s\r", "");
        std::fflush(stderr);
        shown_ = false;
    }
    // Later updates then draw nothing over the wiped line.
    enabled_ = false;
}

}  // namespace batch
