// SPDX-License-Identifier: GPL-3.0-or-later
// The batch program's command line: what a run is asked to do, checked before anything runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "science/settings.h"

namespace batch {

struct Options : science::Settings, science::Outputs {
    std::string resumePath;  // a state to go on from, for --ticks more ticks, if not empty
    std::string fromPath;    // an earlier run's ECSV snapshots to draw, instead of a run

    // --ticks, --every and --mean-over given in Jupiter's revolutions ("100rev"): the ticks are
    // worked out once every option is read, at the period of the run's mass.
    std::optional<double> ticksInRevolutions, everyInRevolutions, meanOverInRevolutions;

    bool quiet = false;    // --quiet: no seed line and no progress on standard error
    bool help = false;     // -h or --help: print the usage, run nothing
    bool version = false;  // --version: print the version and the licence, run nothing
};

struct Parsed {
    Options options;
    std::string error;  // one line naming the option and what it accepts; empty if all is well
};

// Reads the arguments after the program's name, left to right. --help, -h and --version end the
// reading: what follows them is not looked at.
Parsed parseOptions(const std::vector<std::string_view>& args);

// `text` in double quotes, control characters replaced, fit for one line of a message.
std::string quoted(std::string_view text);

// The text of --help.
std::string usage();

// The text of --version: the program, its version and its licence.
std::string versionText();

}  // namespace batch
