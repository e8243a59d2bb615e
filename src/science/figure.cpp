// SPDX-License-Identifier: GPL-3.0-or-later
// The series of a run's picture.
#include "science/figure.h"

#include <algorithm>

#include "numbers/numtext.h"
#include "simulation/setup.h"

namespace science {

namespace {

// Gathers what a run's picture needs into one plot series: a histogram per snapshot, the bins, the
// measure, the resonance radii and a title. The overload that takes a vector wraps it in a
// callback and passes it to the other, which does the work and asks figureTitle for the text. Both
// the settings and the outputs that the RunInfo points to must be there for a series; the title
// reads the settings only.
plot::Measure plotted(Measure m) {
    switch (m) {
        case Measure::distance:
            return plot::Measure::distance;
        case Measure::meanDistance:
            return plot::Measure::meanDistance;
        case Measure::semiMajorAxis:
            return plot::Measure::semiMajorAxis;
    }
    // Reached only by a value outside the three cases; without a default label, a compiler can
    // warn when Measure gains an enumerator.
    return plot::Measure::distance;
}

}  // namespace

std::string figureTitle(const RunInfo& run, plot::Language language) {
    const Settings& o = *run.settings;
    const bool fr = language == plot::Language::french;
    // French numbers take a decimal comma.
    auto real = [fr](std::string text) {
        // Works because the numbers are first written with a point, whatever the language.
        if (fr) {
            std::replace(text.begin(), text.end(), '.', ',');
        }
        return text;
    };
    auto turns = [&](std::int64_t ticks) {
        // Ticks to Jupiter's revolutions: 1000 ticks of 0.5 with a period of 250 give 2.0, written
        // "2,0" in French.
        return real(numbers::formatFixed(ticks * run.dt / run.periode, 1, "."));
    };
    // The French words carry their article, since "du" depends on the noun; the English title adds
    // "the" itself.
    const std::string centre = o.asteroidsAbout == sim::Centre::sun
                                   ? (fr ? "du Soleil" : "Sun")
                                   : (fr ? "du barycentre" : "barycentre");
    std::string title;
    if (fr) {
        title = "Masse de Jupiter " + std::to_string(o.mass) + ", excentricité " +
                real(numbers::formatShortest(o.eccentricity)) + ", graine " +
                std::to_string(run.seed) + "\n";
        title += std::to_string(o.count) + " astéroïdes de " + std::to_string(o.rmin) + " à " +
                 std::to_string(o.rmax) + " autour " + centre + "\n";
        title += std::to_string(o.ticks) + " pas de " + real(numbers::formatShortest(run.dt)) +
                 " (" + turns(o.ticks) + " tours)";
        if (o.measure == Measure::meanDistance) {
            title += ", moyenne sur " + std::to_string(run.meanOver) + " pas (" +
                     turns(run.meanOver) + " tours)";
        }
        return title;
    }
    title = "Jupiter's mass " + std::to_string(o.mass) + ", eccentricity " +
            numbers::formatShortest(o.eccentricity) + ", seed " + std::to_string(run.seed) + "\n";
    title += std::to_string(o.count) + " asteroids from " + std::to_string(o.rmin) + " to " +
             std::to_string(o.rmax) + " about the " + centre + "\n";
    title += std::to_string(o.ticks) + " ticks of " + numbers::formatShortest(run.dt) + " (" +
             turns(o.ticks) + " revolutions)";
    if (o.measure == Measure::meanDistance) {
        title += ", mean over " + std::to_string(run.meanOver) + " ticks (" + turns(run.meanOver) +
                 " revolutions)";
    }
    return title;
}

plot::PlotSeries figureSeries(const RunInfo& run, const Bins& bins,
                              const std::vector<Snapshot>& snapshots) {
    // The reference to the vector stays good because the callback is used only before this call
    // returns.
    return figureSeries(run, bins, snapshots.size(),
                        [&snapshots](std::size_t k) { return snapshots[k]; });
}

plot::PlotSeries figureSeries(const RunInfo& run, const Bins& bins, std::size_t count,
                              const std::function<Snapshot(std::size_t)>& snapshot) {
    plot::PlotSeries series;
    series.revolutions.reserve(count);
    series.counts.reserve(count);
    series.left.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Only one snapshot is held here at a time, so the caller need not keep them all as
        // Snapshots.
        const Snapshot snap = snapshot(k);
        series.revolutions.push_back(snap.revolutions);
        // Built from a range, so that each count is converted to the series' own element type.
        series.counts.emplace_back(snap.bins.begin(), snap.bins.end());
        series.left.push_back(snap.left);
    }
    series.binLow = bins.low;
    series.binWidth = bins.width;
    series.binCount = bins.count();
    series.measure = plotted(run.settings->measure);
    for (const sim::Resonance r : sim::mainResonances) {
        series.resonances.push_back({std::to_string(r.p) + ":" + std::to_string(r.q),
                                     sim::resonanceRadius(r.p, r.q, run.msun, run.mjup, run.djup)});
    }
    series.look = run.outputs->look;
    // Must follow the look's copy, whose language it reads.
    series.title = figureTitle(run, series.look.language);
    return series;
}

}  // namespace science
