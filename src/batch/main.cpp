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

#include "batch/options.h"
#include "batch/progress.h"
#include "batch/readrun.h"
#include "batch/stories.h"
#include "files/durable.h"
#include "files/standard.h"
#include "plot/plot.h"
#include "science/ecsv.h"
#include "science/figure.h"
#include "science/measure.h"
#include "science/memory.h"
#include "science/output.h"
#include "science/run.h"
#include "simulation/engine.h"
#include "simulation/random.h"
#include "simulation/setup.h"

namespace {

constexpr int badInput = 2;   // nothing was run, nothing written
constexpr int runFailed = 1;  // the run could not be completed: memory, or writing an output

void complain(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Makes the temporary for one output file, so that a name that cannot be written is refused
// before anything reaches standard output.
bool prepare(const char* option, const std::string& path,
             std::unique_ptr<files::PendingFile>& file) {
    if (path.empty()) {
        return true;
    }
    files::Failure failure;
    file = files::PendingFile::create(path, failure);
    if (!file) {
        complain(std::string("asteroides-batch: ") + option +
                 " accepts the name of a file that can be written, not " + batch::quoted(path) +
                 " (" + failure.reason + ")");
        return false;
    }
    return true;
}

bool commit(files::PendingFile& file, const char* option) {
    files::Failure failure;
    if (!file.commit(failure)) {
        complain(std::string("asteroides-batch: ") + option + ": writing failed (" +
                 failure.reason + ")");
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

// A state file whose name ends in .ecsv gets the header that describes it and its run. What
// is already on its way to standard output goes first, so that a state sent there follows it.
bool finishState(files::PendingFile& file, const std::string& path, const sim::State& s, int n,
                 const science::RunInfo& run, const char* option,
                 const science::MeanDistance* means = nullptr,
                 const sim::Tracks* tracks = nullptr) {
    std::fflush(stdout);
    const std::optional<science::MeanDistance::Held> held =
        means ? std::optional(means->held()) : std::nullopt;
    science::writeState(file.stream(), s, n, path.ends_with(".ecsv") ? &run : nullptr,
                        held ? &*held : nullptr, tracks);
    return commit(file, option);
}

// The picture is drawn once the run is over; its file is made before, so that a place where it
// cannot be written is refused before the run.
bool plotPlace(const batch::Options& o, std::unique_ptr<files::PendingFile>& file) {
    if (o.plotPath.empty()) {
        return true;
    }
    // PLplot's drivers are plug-ins: one missing is found now, not after a long run.
    if (const std::string missing = plot::plotProblem(o.plotPath); !missing.empty()) {
        complain("asteroides-batch: --plot: " + missing);
        return false;
    }
    if ((!o.statePath.empty() && files::sameFile(o.plotPath, o.statePath)) ||
        (!o.initialStatePath.empty() && files::sameFile(o.plotPath, o.initialStatePath))) {
        complain("asteroides-batch: --plot accepts the name of a file that can be written, not " +
                 batch::quoted(o.plotPath) + " (it is a state file)");
        return false;
    }
    return prepare("--plot", o.plotPath, file);
}

// Draws the picture into its file and puts the file in place.
bool finishPlot(files::PendingFile& file, const std::string& path, const plot::PlotSeries& series) {
    std::string error;
    if (!plot::drawPlot(file.stream(), *plot::plotFormatOf(path), series, error)) {
        complain("asteroides-batch: --plot: " + error);
        return false;
    }
    return commit(file, "--plot");
}

// A run that the machine cannot hold is refused before anything is written, naming the setting
// that makes it large, rather than failing once the memory runs out.
bool fitsInMemory(const batch::Options& o) {
    const science::RunSize size = science::runSizeOf(o, !o.plotPath.empty());
    const science::MemoryNeed need = science::memoryNeed(size);
    const std::uint64_t available = science::memoryAvailable();
    if (need.total() <= available) {
        return true;
    }
    std::string why;
    if (need.picture >= need.state && need.picture >= need.windows) {
        why = "the picture keeps " + std::to_string(size.snapshots) + " snapshots of " +
              std::to_string(size.bins) + " bins, " + science::sizeText(need.picture) +
              ": give a larger --every or fewer --ticks, or leave out --plot";
    } else if (need.windows >= need.state) {
        why = "the mean distance keeps its sums of every asteroid for each window, " +
              science::sizeText(need.windows) + ": give a smaller --mean-over or a larger --every";
    } else {
        why = std::to_string(o.count) + " asteroids take " + science::sizeText(need.state) +
              ": give a smaller --count";
    }
    complain("asteroides-batch: the run would need about " + science::sizeText(need.total()) +
             " of memory, more than the " + science::sizeText(available) +
             " that this process can have; " + why);
    return false;
}

// A file that standard output already goes to would be replaced under the rows.
bool apartFromStandardOutput(const char* option, const std::string& path) {
    if (path.empty() || !files::sameFile(path, "-")) {
        return true;
    }
    complain(std::string("asteroides-batch: ") + option +
             " accepts the name of a file that can be written, not " + batch::quoted(path) +
             " (it is standard output; give - to write there)");
    return false;
}

// --from: the figure of an earlier run, from its ECSV snapshots, as that run would have drawn it.
int drawEarlier(const batch::Options& o) {
    if (files::sameFile(o.plotPath, o.fromPath)) {
        complain("asteroides-batch: --plot accepts the name of a file that can be written, not " +
                 batch::quoted(o.plotPath) + " (it is the --from file)");
        return badInput;
    }
    std::unique_ptr<files::PendingFile> plotFile;
    if (!apartFromStandardOutput("--plot", o.plotPath) || !plotPlace(o, plotFile)) {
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
    return finishPlot(
               *plotFile, o.plotPath,
               science::figureSeries(info, science::binsOf(earlier.options), earlier.snapshots))
               ? 0
               : runFailed;
}

// The run of a state file, as --resume goes on with it: its own options and seed, for --ticks
// more ticks; only what it writes and the threads are the command line's.
batch::Options resumedOptions(const batch::Options& given, const batch::ResumedRun& resumed) {
    batch::Options o = resumed.run.options;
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

// Puts the state file's bodies and asteroids over a fresh set-up of its run, which gives
// everything the file does not hold (the drift, the period) exactly as the run had it.
void takeUp(sim::State& s, const batch::ResumedRun& r) {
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
}

// Why the resumed run's windows of the mean distance cannot be summed from the state, or "".
std::string windowsProblem(const batch::Options& o, const batch::ResumedRun& r,
                           std::int64_t length) {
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

int run(const batch::Options& given) {
    if (!given.fromPath.empty()) {
        return drawEarlier(given);
    }
    std::optional<batch::ResumedRun> resumed;
    if (!given.resumePath.empty()) {
        resumed.emplace();
        std::string error;
        if (!batch::readResume(given.resumePath, *resumed, error)) {
            complain("asteroides-batch: --resume: " + error);
            return badInput;
        }
        if ((resumed->run.options.rules.any() || !given.asteroidsPath.empty()) &&
            resumed->tracks.empty()) {
            complain("asteroides-batch: --resume: " + batch::quoted(given.resumePath) +
                     " does not hold the closest approaches to Jupiter and the last ticks that " +
                     (given.asteroidsPath.empty() ? "its removal rules" : "--asteroids") +
                     " need (its run had neither --asteroids nor a removal rule)");
            return badInput;
        }
        if (given.statePath == given.resumePath ||
            (!given.statePath.empty() && files::sameFile(given.statePath, given.resumePath))) {
            complain("asteroides-batch: --state accepts another file than the --resume one, not " +
                     batch::quoted(given.statePath));
            return badInput;
        }
    }
    const batch::Options o = resumed ? resumedOptions(given, *resumed) : given;
    if (resumed && o.measure == science::Measure::meanDistance) {
        if (const std::string problem = windowsProblem(o, *resumed, science::meanOverTicks(o));
            !problem.empty()) {
            complain("asteroides-batch: " + problem);
            return badInput;
        }
    }
    std::unique_ptr<files::PendingFile> initialFile, finalFile, storiesFile;
    if (!o.statePath.empty() && !o.initialStatePath.empty() &&
        files::sameFile(o.statePath, o.initialStatePath)) {
        complain("asteroides-batch: --initial-state and --state accept two different files, not " +
                 batch::quoted(o.statePath) + " for both");
        return badInput;
    }
    for (const auto& [option, path] :
         {std::pair{"--state", &o.statePath}, std::pair{"--initial-state", &o.initialStatePath},
          std::pair{"--plot", &o.plotPath}}) {
        if (!o.asteroidsPath.empty() && !path->empty() && files::sameFile(o.asteroidsPath, *path)) {
            complain(std::string("asteroides-batch: --asteroids and ") + option +
                     " accept two different files, not " + batch::quoted(o.asteroidsPath) +
                     " for both");
            return badInput;
        }
    }
    std::unique_ptr<files::PendingFile> plotFile;
    if (!fitsInMemory(o) || !apartFromStandardOutput("--initial-state", o.initialStatePath) ||
        !apartFromStandardOutput("--state", o.statePath) ||
        !apartFromStandardOutput("--asteroids", o.asteroidsPath) ||
        !apartFromStandardOutput("--plot", o.plotPath) || !plotPlace(o, plotFile) ||
        !prepare("--initial-state", o.initialStatePath, initialFile) ||
        !prepare("--state", o.statePath, finalFile) ||
        !prepare("--asteroids", o.asteroidsPath, storiesFile)) {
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
            [&](sim::State& s, sim::Tracks& tracks) {
                takeUp(s, *resumed);
                if (!tracks.empty()) {
                    tracks = resumed->tracks;
                }
            },
            resumed->means);
    }
    if (initialFile && !finishState(*initialFile, o.initialStatePath, run.state(), o.count, info,
                                    "--initial-state")) {
        return runFailed;
    }

    const science::Rows rows{o.format, o.measure, run.bins()};
    std::vector<science::Snapshot> kept;  // for the picture
    if (plotFile) {
        kept.reserve(static_cast<std::size_t>(science::runSizeOf(o, true).snapshots));
    }
    auto deliver = [&](science::Snapshot snap) {
        const bool written = science::writeSnapshot(stdout, rows, snap);
        if (!o.plotPath.empty()) {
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

    if (finalFile && !finishState(*finalFile, o.statePath, run.state(), o.count, info, "--state",
                                  run.means(), &run.tracks())) {
        return runFailed;
    }
    if (storiesFile) {
        if (!batch::writeStories(storiesFile->stream(), run.state(), o.count, starts, run.tracks(),
                                 o.rules, run.lastMeans(),
                                 o.asteroidsPath.ends_with(".ecsv") ? &info : nullptr)) {
            complain("asteroides-batch: --asteroids: writing failed (" +
                     std::string(std::strerror(errno)) + ")");
            return runFailed;
        }
        if (!commit(*storiesFile, "--asteroids")) {
            return runFailed;
        }
    }
    if (plotFile &&
        !finishPlot(*plotFile, o.plotPath, science::figureSeries(info, rows.bins, kept))) {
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
        const science::MemoryNeed need = science::memoryNeed(
            science::runSizeOf(parsed.options, !parsed.options.plotPath.empty()));
        complain("asteroides-batch: not enough memory for the run (about " +
                 science::sizeText(need.state) + " for the asteroids, " +
                 science::sizeText(need.windows) + " for the mean distance, " +
                 science::sizeText(need.picture) + " for the picture)");
        return runFailed;
    }
}
