// SPDX-License-Identifier: GPL-3.0-or-later
// A laboratory run: set-up, cuts of ticks, snapshots and saves.
#include "lab/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "files/durable.h"
#include "numbers/rounding.h"
#include "plot/plot.h"
#include "science/ecsv.h"
#include "science/figure.h"
#include "simulation/setup.h"

namespace lab {

namespace {

// Why nothing can be saved at `path`, in French; empty if the place looks writable. The file
// rules underneath give the last word; this only names the common cases in the window's words.
std::string placeProblem(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (path.empty()) {
        return "aucun nom de fichier n'est donné";
    }
    if (fs::is_directory(target, ec)) {
        return "c'est un dossier";
    }
    if (!fs::is_directory(folder, ec)) {
        return "le dossier « " + folder.string() + " » n'existe pas";
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        return "le dossier « " + folder.string() + " » ne peut pas être écrit";
    }
    return {};
}

std::string cannotSave(const std::string& path, const std::string& why) {
    return "Impossible d'enregistrer « " + path + " » : " + why + ".";
}

}  // namespace

Driver::Driver(const Settings& settings)
    : settings_(settings),
      threads_(settings.threads > 0 ? settings.threads : sim::usableProcessors()),
      state_(std::make_unique<sim::State>(settings.count)) {
    sim::State& s = *state_;
    options_ = batchOptions(settings_, lastTick, 1);
    sim::setUp(s, science::setUpOf(options_), settings_.seed);
    every_ = std::max(1, numbers::nearest(s.periode / s.dt));
    options_.every = every_;
    bins_ = science::binsOf(options_);
    schedule_ = science::Schedule{lastTick, every_};
    if (settings_.measure == science::Measure::meanDistance) {
        means_.emplace(settings_.count, science::meanOverTicks(options_), schedule_);
    }
    snapshots_.push_back(science::takeSnapshot(s, settings_.count, settings_.measure, bins_,
                                               means_ ? &*means_ : nullptr));
    engine_ =
        std::make_unique<sim::Engine>(s, settings_.count, sim::EngineLayout{.threads = threads_});
}

bool Driver::advance(std::int64_t most) {
    if (over()) {
        return false;
    }
    std::int64_t next = std::min(schedule_.after(tick_), tick_ + std::max<std::int64_t>(1, most));
    if (means_) {
        next = std::min(next, means_->nextMark(tick_));
    }
    // The sums are split at each cut as the batch program splits them at its marks: the same
    // additions in the same order.
    double* sums = means_ && means_->wanted() ? means_->sums() : nullptr;
    engine_->advance(next - tick_, sums);
    tick_ = next;
    const bool snapshot = schedule_.has(tick_);
    if (snapshot) {
        snapshots_.push_back(science::takeSnapshot(*state_, settings_.count, settings_.measure,
                                                   bins_, means_ ? &*means_ : nullptr));
    }
    if (means_) {
        means_->finishTick(tick_);
    }
    return snapshot;
}

int Driver::countPictures(Grid& belt, Grid& elements) const {
    return lab::countPictures(*state_, settings_.count, threads_, belt, elements);
}

batch::Options Driver::optionsUpTo(std::int64_t ticks) const {
    return batchOptions(settings_, ticks, every_);
}

bool Driver::saveData(const std::string& path, std::string& error) const {
    if (const std::string why = placeProblem(path); !why.empty()) {
        error = cannotSave(path, why);
        return false;
    }
    files::Failure failure;
    const std::unique_ptr<files::PendingFile> file = files::PendingFile::create(path, failure);
    if (!file) {
        error = cannotSave(path, failure.reason);
        return false;
    }
    const std::int64_t ticks = snapshots_.back().tick;
    const batch::Options o = optionsUpTo(ticks);
    const science::RunInfo info = science::runInfoOf(o, o, settings_.seed, *state_);
    const science::Rows rows{science::Format::ecsv, o.measure, bins_};
    // The batch program's header, which gives every option of the run, says which program
    // wrote it and the command that writes the same rows.
    std::string header = science::ecsvHeader(science::snapshotColumns(rows), info);
    const std::string program = "#   program: asteroides-batch\n";
    if (const auto at = header.find(program); at != std::string::npos) {
        header.replace(at, program.size(),
                       "#   program: asteroides-labo\n#   command: " +
                           science::yamlString(batchCommand(settings_, ticks, every_)) + "\n");
    }
    bool written = std::fputs(header.c_str(), file->stream()) >= 0;
    for (const science::Snapshot& snap : snapshots_) {
        written = written && science::writeSnapshot(file->stream(), rows, snap);
    }
    if (!written) {
        error = cannotSave(path, "l'écriture a échoué");
        return false;
    }
    if (!file->commit(failure)) {
        error = cannotSave(path, failure.reason);
        return false;
    }
    return true;
}

bool Driver::saveFigure(const std::string& path, std::string& error) const {
    if (!plot::plotFormatOf(path)) {
        error = "Le nom de l'image doit finir par .png, .svg ou .pdf (et non « " + path + " »).";
        return false;
    }
    if (const std::string why = placeProblem(path); !why.empty()) {
        error = cannotSave(path, why);
        return false;
    }
    const batch::Options o = optionsUpTo(snapshots_.back().tick);
    const science::RunInfo info = science::runInfoOf(o, o, settings_.seed, *state_);
    std::string problem;
    if (!plot::writePlot(path, science::figureSeries(info, bins_, snapshots_), problem)) {
        error = cannotSave(path, problem);
        return false;
    }
    return true;
}

}  // namespace lab
