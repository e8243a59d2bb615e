// SPDX-License-Identifier: GPL-3.0-or-later
// The files a run writes besides its rows on standard output: the initial and final states, the
// asteroids' stories and the picture. Each is made, as a pending file, before the run, so that
// a name that cannot be written is refused before anything reaches standard output; each is put
// in place once it is written, and those still pending are removed when this goes. Each
// function that fails has written its message on standard error.
#pragma once

#include <memory>
#include <string>

#include "batch/options.h"
#include "batch/stories.h"
#include "files/durable.h"
#include "plot/plot.h"
#include "science/ecsv.h"
#include "science/run.h"

namespace batch {

class OutputFiles {
  public:
    // Refuses files of `o` that are one and the same (two states, the stories and another).
    static bool apart(const Options& o);
    // Makes the pending file of each file `o` asks for, refusing one that is standard output
    // or that cannot be written.
    bool open(const Options& o);
    // The picture's file alone, for --from.
    bool openPicture(const Options& o);

    bool picture() const { return plot_ != nullptr; }

    // Each writes its file, if it was asked for, and puts it in place.
    bool writeInitialState(const science::Run& run, const science::RunInfo& info);
    bool writeFinalState(const science::Run& run, const science::RunInfo& info);
    bool writeStories(const science::Run& run, const Starts& starts, const science::RunInfo& info);
    bool writePicture(const plot::PlotSeries& series);

  private:
    Options o_;
    std::unique_ptr<files::PendingFile> initial_, final_, stories_, plot_;
};

}  // namespace batch
