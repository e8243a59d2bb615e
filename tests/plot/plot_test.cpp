// SPDX-License-Identifier: GPL-3.0-or-later
// The batch program's pictures, drawn from a small made-up run: each format makes a file its
// readers open, and the resonances are marked where their radii are.
#include "plot/plot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "plot/svg_texts.h"

namespace fs = std::filesystem;
using plottest::svgTexts;

namespace {

// The marks of a belt at mass 200; "9:1" lies outside the bins and must not be drawn.
const std::vector<plot::Mark> marks{{"3:1", 95.36},  {"5:2", 107.75}, {"7:3", 112.74},
                                    {"2:1", 125.10}, {"3:2", 151.62}, {"9:1", 300.0}};
constexpr int marksInRange = 5;

// 31 snapshots of 20 bins of 5 units from 60, a gap growing at the 3:1.
plot::PlotSeries belt() {
    plot::PlotSeries s;
    s.binLow = 60;
    s.binWidth = 5;
    s.binCount = 20;
    s.measure = plot::Measure::meanDistance;
    for (int i = 0; i <= 30; ++i) {
        s.revolutions.push_back(i * 10.0 / 3);
        std::vector<long> row(20, 5000);
        row[7] = 5000 - 100 * i;  // bin 95-99
        s.counts.push_back(row);
    }
    s.resonances = marks;
    s.title = "mass 200, eccentricity 0.1\nseed #42";
    return s;
}

class Plot : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("asteroides-plot-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string written(const std::string& name, const plot::PlotSeries& s = belt()) {
        std::string error;
        EXPECT_TRUE(plot::writePlot(path(name), s, error)) << error;
        return path(name);
    }
    std::vector<std::string> filesLeft() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        return names;
    }

    fs::path dir_;
};

// A command's exit status and what it wrote on its standard output.
std::pair<int, std::string> run(const std::string& command) {
    std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return {-1, ""};
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Rgb {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // 3 a pixel, row after row
    bool mark(int x, int y) const {
        // Antialiased edges blend the mark into what lies under it: near its hue is enough.
        const unsigned char* p = &pixels[3 * (static_cast<std::size_t>(y) * width + x)];
        return p[0] > 180 && p[1] < 90 && p[2] < 90;
    }
};

// Decodes a PNG with libpng, which checks its structure and every chunk's checksum.
Rgb readPng(const std::string& file, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgb rgb;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = image.message;
        return rgb;
    }
    image.format = PNG_FORMAT_RGB;
    rgb.width = static_cast<int>(image.width);
    rgb.height = static_cast<int>(image.height);
    rgb.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.pixels.data(), 0, nullptr)) {
        error = image.message;
        rgb = {};
    }
    return rgb;
}

// Where runs of marked columns (or rows) are: the middle of each run of indices whose count of
// mark pixels exceeds `least`.
std::vector<double> runsAbove(const std::vector<int>& counts, int least) {
    std::vector<double> middles;
    for (std::size_t i = 0; i < counts.size();) {
        if (counts[i] <= least) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < counts.size() && counts[j] > least) ++j;
        middles.push_back((i + j - 1) / 2.0);
        i = j;
    }
    return middles;
}

// The largest distance of the points from the straight line fitted through them by least
// squares, and the line's slope.
std::pair<double, double> worstOffLine(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double offset = (sy - slope * sx) / n;
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        worst = std::max(worst, std::abs(offset + slope * x[i] - y[i]));
    return {worst, slope};
}

std::vector<double> radiiInRange() {
    std::vector<double> r;
    for (const plot::Mark& m : marks)
        if (m.radius <= 160)
            r.push_back(m.radius);
    return r;
}

}  // namespace

