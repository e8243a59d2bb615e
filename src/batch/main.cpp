// SPDX-License-Identifier: GPL-3.0-or-later
// asteroides-batch: one run of the simulation without a window, for reproducible lab work. A
// run reads in one direction: the command line's options (or, for --resume, those of the state
// it goes on from), its files made before anything is written, the run itself, its rows on
// standard output snapshot by snapshot, then its files written and put in place.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "batch/memorycheck.h"
#include "batch/messages.h"
#include "batch/options.h"
#include "batch/outputfiles.h"
#include "batch/progress.h"
#include "batch/readrun.h"
#include "batch/resume.h"
#include "batch/stories.h"
#include "files/durable.h"
#include "files/standard.h"
#include "plot/plot.h"
#include "science/figure.h"
#include "science/memory.h"
#include "science/output.h"
#include "science/run.h"
#include "simulation/random.h"

namespace {

using batch::badInput;
using batch::complain;
using batch::runFailed;

// The progress line is wiped first, so that the message starts a line of its own.
int outputFailed(batch::Progress& progress) {
    const int error = errno != 0 ? errno : EIO;
    progress.finish();
    complain(std::string("asteroides-batch: writing to standard output failed (") +
             std::strerror(error) + ")");
    return runFailed;
}

// --from: the figure of an earlier run, from its ECSV snapshots, as that run would have drawn it.
int drawEarlier(const batch::Options& o) {
    if (files::sameFile(o.plotPath, o.fromPath)) {
        complain("asteroides-batch: --plot accepts the name of a file that can be written, not " +
                 batch::quoted(o.plotPath) + " (it is the --from file)");
        return badInput;
    }
    batch::OutputFiles files;
    if (!files.openPicture(o)) {
        return badInput;
    }
    batch::EarlierRun earlier;
    std::string error;
    if (!batch::readRun(o.fromPath, earlier, error)) {
        complain("asteroides-batch: --from: " + error);
        return badInput;
    }
    earlier.options.look = o.look;
    const science::RunInfo info = earlier.info();
    return files.writePicture(
               science::figureSeries(info, science::binsOf(earlier.options), earlier.snapshots))
               ? 0
               : runFailed;
}

int run(const batch::Options& given) {
    if (!given.fromPath.empty()) {
        return drawEarlier(given);
    }
    batch::Options o = given;
    std::optional<batch::ResumedRun> resumed;
    if (!given.resumePath.empty()) {
        std::string error;
        if (!batch::goOnFrom(given, resumed.emplace(), o, error)) {
            complain("asteroides-batch: " + error);
            return badInput;
        }
    }
    if (!batch::OutputFiles::apart(o)) {
        return badInput;
    }
    if (const std::string refusal = batch::memoryRefusal(o); !refusal.empty()) {
        complain("asteroides-batch: " + refusal);
        return badInput;
    }
    batch::OutputFiles files;
    if (!files.open(o)) {
        return badInput;
    }

    const std::uint32_t seed = o.seed.value_or(sim::clockSeed());
    if (!o.quiet) {
        std::fprintf(stderr, "seed %u\n", static_cast<unsigned>(seed));
    }

    batch::Progress progress(o.ticks, !o.quiet);
    // A state in ECSV holds the sums of the windows still open after the last tick, which the
    // run then keeps summing as a longer run would: that run can be resumed from it.
    science::Run run(o, seed,
                     {.tracks = !o.asteroidsPath.empty(),
                      .lastMeans = !o.asteroidsPath.empty(),
                      .windowsBeyond = o.statePath.ends_with(".ecsv")});
    const science::RunInfo info = science::runInfoOf(o, o, seed, run.state());
    // The stories' starts, only when they are asked for; a resumed run has its starts from the
    // set-up and its watch from the state.
    const batch::Starts starts =
        o.asteroidsPath.empty() ? batch::Starts{} : batch::startsOf(run.state(), o.count);
    if (resumed) {
        run.resume(
            resumed->tick,
            [&](sim::State& s, sim::Tracks& tracks) { batch::takeUp(s, tracks, *resumed); },
            resumed->means);
    }
    if (!files.writeInitialState(run, info)) {
        return runFailed;
    }

    const science::Rows rows{o.format, o.measure, run.bins()};
    std::vector<science::Snapshot> kept;  // for the picture
    if (files.picture()) {
        kept.reserve(static_cast<std::size_t>(science::runSizeOf(o, true).snapshots));
    }
    auto deliver = [&](science::Snapshot snap) {
        const bool written = science::writeSnapshot(stdout, rows, snap);
        if (files.picture()) {
            kept.push_back(std::move(snap));
        }
        return written;
    };

    // With --every, the series starts from the set-up (tick 0); the last tick always has its
    // row, so --ticks 0 prints the set-up alone.
    if (!science::writeHeader(stdout, rows, info)) {
        return outputFailed(progress);
    }
    if (auto snap = run.initialSnapshot(); snap && !deliver(std::move(*snap))) {
        return outputFailed(progress);
    }
    while (!run.finished()) {
        std::optional<science::Snapshot> snap;
        try {
            snap =
                run.advance(science::Run::noCut, [&](std::int64_t tick) { progress.update(tick); });
        } catch (const std::system_error& e) {
            // The files under way are removed as this returns.
            complain(std::string("asteroides-batch: the threads could not be started (") +
                     e.what() + ")");
            return runFailed;
        }
        if (snap && !deliver(std::move(*snap))) {
            return outputFailed(progress);
        }
        progress.update(run.tick());
    }
    progress.finish();

    if (!files.writeFinalState(run, info) || !files.writeStories(run, starts, info) ||
        (files.picture() && !files.writePicture(science::figureSeries(info, rows.bins, kept)))) {
        return runFailed;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return outputFailed(progress);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!files::fillStandardDescriptors()) {
        return runFailed;
    }
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    batch::Parsed parsed = batch::parseOptions(args);
    parsed.options.look.language = plot::languageOfEnvironment();
    if (!parsed.error.empty()) {
        complain(parsed.error);
        complain("Try 'asteroides-batch --help'.");
        return badInput;
    }
    if (parsed.options.help || parsed.options.version) {
        const std::string text = parsed.options.help ? batch::usage() : batch::versionText();
        return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : runFailed;
    }
    try {
        return run(parsed.options);
    } catch (const std::bad_alloc&) {
        complain("asteroides-batch: " + batch::outOfMemory(parsed.options));
        return runFailed;
    }
}
