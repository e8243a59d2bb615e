// SPDX-License-Identifier: GPL-3.0-or-later
// The laboratory's command line: the batch program's set-up options preset the settings, and
// --start starts the run at once, so that a teacher's notes can give a ready command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lab/settings.h"

namespace lab {

struct Launch {
    Settings settings;
    bool seedGiven = false;  // else the window draws one
    bool start = false;      // --start: the run starts as the window opens
    bool help = false;       // -h or --help: print the usage, open no window
    bool version = false;    // --version: print the version and the licence, open no window
};

struct ParsedLaunch {
    Launch launch;
    std::string error;  // one line naming the option and what it accepts; empty if all is well
};

// Reads the arguments after the program's name, left to right, as the batch program does: a
// value after its option or joined to it with "="; the last of an option given twice counts.
ParsedLaunch parseCommandLine(const std::vector<std::string_view>& args);

std::string usage();
std::string versionText();

}  // namespace lab