TEST(PlotFormat, ByEnding) {
    const std::vector<std::pair<std::string, std::optional<plot::PlotFormat>>> cases{
        {"gaps.svg", plot::PlotFormat::svg},
        {"gaps.png", plot::PlotFormat::png},
        {"dir.d/gaps.pdf", plot::PlotFormat::pdf},
        {"GAPS.PNG", plot::PlotFormat::png},  // the ending in any case
        {"gaps.jpg", std::nullopt},
        {"gaps.png.gz", std::nullopt},
        {"gaps", std::nullopt},
        {"png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, format] : cases) {
        EXPECT_EQ(plot::plotFormatOf(name), format) << name;
        EXPECT_EQ(plot::plotFormatKnown(name), format.has_value()) << name;
    }
}

TEST_F(Plot, SvgParsesAndNamesTheMarksInRange) {
    const std::string file = written("gaps.svg");
    const auto [status, out] = run("xmllint --noout '" + file + "'");
    ASSERT_EQ(status, 0) << out;

    std::map<std::string, int> shown;
    for (const std::string& t : svgTexts(slurp(file))) ++shown[t];
    for (const plot::Mark& m : marks) {
        // Each mark in range is labelled in both panels.
        const int expected = m.radius <= 160 ? 2 : 0;
        EXPECT_EQ(shown[m.label], expected) << m.label;
    }
    EXPECT_EQ(shown["seed #42"], 1) << "a \"#\" of the title is shown as it is";
    EXPECT_EQ(shown["revolutions of Jupiter"], 1);
    EXPECT_EQ(shown["mean distance from the Sun (units)"], 2);
}

TEST_F(Plot, PngShowsTheMarksAtTheirRadiiInBothPanels) {
    std::string error;
    const Rgb png = readPng(written("gaps.png"), error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_GT(png.width, 400);
    ASSERT_GT(png.height, 400);

    // The histogram's marks are vertical lines, the heat map's horizontal ones: each crosses a
    // panel, far more mark pixels than a label or the other lines leave in a column or a row.
    std::vector<int> inColumn(png.width), inRow(png.height);
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            if (png.mark(x, y)) {
                ++inColumn[x];
                ++inRow[y];
            }
    const std::vector<double> xs = runsAbove(inColumn, png.height / 10);
    const std::vector<double> ys = runsAbove(inRow, png.width / 5);
    ASSERT_EQ(xs.size(), marksInRange);
    ASSERT_EQ(ys.size(), marksInRange);

    // Linear axes: the marks lie on a line against their radii, within two pixels (the
    // antialiased width of a line), the histogram's rightwards, the heat map's upwards.
    std::vector<double> downwards(ys.rbegin(), ys.rend());
    const auto [offX, slopeX] = worstOffLine(radiiInRange(), xs);
    const auto [offY, slopeY] = worstOffLine(radiiInRange(), downwards);
    EXPECT_LT(offX, 2.0);
    EXPECT_GT(slopeX, 0);
    EXPECT_LT(offY, 2.0);
    EXPECT_LT(slopeY, 0);
}

// A bin holds the values that round into it, half a unit either side of its whole numbers: one
// asteroid at 100 in 1-unit bins is drawn centred on 100, in both panels, where a mark at 100
// crosses it.
TEST_F(Plot, BinsStandWhereTheirValuesLie) {
    plot::PlotSeries s;
    s.binLow = 95;
    s.binWidth = 1;
    s.binCount = 10;
    s.revolutions = {0.0, 1.0};
    std::vector<long> row(10, 0);
    row[5] = 1;  // the value 100
    s.counts = {row, row};
    s.resonances = {{"at 100", 100.0}};
    std::string error;
    const Rgb png = readPng(written("one.png", s), error);
    ASSERT_TRUE(error.empty()) << error;

    auto near = [&](int x, int y, std::array<int, 3> rgb) {
        const unsigned char* p = &png.pixels[3 * (static_cast<std::size_t>(y) * png.width + x)];
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - rgb[c]) > 12)
                return false;
        return true;
    };
    // The bar (the histogram's fill) and the cell at the top of the heat map's colours.
    const std::array<int, 3> barFill{110, 150, 200};
    const std::array<int, 3> hottest{253, 231, 37};
    std::vector<int> barInColumn(png.width), markInColumn(png.width);
    std::vector<int> hotInRow(png.height), markInRow(png.height);
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            const bool lower = y > png.height / 2;
            if (lower && near(x, y, barFill))
                ++barInColumn[x];
            if (lower && png.mark(x, y))
                ++markInColumn[x];
            if (!lower && near(x, y, hottest))
                ++hotInRow[y];
            if (!lower && png.mark(x, y))
                ++markInRow[y];
        }
    auto middleOfSpan = [](const std::vector<int>& counts, int least) {
        int first = -1, last = -1;
        for (int i = 0; i < static_cast<int>(counts.size()); ++i)
            if (counts[i] > least) {
                if (first < 0)
                    first = i;
                last = i;
            }
        return (first + last) / 2.0;
    };
    const std::vector<double> markX = runsAbove(markInColumn, png.height / 10);
    const std::vector<double> markY = runsAbove(markInRow, png.width / 5);
    ASSERT_EQ(markX.size(), 1u);
    ASSERT_EQ(markY.size(), 1u);
    // A bin is about 70 pixels wide and 34 high here; half a unit off would be 35 and 17.
    EXPECT_NEAR(middleOfSpan(barInColumn, png.height / 20), markX[0], 3.0);
    EXPECT_NEAR(middleOfSpan(hotInRow, png.width / 5), markY[0], 3.0);

    // The caption says what a bar holds.
    std::map<std::string, int> shown;
    for (const std::string& t : svgTexts(slurp(written("one.svg", s)))) ++shown[t];
    EXPECT_EQ(shown["bars of 1 unit: the values that round to 95, 96, ..."], 1);
    const std::string belts = slurp(written("belt.svg"));
    shown.clear();
    for (const std::string& t : svgTexts(belts)) ++shown[t];
    EXPECT_EQ(shown["bars of 5 units: the values that round to 60-64, 65-69, ..."], 1);
}

