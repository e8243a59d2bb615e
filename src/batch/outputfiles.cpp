// SPDX-License-Identifier: GPL-3.0-or-later
// A run's files besides its rows: made before it, written and put in place after it.
#include "batch/outputfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "batch/messages.h"

namespace batch {

namespace {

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
                 " accepts the name of a file that can be written, not " + quoted(path) + " (" +
                 failure.reason + ")");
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

// A file that standard output already goes to would be replaced under the rows.
bool apartFromStandardOutput(const char* option, const std::string& path) {
    if (path.empty() || !files::sameFile(path, "-")) {
        return true;
    }
    complain(std::string("asteroides-batch: ") + option +
             " accepts the name of a file that can be written, not " + quoted(path) +
             " (it is standard output; give - to write there)");
    return false;
}

// The picture is drawn once the run is over; its file is made before, so that a place where it
// cannot be written is refused before the run.
bool plotPlace(const Options& o, std::unique_ptr<files::PendingFile>& file) {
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
                 quoted(o.plotPath) + " (it is a state file)");
        return false;
    }
    return prepare("--plot", o.plotPath, file);
}

}  // namespace

bool OutputFiles::apart(const Options& o) {
    if (!o.statePath.empty() && !o.initialStatePath.empty() &&
        files::sameFile(o.statePath, o.initialStatePath)) {
        complain("asteroides-batch: --initial-state and --state accept two different files, not " +
                 quoted(o.statePath) + " for both");
        return false;
    }
    for (const auto& [option, path] :
         {std::pair{"--state", &o.statePath}, std::pair{"--initial-state", &o.initialStatePath},
          std::pair{"--plot", &o.plotPath}}) {
        if (!o.asteroidsPath.empty() && !path->empty() && files::sameFile(o.asteroidsPath, *path)) {
            complain(std::string("asteroides-batch: --asteroids and ") + option +
                     " accept two different files, not " + quoted(o.asteroidsPath) + " for both");
            return false;
        }
    }
    return true;
}

bool OutputFiles::open(const Options& o) {
    o_ = o;
    return apartFromStandardOutput("--initial-state", o.initialStatePath) &&
           apartFromStandardOutput("--state", o.statePath) &&
           apartFromStandardOutput("--asteroids", o.asteroidsPath) &&
           apartFromStandardOutput("--plot", o.plotPath) && plotPlace(o, plot_) &&
           prepare("--initial-state", o.initialStatePath, initial_) &&
           prepare("--state", o.statePath, final_) &&
           prepare("--asteroids", o.asteroidsPath, stories_);
}

bool OutputFiles::openPicture(const Options& o) {
    o_ = o;
    return apartFromStandardOutput("--plot", o.plotPath) && plotPlace(o, plot_);
}

bool OutputFiles::writeInitialState(const science::Run& run, const science::RunInfo& info) {
    return !initial_ || finishState(*initial_, o_.initialStatePath, run.state(), run.count(), info,
                                    "--initial-state");
}

bool OutputFiles::writeFinalState(const science::Run& run, const science::RunInfo& info) {
    return !final_ || finishState(*final_, o_.statePath, run.state(), run.count(), info, "--state",
                                  run.means(), &run.tracks());
}

bool OutputFiles::writeStories(const science::Run& run, const Starts& starts,
                               const science::RunInfo& info) {
    if (!stories_) {
        return true;
    }
    if (!batch::writeStories(stories_->stream(), run.state(), run.count(), starts, run.tracks(),
                             o_.rules, run.lastMeans(),
                             o_.asteroidsPath.ends_with(".ecsv") ? &info : nullptr)) {
        complain("asteroides-batch: --asteroids: writing failed (" +
                 std::string(std::strerror(errno)) + ")");
        return false;
    }
    return commit(*stories_, "--asteroids");
}

bool OutputFiles::writePicture(const plot::PlotSeries& series) {
    if (!plot_) {
        return true;
    }
    std::string error;
    if (!plot::drawPlot(plot_->stream(), *plot::plotFormatOf(o_.plotPath), series, error)) {
        complain("asteroides-batch: --plot: " + error);
        return false;
    }
    return commit(*plot_, "--plot");
}

}  // namespace batch
