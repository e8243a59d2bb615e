// SPDX-License-Identifier: GPL-3.0-or-later
// A run that goes on from its state file.
#include "batch/resume.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/durable.h"
#include "science/measure.h"
#include "science/settings.h"

namespace batch {

namespace {

// The run of a state file, as --resume goes on with it: its own options and seed, for --ticks
// more ticks; only what it writes and the threads are the command line's.
Options resumedOptions(const Options& given, const ResumedRun& resumed) {
    Options o = resumed.run.options;
    o.seed = resumed.run.seed;
    o.ticks = resumed.tick + given.ticks;
    o.format = given.format;
    o.statePath = given.statePath;
    o.plotPath = given.plotPath;
    o.look = given.look;
    o.threads = given.threads;
    o.resumePath = given.resumePath;
    o.asteroidsPath = given.asteroidsPath;
    // Bins named by their edges unless they are the window's.
    o.binsGiven = o.binWidth != 10 || o.rangeLow != 10 || o.rangeHigh != 300;
    return o;
}

// Why the resumed run's windows of the mean distance cannot be summed from the state, or "".
std::string windowsProblem(const Options& o, const ResumedRun& r, std::int64_t length) {
    // A window that takes in ticks up to the cut must be among those the state holds.
    std::vector<std::int64_t> ends;
    for (std::int64_t end = (r.tick / std::max<std::int64_t>(o.every, 1) + 1) * o.every;
         o.every > 0 && end < r.tick + length && end <= o.ticks; end += o.every) {
        ends.push_back(end);
    }
    if (o.ticks > r.tick && o.ticks < r.tick + length) {
        ends.push_back(o.ticks);
    }
    for (const std::int64_t end : ends) {
        if (std::none_of(r.means->open.begin(), r.means->open.end(),
                         [end](const science::MeanDistance::Window& w) { return w.end == end; })) {
            return "--resume: the mean distance at tick " + std::to_string(end) +
                   " reaches back before the state's tick " + std::to_string(r.tick) +
                   ", for which the state holds no sum: resume for at least " +
                   std::to_string(length) + " ticks or to a multiple of --every";
        }
    }
    return "";
}

}  // namespace

bool goOnFrom(const Options& given, ResumedRun& resumed, Options& o, std::string& error) {
    if (!readResume(given.resumePath, resumed, error)) {
        error = "--resume: " + error;
        return false;
    }
    if ((resumed.run.options.rules.any() || !given.asteroidsPath.empty()) &&
        resumed.tracks.empty()) {
        error = "--resume: " + quoted(given.resumePath) +
                " does not hold the closest approaches to Jupiter and the last ticks that " +
                (given.asteroidsPath.empty() ? "its removal rules" : "--asteroids") +
                " need (its run had neither --asteroids nor a removal rule)";
        return false;
    }
    if (given.statePath == given.resumePath ||
        (!given.statePath.empty() && files::sameFile(given.statePath, given.resumePath))) {
        error =
            "--state accepts another file than the --resume one, not " + quoted(given.statePath);
        return false;
    }
    o = resumedOptions(given, resumed);
    if (o.measure == science::Measure::meanDistance) {
        error = windowsProblem(o, resumed, science::meanOverTicks(o));
    }
    return error.empty();
}

void takeUp(sim::State& s, sim::Tracks& tracks, const ResumedRun& r) {
    s.xsun = r.bodies[0];
    s.ysun = r.bodies[1];
    s.vxsun = r.bodies[2];
    s.vysun = r.bodies[3];
    s.xjup = r.bodies[4];
    s.yjup = r.bodies[5];
    s.vxjup = r.bodies[6];
    s.vyjup = r.bodies[7];
    s.sinjup = s.yjup / s.rjup;
    s.cosjup = s.xjup / s.rjup;
    for (std::size_t i = 1; i < r.x.size(); ++i) {
        s.xsat[i] = r.x[i];
        s.ysat[i] = r.y[i];
        s.vxsat[i] = r.vx[i];
        s.vysat[i] = r.vy[i];
        s.rsat[i] = r.r[i];
        s.stepped[i] = r.r[i] < sim::lostDistance;
    }
    s.nbtick = static_cast<int>(r.tick);
    if (!tracks.empty()) {
        tracks = r.tracks;
    }
}

}  // namespace batch
