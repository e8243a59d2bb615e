// SPDX-License-Identifier: GPL-3.0-or-later
// The run's picture, drawn with PLplot: its drivers write SVG, PNG and PDF from one set of calls.
#include "plot/plot.h"

#include <plplot.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "files/durable.h"

namespace plot {

const char* const plotEndings = ".svg, .png or .pdf";

namespace {

// Colour map 0: the ink of the page.
enum Ink {
    paper = 0,
    black = 1,
    markRed = 2,
    barFill = 3,
    barEdge = 4,
    grid = 5,
    startFill = 6,
    startEdge = 7,
    inkCount
};
constexpr std::array<std::array<int, 3>, inkCount> inks{{
    {255, 255, 255},  // paper
    {0, 0, 0},        // axes and text
    markColour,       // resonance marks
    {110, 150, 200},  // histogram bars
    {40, 60, 100},    // their outlines
    {190, 190, 190},  // grid
    {215, 215, 215},  // the first histogram, behind the last
    {90, 90, 90},     // its outline
}};

// The heat map draws at most this many columns: more snapshots are averaged in groups, so that
// a long run does not make a vector file of millions of cells.
constexpr std::size_t maxColumns = 600;
// Shades of colour map 1.
constexpr int colourShades = 256;

// Regions of the page, in normalised device coordinates.
struct Box {
    double x0, x1, y0, y1;
};

// Where the panels lie: a run of one snapshot has no time to show and gets the histogram alone;
// the curve of the asteroids in play takes the lower part of the heat map's place.
struct Layout {
    bool heat = true;
    bool curve = false;
    Box heatBox{0.11, 0.80, 0.51, 0.845};
    Box barBox{0.875, 0.9, 0.51, 0.845};  // the heat map's colour bar
    Box curveBox{0.11, 0.80, 0.0, 0.0};
    Box histBox{0.11, 0.80, 0.1, 0.37};
};

Layout layoutOf(const PlotSeries& s) {
    Layout l;
    l.heat = s.revolutions.size() > 1;
    l.curve = l.heat && s.look.leftCurve;
    if (!l.heat) {
        l.histBox.y1 = 0.80;
    } else if (l.curve) {
        l.heatBox.y0 = l.barBox.y0 = 0.58;
        l.curveBox.y0 = 0.485;
        l.curveBox.y1 = 0.565;
        l.histBox.y1 = 0.34;
    }
    return l;
}

// The picture's words, in its language.
struct Words {
    const char* revolutions;
    const char* measures[3];  // distance, mean distance, semi-major axis
    const char* heatCaption;
    const char* perBin;
    const char* perBinLog;
    const char* shareOfFirst;
    const char* inPlayCaption;
    const char* lastAfter;    // printf format of the revolutions
    const char* onlyAfter;    // the same for a run of one snapshot
    const char* firstBehind;  // printf format of the first snapshot's revolutions
    const char* unit;
    const char* units;
    const char* barsOf;   // "bars of 5 units"
    const char* holding;  // ": the values that round to"
    char decimalPoint;
};

constexpr Words english{
    "revolutions of Jupiter",
    {"distance from the Sun (units)", "mean distance from the Sun (units)",
     "semi-major axis about the Sun (units)"},
    "asteroids per bin over time",
    "asteroids per bin",
    "asteroids per bin (logarithmic)",
    "count over the bin's first count",
    "asteroids in play",
    "last snapshot, after %s revolutions",
    "the only snapshot, after %s revolutions",
    "in grey: the first snapshot, after %s revolutions",
    "unit",
    "units",
    "bars of",
    ": the values that round to",
    '.',
};

// French typography: a no-break space before a colon.
constexpr Words french{
    "tours de Jupiter",
    {"distance au Soleil (unités)", "distance moyenne au Soleil (unités)",
     "demi-grand axe autour du Soleil (unités)"},
    "astéroïdes par tranche au fil des tours",
    "astéroïdes par tranche",
    "astéroïdes par tranche (échelle logarithmique)",
    "part du premier comptage de la tranche",
    "astéroïdes en jeu",
    "dernier comptage, après %s tours",
    "le seul comptage, après %s tours",
    "en gris\u00a0: le premier comptage, après %s tours",
    "unité",
    "unités",
    "tranches de",
    "\u00a0: les valeurs arrondies à",
    ',',
};

const Words& wordsOf(const PlotSeries& s) {
    return s.look.language == Language::french ? french : english;
}

// Revolutions with two decimals in the picture's language.
std::string turns(const Words& w, double revolutions, const char* format) {
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", revolutions);
    for (char* c = number; *c; ++c)
        if (*c == '.')
            *c = w.decimalPoint;
    char text[160];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

const char* driverFor(PlotFormat f) {
    switch (f) {
        case PlotFormat::svg:
            return "svg";  // writes text as text, so labels stay searchable
        case PlotFormat::png:
            return "pngcairo";
        case PlotFormat::pdf:
            return "pdfcairo";
    }
    return "";
}

// PLplot's fatal errors end the program unless its handler never returns; the one met before
// a picture is begun, no drivers at all, is brought back here.
std::jmp_buf noDrivers;
[[noreturn]] int backFromFatal(const char*) {
    std::longjmp(noDrivers, 1);
}

const char* endingOf(PlotFormat f) {
    switch (f) {
        case PlotFormat::svg:
            return ".svg";
        case PlotFormat::png:
            return ".png";
        case PlotFormat::pdf:
            return ".pdf";
    }
    return "";
}

// Where Debian ships the driver, for the message that it is missing.
const char* packageOf(PlotFormat f) {
    return f == PlotFormat::svg ? "libplplot17" : "plplot-driver-cairo";
}

bool driverInstalled(const char* name) {
    // PLplot finds its drivers at run time; it lists those it found.
    constexpr int capacity = 128;
    std::array<const char*, capacity> menus{};
    std::array<const char*, capacity> names{};
    const char** menuList = menus.data();
    const char** nameList = names.data();
    int n = capacity;
    volatile bool found = false;  // kept in memory across the jump
    plsexit(backFromFatal);
    // Only C frames lie between here and the handler, so the jump skips no destructor.
    if (setjmp(noDrivers) == 0) {
        plgDevs(&menuList, &nameList, &n);
        for (int i = 0; i < n; ++i)
            if (names[i] && std::strcmp(names[i], name) == 0)
                found = true;
    }
    plsexit(nullptr);
    // Lets PLplot forget the list, so that the next look sees the drivers as they are then.
    plend();
    return found;
}

// Why the driver of `f` cannot be used; empty if it can.
std::string driverProblem(PlotFormat f) {
    const char* driver = driverFor(f);
    if (driverInstalled(driver))
        return {};
    return std::string("PLplot has no \"") + driver + "\" driver for " + endingOf(f) +
           " pictures (in Debian's package " + packageOf(f) + ")";
}

// PLplot reads "#" as the start of an escape sequence: a literal one is doubled.
std::string plText(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '#')
            out += '#';
    }
    return out;
}

std::string measureLabel(const PlotSeries& s) {
    return wordsOf(s).measures[static_cast<int>(s.measure)];
}

std::string problemWith(const PlotSeries& s) {
    if (s.revolutions.empty())
        return "there is no snapshot to draw";
    if (s.counts.size() != s.revolutions.size())
        return "the counts and the revolutions differ in number of snapshots";
    if (s.binCount < 1)
        return "there is no bin";
    if (!(s.binWidth > 0) || !std::isfinite(s.binWidth) || !std::isfinite(s.binLow))
        return "the bins have no finite width or start";
    for (const auto& row : s.counts)
        if (row.size() != static_cast<std::size_t>(s.binCount))
            return "a snapshot has not one count per bin";
    for (std::size_t i = 0; i < s.revolutions.size(); ++i)
        if (!std::isfinite(s.revolutions[i]) || (i > 0 && s.revolutions[i] < s.revolutions[i - 1]))
            return "the snapshots' revolutions are not finite and increasing";
    if (s.look.leftCurve && s.left.size() != s.revolutions.size())
        return "the asteroids in play are not given for every snapshot";
    if (s.look.width < minPage || s.look.width > maxPage || s.look.height < minPage ||
        s.look.height > maxPage)
        return "the page is not " + std::to_string(minPage) + " to " + std::to_string(maxPage) +
               " wide and high";
    return {};
}

// One column of the heat map: its time span and the counts it shows (a mean when it stands for
// several snapshots).
struct Column {
    double t0, t1;
    std::vector<double> counts;
};

std::vector<Column> heatColumns(const PlotSeries& s) {
    const std::size_t n = s.revolutions.size();
    // Each snapshot owns the time halfway to its neighbours; a lone one owns one revolution.
    std::vector<double> edges(n + 1);
    for (std::size_t i = 1; i < n; ++i) edges[i] = (s.revolutions[i - 1] + s.revolutions[i]) / 2;
    const double firstHalf = n > 1 ? edges[1] - s.revolutions[0] : 0.5;
    const double lastHalf = n > 1 ? s.revolutions[n - 1] - edges[n - 1] : 0.5;
    edges[0] = s.revolutions[0] - firstHalf;
    edges[n] = s.revolutions[n - 1] + lastHalf;

    const std::size_t group = (n + maxColumns - 1) / maxColumns;
    std::vector<Column> columns;
    for (std::size_t first = 0; first < n; first += group) {
        const std::size_t last = std::min(n, first + group);
        Column c{edges[first], edges[last], std::vector<double>(s.binCount, 0.0)};
        for (std::size_t i = first; i < last; ++i)
            for (int b = 0; b < s.binCount; ++b) c.counts[b] += static_cast<double>(s.counts[i][b]);
        for (double& v : c.counts) v /= static_cast<double>(last - first);
        columns.push_back(std::move(c));
    }
    return columns;
}

void fillRect(double x0, double x1, double y0, double y1) {
    std::array<PLFLT, 4> x{x0, x1, x1, x0};
    std::array<PLFLT, 4> y{y0, y0, y1, y1};
    plfill(4, x.data(), y.data());
}

void line(double x0, double y0, double x1, double y1) {
    std::array<PLFLT, 2> x{x0, x1};
    std::array<PLFLT, 2> y{y0, y1};
    plline(2, x.data(), y.data());
}

void setPanel(const Box& b, double xmin, double xmax, double ymin, double ymax) {
    plvpor(b.x0, b.x1, b.y0, b.y1);
    plwind(xmin, xmax, ymin, ymax);
}

// The height and the mean width of a character, as fractions of the page's height and width.
struct CharSize {
    double h, w;
};
CharSize charSize() {
    PLFLT normal = 0, scaled = 0;
    plgchr(&normal, &scaled);  // in millimetres
    PLFLT x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    plgspa(&x0, &x1, &y0, &y1);  // the page, in millimetres
    // A digit or a colon is about 0.6 of the height wide in the drivers' sans fonts.
    return {scaled / (y1 - y0), 0.6 * scaled / (x1 - x0)};
}

double labelWidth(const std::string& label) {
    return (static_cast<double>(label.size()) + 1) * charSize().w;  // a space's margin
}

// Heights for labels wanted at `wanted` (increasing), each at least `gap` above the one below,
// moved as little as that allows and kept below `top` while there is room.
std::vector<double> spread(const std::vector<double>& wanted, double gap, double bottom,
                           double top) {
    std::vector<double> at = wanted;
    for (std::size_t i = 1; i < at.size(); ++i) at[i] = std::max(at[i], at[i - 1] + gap);
    if (!at.empty() && at.back() > top) {
        at.back() = top;
        for (std::size_t i = at.size() - 1; i-- > 0;) at[i] = std::min(at[i], at[i + 1] - gap);
    }
    for (double& a : at) a = std::max(a, bottom);
    return at;
}

// The whole page as the world, for what is drawn between the panels.
void onPage() {
    plvpor(0, 1, 0, 1);
    plwind(0, 1, 0, 1);
}

// The marks from the Sun outwards, so that neighbours are labelled one after the other.
std::vector<Mark> byRadius(std::vector<Mark> marks) {
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return a.radius < b.radius; });
    return marks;
}

