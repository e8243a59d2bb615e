// SPDX-License-Identifier: GPL-3.0-or-later
// A laboratory run: set-up, cuts of ticks, snapshots and saves.
#include "lab/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <new>

#include "files/durable.h"
#include "plot/plot.h"
#include "science/ecsv.h"
#include "science/figure.h"
#include "science/output.h"
#include "simulation/engine.h"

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
      run_(runSettings(settings, lastTick,
                       std::max<std::int64_t>(1, science::ticksOfRevolutions(1, settings.mass))),
           settings.seed),
      // Tick 0, one a revolution, and the last tick.
      snapshots_(std::make_shared<SnapshotLog>(run_.bins().count(), settings.count,
                                               lastTick / every() + 2)) {
    snapshots_->add(*run_.initialSnapshot());
    run_.start();
}

bool Driver::advance(std::int64_t most, const std::atomic<bool>* interrupt) {
    std::optional<science::Snapshot> snap =
        run_.advance(std::max<std::int64_t>(1, most), {}, interrupt);
    if (snap) {
        snapshots_->add(*snap);
    }
    return snap.has_value();
}

int Driver::countPictures(Grid& belt, Grid& elements) const {
    return lab::countPictures(run_.state(), settings_.count, threads_, belt, elements);
}

science::Settings Driver::settingsSoFar() const {
    science::Settings o = run_.settings();
    o.ticks = snapshots_->tick(snapshots_->size() - 1);
    return o;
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
    const science::Settings o = settingsSoFar();
    const science::Outputs outputs = runOutputs();
    // The batch program's header, which gives every option of the run, with the program that
    // wrote it and the batch command that writes the same rows.
    science::RunInfo info = science::runInfoOf(o, outputs, settings_.seed, run_.state());
    info.program = "asteroides-labo";
    info.command = science::batchCommand(o, settings_.seed, outputs.format);
    const science::Rows rows{outputs.format, o.measure, run_.bins()};
    bool written = science::writeHeader(file->stream(), rows, info);
    for (std::size_t k = 0; written && k < snapshots_->size(); ++k) {
        written = science::writeSnapshot(file->stream(), rows, snapshots_->at(k));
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
    const science::Settings o = settingsSoFar();
    const science::Outputs outputs = runOutputs();
    const science::RunInfo info = science::runInfoOf(o, outputs, settings_.seed, run_.state());
    std::string problem;
    try {
        const plot::PlotSeries series =
            science::figureSeries(info, run_.bins(), snapshots_->size(),
                                  [this](std::size_t k) { return snapshots_->at(k); });
        if (!plot::writePlot(path, series, problem)) {
            error = cannotSave(path, problem);
            return false;
        }
    } catch (const std::bad_alloc&) {
        // The figure's series holds every snapshot again, which a long run may not have room for.
        error = cannotSave(path, "la mémoire manque pour la figure de " +
                                     std::to_string(snapshots_->size()) + " comptages");
        return false;
    }
    return true;
}

}  // namespace lab
