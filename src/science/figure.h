// SPDX-License-Identifier: GPL-3.0-or-later
// What a run hands to its picture (the batch program's --plot, the laboratory's saved figure):
// the snapshots' histograms, the bins, what they measure, the resonance radii and a title that
// is enough to repeat the run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "plot/plot.h"
#include "science/ecsv.h"
#include "science/measure.h"
#include "science/output.h"

namespace science {

// The run's parameters and seed, on three lines, in the figure's language.
std::string figureTitle(const RunInfo& run, plot::Language language = plot::Language::english);

// The snapshots collected for a figure, drawn as the run's outputs' look asks. They cost 8 bytes
// per bin each, nothing per asteroid.
plot::PlotSeries figureSeries(const RunInfo& run, const Bins& bins,
                              const std::vector<Snapshot>& snapshots);
// The same of `count` snapshots read one at a time, for a caller that keeps them otherwise.
plot::PlotSeries figureSeries(const RunInfo& run, const Bins& bins, std::size_t count,
                              const std::function<Snapshot(std::size_t)>& snapshot);

}  // namespace science