bool inRange(double r, double low, double high) {
    return r >= low && r <= high;
}

// A bin counts the values that round to its edge .. edge + width - 1, which lie from half a
// unit below its edge to half a unit below the next: it is drawn there, so that a value stands
// over its own place on the axis.
double drawnLow(const PlotSeries& s) {
    return s.binLow - 0.5;
}
double drawnHigh(const PlotSeries& s) {
    return s.binLow - 0.5 + s.binWidth * s.binCount;
}

// What a bin holds, under the histogram's axis: "bars of 5 units: the values that round to
// 60-64, 65-69, ...".
std::string binCaption(const PlotSeries& s) {
    const Words& words = wordsOf(s);
    const long w = std::lround(s.binWidth);
    const long first = std::lround(s.binLow);
    auto bin = [w](long edge) {
        return w == 1 ? std::to_string(edge)
                      : std::to_string(edge) + "-" + std::to_string(edge + w - 1);
    };
    std::string text = std::string(words.barsOf) + " " + std::to_string(w) + " " +
                       (w == 1 ? words.unit : words.units) + words.holding + " " + bin(first);
    if (s.binCount > 1)
        text += ", " + bin(first + w);
    if (s.binCount > 2)
        text += ", ...";
    return text;
}

// How counts become colours: the value a count is drawn as, and its place on the colour map.
struct Scale {
    ColourScale kind = ColourScale::linear;
    std::vector<double> first;  // the first snapshot's counts, for the relative scale
    double top = 1;             // the value at the top of the colour map