std::map<std::string, int> textsOf(const std::string& svgFile) {
    std::map<std::string, int> shown;
    for (const std::string& t : svgTexts(slurp(svgFile))) ++shown[t];
    return shown;
}

// The heat map's colour at the middle of cell (column, bin) of a picture of the default page,
// where the heat map spans 0.11-0.80 across and 0.51-0.845 up.
std::array<int, 3> cellColour(const Rgb& png, const plot::PlotSeries& s, double column, int bin) {
    const double x =
        0.11 + (0.80 - 0.11) * (column + 0.5) / static_cast<double>(s.revolutions.size());
    const double y = 0.51 + (0.845 - 0.51) * (bin + 0.5) / s.binCount;
    const int px = static_cast<int>(x * png.width);
    const int py = static_cast<int>((1 - y) * png.height);
    const unsigned char* p = &png.pixels[3 * (static_cast<std::size_t>(py) * png.width + px)];
    return {p[0], p[1], p[2]};
}

// Four bins that keep their counts, 1000, 100, 1 and 0, through 5 snapshots: how each scale
// tells them apart.
TEST_F(Plot, ColourScalesTellTheBinsApartAsTheyPromise) {
    plot::PlotSeries s;
    s.binLow = 60;
    s.binWidth = 10;
    s.binCount = 4;
    for (int i = 0; i < 5; ++i) {
        s.revolutions.push_back(i);
        s.counts.push_back({1000, 100, 1, 0});
    }
    const std::array<int, 3> paper{255, 255, 255};
    struct Case {
        const char* name;
        plot::ColourScale scale;
        bool fullApartFromTenth, oneApartFromNone, oneLikeFull, noneIsPaper;
    };
    const std::vector<Case> cases{
        // One asteroid among bins of 1000 takes the empty bins' shade.
        {"linear", plot::ColourScale::linear, true, false, false, false},
        {"logarithmic", plot::ColourScale::logarithmic, true, true, false, false},
        // Each bin against its own first count: all alike; a bin that started empty has none.
        {"relative", plot::ColourScale::relative, false, true, true, true},
    };
    for (const Case& c : cases) {
        s.look.colours = c.scale;
        std::string error;
        const Rgb png = readPng(written(std::string(c.name) + ".png", s), error);
        ASSERT_TRUE(error.empty()) << error;
        const auto full = cellColour(png, s, 2, 0), tenth = cellColour(png, s, 2, 1);
        const auto one = cellColour(png, s, 2, 2), none = cellColour(png, s, 2, 3);
        EXPECT_EQ(full != tenth, c.fullApartFromTenth) << c.name;
        EXPECT_EQ(one != none, c.oneApartFromNone) << c.name;
        EXPECT_EQ(one == full, c.oneLikeFull) << c.name;
        EXPECT_EQ(none == paper, c.noneIsPaper) << c.name;
    }
}

