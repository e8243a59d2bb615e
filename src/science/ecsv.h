// SPDX-License-Identifier: GPL-3.0-or-later
// Enhanced CSV (ECSV 1.0): csv after a header of "# " lines in YAML that names, types and
// describes every column and carries the run's parameters, so that a file alone tells what it
// holds and how to repeat its run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "science/settings.h"
#include "simulation/state.h"

namespace science {

struct Column {
    std::string name;
    std::string datatype;  // int64, float64 or string
    std::string unit;      // as astropy spells it (pix, ct); "" for a pure number
    std::string description;
    bool hasUnit = true;  // false for a column with no unit at all (a name, a velocity)
};

// What a file must say to repeat its run, beyond its columns.
struct RunInfo {
    const Settings* settings;
    const Outputs* outputs;
    std::uint32_t seed;
    double dt;
    double periode;         // Jupiter's period, in the run's time
    std::int64_t meanOver;  // ticks of the mean distance's window
    int msun, mjup, djup;   // for the resonance radii
    // A front end other than the batch program names itself, and gives the asteroides-batch
    // command that writes the same rows (batchCommand) in the meta as `command`; the batch
    // program's own files leave the command out.
    std::string program = "asteroides-batch";  // a plain word, written as it is
    std::string command = "";
};

RunInfo runInfoOf(const Settings& o, const Outputs& out, std::uint32_t seed, const sim::State& s);

// A YAML scalar in double quotes, fit for any text, that keeps the header valid UTF-8: what
// YAML reads as a line break or does not allow (controls, U+0085, U+2028, U+2029, U+FEFF,
// U+FFFE, U+FFFF) is escaped, and each byte that is no part of a valid UTF-8 character is
// written as U+FFFD.
std::string yamlString(std::string_view text);

// The moment of the run that a state file holds.
struct Moment {
    std::int64_t tick;   // ticks run since the set-up
    double revolutions;  // Jupiter's revolutions since the set-up, tick dt / period
    // A mean-distance run's state also names the windows open after that tick (meta key
    // `mean_windows`) and whether their sums are those a longer run would have (`mean_exact`).
    bool meanHeld = false;
    bool meanExact = true;
    std::vector<std::int64_t> meanWindows;
};

// The header lines up to and including the csv line of column names. A state file's header
// also gives the moment it holds (meta keys `tick` and `revolutions`), so that an initial and
// a final state of one run tell themselves apart.
std::string ecsvHeader(const std::vector<Column>& columns, const RunInfo& run,
                       const Moment* state = nullptr);

}  // namespace science
