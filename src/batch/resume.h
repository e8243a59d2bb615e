// SPDX-License-Identifier: GPL-3.0-or-later
// Going on from a state file (--resume): the state read back and checked against the command
// line, the run it makes (the state's own options and seed), and its bodies and asteroids put
// over a fresh set-up of that run.
#pragma once

#include <string>

#include "batch/options.h"
#include "batch/readrun.h"
#include "simulation/state.h"
#include "simulation/tracks.h"

namespace batch {

// Reads the state of given.resumePath into `resumed` and sets `o` to the run that goes on from
// it: the state's options and seed, for given.ticks more ticks; only what it writes and the
// threads are the command line's. False, with the message after the program's name in
// `error`, where the file cannot be read, lacks what the run needs, is also the --state file,
// or holds no sums for a window of the mean distance that the run must finish.
bool goOnFrom(const Options& given, ResumedRun& resumed, Options& o, std::string& error);

// Puts the state's bodies and asteroids, and its watch where `tracks` is kept, over a fresh
// set-up of its run, which gives everything the file does not hold (the drift, the period)
// exactly as the run had it.
void takeUp(sim::State& s, sim::Tracks& tracks, const ResumedRun& r);

}  // namespace batch