TEST_F(Plot, WhatTheReaderAsksForIsDrawn) {
    // The first histogram behind the last: its grey fills the bin that has emptied since.
    plot::PlotSeries s = belt();
    auto greyBehind = [&](const std::string& name) {
        std::string error;
        const Rgb png = readPng(written(name, s), error);
        EXPECT_TRUE(error.empty()) << error;
        int grey = 0;
        for (std::size_t k = png.pixels.size() / 6 * 3; k + 2 < png.pixels.size(); k += 3)
            grey += png.pixels[k] == 215 && png.pixels[k + 1] == 215 && png.pixels[k + 2] == 215;
        return grey;
    };
    EXPECT_LT(greyBehind("plain.png"), 100) << "a few antialiased edges only";
    s.look.startBehind = true;
    EXPECT_GT(greyBehind("behind.png"), 1000) << "bin 95-99 lost 3000 of 5000";

    // The curve of the asteroids in play, with its first and last counts.
    s = belt();
    s.look.leftCurve = true;
    for (std::size_t i = 0; i < s.revolutions.size(); ++i) s.left.push_back(100000 - 1000 * i);
    std::map<std::string, int> shown = textsOf(written("curve.svg", s));
    EXPECT_EQ(shown["asteroids in play"], 1);
    EXPECT_EQ(shown["100000"], 1);
    EXPECT_EQ(shown["70000"], 1);

    // The page's size, in pixels for PNG.
    s = belt();
    s.look.width = 640;
    s.look.height = 480;
    std::string error;
    const Rgb small = readPng(written("small.png", s), error);
    EXPECT_EQ(small.width, 640);
    EXPECT_EQ(small.height, 480);

    // French words, numbers with a decimal comma.
    s = belt();
    s.look.language = plot::Language::french;
    s.look.startBehind = true;
    shown = textsOf(written("fr.svg", s));
    EXPECT_EQ(shown["tours de Jupiter"], 1);
    EXPECT_EQ(shown["distance moyenne au Soleil (unités)"], 2);
    EXPECT_EQ(shown["tranches de 5 unités\u00a0: les valeurs arrondies à 60-64, 65-69, ..."], 1);
    EXPECT_EQ(shown["dernier comptage, après 100,00 tours"], 1);
    EXPECT_EQ(shown["revolutions of Jupiter"], 0);
    // The heat map's axis label clear of the two lines of caption over the histogram: a line
    // between them, as when the caption has one line.
    auto baseline = [](const std::vector<plottest::PlacedText>& texts, const std::string& start) {
        const auto t = std::find_if(texts.begin(), texts.end(),
                                    [&](const auto& p) { return p.text.starts_with(start); });
        return t == texts.end() ? plottest::PlacedText{start, 0, 0} : *t;
    };
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "the first histogram behind" : "the last alone");
        s.look.startBehind = behind;
        const auto texts = plottest::svgPlacedTexts(slurp(written("fr.svg", s)));
        const plottest::PlacedText axis = baseline(texts, "tours de Jupiter");
        const plottest::PlacedText caption = baseline(texts, "dernier comptage");
        ASSERT_GT(axis.size, 0);
        EXPECT_GT(axis.baseline - caption.baseline, 1.5 * axis.size);
    }

    // A run of one snapshot has no time to show: the histogram alone.
    s = belt();
    s.revolutions = {12.5};
    s.counts = {s.counts.back()};
    shown = textsOf(written("one.svg", s));
    EXPECT_EQ(shown["asteroids per bin over time"], 0);
    EXPECT_EQ(shown["the only snapshot, after 12.50 revolutions"], 1);
    EXPECT_EQ(shown["mean distance from the Sun (units)"], 1);
}

