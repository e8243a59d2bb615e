// SPDX-License-Identifier: GPL-3.0-or-later
// What a laboratory run is made from: the few settings that shape the gaps, their limits and
// their refusals in French, and the run they make.
#pragma once

#include <cstdint>
#include <string>

#include "science/settings.h"
#include "simulation/setup.h"

namespace lab {

struct Settings {
    int mass = 200;             // Jupiter's, 0..1000
    double eccentricity = 0.1;  // of Jupiter's orbit, 0..0.5
    int rmin = 60;              // orbit zone, 10..250, rmin <= rmax
    int rmax = 160;
    int count = 100000;  // asteroids, 1000..1000000
    sim::Centre asteroidsAbout = sim::Centre::barycentre;
    science::Measure measure = science::Measure::meanDistance;
    int binWidth = 5;  // 1..100
    std::uint32_t seed = 0;
    int threads = 0;  // workers, 1..online processors; 0: the processors usable
};

inline constexpr int minCount = 1000;
inline constexpr int maxCount = 1000000;

// Why a run cannot be made from `s`, in French for the window; empty if it can.
std::string refusal(const Settings& s);

// The seed as typed in the window: a whole number from 0 to 4294967295, spaces around allowed.
// Sets `error` (French) and returns false otherwise.
bool readSeed(const std::string& text, std::uint32_t& seed, std::string& error);

// The histogram's bins start at the zone's lower bound and cover it in whole bins.
int rangeLow(const Settings& s);
int rangeHigh(const Settings& s);

// The run of `s` as the science library and the batch program take it, stopped at `ticks` with
// a snapshot every `every` ticks: its rows are the laboratory's, byte for byte.
science::Settings runSettings(const Settings& s, std::int64_t ticks, std::int64_t every);

// What the saves write besides the rows: ecsv, and the figure as the window shows its pictures.
science::Outputs runOutputs();

}  // namespace lab
