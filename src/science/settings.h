// SPDX-License-Identifier: GPL-3.0-or-later
// What a run is asked to do: the set-up, the ticks and snapshots, what the histogram counts and
// in which bins; and what the batch program writes of it besides (the form of its rows, its
// files), which its files' headers record. The batch program fills them from its command line,
// the laboratory from its window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plot/plot.h"
#include "simulation/setup.h"
#include "simulation/tracks.h"

namespace science {

enum class Format { csv, json, ecsv };

// What the histogram counts for each asteroid.
enum class Measure {
    distance,      // its distance from the Sun now, as the window's histogram
    meanDistance,  // the mean of that distance over the ticks before the snapshot
    semiMajorAxis  // its osculating semi-major axis about the Sun alone
};

// The run itself: everything that shapes its results.
struct Settings {
    int mass = 500;  // Jupiter's mass, 0..1000
    int rmin = 10;   // orbit zone, 10..250, rmin <= rmax
    int rmax = 200;
    int count = 200;            // asteroids, 1..1000000; also the state's capacity
    std::int64_t ticks = 1734;  // about one revolution of Jupiter at the default mass
    std::int64_t every = 0;     // a snapshot every `every` ticks; 0: only after the last tick
    std::optional<std::uint32_t> seed;  // none: taken from the clock
    int threads = 0;  // workers, 1..online processors; 0: one per processor the program may use

    double eccentricity = 0;  // of Jupiter's orbit, 0..0.5
    sim::Centre asteroidsAbout = sim::Centre::barycentre;
    Measure measure = Measure::distance;
    std::optional<std::int64_t> meanOver;  // ticks of the mean distance; none: 5 periods
    int binWidth = 10;                     // 1..100
    int rangeLow = 10;                     // the bins cover rangeLow..rangeHigh - 1
    int rangeHigh = 300;
    bool binsGiven = false;  // --bin-width or --range was given: bins are named by their edge

    sim::RemovalRules rules;  // --lost-inside, --lost-near-jupiter; none by default
};

// What the batch program writes of a run besides its rows on standard output.
struct Outputs {
    Format format = Format::csv;
    std::string statePath;         // full state after the last tick, if not empty
    std::string initialStatePath;  // full state right after the set-up, if not empty
    std::string plotPath;          // the run's figure (.svg, .png or .pdf), if not empty
    std::string asteroidsPath;     // each asteroid's story after the last tick, if not empty
    plot::Look look;  // what the figure shows beyond the run; its language is the locale's
};

// Jupiter's period at `mass` in time units, 2 pi sqrt(200^3 / (10000 + mass)), as the set-up
// works it out.
double jupiterPeriod(int mass);

// The ticks of `revolutions` of Jupiter at `mass`: revolutions x period / 0.1, rounded halves to
// even.
std::int64_t ticksOfRevolutions(double revolutions, int mass);

// The ticks of the mean distance's window: --mean-over, else 5 of Jupiter's periods at the run's
// mass, rounded halves to even.
std::int64_t meanOverTicks(const Settings& o);

// The set-up that the settings ask for.
sim::SetUp setUpOf(const Settings& o);

// A value and the name it is written with on the command line and in the files' headers.
template <class Value>
struct Named {
    std::string_view text;
    Value value;
};
inline constexpr Named<Format> formatNames[] = {
    {"csv", Format::csv}, {"json", Format::json}, {"ecsv", Format::ecsv}};
inline constexpr Named<sim::Centre> centreNames[] = {{"barycentre", sim::Centre::barycentre},
                                                     {"sun", sim::Centre::sun}};
inline constexpr Named<Measure> measureNames[] = {{"distance", Measure::distance},
                                                  {"mean-distance", Measure::meanDistance},
                                                  {"semi-major-axis", Measure::semiMajorAxis}};

// The asteroides-batch command line that makes the run of `settings` and `seed` and writes its
// rows in `format`: every option that shapes the results (not --threads), each once.
std::string batchCommand(const Settings& settings, std::uint32_t seed, Format format);

std::string_view nameOf(Format f);
std::string_view nameOf(sim::Centre c);
std::string_view nameOf(Measure m);

}  // namespace science