TEST(PlotLanguage, FollowsTheLocaleAsTheCLibraryReadsIt) {
    struct Case {
        const char *all, *messages, *lang;
        plot::Language expected;
    };
    const std::vector<Case> cases{
        {nullptr, nullptr, "fr_FR.UTF-8", plot::Language::french},
        {nullptr, nullptr, "fr_CA", plot::Language::french},
        {nullptr, nullptr, "en_GB.UTF-8", plot::Language::english},
        {nullptr, nullptr, nullptr, plot::Language::english},
        {nullptr, "C", "fr_FR.UTF-8", plot::Language::english},  // LC_MESSAGES before LANG
        {"fr_BE.UTF-8", "C", "en_US", plot::Language::french},   // LC_ALL before both
        {"", "fr_FR", "en_US", plot::Language::french},          // an empty one is not set
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.all);
        set("LC_MESSAGES", c.messages);
        set("LANG", c.lang);
        EXPECT_EQ(plot::languageOfEnvironment(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
}

TEST_F(Plot, NoMarksNoMarkColour) {
    plot::PlotSeries s = belt();
    s.resonances.clear();
    std::string error;
    const Rgb png = readPng(written("plain.png", s), error);
    ASSERT_TRUE(error.empty()) << error;
    int marked = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) marked += png.mark(x, y);
    EXPECT_EQ(marked, 0);
}

TEST_F(Plot, PdfOpensWithOnePage) {
    const std::string file = written("gaps.pdf");
    const auto [status, out] = run("pdfinfo '" + file + "'");
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string line;
    int pages = 0;
    while (std::getline(lines, line))
        if (line.rfind("Pages:", 0) == 0)
            pages = std::stoi(line.substr(6));
    EXPECT_EQ(pages, 1) << out;
}

TEST_F(Plot, LongRunMakesAFileOfModestSize) {
    // 20000 snapshots, each bin changing at every one: the heat map averages them into
    // columns, so the vector file stays a few megabytes.
    plot::PlotSeries s = belt();
    s.revolutions.clear();
    s.counts.clear();
    for (int i = 0; i < 20000; ++i) {
        s.revolutions.push_back(i * 0.05);
        std::vector<long> row(20);
        for (int b = 0; b < 20; ++b) row[b] = (i * 7919 + b * 104729) % 5000;
        s.counts.push_back(row);
    }
    const std::string file = written("long.svg", s);
    EXPECT_LT(fs::file_size(file), 10'000'000u);
    const auto [status, out] = run("xmllint --noout '" + file + "'");
    EXPECT_EQ(status, 0) << out;
}

TEST_F(Plot, RefusalsNameTheirReasonAndLeaveNoFile) {
    struct Case {
        const char* name;
        std::string file;
        void (*spoil)(plot::PlotSeries&);
        const char* reason;  // a word the message must hold
    };
    const std::vector<Case> cases{
        {"unknown ending", "gaps.jpg", [](plot::PlotSeries&) {}, ".svg, .png or .pdf"},
        {"no snapshot", "a.svg",
         [](plot::PlotSeries& s) {
             s.revolutions.clear();
             s.counts.clear();
         },
         "snapshot"},
        {"counts and times differ", "a.svg", [](plot::PlotSeries& s) { s.counts.pop_back(); },
         "snapshots"},
        {"short row", "a.png", [](plot::PlotSeries& s) { s.counts[3].pop_back(); }, "bin"},
        {"a curve with no counts in play", "a.png",
         [](plot::PlotSeries& s) { s.look.leftCurve = true; }, "in play"},
        {"a page too small", "a.png", [](plot::PlotSeries& s) { s.look.height = 100; }, "page"},
        {"no bin", "a.png", [](plot::PlotSeries& s) { s.binCount = 0; }, "bin"},
        {"zero width", "a.pdf", [](plot::PlotSeries& s) { s.binWidth = 0; }, "width"},
        {"time going back", "a.svg",
         [](plot::PlotSeries& s) { std::swap(s.revolutions[1], s.revolutions[2]); }, "increasing"},
        {"no such directory", "missing/a.svg", [](plot::PlotSeries&) {}, "No such file"},
        {"a directory in the way", "taken.svg", [](plot::PlotSeries&) {}, "directory"},
    };
    fs::create_directory(path("taken.svg"));
    for (const Case& c : cases) {
        plot::PlotSeries s = belt();
        c.spoil(s);
        std::string error;
        EXPECT_FALSE(plot::writePlot(path(c.file), s, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(filesLeft(), std::vector<std::string>{"taken.svg"}) << c.name;
    }
}

TEST_F(Plot, ReplacesAnOlderPictureWholeKeepingItsMode) {
    std::ofstream(path("gaps.png")) << "an older picture";
    fs::permissions(path("gaps.png"), fs::perms::owner_read | fs::perms::owner_write);
    std::string error;
    const Rgb png = readPng(written("gaps.png"), error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(filesLeft(), std::vector<std::string>{"gaps.png"});
    // A private picture stays private.
    EXPECT_EQ(fs::status(path("gaps.png")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

// No character of a name is special, and PLplot takes its fonts and colour maps from where it
// is installed, never from files of those names in the current folder.
TEST_F(Plot, TheProgramTakesAnyNameAndNoFileOfTheCurrentFolder) {
    const char* planted[] = {"plstnd5.fnt", "plxtnd5.fnt", "cmap0_default.pal",
                             "cmap1_default.pal"};
    for (const char* name : planted) std::ofstream(path(name)) << "planted\n";
    const char* pictures[] = {"run%n.svg", "run%d%s%%.png", "run -o x.pdf"};
    for (const char* name : pictures) {
        const auto [status, out] = run("{ cd '" + dir_.string() + "' && " + ASTEROIDES_BATCH +
                                       " --count 20 --ticks 20 --every 10 --seed 1 --plot '" +
                                       name + "' 2>&1 >/dev/null; }");
        EXPECT_EQ(status, 0) << name << ": " << out;
        EXPECT_EQ(out, "seed 1\n") << name << ": PLplot said something";
    }
    std::string error;
    EXPECT_FALSE(svgTexts(slurp(path("run%n.svg"))).empty());
    readPng(path("run%d%s%%.png"), error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(slurp(path("run -o x.pdf")).starts_with("%PDF-"));
    std::vector<std::string> expected(std::begin(planted), std::end(planted));
    expected.insert(expected.end(), std::begin(pictures), std::end(pictures));
    std::vector<std::string> left = filesLeft();
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected) << "a temporary was left";
}

// Every byte of the picture is checked: a write that fails (here past the 4 KiB that the shell
// allows a file, as a full disk would; PLplot needs a little to list its drivers) fails the run
// with the reason and keeps the old picture.
TEST_F(Plot, AFailedWriteKeepsTheOldPicture) {
    for (const char* name : {"a.svg", "a.png", "a.pdf"}) {
        std::ofstream(path(name)) << "an older picture";
        const auto [status, out] =
            run("{ trap '' XFSZ; ulimit -f 4; " + std::string(ASTEROIDES_BATCH) +
                " --count 20 --ticks 20 --every 10 --seed 1 --plot '" + path(name) +
                "' 2>&1 >/dev/null; }");
        EXPECT_EQ(status, 1) << name << ": " << out;
        EXPECT_NE(out.find("--plot: writing failed (File too large)"), std::string::npos)
            << name << ": " << out;
        EXPECT_EQ(slurp(path(name)), "an older picture") << name;
    }
    EXPECT_EQ(filesLeft().size(), 3u) << "a temporary was left";
}

TEST_F(Plot, MissingDriversAreNamedBeforeAnythingIsDrawn) {
    // PLplot looks for its drivers where this variable says; an empty directory has none.
    const std::string empty = path("no-drivers");
    fs::create_directory(empty);
    ::setenv("PLPLOT_DRV_DIR", empty.c_str(), 1);
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a.svg", "libplplot17"},
        {"a.png", "plplot-driver-cairo"},
        {"a.pdf", "plplot-driver-cairo"},
    };
    for (const auto& [name, package] : cases) {
        EXPECT_NE(plot::plotProblem(name).find(package), std::string::npos)
            << name << ": " << plot::plotProblem(name);
        std::string error;
        EXPECT_FALSE(plot::writePlot(path(name), belt(), error)) << name;
        EXPECT_NE(error.find(package), std::string::npos) << name << ": " << error;
    }
    EXPECT_EQ(filesLeft(), std::vector<std::string>{"no-drivers"});

    ::unsetenv("PLPLOT_DRV_DIR");
    EXPECT_EQ(plot::plotProblem("a.png"), "") << "the drivers are looked for anew";
    written("a.png");
}

// The picture the batch program draws of a real run, with Jupiter's mass 500: the marks where the
// resonances lie for that mass, which is well inside the mass-0 radii (the 3:1 at 94.60 against
// 96.15), against the histogram's frame.
TEST_F(Plot, TheProgramMarksTheRunsOwnResonances) {
    const std::string args =
        " --mass 500 --eccentricity 0.1 --rmin 60 --rmax 160 --count 300 --ticks 1734 --every 867"
        " --measure mean-distance --bin-width 5 --range 60:160 --seed 7 --threads 2 --plot ";
    for (const char* name : {"run.svg", "run.png"}) {
        const auto [status, out] =
            run(std::string(ASTEROIDES_BATCH) + args + path(name) + " >/dev/null");
        ASSERT_EQ(status, 0) << out;
    }

    std::map<std::string, int> shown;
    for (const std::string& t : svgTexts(slurp(path("run.svg")))) {
        ++shown[t];
        if (t.find("seed") != std::string::npos) {
            EXPECT_NE(t.find("seed 7"), std::string::npos) << "the title names the seed: " << t;
        }
    }
    for (const char* label : {"3:1", "5:2", "7:3", "2:1", "3:2"})
        EXPECT_EQ(shown[label], 2) << label;

    std::string error;
    const Rgb png = readPng(path("run.png"), error);
    ASSERT_TRUE(error.empty()) << error;
    // The histogram's frame: in the lower half, the first and last columns that are dark grey
    // over a good part of the height (its sides, antialiased over two pixels); the bars and their
    // outlines are blue, the grid a lighter grey.
    std::vector<int> dark(png.width), marked(png.width);
    for (int y = png.height / 2; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            const unsigned char* p = &png.pixels[3 * (static_cast<std::size_t>(y) * png.width + x)];
            dark[x] += p[0] < 160 && std::abs(p[0] - p[1]) < 20 && std::abs(p[1] - p[2]) < 20;
            marked[x] += png.mark(x, y);
        }
    const std::vector<double> sides = runsAbove(dark, png.height / 5);
    ASSERT_GE(sides.size(), 2u);
    const double left = sides.front();
    const double right = sides.back();
    const std::vector<double> xs = runsAbove(marked, png.height / 10);
    const std::vector<std::pair<int, int>> resonances{{3, 1}, {5, 2}, {7, 3}, {2, 1}, {3, 2}};
    ASSERT_EQ(xs.size(), resonances.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const auto [p, q] = resonances[i];
        const double radius = 200 * std::cbrt(std::pow(double(q) / p, 2) * 10000 / 10500);
        // The bins 60 to 159 hold the values from 59.5 to 159.5.
        const double expected = left + (radius - 59.5) / 100 * (right - left);
        // Two pixels: a line's antialiased width; a radius off by 0.3 units is 2 pixels here.
        EXPECT_NEAR(xs[i], expected, 2.0) << p << ":" << q << " at " << radius;
    }
}

TEST_F(Plot, TheProgramRefusesAMissingDriverBeforeTheRun) {
    // PLplot looks for its drivers where this variable says; an empty directory has none.
    const std::string empty = path("no-drivers");
    fs::create_directory(empty);
    const auto [status, out] =
        run("{ PLPLOT_DRV_DIR='" + empty + "' " + ASTEROIDES_BATCH +
            " --count 10 --ticks 10 --seed 1 --plot '" + path("run.png") + "' 2>/dev/null; }");
    EXPECT_EQ(status, 2) << "a usage error, nothing run";
    EXPECT_EQ(out, "") << "no snapshot written";
    const auto [status2, message] = run("{ PLPLOT_DRV_DIR='" + empty + "' " + ASTEROIDES_BATCH +
                                        " --plot '" + path("run.png") + "' 2>&1 >/dev/null; }");
    EXPECT_NE(message.find("plplot-driver-cairo"), std::string::npos) << message;
    EXPECT_EQ(filesLeft(), std::vector<std::string>{"no-drivers"});
}