    // The value drawn for `count` in bin b, or none (a relative count of an empty first bin).
    std::optional<double> value(double count, int b) const {
        switch (kind) {
            case ColourScale::linear:
                return count;
            case ColourScale::logarithmic:
                return std::log10(1 + count);
            case ColourScale::relative:
                if (!(first[b] > 0))
                    return std::nullopt;
                return count / first[b];
        }
        return count;
    }
    // To one of the map's shades; values above the top take the top colour.
    double level(double v) const {
        return std::nearbyint(std::min(v / top, 1.0) * (colourShades - 1)) / (colourShades - 1);
    }
};

// A relative count beyond this is drawn in the top colour: one bin that started nearly empty
// must not wash out the rest of the map.
constexpr double mostRelative = 2;

Scale scaleOf(const PlotSeries& s, const std::vector<Column>& columns) {
    Scale scale;
    scale.kind = s.look.colours;
    scale.first.assign(s.counts.front().begin(), s.counts.front().end());
    double top = 0;
    for (const Column& c : columns)
        for (int b = 0; b < s.binCount; ++b)
            if (const auto v = scale.value(c.counts[b], b))
                top = std::max(top, *v);
    switch (scale.kind) {
        case ColourScale::linear:
            scale.top = std::max(top, 1.0);
            break;
        case ColourScale::logarithmic:
            scale.top = std::max(top, std::log10(2.0));
            break;
        case ColourScale::relative:
            scale.top = std::clamp(top, 1.0, mostRelative);
            break;
    }
    return scale;
}

