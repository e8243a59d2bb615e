// SPDX-License-Identifier: GPL-3.0-or-later
// The batch program's picture of a run: the histogram over time as a heat map above, the last
// snapshot's histogram below, the mean-motion resonances marked in both. Drawn with PLplot, no
// Qt, so that the batch program stays headless.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

// What the histogram counts; it names the distance axis.
enum class Measure {
    distance,       // the distance from the Sun at the snapshot
    meanDistance,   // its mean over the last ticks before the snapshot
    semiMajorAxis,  // the osculating semi-major axis about the Sun
};

// A resonance drawn as a line with its label, where its radius lies within the bins.
struct Mark {
    std::string label;  // "3:1", "2:1"...
    double radius;      // in the simulation's length units, for the run's masses
};

// How the heat map's colours read its counts.
enum class ColourScale {
    linear,       // the count
    logarithmic,  // its logarithm, so that thin bins stay visible beside full ones
    relative,     // the count over the same bin's count in the first snapshot
};

// The language of the picture's words.
enum class Language { english, french };

// The page's sides, in the drivers' units: smaller leaves no room for the words, larger makes a
// picture no screen shows whole.
inline constexpr int minPage = 300;
inline constexpr int maxPage = 8000;

// What a reader of the figure asks for beyond the run itself.
struct Look {
    ColourScale colours = ColourScale::linear;
    bool startBehind = false;  // the first snapshot's histogram drawn behind the last one
    bool leftCurve = false;    // a panel of the asteroids in play over time
    int width = 1100;          // the page, in pixels for PNG and points for SVG and PDF
    int height = 1000;
    Language language = Language::english;
};

// Everything the picture shows, in the batch program's units: lengths in the simulation's units
// (a pixel of the window), time in Jupiter's revolutions.
struct PlotSeries {
    std::vector<double> revolutions;        // one per snapshot, in increasing order
    std::vector<std::vector<long>> counts;  // [snapshot][bin]: asteroids in the bin, binCount each
    std::vector<long> left;                 // asteroids in play at each snapshot
    double binLow = 10;                     // lower edge of the first bin
    double binWidth = 10;                   // every bin is this wide
    int binCount = 29;
    Measure measure = Measure::distance;
    std::vector<Mark> resonances;
    std::string title;  // the run's parameters and seed; "\n" starts a second line
    Look look;
};

// The language the environment asks for messages in (LC_ALL, then LC_MESSAGES, then LANG, as
// the C library reads them): French for any "fr" locale, English otherwise.
Language languageOfEnvironment();

// The marks' colour as red, green, blue: a red that no other ink of the picture comes near, so
// that the marks can be found in a picture by their colour.
inline constexpr std::array<int, 3> markColour{230, 0, 0};

// The heat map's colours, linear between these anchors (the laboratory's density pictures take
// them too): perceptually even from dark blue-violet to yellow, readable in grey too, and far
// from the marks' red everywhere.
inline constexpr std::array<std::array<double, 4>, 6> heatAnchors{{
    // position, red, green, blue
    {0.0, 0.267, 0.005, 0.329},
    {0.2, 0.254, 0.265, 0.530},
    {0.4, 0.164, 0.471, 0.558},
    {0.6, 0.134, 0.658, 0.518},
    {0.8, 0.478, 0.821, 0.318},
    {1.0, 0.993, 0.906, 0.144},
}};

enum class PlotFormat { svg, png, pdf };

// The format a file name asks for by its ending (".svg", ".png", ".pdf", in any case), or none:
// lets the command line refuse a name before the run starts.
std::optional<PlotFormat> plotFormatOf(std::string_view path);
inline bool plotFormatKnown(std::string_view path) {
    return plotFormatOf(path).has_value();
}
// The endings accepted, for messages: ".svg, .png or .pdf".
extern const char* const plotEndings;

// Why a picture of that name cannot be drawn: an ending not known, or no PLplot driver for its
// format; empty if it can. Lets the command line refuse it before the run starts.
std::string plotProblem(std::string_view path);

// Draws `series` into `out`, an open stream that the caller checks, flushes and closes, in
// `format`. On failure returns false with one line in `error` (a series that does not hold
// together, no PLplot driver for the format). PLplot reads only its installed fonts and colour
// maps, whatever the current folder holds: it is told so through PLPLOT_LIB, set on the first
// call (before any other thread may read the environment). PLplot keeps one state for the whole
// program: one picture at a time.
bool drawPlot(std::FILE* out, PlotFormat format, const PlotSeries& series, std::string& error);

// Draws `series` into `path` in the format its ending names, through the file rules of
// files::PendingFile: the file appears only once it is complete and on the disk, what was at the
// name is kept on any failure. On failure returns false with one line in `error` (what
// plotProblem says, a series that does not hold together, a file that cannot be written).
bool writePlot(const std::string& path, const PlotSeries& series, std::string& error);

}  // namespace plot
