// SPDX-License-Identifier: GPL-3.0-or-later
// The ECSV header.
#include "batch/ecsv.h"

#include "numbers/numtext.h"
#include "simulation/setup.h"

namespace batch {

namespace {

// Builds the text that goes ahead of the rows in an ECSV output: a YAML header behind "# " marks,
// then one plain line of column names. runInfoOf gathers what a run was made with into a RunInfo,
// and ecsvHeader turns that, the columns and, for a state, its Moment into the header.
// Descriptions and file names pass through yamlString, so that a quote or a control character in
// them cannot break the YAML. The options are read through the pointer kept in RunInfo, which must
// still be valid then.
std::string fileOrNull(const std::string& path) {
    return path.empty() ? "null" : yamlString(path);
}

}  // namespace

// The first member is the address of `o`, not a copy: the options must outlive the RunInfo.
RunInfo runInfoOf(const Options& o, std::uint32_t seed, const sim::State& s) {
    return {&o, seed, s.dt, s.periode, meanOverTicks(o), s.msun, s.mjup, s.djup};
}

std::string yamlString(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        // Compared as unsigned, since a plain char may be signed and a UTF-8 byte such as 0xc3
        // would then count as below 0x20. Bytes from 0x80 up go through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            // High half first: a tab, 9, gives digits 0 and 9, so "\x09".
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string ecsvHeader(const std::vector<Column>& columns, const RunInfo& run,
                       const Moment* state) {
    const Options& o = *run.options;
    // The delimiter named here has to match the comma that joins the column names at the end.
    std::string h = "# %ECSV 1.0\n# ---\n# delimiter: ','\n# datatype:\n";
    for (const Column& c : columns) {
        h += "# - {name: " + c.name + ", datatype: " + c.datatype;
        // A column without a unit has no unit key at all. Name, datatype and unit go in unescaped,
        // so they must be plain text without quotes.
        if (c.hasUnit) {
            h += ", unit: '" + c.unit + "'";
        }
        h += ", description: " + yamlString(c.description) + "}\n";
    }

    h += "# meta:\n";
    h += "#   program: asteroides-batch\n";
    h += "#   version: " + yamlString(ASTEROIDES_VERSION) + "\n";
    h += "#   seed: " + std::to_string(run.seed) + "\n";
    h += "#   dt: " + numbers::formatShortest(run.dt) + "\n";
    h += "#   period: " + numbers::formatShortest(run.periode) + "\n";
    // A quotient that is not rounded: at mass 500 the period is about 173.43, which makes about
    // 1734.3 ticks of 0.1.
    h += "#   period_ticks: " + numbers::formatShortest(run.periode / run.dt) + "\n";
    // Only a state belongs to one moment; a null `state` leaves out the tick, the revolutions and
    // the windows.
    if (state != nullptr) {
        h += "#   tick: " + std::to_string(state->tick) + "\n";
        h += "#   revolutions: " + numbers::formatShortest(state->revolutions) + "\n";
        if (state->meanHeld) {
            std::string ends;
            for (const std::int64_t end : state->meanWindows) {
                // The comma goes before each end but the first: 100 and 200 give "100, 200", and
                // no window gives "[]".
                ends += (ends.empty() ? "" : ", ") + std::to_string(end);
            }
            h += "#   mean_windows: [" + ends + "]\n";
            h += std::string("#   mean_exact: ") + (state->meanExact ? "true" : "false") + "\n";
        }
    }
    // Every option that shapes the results; --threads does not, and is left out so that a
    // file is the same whatever the threads.
    h += "#   options:\n";
    h += "#     mass: " + std::to_string(o.mass) + "\n";
    h += "#     rmin: " + std::to_string(o.rmin) + "\n";
    h += "#     rmax: " + std::to_string(o.rmax) + "\n";
    h += "#     count: " + std::to_string(o.count) + "\n";
    h += "#     ticks: " + std::to_string(o.ticks) + "\n";
    // An `every` of 0 stands for a single snapshot after the last tick, written as null.
    h += "#     every: " + (o.every > 0 ? std::to_string(o.every) : std::string("null")) + "\n";
    // The seed the run really used, not the option, which is unset when the seed came from the
    // clock; the run can be repeated from it.
    h += "#     seed: " + std::to_string(run.seed) + "\n";
    h += "#     format: " + std::string(nameOf(o.format)) + "\n";
    h += "#     eccentricity: " + numbers::formatShortest(o.eccentricity) + "\n";
    h += "#     asteroids-about: " + std::string(nameOf(o.asteroidsAbout)) + "\n";
    h += "#     measure: " + std::string(nameOf(o.measure)) + "\n";
    h += "#     mean-over: " + std::to_string(run.meanOver) + "\n";
    h += "#     bin-width: " + std::to_string(o.binWidth) + "\n";
    // Quoted because a YAML 1.1 reader takes a bare 10:50 for a number in base 60, 650.
    h += "#     range: '" + std::to_string(o.rangeLow) + ":" + std::to_string(o.rangeHigh) + "'\n";
    h += "#     initial-state: " + fileOrNull(o.initialStatePath) + "\n";
    h += "#     state: " + fileOrNull(o.statePath) + "\n";
    h += "#     plot: " + fileOrNull(o.plotPath) + "\n";
    // Given only: a run without them is written as before they existed.
    if (!o.asteroidsPath.empty()) {
        h += "#     asteroids: " + yamlString(o.asteroidsPath) + "\n";
    }
    if (o.rules.inside > 0) {
        h += "#     lost-inside: " + numbers::formatShortest(o.rules.inside) + "\n";
    }
    if (o.rules.nearJupiter > 0) {
        h += "#     lost-near-jupiter: " + numbers::formatShortest(o.rules.nearJupiter) + "\n";
    }
    // Where Kepler's third law about the Sun puts the asteroids whose periods are q/p of
    // Jupiter's, for this run's masses.
    h += "#   resonances:\n";
    // The keys are quoted for the same reason as the range: a bare 3:1 could be read as 181.
    for (const sim::Resonance r : sim::mainResonances) {
        h += "#     '" + std::to_string(r.p) + ":" + std::to_string(r.q) + "': " +
             numbers::formatShortest(sim::resonanceRadius(r.p, r.q, run.msun, run.mjup, run.djup)) +
             "\n";
    }
    h += "# schema: astropy-2.0\n";

    // This last line has no "#": it is the CSV's own row of names, in the order of the columns
    // described above.
    for (std::size_t k = 0; k < columns.size(); ++k) {
        h += (k == 0 ? "" : ",") + columns[k].name;
    }
    return h + "\n";
}

}  // namespace batch