void drawHeatMap(const PlotSeries& s, const Layout& l, const std::vector<Column>& columns,
                 const Scale& scale) {
    const Box& heatBox = l.heatBox;
    const double low = drawnLow(s);
    const double high = drawnHigh(s);
    setPanel(heatBox, columns.front().t0, columns.back().t1, low, high);
    // Neighbouring cells of one colour are drawn as one rectangle: a slowly changing run then
    // makes a small vector file. A cell with no value is left as paper.
    constexpr double none = -1;
    auto levelAt = [&](std::size_t c, int b) {
        const auto v = scale.value(columns[c].counts[b], b);
        return v ? scale.level(*v) : none;
    };
    for (int b = 0; b < s.binCount; ++b) {
        const double y0 = low + b * s.binWidth;
        const double y1 = y0 + s.binWidth;
        std::size_t first = 0;
        while (first < columns.size()) {
            const double level = levelAt(first, b);
            std::size_t last = first + 1;
            while (last < columns.size() && levelAt(last, b) == level) ++last;
            if (level != none) {
                plcol1(level);
                fillRect(columns[first].t0, columns[last - 1].t1, y0, y1);
            }
            first = last;
        }
    }

    // The marks across the whole time, labelled in red on white right of the frame, where the
    // heat map's dark colours cannot swallow them. Labels of close marks are spread apart and
    // joined to their marks by short leaders.
    plcol0(markRed);
    pllsty(2);
    plwidth(1.5);
    const double t0 = columns.front().t0;
    const double t1 = columns.back().t1;
    std::vector<Mark> shown;
    for (const Mark& m : byRadius(s.resonances)) {
        if (!inRange(m.radius, low, high))
            continue;
        line(t0, m.radius, t1, m.radius);
        shown.push_back(m);
    }
    pllsty(1);
    std::vector<double> at;  // the marks' heights on the page
    for (const Mark& m : shown)
        at.push_back(heatBox.y0 + (m.radius - low) / (high - low) * (heatBox.y1 - heatBox.y0));
    const std::vector<double> labelAt = spread(at, 1.15 * charSize().h, heatBox.y0, heatBox.y1);
    onPage();
    const double leader = 0.012;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        line(heatBox.x1, at[i], heatBox.x1 + leader, labelAt[i]);
        plptex(heatBox.x1 + leader + 0.004, labelAt[i], 1, 0, 0, plText(shown[i].label).c_str());
    }
    plwidth(1);
    setPanel(heatBox, t0, t1, low, high);

    const Words& w = wordsOf(s);
    plcol0(black);
    // With the curve below, the time axis is numbered and named under the curve only.
    plbox(l.curve ? "bcst" : "bcnst", 0, 0, "bcnstv", 0, 0);
    if (!l.curve)
        plmtex("b", 3.0, 0.5, 0.5, plText(w.revolutions).c_str());
    plmtex("l", 5.0, 0.5, 0.5, plText(measureLabel(s)).c_str());
    plmtex("t", 0.8, 0.0, 0.0, plText(w.heatCaption).c_str());
}

