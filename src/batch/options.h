// SPDX-License-Identifier: GPL-3.0-or-later
// The batch program's command line: what a run is asked to do, checked before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plot.h"
#include "simulation/setup.h"
#include "simulation/tracks.h"

namespace batch {

enum class Format { csv, json, ecsv };

// What the histogram counts for each asteroid.
enum class Measure {
    distance,      // its distance from the Sun now, as the window's histogram
    meanDistance,  // the mean of that distance over the ticks before the snapshot
    semiMajorAxis  // its osculating semi-major axis about the Sun alone
};

struct Options {
    int mass = 500;  // Jupiter's mass, 0..1000
    int rmin = 10;   // orbit zone, 10..250, rmin <= rmax
    int rmax = 200;
    int count = 200;            // asteroids, 1..1000000; also the state's capacity
    std::int64_t ticks = 1734;  // one revolution of Jupiter at the default mass
    std::int64_t every = 0;     // a snapshot every `every` ticks; 0: only after the last tick
    std::optional<std::uint32_t> seed;  // none: taken from the clock
    int threads = 0;  // workers, 1..online processors; 0: one per processor the program may use
    Format format = Format::csv;
    std::string statePath;         // full state after the last tick, if not empty
    std::string initialStatePath;  // full state right after the set-up, if not empty
    std::string plotPath;          // the run's figure (.svg, .png or .pdf), if not empty

    double eccentricity = 0;  // of Jupiter's orbit, 0..0.5
    sim::Centre asteroidsAbout = sim::Centre::barycentre;
    Measure measure = Measure::distance;
    std::optional<std::int64_t> meanOver;  // ticks of the mean distance; none: 5 periods
    int binWidth = 10;                     // 1..100
    int rangeLow = 10;                     // the bins cover rangeLow..rangeHigh - 1
    int rangeHigh = 300;
    bool binsGiven = false;  // --bin-width or --range was given: bins are named by their edge

    std::string asteroidsPath;  // each asteroid's story after the last tick, if not empty
    sim::RemovalRules rules;    // --lost-inside, --lost-near-jupiter; none by default
    std::string resumePath;     // a state to go on from, for --ticks more ticks, if not empty
    std::string fromPath;       // an earlier run's ECSV snapshots to draw, instead of a run
    plot::Look look;  // what the figure shows beyond the run; its language is the locale's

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

// The ticks of `revolutions` of Jupiter at `mass`: revolutions x period / 0.1, rounded halves to
// even, the period being the set-up's, 2 pi sqrt(200^3 / (10000 + mass)).
std::int64_t ticksOfRevolutions(double revolutions, int mass);

// The ticks of the mean distance's window: --mean-over, else 5 of Jupiter's periods at the run's
// mass.
std::int64_t meanOverTicks(const Options& o);

// The set-up that the options ask for.
sim::SetUp setUpOf(const Options& o);

// `text` in double quotes, control characters replaced, fit for one line of a message.
std::string quoted(std::string_view text);

// The names the options' values are written with (csv, barycentre, mean-distance...).
std::string_view nameOf(Format f);
std::string_view nameOf(sim::Centre c);
std::string_view nameOf(Measure m);

// The text of --help.
std::string usage();

// The text of --version: the program, its version and its licence.
std::string versionText();

}  // namespace batch
