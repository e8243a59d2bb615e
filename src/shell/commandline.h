// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line and its display, both settled before the window exists: --help and
// --version answer without a display, anything else on the line is refused, and a missing display
// is one line of explanation rather than the toolkit's abort.
#pragma once

#include <optional>

namespace shell {

// Exit statuses of the command line.
constexpr int kExitNoDisplay = 1;
constexpr int kExitUsage = 2;

// Answers a command line that holds any argument (--help, --version or a mistake) on standard
// output or standard error, without a window; returns the exit status. Returns nothing when the
// line is empty and the window is to be opened.
std::optional<int> answerCommandLine(int argc, char** argv);

// Called before the application object is made: false, after one line on standard error, when
// no display is named in the environment.
bool displayNamed();

// Around the making of the application object: while it lives, the toolkit's messages are held
// back, and its fatal failure to open the display is replaced by one line and exit status 1.
// Once the application stands, the held messages are let out.
class DisplayGuard {
  public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};

}  // namespace shell