void drawColourBar(const PlotSeries& s, const Layout& l, const Scale& scale) {
    const Words& w = wordsOf(s);
    setPanel(l.barBox, 0, 1, 0, scale.top);
    constexpr int steps = 128;
    for (int i = 0; i < steps; ++i) {
        plcol1((i + 0.5) / steps);
        fillRect(0, 1, scale.top * i / steps, scale.top * (i + 1) / steps);
    }
    plcol0(black);
    const char* caption = w.perBin;
    if (scale.kind == ColourScale::logarithmic) {
        // Numbered by counts where they lie on the logarithm of 1 + count: 0, 1, 10, 100...
        plbox("bc", 0, 0, "bc", 0, 0);
        for (double count = 0; std::log10(1 + count) <= scale.top * 1.0001;
             count = count == 0 ? 1 : count * 10) {
            const double y = std::log10(1 + count);
            line(0.75, y, 1, y);
            char text[32];
            std::snprintf(text, sizeof text, "%.0f", count);
            plmtex("rv", 0.7, y / scale.top, 0, text);
        }
        caption = w.perBinLog;
    } else {
        plbox("bc", 0, 0, "bcmstv", 0, 0);
        if (scale.kind == ColourScale::relative)
            caption = w.shareOfFirst;
    }
    plmtex("r", 5.0, 0.5, 0.5, plText(caption).c_str());
}

void drawCurve(const PlotSeries& s, const Layout& l, const std::vector<Column>& columns) {
    const Words& w = wordsOf(s);
    const long most = std::max(1L, *std::max_element(s.left.begin(), s.left.end()));
    // Room above the curve for its caption.
    const double top = most * 1.6;
    setPanel(l.curveBox, columns.front().t0, columns.back().t1, 0, top);
    plcol0(grid);
    plbox("g", 0, 0, "", 0, 0);
    plcol0(black);
    plwidth(1.5);
    std::vector<PLFLT> x(s.revolutions.begin(), s.revolutions.end());
    std::vector<PLFLT> y(s.left.begin(), s.left.end());
    plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    plwidth(1);
    plbox("bcnst", 0, 0, "bc", 0, 0);
    // The panel is too low for an axis of its own: the first and the last counts are written
    // beside it, where the curve starts and ends.
    plmtex("lv", 0.7, static_cast<double>(s.left.front()) / top, 1,
           std::to_string(s.left.front()).c_str());
    plmtex("rv", 0.7, static_cast<double>(s.left.back()) / top, 0,
           std::to_string(s.left.back()).c_str());
    plmtex("t", -1.3, 0.99, 1, plText(w.inPlayCaption).c_str());
    plmtex("b", 3.0, 0.5, 0.5, plText(w.revolutions).c_str());
}

// One histogram as bars from the axis.
void drawBars(const PlotSeries& s, const std::vector<long>& counts, Ink fill, Ink edge) {
    for (int b = 0; b < s.binCount; ++b) {
        const double x0 = drawnLow(s) + b * s.binWidth;
        const double x1 = x0 + s.binWidth;
        const double y = static_cast<double>(counts[b]);
        if (y <= 0)
            continue;
        plcol0(fill);
        fillRect(x0, x1, 0, y);
        plcol0(edge);
        std::array<PLFLT, 4> xs{x0, x0, x1, x1};
        std::array<PLFLT, 4> ys{0, y, y, 0};
        plline(4, xs.data(), ys.data());
    }
}

