// SPDX-License-Identifier: GPL-3.0-or-later
// The run's picture, drawn with PLplot: its drivers write SVG, PNG and PDF from one set of calls.
#include "plot/plot.h"

#include <plplot.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace plot {

const char* const plotEndings = ".svg, .png or .pdf";

namespace {

// The page in the drivers' units (pixels for PNG, points for the vector formats).
constexpr int pageWidth = 1100;
constexpr int pageHeight = 1000;

// Colour map 0: the ink of the page.
enum Ink { paper = 0, black = 1, markRed = 2, barFill = 3, barEdge = 4, grid = 5, inkCount };
constexpr std::array<std::array<int, 3>, inkCount> inks{{
    {255, 255, 255},  // paper
    {0, 0, 0},        // axes and text
    markColour,       // resonance marks
    {110, 150, 200},  // histogram bars
    {40, 60, 100},    // their outlines
    {190, 190, 190},  // grid
}};

// Colour map 1 for the heat map: perceptually even from dark blue-violet to yellow, readable
// in grey too, and far from the marks' red everywhere.
constexpr std::array<std::array<double, 4>, 6> heatAnchors{{
    // position, red, green, blue
    {0.0, 0.267, 0.005, 0.329},
    {0.2, 0.254, 0.265, 0.530},
    {0.4, 0.164, 0.471, 0.558},
    {0.6, 0.134, 0.658, 0.518},
    {0.8, 0.478, 0.821, 0.318},
    {1.0, 0.993, 0.906, 0.144},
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
constexpr Box heatBox{0.11, 0.80, 0.51, 0.845};
constexpr Box barBox{0.875, 0.9, 0.51, 0.845};  // the heat map's colour bar
constexpr Box histBox{0.11, 0.80, 0.1, 0.37};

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

std::string measureLabel(Measure m) {
    switch (m) {
        case Measure::distance:
            return "distance from the Sun (units)";
        case Measure::meanDistance:
            return "mean distance from the Sun (units)";
        case Measure::semiMajorAxis:
            return "semi-major axis about the Sun (units)";
    }
    return "";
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
    const long w = std::lround(s.binWidth);
    const long first = std::lround(s.binLow);
    auto bin = [w](long edge) {
        return w == 1 ? std::to_string(edge)
                      : std::to_string(edge) + "-" + std::to_string(edge + w - 1);
    };
    std::string text = "bars of " + std::to_string(w) + (w == 1 ? " unit" : " units") +
                       ": the values that round to " + bin(first);
    if (s.binCount > 1)
        text += ", " + bin(first + w);
    if (s.binCount > 2)
        text += ", ...";
    return text;
}

// A count's place on the colour map, to one of its shades.
double colourLevel(double count, double maxCount) {
    return std::nearbyint(count / maxCount * (colourShades - 1)) / (colourShades - 1);
}

void drawHeatMap(const PlotSeries& s, const std::vector<Column>& columns, double maxCount) {
    const double low = drawnLow(s);
    const double high = drawnHigh(s);
    setPanel(heatBox, columns.front().t0, columns.back().t1, low, high);
    // Neighbouring cells of one colour are drawn as one rectangle: a slowly changing run then
    // makes a small vector file.
    for (int b = 0; b < s.binCount; ++b) {
        const double y0 = low + b * s.binWidth;
        const double y1 = y0 + s.binWidth;
        std::size_t first = 0;
        while (first < columns.size()) {
            const double level = colourLevel(columns[first].counts[b], maxCount);
            std::size_t last = first + 1;
            while (last < columns.size() && colourLevel(columns[last].counts[b], maxCount) == level)
                ++last;
            plcol1(level);
            fillRect(columns[first].t0, columns[last - 1].t1, y0, y1);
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

    plcol0(black);
    plbox("bcnst", 0, 0, "bcnstv", 0, 0);
    plmtex("b", 3.0, 0.5, 0.5, "revolutions of Jupiter");
    plmtex("l", 5.0, 0.5, 0.5, plText(measureLabel(s.measure)).c_str());
    plmtex("t", 0.8, 0.0, 0.0, "asteroids per bin over time");
}

void drawColourBar(double maxCount) {
    setPanel(barBox, 0, 1, 0, maxCount);
    constexpr int steps = 128;
    for (int i = 0; i < steps; ++i) {
        plcol1((i + 0.5) / steps);
        fillRect(0, 1, maxCount * i / steps, maxCount * (i + 1) / steps);
    }
    plcol0(black);
    plbox("bc", 0, 0, "bcmstv", 0, 0);
    plmtex("r", 5.0, 0.5, 0.5, "asteroids per bin");
}

void drawLastHistogram(const PlotSeries& s) {
    const std::vector<long>& last = s.counts.back();
    const double low = drawnLow(s);
    const double high = drawnHigh(s);
    const long top = std::max(1L, *std::max_element(last.begin(), last.end()));
    const double ymax = top * 1.12;  // room above the highest bar
    setPanel(histBox, low, high, 0, ymax);

    plcol0(grid);
    plbox("g", 0, 0, "g", 0, 0);
    for (int b = 0; b < s.binCount; ++b) {
        const double x0 = low + b * s.binWidth;
        const double x1 = x0 + s.binWidth;
        const double y = static_cast<double>(last[b]);
        if (y <= 0)
            continue;
        plcol0(barFill);
        fillRect(x0, x1, 0, y);
        plcol0(barEdge);
        std::array<PLFLT, 4> xs{x0, x0, x1, x1};
        std::array<PLFLT, 4> ys{0, y, y, 0};
        plline(4, xs.data(), ys.data());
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
    plmtex("b", 3.0, 0.5, 0.5, plText(measureLabel(s.measure)).c_str());
    plmtex("b", 4.5, 0.5, 0.5, plText(binCaption(s)).c_str());
    plmtex("l", 5.0, 0.5, 0.5, "asteroids per bin");
    char caption[96];
    std::snprintf(caption, sizeof caption, "last snapshot, after %.2f revolutions",
                  s.revolutions.back());
    plmtex("t", 1.0 + 1.3 * std::max(rowsUsed, 2), 0.0, 0.0, caption);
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
    const std::vector<Column> columns = heatColumns(s);
    double maxCount = 1;
    for (const Column& c : columns)
        for (double v : c.counts) maxCount = std::max(maxCount, v);

    pladv(0);
    drawTitle(s.title);
    drawHeatMap(s, columns, maxCount);
    drawColourBar(maxCount);
    drawLastHistogram(s);
}

}  // namespace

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
    const char* driver = driverFor(*format);
    if (!driverInstalled(driver))
        return std::string("PLplot has no \"") + driver + "\" driver for " + endingOf(*format) +
               " pictures (in Debian's package " + packageOf(*format) + ")";
    return {};
}

bool writePlot(const std::string& path, const PlotSeries& series, std::string& error) {
    const std::optional<PlotFormat> format = plotFormatOf(path);
    if (!format) {
        error = "a picture's name must end in " + std::string(plotEndings);
        return false;
    }
    if (std::string problem = problemWith(series); !problem.empty()) {
        error = "cannot draw the picture: " + problem;
        return false;
    }
    if (std::string problem = plotProblem(path); !problem.empty()) {
        error = problem;
        return false;
    }
    const char* driver = driverFor(*format);

    // PLplot opens the file itself and gives up the whole program when it cannot: the temporary
    // is made here first, so that its opening cannot fail. It is hidden beside the target, so
    // that the renaming stays on one file system, and keeps the ending.
    const std::filesystem::path target(path);
    const std::string ending = path.substr(path.size() - 4);
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    name += ending;
    std::string temp = (target.parent_path() / name).string();
    const int fd = ::mkstemps(temp.data(), static_cast<int>(ending.size()));
    if (fd < 0) {
        error = "cannot write the picture " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemps makes the file private; give it the permissions a plain new file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);

    plsdev(driver);
    plsfnam(temp.c_str());
    plspage(0, 0, pageWidth, pageHeight, 0, 0);
    plscolbg(inks[paper][0], inks[paper][1], inks[paper][2]);
    setColours();
    plinit();
    plschr(0, 0.75);
    draw(series);
    plend();

    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write the picture " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace plot
