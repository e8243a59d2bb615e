// SPDX-License-Identifier: GPL-3.0-or-later
// asteroides-batch: one run of the simulation without a window, for reproducible lab work.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "batch/ecsv.h"
#include "batch/figure.h"
#include "batch/measure.h"
#include "batch/options.h"
#include "batch/output.h"
#include "batch/progress.h"
#include "batch/readrun.h"
#include "files/durable.h"
#include "plot/plot.h"
#include "simulation/engine.h"
#include "simulation/random.h"
#include "simulation/setup.h"

namespace {

constexpr int badInput = 2;   // nothing was run, nothing written
constexpr int runFailed = 1;  // the run could not be completed: memory, or writing an output

void complain(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Makes the temporary for one state file, so that a name that cannot be written is refused
// before anything reaches standard output.
bool prepare(const char* option, const std::string& path,
             std::unique_ptr<files::PendingFile>& file) {
    if (path.empty()) {
        return true;
    }
    std::string reason;
    file = files::PendingFile::create(path, reason);
    if (!file) {
        complain(std::string("asteroides-batch: ") + option +
                 " accepts the name of a file that can be written, not " + batch::quoted(path) +
                 " (" + reason + ")");
        return false;
    }
    return true;
}

// The progress line is wiped first, so that the message starts a line of its own.
int outputFailed(batch::Progress& progress) {
    const int error = errno != 0 ? errno : EIO;
    progress.finish();
    complain(std::string("asteroides-batch: writing to standard output failed (") +
             std::strerror(error) + ")");
    return runFailed;
}

// A state file whose name ends in .ecsv gets the header that describes it and its run.
bool finishState(files::PendingFile& file, const std::string& path, const sim::State& s, int n,
                 const batch::RunInfo& run, const char* option) {
    batch::writeState(file.stream(), s, n, path.ends_with(".ecsv") ? &run : nullptr);
    std::string reason;
    if (!file.commit(reason)) {
        complain(std::string("asteroides-batch: ") + option + ": writing failed (" + reason + ")");
        return false;
    }
    return true;
}

// The picture is drawn once the run is over, by the plotting library under a name of its own;
// a place where it cannot be made is refused before the run instead.
bool plotPlace(const batch::Options& o) {
    namespace fs = std::filesystem;
    if (o.plotPath.empty()) {
        return true;
    }
    // PLplot's drivers are plug-ins: one missing is found now, not after a long run.
    if (const std::string missing = plot::plotProblem(o.plotPath); !missing.empty()) {
        complain("asteroides-batch: --plot: " + missing);
        return false;
    }
    const fs::path path(o.plotPath);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code error;
    const char* reason = nullptr;
    if (fs::is_directory(path, error)) {
        reason = "it is a directory";
    } else if (!fs::is_directory(folder, error) || ::access(folder.c_str(), W_OK) != 0) {
        reason = "its folder cannot be written";
    } else if ((!o.statePath.empty() && files::sameFile(o.plotPath, o.statePath)) ||
               (!o.initialStatePath.empty() && files::sameFile(o.plotPath, o.initialStatePath))) {
        reason = "it is a state file";
    }
    if (reason != nullptr) {
        complain("asteroides-batch: --plot accepts the name of a file that can be written, not " +
                 batch::quoted(o.plotPath) + " (" + reason + ")");
        return false;
    }
    return true;
}

// --from: the figure of an earlier run, from its ECSV snapshots, as that run would have drawn it.
int drawEarlier(const batch::Options& o) {
    if (!plotPlace(o)) {
        return badInput;
    }
    if (files::sameFile(o.plotPath, o.fromPath)) {
        complain("asteroides-batch: --plot accepts the name of a file that can be written, not " +
                 batch::quoted(o.plotPath) + " (it is the --from file)");
        return badInput;
    }
    batch::EarlierRun earlier;
    std::string error;
    if (!batch::readRun(o.fromPath, earlier, error)) {
        complain("asteroides-batch: --from: " + error);
        return badInput;
    }
    earlier.options.look = o.look;
    const batch::RunInfo info = earlier.info();
    if (!plot::writePlot(
            o.plotPath,
            batch::figureSeries(info, batch::binsOf(earlier.options), earlier.snapshots), error)) {
        complain("asteroides-batch: --plot: " + error);
        return runFailed;
    }
    return 0;
}

int run(const batch::Options& o) {
    if (!o.fromPath.empty()) {
        return drawEarlier(o);
    }
    std::unique_ptr<files::PendingFile> initialFile, finalFile;
    if (!o.statePath.empty() && !o.initialStatePath.empty() &&
        files::sameFile(o.statePath, o.initialStatePath)) {
        complain("asteroides-batch: --initial-state and --state accept two different files, not " +
                 batch::quoted(o.statePath) + " for both");
        return badInput;
    }
    if (!plotPlace(o) || !prepare("--initial-state", o.initialStatePath, initialFile) ||
        !prepare("--state", o.statePath, finalFile)) {
        return badInput;
    }

    const std::uint32_t seed = o.seed.value_or(sim::clockSeed());
    std::fprintf(stderr, "seed %u\n", static_cast<unsigned>(seed));

    batch::Progress progress(o.ticks);
    sim::State s(o.count);
    sim::setUp(s, batch::setUpOf(o), seed);
    const batch::RunInfo info = batch::runInfoOf(o, seed, s);
    if (initialFile &&
        !finishState(*initialFile, o.initialStatePath, s, o.count, info, "--initial-state")) {
        return runFailed;
    }

    const batch::Rows rows{o.format, o.measure, batch::binsOf(o)};
    const batch::Schedule schedule{o.ticks, o.every};
    std::optional<batch::MeanDistance> means;
    if (o.measure == batch::Measure::meanDistance) {
        means.emplace(o.count, info.meanOver, schedule);
    }
    std::vector<batch::Snapshot> kept;  // for the picture
    auto snapshot = [&] {
        batch::Snapshot snap =
            batch::takeSnapshot(s, o.count, o.measure, rows.bins, means ? &*means : nullptr);
        const bool written = batch::writeSnapshot(stdout, rows, snap);
        if (!o.plotPath.empty()) {
            kept.push_back(std::move(snap));
        }
        return written;
    };

    // With --every, the series starts from the set-up (tick 0); the last tick always has its
    // row, so --ticks 0 prints the set-up alone.
    if (!batch::writeHeader(stdout, rows, info) || (schedule.has(0) && !snapshot())) {
        return outputFailed(progress);
    }
    // The engine gives the state of the window's tick-by-tick run, looked at only at the
    // snapshots, so the run goes from one snapshot to the next in one call; it is cut also where
    // a window of the mean distance opens, since the distances are summed from there.
    std::optional<sim::Engine> engine;
    try {
        engine.emplace(
            s, o.count,
            sim::EngineLayout{.threads = o.threads > 0 ? o.threads : sim::usableProcessors()});
    } catch (const std::system_error& e) {
        // The files under way are removed as this returns.
        complain(std::string("asteroides-batch: the threads could not be started (") + e.what() +
                 ")");
        return runFailed;
    }
    for (std::int64_t t = 0; t < o.ticks;) {
        std::int64_t next = schedule.after(t);
        if (means) {
            next = std::min(next, means->nextMark(t));
        }
        double* sums = means && means->wanted() ? means->sums() : nullptr;
        engine->advance(next - t, sums, [&](std::int64_t done) { progress.update(t + done); });
        t = next;
        if (schedule.has(t) && !snapshot()) {
            return outputFailed(progress);
        }
        if (means) {
            means->finishTick(t);
        }
        progress.update(t);
    }
    progress.finish();

    if (finalFile && !finishState(*finalFile, o.statePath, s, o.count, info, "--state")) {
        return runFailed;
    }
    if (!o.plotPath.empty()) {
        std::string error;
        if (!plot::writePlot(o.plotPath, batch::figureSeries(info, rows.bins, kept), error)) {
            complain("asteroides-batch: --plot: " + error);
            return runFailed;
        }
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return outputFailed(progress);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
        complain("asteroides-batch: not enough memory for " + std::to_string(parsed.options.count) +
                 " asteroids");
        return runFailed;
    }
}