void drawLastHistogram(const PlotSeries& s, const Layout& l) {
    const Box& histBox = l.histBox;
    const Words& w = wordsOf(s);
    const std::vector<long>& last = s.counts.back();
    const std::vector<long>& first = s.counts.front();
    const bool behind = s.look.startBehind && s.counts.size() > 1;
    const double low = drawnLow(s);
    const double high = drawnHigh(s);
    long top = std::max(1L, *std::max_element(last.begin(), last.end()));
    if (behind)
        top = std::max(top, *std::max_element(first.begin(), first.end()));
    const double ymax = top * 1.12;  // room above the highest bar
    setPanel(histBox, low, high, 0, ymax);

    plcol0(grid);
    plbox("g", 0, 0, "g", 0, 0);
    if (behind)
        drawBars(s, first, startFill, startFill);
    drawBars(s, last, barFill, barEdge);
    if (behind) {
        // The first histogram's outline over the last one, so that it shows where the last
        // stands higher.
        plcol0(startEdge);
        std::vector<PLFLT> xs, ys;
        for (int b = 0; b < s.binCount; ++b) {
            const double x0 = low + b * s.binWidth;
            const double y = static_cast<double>(first[b]);
            xs.insert(xs.end(), {x0, x0 + s.binWidth});
            ys.insert(ys.end(), {y, y});
        }
        plline(static_cast<PLINT>(xs.size()), xs.data(), ys.data());
    }

    // Vertical marks, labelled above the frame: each label on the lowest row where it does not
    // run into one already there.
    plcol0(markRed);
    plwidth(1.5);
    pllsty(2);
    constexpr int maxRows = 3;
    std::array<double, maxRows> rowEnd;
    rowEnd.fill(-1);
    int rowsUsed = 0;
    const double panelWidth = histBox.x1 - histBox.x0;
    for (const Mark& m : byRadius(s.resonances)) {
        if (!inRange(m.radius, low, high))
            continue;
        line(m.radius, 0, m.radius, ymax);
        const double pos = (m.radius - low) / (high - low);
        const double halfWidth = labelWidth(m.label) / panelWidth / 2;
        int row = 0;
        while (row < maxRows - 1 && pos - halfWidth < rowEnd[row]) ++row;
        rowEnd[row] = pos + halfWidth;
        rowsUsed = std::max(rowsUsed, row + 1);
        plmtex("t", 0.6 + 1.3 * row, pos, 0.5, plText(m.label).c_str());
    }
    pllsty(1);
    plwidth(1);

    plcol0(black);
    plbox("bcnst", 0, 0, "bcnstv", 0, 0);
    plmtex("b", 3.0, 0.5, 0.5, plText(measureLabel(s)).c_str());
    plmtex("b", 4.5, 0.5, 0.5, plText(binCaption(s)).c_str());
    plmtex("l", 5.0, 0.5, 0.5, plText(w.perBin).c_str());
    const double captionAt = 1.0 + 1.3 * std::max(rowsUsed, 2);
    const std::string caption =
        turns(w, s.revolutions.back(), s.counts.size() > 1 ? w.lastAfter : w.onlyAfter);
    plmtex("t", captionAt + (behind ? 1.3 : 0), 0.0, 0.0, plText(caption).c_str());
    if (behind)
        plmtex("t", captionAt, 0.0, 0.0,
               plText(turns(w, s.revolutions.front(), w.firstBehind)).c_str());
}

void drawTitle(const std::string& title) {
    onPage();
    plcol0(black);
    plschr(0, 0.8);
    double y = 0.968;
    std::size_t from = 0;
    while (from <= title.size()) {
        const std::size_t to = std::min(title.find('\n', from), title.size());
        plptex(0.5, y, 1, 0, 0.5, plText(title.substr(from, to - from)).c_str());
        y -= 0.025;
        from = to + 1;
    }
    plschr(0, 0.75);
}

void setColours() {
    plscmap0n(inkCount);
    for (int i = 0; i < inkCount; ++i) plscol0(i, inks[i][0], inks[i][1], inks[i][2]);
    std::array<PLFLT, heatAnchors.size()> pos{}, r{}, g{}, b{};
    for (std::size_t i = 0; i < heatAnchors.size(); ++i) {
        pos[i] = heatAnchors[i][0];
        r[i] = heatAnchors[i][1];
        g[i] = heatAnchors[i][2];
        b[i] = heatAnchors[i][3];
    }
    plscmap1n(colourShades);
    plscmap1l(1, static_cast<PLINT>(pos.size()), pos.data(), r.data(), g.data(), b.data(), nullptr);
}

