// SPDX-License-Identifier: GPL-3.0-or-later
// The series of a run's picture.
#include "batch/figure.h"

#include "numbers/numtext.h"
#include "simulation/setup.h"

namespace batch {

namespace {

// Turns a run's snapshots into the PlotSeries that is drawn. figureSeries copies the counts,
// describes the bins, translates the measure into the plot's own enum and adds the resonance radii
// for the run's masses; figureTitle words the three lines above the picture. Both read the options
// through RunInfo, so these must still exist.
plot::Measure plotted(Measure m) {
    switch (m) {
        case Measure::distance:
            return plot::Measure::distance;
        case Measure::meanDistance:
            return plot::Measure::meanDistance;
        case Measure::semiMajorAxis:
            return plot::Measure::semiMajorAxis;
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so that
    // a compiler can warn when a measure is added without its case.
    return plot::Measure::distance;
}

}  // namespace

std::string figureTitle(const RunInfo& run) {
    const Options& o = *run.options;
    std::string title = "Jupiter's mass " + std::to_string(o.mass) + ", eccentricity " +
                        numbers::formatShortest(o.eccentricity) + ", seed " +
                        std::to_string(run.seed) + "\n";
    title += std::to_string(o.count) + " asteroids from " + std::to_string(o.rmin) + " to " +
             std::to_string(o.rmax) + " about the " + std::string(nameOf(o.asteroidsAbout)) + "\n";
    // Ticks become revolutions as ticks x dt / period: 17343 ticks of 0.1 over a period of about
    // 173.43 give "10.0".
    title += std::to_string(o.ticks) + " ticks of " + numbers::formatShortest(run.dt) + " (" +
             numbers::formatFixed(o.ticks * run.dt / run.periode, 1, ".") + " revolutions)";
    // The window's length comes from the RunInfo, and is named only for the measure that uses it.
    if (o.measure == Measure::meanDistance) {
        title += ", mean over " + std::to_string(run.meanOver) + " ticks (" +
                 numbers::formatFixed(run.meanOver * run.dt / run.periode, 1, ".") +
                 " revolutions)";
    }
    return title;
}

plot::PlotSeries figureSeries(const RunInfo& run, const Bins& bins,
                              const std::vector<Snapshot>& snapshots) {
    plot::PlotSeries series;
    // One pass fills both lists, so that revolutions[i] always belongs to counts[i].
    for (const Snapshot& snap : snapshots) {
        series.revolutions.push_back(snap.revolutions);
        series.counts.emplace_back(snap.bins.begin(), snap.bins.end());
    }
    series.binLow = bins.low;
    series.binWidth = bins.width;
    series.binCount = bins.count();
    series.measure = plotted(run.options->measure);
    for (const sim::Resonance r : sim::mainResonances) {
        series.resonances.push_back({std::to_string(r.p) + ":" + std::to_string(r.q),
                                     sim::resonanceRadius(r.p, r.q, run.msun, run.mjup, run.djup)});
    }
    series.title = figureTitle(run);
    return series;
}

}  // namespace batch