void draw(const PlotSeries& s) {
    Layout l = layoutOf(s);
    pladv(0);
    drawTitle(s.title);
    if (l.heat && s.look.startBehind) {
        // The histogram's caption takes a second line, for the first histogram: the histogram
        // comes down by one, which keeps the caption as far from the heat map's axis label as
        // a caption of one line is.
        l.histBox.y1 -= 1.3 * charSize().h;
    }
    if (l.heat) {
        const std::vector<Column> columns = heatColumns(s);
        const Scale scale = scaleOf(s, columns);
        drawHeatMap(s, l, columns, scale);
        drawColourBar(s, l, scale);
        if (l.curve)
            drawCurve(s, l, columns);
    }
    drawLastHistogram(s, l);
}

}  // namespace

Language languageOfEnvironment() {
    // The first of these that is set and not empty decides, as for the C library's messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return std::string_view(value).starts_with("fr") ? Language::french : Language::english;
    }
    return Language::english;
}

std::optional<PlotFormat> plotFormatOf(std::string_view path) {
    if (path.size() < 4)
        return std::nullopt;
    std::string ending(path.substr(path.size() - 4));
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".svg")
        return PlotFormat::svg;
    if (ending == ".png")
        return PlotFormat::png;
    if (ending == ".pdf")
        return PlotFormat::pdf;
    return std::nullopt;
}

std::string plotProblem(std::string_view path) {
    const std::optional<PlotFormat> format = plotFormatOf(path);
    if (!format)
        return "a picture's name must end in " + std::string(plotEndings);
    return driverProblem(*format);
}

namespace {

// A stream for PLplot, which closes the one it is given: its writes go on into the caller's
// stream, which stays open and keeps their errors for the caller's check.
ssize_t forward(void* to, const char* data, std::size_t size) {
    return std::fwrite(data, 1, size, static_cast<std::FILE*>(to)) == size
               ? static_cast<ssize_t>(size)
               : 0;
}

// PLplot looks for its fonts and colour maps in its own folder only if it is told so; else in
// the current folder first, where any file of that name would be taken for them.
void useInstalledData() {
    static const bool set = ::setenv("PLPLOT_LIB", ASTEROIDES_PLPLOT_DATA, 1) == 0;
    (void)set;
}

}  // namespace

bool drawPlot(std::FILE* out, PlotFormat format, const PlotSeries& series, std::string& error) {
    if (std::string problem = problemWith(series); !problem.empty()) {
        error = "cannot draw the picture: " + problem;
        return false;
    }
    if (std::string problem = driverProblem(format); !problem.empty()) {
        error = problem;
        return false;
    }
    const char* driver = driverFor(format);
    cookie_io_functions_t io{};
    io.write = forward;
    std::FILE* stream = ::fopencookie(out, "w", io);
    if (stream == nullptr) {
        error = std::string("cannot draw the picture: ") + std::strerror(errno);
        return false;
    }
    useInstalledData();
    // Given a stream, PLplot takes no file name, so that no character of one is special to it.
    plsdev(driver);
    plsfile(stream);
    plspage(0, 0, series.look.width, series.look.height, 0, 0);
    plscolbg(inks[paper][0], inks[paper][1], inks[paper][2]);
    setColours();
    plinit();
    plschr(0, 0.75);
    draw(series);
    plend();  // closes `stream`, flushing it into `out`
    return true;
}

bool writePlot(const std::string& path, const PlotSeries& series, std::string& error) {
    const std::optional<PlotFormat> format = plotFormatOf(path);
    if (!format) {
        error = "a picture's name must end in " + std::string(plotEndings);
        return false;
    }
    files::Failure failure;
    const std::unique_ptr<files::PendingFile> file = files::PendingFile::create(path, failure);
    if (!file) {
        error = "cannot write the picture " + path + ": " + failure.reason;
        return false;
    }
    if (!drawPlot(file->stream(), *format, series, error)) {
        return false;
    }
    if (!file->commit(failure)) {
        error = "cannot write the picture " + path + ": " + failure.reason;
        return false;
    }
    return true;
}

}  // namespace plot
