// SPDX-License-Identifier: GPL-3.0-or-later
// asteroides-batch as its users meet it: options, errors, the snapshot rows, the state files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>

#include "batch/run_batch.h"
#include "science/headless.h"
#include "simulation/run.h"
#include "statistics/histogram.h"

namespace batchtest {
namespace {

// The csv row has 32 columns: three leading fields, then the bins, so bin k stands at index 2 + k
// of a split row. The tests below index by that rule, and a column added before b1 would shift
// them all.
const std::string header =
    "tick,revolutions,left,b1,b2,b3,b4,b5,b6,b7,b8,b9,b10,b11,b12,b13,b14,b15,b16,b17,b18,b19,"
    "b20,b21,b22,b23,b24,b25,b26,b27,b28,b29";

// Every test gets an empty directory for the files it asks for, and another for the captures.
class Batch : public ScratchFolders {
  protected:
    // "{dir}" in an argument stands for `dir`, the work directory unless told.
    std::vector<std::string> expand(std::vector<std::string> args, const fs::path& dir) const {
        // The list is taken by value, so the caller's table of cases stays as written. One
        // occurrence is replaced in each argument; 5 is the length of "{dir}".
        for (auto& a : args) {
            if (const auto at = a.find("{dir}"); at != std::string::npos) {
                a.replace(at, 5, dir.string());
            }
        }
        return args;
    }
    // Started in `cwd` if given.
    Result run(const std::vector<std::string>& args, const fs::path& cwd = {}) const {
        // Expansion always uses the work directory here, even when the program is started in
        // another one. A test that needs a different directory for "{dir}" calls expand and
        // runBatch itself, as AJoinedValueIsTheValueThatFollows does.
        return runBatch(expand(args, work), scratch, cwd);
    }
    std::vector<std::string> workFiles() const { return filesIn(work); }
    // Static and given its directory, so that a test can also list the subdirectories it makes
    // under the work directory.
    static std::vector<std::string> filesIn(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            names.push_back(e.path().filename().string());
        }
        // A directory iterator gives names in no specified order; sorting lets the tests compare
        // the list with a literal one.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The rows after the csv header, split into fields.
std::vector<std::vector<std::string>> csvRows(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    const auto lines = split(out, '\n');
    // Starting at 1 skips the header line. Output without any line gives no rows rather than an
    // error, so callers check the number of rows or compare whole lists before relying on them.
    for (std::size_t k = 1; k < lines.size(); ++k) {
        rows.push_back(split(lines[k], ','));
    }
    return rows;
}

// Six decimals, as the revolutions column is printed: 0 gives "0.000000". The comparison is then
// between texts, so the number of digits is checked along with the value.
std::string fixed6(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// A json snapshot written as the csv row it should equal: the keys must come once each, in
// the csv's order, around the values.
std::string jsonAsCsv(const std::string& line) {
    // Each key is paired with the separator to write after the text found before it.
    // {"tick":5,"revolutions":0.002883,"left":3,"bins":[0,3]} becomes 5,0.002883,3,0,3. The first
    // key has no separator because nothing should precede it, and the last has none because the
    // row ends there.
    const std::pair<const char*, const char*> keys[] = {{"{\"tick\":", ""},
                                                        {",\"revolutions\":", ","},
                                                        {",\"left\":", ","},
                                                        {",\"bins\":[", ","},
                                                        {"]}", ""}};
    std::string out;
    std::size_t at = 0;
    for (const auto& [key, separator] : keys) {
        // The search resumes after the previous key, so a key that comes too early is not found
        // again. The message returned in that case can never equal a csv row, which makes the
        // caller's comparison fail with the reason in view.
        const std::size_t k = line.find(key, at);
        if (k == std::string::npos) {
            return "no " + std::string(key) + " in " + line;
        }
        // Whatever stands between two keys is copied unchanged, so a stray space or a number
        // printed differently from the csv shows up as a difference. Text before the first key is
        // copied too, for the same reason.
        out += line.substr(at, k - at) + separator;
        at = k + std::strlen(key);
    }
    return at == line.size() ? out : "more after the object in " + line;
}

// One line of a state file. The Sun is row 0 and Jupiter row 1, both with i = 0; asteroids are
// numbered from 1, so asteroid i is row i + 1.
struct StateRow {
    std::string body;
    int i;
    double x, y, vx, vy, r;
};

// Reads a state file back; every number must be the whole of its field.
std::vector<StateRow> readState(const std::string& text) {
    std::vector<StateRow> rows;
    const auto lines = split(text, '\n');
    // A Google Test ASSERT can only be used in a function returning void, so this one uses EXPECT
    // and carries on after a failure. That is why the next check guards lines[0] and why the loop
    // skips malformed rows.
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.empty() ? "" : lines[0], "body,i,x,y,vx,vy,r");
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const auto f = split(lines[k], ',');
        EXPECT_EQ(f.size(), 7u) << lines[k];
        // The code below reads fields 0 to 6, so a row of another length is left out. The test has
        // already failed at the check above, and the missing row also shows in the callers' size
        // checks.
        if (f.size() != 7) {
            continue;
        }
        double v[5];
        for (int c = 0; c < 5; ++c) {
            char* end = nullptr;
            // Fields 2 to 6 go to v[0] to v[4] in the header's order x, y, vx, vy, r. strtod stops
            // at the first character it cannot use, so with "1.5x" end points at the x and the
            // next check fails.
            v[c] = std::strtod(f[2 + c].c_str(), &end);
            EXPECT_EQ(*end, '\0') << lines[k];
        }
        rows.push_back({f[0], std::stoi(f[1]), v[0], v[1], v[2], v[3], v[4]});
    }
    return rows;
}

// Runs one faulty command line per row and checks the whole contract of a refusal: status 2,
// nothing on standard output, one or two lines on standard error, and a work directory left as
// empty as it was.
TEST_F(Batch, BadInputIsRefusedWithStatus2AndALineThatSaysWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;  // part of the first line on standard error
        // Faults found while opening the output files are not faults of syntax, so those rows set
        // this to false and expect the message line alone.
        bool usage = true;  // a fault of the command line itself: the second line points to --help
    };
    // Rows with revolutions rest on the period in ticks, 1734.32 at mass 500. 0.0002rev is 0.35
    // tick and rounds to 0; 12rev is 20811.9, hence 20812. 576000rev is about 999 million ticks at
    // mass 500 but over 1023 million at mass 0, so that row is refused only if the mass given
    // after it is used. Likewise the default 290 leaves 3 when divided by 7.
    const Case cases[] = {
        {"unknown option", {"--bogus"}, "unknown option \"--bogus\""},
        {"stray argument", {"500"}, "unknown option \"500\""},
        {"missing value", {"--mass"}, "--mass needs a value: a whole number from 0 to 1000"},
        {"not a number", {"--count", "abc"}, "--count accepts a whole number from 1 to 1000000"},
        {"trailing letters", {"--ticks", "10x"}, "--ticks accepts a whole number from 0 to "},
        {"decimal", {"--mass", "1.5"}, "--mass accepts"},
        {"empty value", {"--every", ""}, "--every accepts a whole number from 1 to 1000000000"},
        {"mass below", {"--mass", "-1"}, "--mass accepts a whole number from 0 to 1000"},
        {"mass above", {"--mass", "1001"}, "--mass accepts"},
        {"rmin below", {"--rmin", "9"}, "--rmin accepts a whole number from 10 to 250"},
        {"rmax above", {"--rmax", "251"}, "--rmax accepts a whole number from 10 to 250"},
        {"count zero", {"--count", "0"}, "--count accepts"},
        {"count above", {"--count", "1000001"}, "--count accepts"},
        {"ticks above", {"--ticks", "1000000001"}, "--ticks accepts"},
        {"ticks beyond 64 bits", {"--ticks", "99999999999999999999"}, "--ticks accepts"},
        {"every zero", {"--every", "0"}, "--every accepts"},
        {"seed above",
         {"--seed", "4294967296"},
         "--seed accepts a whole number from 0 to 4294967295"},
        {"seed negative", {"--seed", "-1"}, "--seed accepts"},
        {"no thread", {"--threads", "0"}, "--threads accepts a whole number from 1 to "},
        {"threads above the processors",
         {"--threads", std::to_string(sysconf(_SC_NPROCESSORS_ONLN) + 1)},
         "--threads accepts"},
        {"format unknown", {"--format", "xml"}, "--format accepts csv, json or ecsv, not \"xml\""},
        {"format missing", {"--format"}, "--format needs a value: csv, json or ecsv"},
        {"eccentricity above",
         {"--eccentricity", "0.51"},
         "--eccentricity accepts a number from 0 to 0.5"},
        {"eccentricity negative", {"--eccentricity", "-0.1"}, "--eccentricity accepts"},
        {"eccentricity with a comma",
         {"--eccentricity", "0,1"},
         "(with \".\" as decimal point), not \"0,1\""},
        {"eccentricity not a number", {"--eccentricity", "nan"}, "--eccentricity accepts"},
        {"eccentricity with a sign", {"--eccentricity", "+0.1"}, "--eccentricity accepts"},
        {"centre unknown",
         {"--asteroids-about", "jupiter"},
         "--asteroids-about accepts barycentre or sun"},
        {"measure unknown",
         {"--measure", "speed"},
         "--measure accepts distance, mean-distance or semi-major-axis"},
        {"mean over zero",
         {"--mean-over", "0"},
         "--mean-over accepts a whole number from 1 to 1000000000"},
        {"bin width zero",
         {"--bin-width", "0"},
         "--bin-width accepts a whole number from 1 to 100"},
        {"bin width above", {"--bin-width", "101"}, "--bin-width accepts"},
        {"range without colon",
         {"--range", "10"},
         "--range accepts A:B, two whole numbers with 0 <= A < B <= 1500"},
        {"range reversed", {"--range", "300:10"}, "--range accepts A:B"},
        {"range empty", {"--range", "10:10"}, "--range accepts A:B"},
        {"range beyond the limit", {"--range", "0:1501"}, "--range accepts A:B"},
        {"range negative", {"--range", "-10:10"}, "--range accepts A:B"},
        {"range with letters", {"--range", "10:300x"}, "--range accepts A:B"},
        {"width not dividing the default range",
         {"--bin-width", "7"},
         "--range accepts a length that is a multiple of --bin-width (7), not 10:300 (290)"},
        {"width not dividing the range",
         {"--range", "60:161", "--bin-width", "5"},
         "not 60:161 (101)"},
        {"plot of an unknown kind",
         {"--plot", "{dir}/run.jpg"},
         "--plot accepts the name of a file ending in .svg, .png or .pdf"},
        {"windows over too many snapshots",
         {"--measure", "mean-distance", "--every", "100", "--mean-over", "2001"},
         "--mean-over accepts at most 20 times --every (2000 ticks), not 2001"},
        {"the default window over too many snapshots",
         {"--measure", "mean-distance", "--every", "100"},
         "not 8672 (5 periods, its default)"},
        {"rmin above rmax",
         {"--rmin", "150", "--rmax", "100"},
         "--rmin accepts a whole number from 10 to --rmax (100), not 150"},
        {"rmin above the default rmax", {"--rmin", "201"}, "--rmax (200)"},
        {"value forgotten before an option", {"--state", "--ticks", "5"}, "unknown option \"5\""},
        {"file name missing at the end", {"--state"}, "--state needs a value"},
        {"joined value empty",
         {"--mass="},
         "--mass accepts a whole number from 0 to 1000, not \"\""},
        {"joined file name empty", {"--state="}, "--state accepts the name of a file to write"},
        {"joined value out of range", {"--count=0"}, "--count accepts"},
        {"joined unknown option", {"--bogus=1"}, "unknown option \"--bogus\""},
        {"revolutions with an exponent", {"--ticks", "1e3rev"}, "--ticks accepts"},
        {"revolutions with a sign", {"--ticks", "+2rev"}, "--ticks accepts"},
        {"revolutions negative", {"--every", "-1rev"}, "--every accepts"},
        {"revolutions without a number", {"--ticks", "rev"}, "--ticks accepts"},
        {"revolutions with two points", {"--ticks", "1.2.3rev"}, "--ticks accepts"},
        {"revolutions apart from their unit", {"--ticks", "2 rev"}, "--ticks accepts"},
        {"revolutions abbreviated", {"--ticks", "2r"}, "--ticks accepts"},
        {"a fraction of a tick", {"--ticks", "1.5"}, "--ticks accepts"},
        {"revolutions shorter than a tick",
         {"--every", "0.0002rev"},
         "--every accepts a whole number from 1 to 1000000000 (ticks), or Nrev (Jupiter's "
         "revolutions), not 0.0002rev (0 ticks at mass 500)"},
        {"revolutions beyond the ticks",
         {"--ticks", "600000rev"},
         "not 600000rev (over 1000000000 ticks at mass 500)"},
        {"revolutions checked at the mass given after them",
         {"--ticks", "576000rev", "--mass", "0"},
         "(over 1000000000 ticks at mass 0)"},
        {"a window in revolutions over too many snapshots",
         {"--measure", "mean-distance", "--every", "1000", "--mean-over", "12rev"},
         "--mean-over accepts at most 20 times --every (20000 ticks), not 20812"},
        {"revolutions of a resumed run, whose mass is its state's",
         {"--resume", "{dir}/s.ecsv", "--ticks", "2rev"},
         "--ticks accepts a whole number of ticks with --resume, not 2rev"},
        {"value given to --quiet", {"--quiet=yes"}, "--quiet takes no value"},
        {"an option after --quiet still read", {"--quiet", "--bogus"}, "unknown option"},
        {"value given to --help", {"--help=yes"}, "--help takes no value"},
        {"value given to --version", {"--version=2"}, "--version takes no value"},
        {"single dash is not joined", {"-h=1"}, "unknown option \"-h=1\""},
        {"bad option after a good file",
         {"--state", "{dir}/s.csv", "--mass", "2000"},
         "--mass accepts"},
        {"state in a missing directory",
         {"--state", "{dir}/no/s.csv"},
         "--state accepts the name of a file that can be written",
         false},
        {"state is a directory", {"--state", "{dir}"}, "--state accepts the name of a file", false},
        {"initial state unwritable",
         {"--initial-state", "{dir}/no/i.csv"},
         "--initial-state accepts",
         false},
        {"second file unwritable",
         {"--initial-state", "{dir}/i.csv", "--state", "{dir}/no/s.csv"},
         "--state accepts",
         false},
        {"one file twice",
         {"--state", "{dir}/s.csv", "--initial-state", "{dir}/./s.csv"},
         "--initial-state and --state accept two different files",
         false},
        {"picture in a missing directory",
         {"--plot", "{dir}/no/run.svg"},
         "--plot accepts the name of a file that can be written, not",
         false},
        {"picture over a state file",
         {"--plot", "{dir}/run.svg", "--state", "{dir}/./run.svg"},
         "(it is a state file)",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        const auto lines = split(r.err, '\n');
        // An ASSERT, because the checks below index the lines and call back() on the text. On
        // failure it ends the test, so the cases after this one are not run.
        ASSERT_EQ(lines.size(), c.usage ? 2u : 1u) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        // rfind with position 0 can match only at the start, so this tests that the line begins
        // with the program's name.
        EXPECT_EQ(lines[0].rfind("asteroides-batch: ", 0), 0u) << r.err;
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << r.err;
        if (c.usage) {
            EXPECT_EQ(lines[1], "Try 'asteroides-batch --help'.");
        }
        // All cases share one work directory, so a file left by one would also fail the ones after
        // it. The check matters most where a good file name comes before the fault: in "second
        // file unwritable" the first file must not remain either.
        EXPECT_EQ(workFiles(), std::vector<std::string>{}) << "a file or a temporary was left";
    }
}

// The counterpart of the refusals above: the extreme values themselves must pass. Some rows reach
// a limit set by two options together, such as a --mean-over of 2000, which is exactly 20 times an
// --every of 100.
TEST_F(Batch, EveryBoundOfTheRangesIsAccepted) {
    const std::vector<std::vector<std::string>> cases = {
        {"--mass", "0"},
        {"--mass", "1000"},
        {"--rmin", "10", "--rmax", "10"},
        {"--rmin", "250", "--rmax", "250"},
        {"--count", "1"},
        {"--count", "1000000"},
        {"--seed", "0"},
        {"--seed", "4294967295"},
        {"--every", "1000000000"},
        {"--threads", "1"},
        {"--threads", std::to_string(sysconf(_SC_NPROCESSORS_ONLN))},
        {"--ticks", "0"},
        {"--format", "json"},
        {"--format", "csv"},
        {"--format", "ecsv"},
        {"--eccentricity", "0"},
        {"--eccentricity", "0.5"},
        {"--eccentricity", ".25"},
        {"--eccentricity", "1e-1"},
        {"--asteroids-about", "sun"},
        {"--asteroids-about", "barycentre"},
        {"--measure", "semi-major-axis"},
        {"--measure", "mean-distance", "--mean-over", "1"},
        {"--measure", "mean-distance", "--every", "100", "--mean-over", "2000"},
        {"--bin-width", "1", "--range", "0:1500"},
        {"--bin-width", "100", "--range", "0:1500"},
        {"--range", "0:1", "--bin-width", "1"},
    };
    for (const auto& args : cases) {
        // Each row has at least two arguments, so the first two can be read without a check; the
        // third is added to the trace only where there is one.
        SCOPED_TRACE(args[0] + " " + args[1] + (args.size() > 2 ? " " + args[2] : ""));
        auto full = args;
        // When an option is repeated the last one counts, so this reduces each run to its set-up.
        // Without it the row with a million asteroids would run for the default number of ticks.
        full.insert(full.end(), {"--ticks", "0"});
        const Result r = run(full);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
    }
}

// The options that take a value, as --help lists them: "  --name VALUE  what it does" (an
// option without one is followed by the spaces before its text).
std::vector<std::string> valuedOptions(const std::string& help) {
    std::vector<std::string> names;
    for (const auto& line : split(help, '\n')) {
        if (line.starts_with("  --")) {
            // The search starts at 2, past the indent, and stops at the space after the name. In "
            // --mass N" it gives 8, the next character is not a space, and substr(2, 6) yields
            // "--mass". An option without a value has a second space there and is skipped.
            const std::size_t end = line.find(' ', 2);
            if (end != std::string::npos && end + 1 < line.size() && line[end + 1] != ' ') {
                names.push_back(line.substr(2, end - 2));
            }
        }
    }
    return names;
}

// Looks for each option, section title and chosen example anywhere in the help text, then checks
// the layout that valuedOptions depends on.
TEST_F(Batch, HelpNamesEveryOptionOnStandardOutput) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* option : {"--mass",
                               "--rmin",
                               "--rmax",
                               "--count",
                               "--ticks",
                               "--every",
                               "--seed",
                               "--threads",
                               "--format",
                               "--eccentricity",
                               "--asteroids-about",
                               "--measure",
                               "--mean-over",
                               "--bin-width",
                               "--range",
                               "--state",
                               "--initial-state",
                               "--plot",
                               "--plot-colours",
                               "--plot-show",
                               "--plot-size",
                               "--from",
                               "--asteroids",
                               "--lost-inside",
                               "--lost-near-jupiter",
                               "--resume",
                               "--quiet",
                               "-h, --help",
                               "--version",
                               "Set-up:",
                               "Run:",
                               "Measure:",
                               "Output:",
                               "Examples:",
                               "asteroides-batch(1)",
                               "--mass=800",
                               "--state --x"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
    // The search above accepts a name wherever it appears, whereas this counts the lines of the
    // listing. The 26 are the 24 options with a row in AJoinedValueIsTheValueThatFollows, plus
    // --from and --resume. A new option with a value changes this number and needs a row there as
    // well.
    EXPECT_EQ(valuedOptions(r.out).size(), 26u) << "the listing's layout is not what it was";

    // Help is given as soon as it is met, so the unknown option after it is not refused.
    const Result h = run({"-h", "--bogus"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out, r.out) << "-h is --help";
}

TEST_F(Batch, VersionGivesTheVersionAndTheLicence) {
    // The second list shows that options before --version are accepted and that nothing after it
    // is read, since --bogus alone would end with status 2.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--mass", "3", "--version", "--bogus"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const auto lines = split(r.out, '\n');
        // The checks below read the first three lines, so the test stops here if there are fewer.
        ASSERT_GE(lines.size(), 3u) << r.out;
        EXPECT_EQ(lines[0], "asteroides-batch " ASTEROIDES_VERSION);
        // The line above compares with the version the build passes in, this one with a literal.
        // The literal has to be changed by hand whenever the project's version changes.
        EXPECT_EQ(lines[0], "asteroides-batch 2.3.0.0") << "the project's version, as CMake has it";
        // help2man makes the manual page's COPYRIGHT section from these two lines.
        EXPECT_EQ(lines[1].rfind("Copyright (C) ", 0), 0u) << lines[1];
        EXPECT_EQ(lines[2].rfind("License GPL-3.0-or-later: ", 0), 0u) << lines[2];
        EXPECT_EQ(workFiles(), std::vector<std::string>{});
    }
}

// Every option with its value joined by "=" runs the same run, byte for byte, as with its value
// in the next argument; a base run without the option shows that the row's value is read.
TEST_F(Batch, AJoinedValueIsTheValueThatFollows) {
    // The default for context lets a simple row give its value alone. An option whose effect would
    // not show in the base run brings the options that make it visible.
    struct Row {
        std::string value;
        std::vector<std::string> context = {};  // what the option needs beside it to show
    };
    // Each value must differ from what the base run uses, or the last check of the test fails: 7
    // asteroids against 4, 30 ticks against 20, seed 11 against 5. For --mean-over the context
    // brings bins one unit wide and 100 asteroids, so that a small change in the mean distances
    // can move a count.
    const std::map<std::string, Row> values = {
        {"--mass", {"800"}},
        {"--rmin", {"50"}},
        {"--rmax", {"150"}},
        {"--count", {"7"}},
        {"--ticks", {"30"}},
        {"--every", {"10"}},
        {"--seed", {"11"}},
        {"--threads", {"1"}},
        {"--format", {"json"}},
        {"--eccentricity", {"0.2", {"--state", "{dir}/s.csv"}}},
        {"--asteroids-about", {"sun", {"--state", "{dir}/s.csv"}}},
        {"--measure", {"semi-major-axis"}},
        {"--mean-over",
         {"3",
          {"--measure", "mean-distance", "--bin-width", "1", "--range", "0:300", "--count",
           "100"}}},
        {"--bin-width", {"5"}},
        {"--range", {"10:200"}},
        {"--state", {"{dir}/s=1.csv"}},  // the value may hold "=" itself
        {"--initial-state", {"{dir}/i.csv"}},
        {"--plot", {"{dir}/run.svg"}},
        {"--plot-colours", {"log", {"--plot", "{dir}/run.svg", "--every", "5"}}},
        {"--plot-show", {"start,left", {"--plot", "{dir}/run.svg", "--every", "5"}}},
        {"--plot-size", {"400x300", {"--plot", "{dir}/run.svg"}}},
        {"--asteroids", {"{dir}/a.csv"}},
        // Beyond every starting radius, or Jupiter's distance: all are lost at once.
        {"--lost-inside", {"300"}},
        {"--lost-near-jupiter", {"1400"}},
    };
    // These come first on the command line and the last value given counts, so a row may override
    // any of them, as the row for --count does. A small, short run keeps three runs per option
    // cheap.
    const std::vector<std::string> base = {"--seed", "5", "--count", "4", "--ticks", "20"};
    const std::string help = run({"--help"}).out;
    // The help text is the list of options to cover, so one added to the program without a row
    // here makes the test fail instead of going unchecked.
    for (const auto& name : valuedOptions(help)) {
        // --from and --resume take none of the base run's options: BatchFrom and BatchResume
        // give their values joined.
        EXPECT_TRUE(values.count(name) || name == "--from" || name == "--resume")
            << name << " has no row here";
    }

    // What a run leaves behind. Files are kept by bare name with their contents, so runs made in
    // different directories can be compared directly.
    struct Outcome {
        Result result;
        std::map<std::string, std::string> files;
    };
    // Gives each run a directory of its own and makes "{dir}" stand for it, so no run sees or
    // overwrites the files of another. It calls runBatch directly because run() would expand to
    // the shared work directory.
    auto runIn = [&](const std::string& dirName, std::vector<std::string> extra) {
        const fs::path dir = work / dirName;
        fs::create_directory(dir);
        auto args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        Outcome o{runBatch(expand(args, dir), scratch), {}};
        for (const auto& name : filesIn(dir)) {
            o.files[name] = readFile(dir / name);
        }
        return o;
    };
    for (const auto& [name, row] : values) {
        SCOPED_TRACE(name + " " + row.value);
        // The context goes in front of the option under test. The run without the option gets the
        // same context, so the option is the only difference between the runs.
        auto with = [&](std::vector<std::string> args) {
            args.insert(args.begin(), row.context.begin(), row.context.end());
            return args;
        };
        const Outcome without = runIn(name + "-without", with({}));
        const Outcome spaced = runIn(name + "-spaced", with({name, row.value}));
        const Outcome joined = runIn(name + "-joined", with({name + "=" + row.value}));
        // The base and the spaced run must succeed for the comparison to mean anything, so their
        // failure ends the test. The joined form is what is being tested, and its failure is
        // recorded while the other rows go on.
        ASSERT_EQ(without.result.status, 0) << without.result.err;
        ASSERT_EQ(spaced.result.status, 0) << spaced.result.err;
        EXPECT_EQ(joined.result.status, 0) << joined.result.err;
        EXPECT_EQ(joined.result.out, spaced.result.out);
        EXPECT_EQ(joined.files, spaced.files);
        if (name == "--threads") {
            continue;  // changes nothing to the results, by design
        }
        // Two equal runs would also result if both forms of the option were ignored. This check
        // excludes that: the option has to change the standard output or the files, as --state
        // does by adding one.
        EXPECT_TRUE(spaced.result.out != without.result.out || spaced.files != without.files)
            << "the value changes nothing: the row shows nothing";
    }
}

// The argument after an option is its value, even when it starts with dashes.
TEST_F(Batch, AFileNameMayStartWithDashes) {
    // The names are relative, so the program is started in the work directory for the files to
    // land there. One name is given as a separate argument and the other joined, which covers both
    // ways of passing it.
    const Result r = run(
        {"--ticks", "0", "--count", "3", "--state", "--x", "--initial-state=--y", "--seed", "1"},
        work);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"--x", "--y"}));
    // Three asteroids, the Sun and Jupiter make five rows. With no tick run, the initial and the
    // final state are the same, so the two files must match.
    EXPECT_EQ(readState(readFile(work / "--x")).size(), 5u);
    EXPECT_EQ(readFile(work / "--y"), readFile(work / "--x"));
}

// Without --every there is a single row, for the last tick. With it, the rows are tick 0, the
// multiples of the beat and the last tick, which appears once even when it is itself a multiple: 9
// ticks by 3 end in one 9, while 10 ticks end in 9 and 10.
TEST_F(Batch, SnapshotsFallOnTickZeroEveryKTicksAndTheLastTick) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> ticks;
    };
    const Case cases[] = {
        {"default: after the last tick only", {"--ticks", "5"}, {"5"}},
        {"no tick: the set-up", {"--ticks", "0"}, {"0"}},
        {"last tick off the beat", {"--ticks", "10", "--every", "3"}, {"0", "3", "6", "9", "10"}},
        {"last tick on the beat", {"--ticks", "9", "--every", "3"}, {"0", "3", "6", "9"}},
        {"beat longer than the run", {"--ticks", "3", "--every", "10"}, {"0", "3"}},
        {"no tick with a beat", {"--ticks", "0", "--every", "4"}, {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto args = c.args;
        args.insert(args.end(), {"--seed", "1", "--count", "20"});
        const Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(split(r.out, '\n').at(0), header);
        std::vector<std::string> ticks;
        for (const auto& row : csvRows(r.out)) {
            // Three leading fields and 29 bins.
            EXPECT_EQ(row.size(), 32u);
            ticks.push_back(row.at(0));
        }
        EXPECT_EQ(ticks, c.ticks);
    }
}

// Revolutions nbtick * dt / periode with periode = 2 pi sqrt(200^3 / (10000 + mass)): checks
// that --mass and --ticks reach the run, and the six decimals.
TEST_F(Batch, RevolutionsFollowMassAndTicks) {
    struct Case {
        int mass;
        int ticks;
    };
    // The first two cases stop just short of one revolution at their mass, 1777 ticks of 1777.15
    // and 1734 of 1734.32, so using the wrong mass changes the decimals. The last two cover a tiny
    // and a large value, about 0.00059 and 590.
    for (const Case c : {Case{0, 1777}, Case{500, 1734}, Case{1000, 1}, Case{1000, 1000000}}) {
        SCOPED_TRACE("mass " + std::to_string(c.mass) + ", ticks " + std::to_string(c.ticks));
        const Result r = run({"--mass", std::to_string(c.mass), "--ticks", std::to_string(c.ticks),
                              "--count", "1", "--seed", "2"});
        ASSERT_EQ(r.status, 0) << r.err;
        // 8000000 is 200 cubed. The mass added to 10000 is the one given by --mass, so a heavier
        // Jupiter gives a shorter period and more revolutions for the same ticks.
        const double periode = 2 * std::numbers::pi * std::sqrt(8000000.0 / (10000 + c.mass));
        const auto rows = csvRows(r.out);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][1], fixed6(c.ticks * 0.1 / periode));
    }
}

// A duration in revolutions is revolutions x periode / 0.1 ticks, rounded halves to even, at
// the mass of the run wherever --mass stands: checked on the ticks of the snapshots.
TEST_F(Batch, RevolutionsAreTicksAtTheRunsMass) {
    // At the default mass a revolution is 1734.32 ticks, so half of one is 867.16 and gives 867,
    // and 0.001 of one is 1.73 and gives 2. In the last row the beat is rounded before it is
    // multiplied: the third snapshot is at 2 x 1734 = 3468, although two revolutions taken
    // together would round to 3469.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> ticks;  // of the snapshots
    };
    const Case cases[] = {
        {"one at the default mass", {"--ticks", "1rev"}, {"1734"}},
        // 1759.64: rounded, not cut
        {"one at mass 200", {"--ticks", "1rev", "--mass", "200"}, {"1760"}},
        {"the mass given first", {"--mass", "200", "--ticks", "1rev"}, {"1760"}},
        {"a fraction", {"--ticks", "0.5rev"}, {"867"}},
        {"zero", {"--ticks", "0rev"}, {"0"}},
        {"the last one given counts", {"--ticks", "3rev", "--ticks", "5"}, {"5"}},
        {"ticks then revolutions", {"--ticks", "5", "--ticks", "0.001rev"}, {"2"}},
        // every is one revolution's ticks, 1734; 2.5rev is 4335.8
        {"snapshots every revolution",
         {"--ticks", "2.5rev", "--every", "1rev"},
         {"0", "1734", "3468", "4336"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto args = c.args;
        args.insert(args.end(), {"--count", "3", "--seed", "4"});
        const Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> ticks;
        for (const auto& row : csvRows(r.out)) {
            ticks.push_back(row[0]);
        }
        EXPECT_EQ(ticks, c.ticks);
    }

    // The window of the mean distance, as the ECSV header records it.
    const Result ecsv = run({"--measure", "mean-distance", "--mean-over", "2rev", "--mass", "200",
                             "--ticks", "0", "--format", "ecsv", "--seed", "4"});
    ASSERT_EQ(ecsv.status, 0) << ecsv.err;
    // At mass 200 two revolutions are 3519.29 ticks, hence 3519. Rounding one revolution first and
    // doubling it would give 3520, so this also checks that the product is what gets rounded.
    EXPECT_NE(ecsv.out.find("#     mean-over: 3519\n"), std::string::npos) << ecsv.out;
}

// --quiet leaves standard error to errors; the seed stays in an ECSV header.
TEST_F(Batch, QuietDropsTheSeedLine) {
    // The two runs differ by --quiet alone. Their standard output must be identical, so the option
    // may affect nothing but the line that gives the seed.
    const Result quiet = run({"--quiet", "--ticks", "20", "--seed", "9", "--format", "ecsv"});
    const Result told = run({"--ticks", "20", "--seed", "9", "--format", "ecsv"});
    ASSERT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(told.err, "seed 9\n");
    EXPECT_EQ(quiet.out, told.out);
    EXPECT_NE(quiet.out.find("seed: 9\n"), std::string::npos) << quiet.out;
}

// A zone of one radius puts every asteroid in one bin at the set-up: checks --rmin, --rmax and
// --count, and the bins' place in the row.
TEST_F(Batch, OneRadiusFillsOneBin) {
    struct Case {
        int radius, count, bin;
    };
    // Bins are ten units wide and bin 1 starts at 10, so radius 120 falls in bin 12. Radii 10 and
    // 250 are the ends of what --rmin and --rmax accept.
    for (const Case c : {Case{10, 3, 1}, Case{120, 7, 12}, Case{250, 2, 25}}) {
        SCOPED_TRACE("radius " + std::to_string(c.radius));
        const auto radius = std::to_string(c.radius);
        const Result r = run({"--rmin", radius, "--rmax", radius, "--count",
                              std::to_string(c.count), "--ticks", "0"});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = csvRows(r.out);
        ASSERT_EQ(rows.size(), 1u);
        // Starts from a row of zeros, which already holds the right tick, and fills in the
        // revolutions, the number left and the one occupied bin. Comparing the whole row shows
        // that the other bins are empty too.
        std::vector<std::string> expected(32, "0");
        expected[1] = "0.000000";
        expected[2] = std::to_string(c.count);
        expected[2 + c.bin] = std::to_string(c.count);
        EXPECT_EQ(rows[0], expected);
    }
}

// A close zone around a heavy Jupiter loses asteroids within a few dozen ticks.
const std::vector<std::string> lossy = {"--mass", "1000",    "--rmin", "10",     "--rmax",
                                        "30",     "--count", "100",    "--seed", "3"};

// Two of these asteroids pass 1500 during tick 61: they are still advanced by it, so they count
// as left after it, and are lost from tick 62 on.
TEST_F(Batch, BinsAndAsteroidsLeftAgreeWithTheStateFile) {
    auto before = lossy;
    before.insert(before.end(), {"--ticks", "60", "--state", "{dir}/s60.csv"});
    auto after = lossy;
    after.insert(after.end(), {"--ticks", "61", "--state", "{dir}/s61.csv"});
    // Both runs have the same set-up and seed, so the longer one passes through the state that the
    // shorter one saved after tick 60. That allows the states on both sides of tick 61 to be
    // compared.
    const Result r60 = run(before), r61 = run(after);
    ASSERT_EQ(r60.status, 0) << r60.err;
    ASSERT_EQ(r61.status, 0) << r61.err;
    const auto s60 = readState(readFile(work / "s60.csv"));
    const auto s61 = readState(readFile(work / "s61.csv"));
    ASSERT_EQ(s60.size(), 102u);
    ASSERT_EQ(s61.size(), 102u);
    // Counts the asteroids still inside the limit of 1500. It starts at row 2 because the first
    // two rows are the Sun and Jupiter.
    auto within = [](const std::vector<StateRow>& state) {
        int n = 0;
        for (std::size_t k = 2; k < state.size(); ++k) {
            n += state[k].r < 1500 ? 1 : 0;
        }
        return n;
    };

    // The bins of the row are the distances of the state, rounded halves to even.
    std::vector<int> counts(30, 0);
    for (std::size_t k = 2; k < s61.size(); ++k) {
        // In the default rounding mode nearbyint takes halves to the even neighbour: 9.5 becomes
        // 10 and enters bin 1, while 299.5 becomes 300 and is outside the bins.
        const double d = std::nearbyint(s61[k].r);
        if (d >= 10 && d <= 299) {
            // Integer division by 10 gives the bin: 10 to 19 go to bin 1, and 290 to 299 to bin
            // 29. The range test above keeps the index within the vector.
            ++counts[static_cast<int>(d) / 10];
        }
    }
    const auto row = csvRows(r61.out).at(0);
    for (int k = 1; k <= 29; ++k) {
        EXPECT_EQ(row.at(2 + k), std::to_string(counts[k])) << "bin " << k;
    }

    // If nobody crossed the limit in tick 61, the counts before and after it would be equal and
    // the last check could not tell which of them the program prints.
    ASSERT_LT(within(s61), within(s60)) << "nobody crosses in tick 61: the case shows nothing";
    ASSERT_LT(within(s60), 100) << "nobody lost before: the case shows nothing";
    // The number left after tick 61 is the number of asteroids that tick advanced, which are those
    // inside the limit after tick 60. The state after tick 61 would give a smaller number.
    EXPECT_EQ(row.at(2), std::to_string(within(s60)));
}

// However many threads share the work, the run is the window's tick-by-tick run to the bit:
// the snapshots and both state files, with asteroids lost on the way and --every off the end.
TEST_F(Batch, EveryThreadCountGivesTheWindowsRunByteForByte) {
    constexpr int count = 2000, ticks = 20000, every = 3001;
    sim::State s(count);
    // The reference run is made in this process with the simulation's own functions. Its radii,
    // mass, count and seed 8 must stay equal to the options passed to the program below, or the
    // two runs have nothing in common.
    science::HeadlessControls ui(150, 250, 1000, count);
    sim::startRun(s, ui, 8);
    std::vector<std::vector<std::string>> expected;  // tick, left and the bins of each row
    // Adds one row laid out like the csv row without its revolutions. The number left is passed in
    // because it is found differently at the set-up and after a tick.
    auto snapshot = [&](int left) {
        std::vector<std::string> row{std::to_string(s.nbtick), std::to_string(left)};
        const stats::Histo bins = stats::countDistances(s, count);
        for (int k = 1; k <= stats::binCount; ++k) {
            row.push_back(std::to_string(bins[k]));
        }
        expected.push_back(row);
    };
    // No tick has advanced anyone yet, so the number left at the set-up is the full count.
    snapshot(count);
    for (int t = 1; t <= ticks; ++t) {
        sim::tick(s, ui);
        // 3001 does not divide 20000, so the last snapshot falls off the beat: rows at 0, six
        // multiples up to 18006, and 20000.
        if (t % every == 0 || t == ticks) {
            // stepped is indexed from 1 like the other asteroid arrays, hence the begin() + 1. Its
            // ones mark the asteroids advanced by the latest tick, which is the meaning of "left"
            // in the rows.
            snapshot(static_cast<int>(std::count(s.stepped.begin() + 1, s.stepped.end(), 1)));
        }
    }
    ASSERT_LT(std::stoi(expected.back()[1]), count) << "nobody lost: the case shows nothing";

    // A machine with fewer processors refuses the larger counts; the engine's own tests cut
    // the work in every way on any machine.
    const int online = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    std::string first, firstState, firstInitial;
    // 1 must stay first: that run is checked against the reference and its texts are kept, and the
    // other thread counts are compared with those texts.
    for (const int threads : {1, 2, 3, 7}) {
        if (threads > online) {
            continue;
        }
        SCOPED_TRACE("--threads " + std::to_string(threads));
        const Result r = run({"--mass",          "1000",
                              "--rmin",          "150",
                              "--rmax",          "250",
                              "--count",         std::to_string(count),
                              "--ticks",         std::to_string(ticks),
                              "--every",         std::to_string(every),
                              "--seed",          "8",
                              "--threads",       std::to_string(threads),
                              "--state",         "{dir}/s.csv",
                              "--initial-state", "{dir}/i.csv"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string state = readFile(work / "s.csv"), initial = readFile(work / "i.csv");
        if (threads == 1) {
            first = r.out;
            firstState = state;
            firstInitial = initial;
            std::vector<std::vector<std::string>> got;
            for (auto row : csvRows(r.out)) {
                row.erase(row.begin() + 1);  // the revolutions follow from the tick alone
                got.push_back(row);
            }
            EXPECT_EQ(got, expected);
            const auto rows = readState(state);
            ASSERT_EQ(rows.size(), count + 2u);
            // Compared with == on purpose. The file's text has to read back to the very doubles of
            // the reference run, so any difference in the order of the arithmetic shows here.
            EXPECT_TRUE(rows[0].x == s.xsun && rows[0].y == s.ysun && rows[1].x == s.xjup &&
                        rows[1].vy == s.vyjup);
            for (int i = 1; i <= count; ++i) {
                // Two rows come before the asteroids, and the simulation's arrays start at 1, so
                // asteroid i is at rows[i + 1] and at index i of the arrays.
                const StateRow& a = rows[i + 1];
                ASSERT_TRUE(a.x == s.xsat[i] && a.y == s.ysat[i] && a.vx == s.vxsat[i] &&
                            a.vy == s.vysat[i] && a.r == s.rsat[i])
                    << "asteroid " << i;
            }
        } else {
            EXPECT_EQ(r.out, first);
            EXPECT_EQ(state, firstState);
            EXPECT_EQ(initial, firstInitial);
        }
    }
}

TEST_F(Batch, AsteroidsLeftNeverGrow) {
    auto args = lossy;
    args.insert(args.end(), {"--ticks", "400", "--every", "10"});
    const Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Starts at the count given in lossy, so the first row is checked as well. Equal neighbours
    // are allowed, and the check after the loop requires that at least one asteroid was lost by
    // the last row.
    int previous = 100;
    for (const auto& row : csvRows(r.out)) {
        const int left = std::stoi(row.at(2));
        EXPECT_LE(left, previous) << "tick " << row[0];
        previous = left;
    }
    EXPECT_LT(previous, 100);
}

TEST_F(Batch, JsonCarriesTheSameFieldsAsCsv) {
    auto args = lossy;
    args.insert(args.end(), {"--ticks", "100", "--every", "25"});
    const Result csv = run(args);
    // Appended to the same arguments, so the two runs differ only in their format.
    args.insert(args.end(), {"--format", "json"});
    const Result json = run(args);
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(json.status, 0) << json.err;

    // Begins with the csv header, which json does not have, so that the rebuilt lines can be
    // compared with the whole csv output and a missing or extra snapshot is noticed.
    std::vector<std::string> rebuilt{header};
    for (const auto& line : split(json.out, '\n')) {
        rebuilt.push_back(jsonAsCsv(line));
    }
    EXPECT_EQ(rebuilt, split(csv.out, '\n'));
}

TEST_F(Batch, OneSeedGivesOneRun) {
    const std::vector<std::string> args = {
        "--seed",          "42",          "--ticks", "50",         "--every", "10",
        "--initial-state", "{dir}/i.csv", "--state", "{dir}/s.csv"};
    const Result first = run(args);
    // Read before the second run, which writes to the same two names; afterwards the first run's
    // contents would be gone.
    const std::string initial = readFile(work / "i.csv"), final = readFile(work / "s.csv");
    const Result second = run(args);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "seed 42\n");
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(readFile(work / "i.csv"), initial);
    EXPECT_EQ(readFile(work / "s.csv"), final);

    // Both runs use the default mass, count and radii, so the seed is the only thing that can make
    // the initial states differ. No ticks are needed, since that state precedes them.
    const Result other = run({"--seed", "43", "--ticks", "0", "--initial-state", "{dir}/o.csv"});
    EXPECT_EQ(other.status, 0);
    EXPECT_NE(readFile(work / "o.csv"), initial);
}

TEST_F(Batch, TheClockSeedIsPrintedAndRepeatsTheRun) {
    const Result first = run({"--ticks", "20", "--initial-state", "{dir}/a.csv"});
    ASSERT_EQ(first.status, 0);
    const std::string& e = first.err;
    // The line must be "seed ", digits and a newline. A size over 6 leaves room for at least one
    // digit, without which all_of would accept an empty range. The test stops here on failure
    // because the next step cuts the text by position.
    ASSERT_TRUE(
        e.size() > 6 && e.rfind("seed ", 0) == 0 && e.back() == '\n' &&
        std::all_of(e.begin() + 5, e.end() - 1, [](char c) { return c >= '0' && c <= '9'; }))
        << e;
    // Drops the five characters of "seed " and the final newline: "seed 42\n" has 8 characters,
    // and 2 are taken from position 5.
    const std::string seed = e.substr(5, e.size() - 6);
    const Result again = run({"--ticks", "20", "--seed", seed, "--initial-state", "{dir}/b.csv"});
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(readFile(work / "b.csv"), readFile(work / "a.csv"));
}

// The set-up of the default mass, in the arithmetic of the run: the text must read back to
// exactly these doubles, which takes 17 significant digits.
TEST_F(Batch, StateFilesHoldTheSetUpExactly) {
    const Result r = run({"--seed", "9", "--count", "4", "--ticks", "0", "--initial-state",
                          "{dir}/i.csv", "--state", "{dir}/s.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = readFile(work / "i.csv");
    EXPECT_EQ(readFile(work / "s.csv"), text) << "no tick: the two states are one";
    const auto rows = readState(text);
    ASSERT_EQ(rows.size(), 6u);

    // 10500 is 10000 plus the default mass of 500, and 200 is the distance between the Sun and
    // Jupiter. They lie at y = -9.52 and 190.48 on either side of their barycentre at the origin,
    // and their velocities are opposed in the same proportion.
    const double m = 10500, sq = std::sqrt(200.0 * m);
    EXPECT_EQ(rows[0].body, "sun");
    EXPECT_EQ(rows[0].i, 0);
    EXPECT_EQ(rows[0].x, 0.0);
    // These comparisons are exact, so the expressions must keep the form used here. An equivalent
    // formula could round differently in the last bit and fail.
    EXPECT_EQ(rows[0].y, -100000.0 / m);
    EXPECT_EQ(rows[0].vx, -500 / sq);
    EXPECT_EQ(rows[0].vy, 0.0);
    EXPECT_EQ(rows[0].r, 0.0);
    EXPECT_EQ(rows[1].body, "jupiter");
    EXPECT_EQ(rows[1].i, 0);
    EXPECT_EQ(rows[1].y, 2000000.0 / m);
    EXPECT_EQ(rows[1].vx, 10000 / sq);
    EXPECT_EQ(rows[1].r, 0.0);

    for (int i = 1; i <= 4; ++i) {
        const StateRow& a = rows[1 + i];
        SCOPED_TRACE("asteroid " + std::to_string(i));
        EXPECT_EQ(a.body, "asteroid");
        EXPECT_EQ(a.i, i);
        // The starting radii are whole numbers. The upper bound below is 199, one less than the
        // default --rmax of 200.
        EXPECT_EQ(a.r, std::floor(a.r));
        EXPECT_GE(a.r, 10);
        EXPECT_LE(a.r, 199);
        // Circular orbits about the origin; a few ulps of rounding in sin, cos and sqrt.
        EXPECT_NEAR(std::hypot(a.x, a.y), a.r, 1e-12 * a.r);
        EXPECT_NEAR(std::hypot(a.vx, a.vy), std::sqrt(m / a.r), 1e-12);
        // A zero dot product means that the velocity is perpendicular to the position, which
        // together with the speed sqrt(m / r) makes the orbit circular.
        EXPECT_NEAR(a.x * a.vx + a.y * a.vy, 0, 1e-9);
    }
}

TEST_F(Batch, StateAfterTheRunDiffersFromTheSetUp) {
    const Result r = run({"--seed", "9", "--count", "4", "--ticks", "10", "--initial-state",
                          "{dir}/i.csv", "--state", "{dir}/s.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto initial = readState(readFile(work / "i.csv"));
    const auto final = readState(readFile(work / "s.csv"));
    ASSERT_EQ(final.size(), 6u);
    // Starts at row 0, so the Sun and Jupiter must have moved as well as the asteroids. Both files
    // list the bodies in the same order, so row k is the same body in each.
    for (std::size_t k = 0; k < final.size(); ++k) {
        EXPECT_NE(final[k].x, initial[k].x) << final[k].body << " " << final[k].i;
    }
}

TEST_F(Batch, FilesAppearWholeWithOrdinaryPermissionsAndNothingBeside) {
    fs::path existing = work / "s.csv";
    // The stream is a temporary, closed at the end of this statement, so the old content is on
    // disk before the program starts.
    std::ofstream(existing) << "old\n";
    // The expected permissions depend on the umask, so it is fixed here: 0666 without 022 is 0644.
    // It belongs to the whole process and is put back right after the run, before an ASSERT could
    // leave the test with it changed.
    const mode_t mask = umask(022);
    const Result r =
        run({"--ticks", "3", "--state", "{dir}/s.csv", "--initial-state", "{dir}/i.csv"});
    umask(mask);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"i.csv", "s.csv"}));
    // The default 200 asteroids, the Sun and Jupiter.
    EXPECT_EQ(readState(readFile(existing)).size(), 202u) << "the old file is replaced";
    for (const char* name : {"i.csv", "s.csv"}) {
        struct stat st {};
        ASSERT_EQ(stat((work / name).c_str(), &st), 0);
        // The mask 0777 removes the file type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
    }
}

// The file name is valid and comes before the fault, so the refusal must happen before the
// existing file is touched and without leaving a temporary next to it.
TEST_F(Batch, ARefusedRunLeavesAnExistingFileAlone) {
    std::ofstream(work / "s.csv") << "old\n";
    const Result r = run({"--state", "{dir}/s.csv", "--count", "0"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(workFiles(), std::vector<std::string>{"s.csv"});
    EXPECT_EQ(readFile(work / "s.csv"), "old\n");
}

// The mean over one tick is that tick's distance: the run must hand each snapshot the sums of
// its own window, whether the windows are apart (--every 10) or not (--every 1).
TEST_F(Batch, AMeanOverOneTickIsTheDistance) {
    for (const char* every : {"10", "1"}) {
        SCOPED_TRACE(std::string("every ") + every);
        auto args = lossy;
        args.insert(args.end(), {"--ticks", "120", "--every", every});
        const Result distance = run(args);
        // Added to the arguments of the first run, so only the measure changes. Since lossy is
        // used, the comparison also covers snapshots taken while asteroids are being lost.
        args.insert(args.end(), {"--measure", "mean-distance", "--mean-over", "1"});
        const Result mean = run(args);
        ASSERT_EQ(distance.status, 0) << distance.err;
        ASSERT_EQ(mean.status, 0) << mean.err;
        EXPECT_EQ(mean.out, distance.out);
    }
}

// The set-up options reach the state: Jupiter at perihelion, asteroids about the Sun.
TEST_F(Batch, SetUpOptionsShowInTheInitialState) {
    const Result r =
        run({"--seed", "4", "--count", "5", "--ticks", "0", "--mass", "200", "--eccentricity",
             "0.5", "--asteroids-about", "sun", "--initial-state", "{dir}/i.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = readState(readFile(work / "i.csv"));
    ASSERT_EQ(rows.size(), 7u);
    // The checks below are all relative to the Sun, since it is not at the origin: the barycentre
    // is.
    const StateRow &sun = rows[0], &jupiter = rows[1];
    // A few roundings of numbers near 100.
    EXPECT_NEAR(std::hypot(jupiter.x - sun.x, jupiter.y - sun.y), 100, 1e-12);
    // With a semi-major axis of 200 and eccentricity 0.5 the perihelion is 200 x (1 - 0.5) = 100.
    // The speed there is sqrt(M (1 + e) / 100), where M = 10200 is the Sun and Jupiter together,
    // so sqrt(153), about 12.37.
    EXPECT_NEAR(jupiter.vx - sun.vx, std::sqrt(10200 * 1.5 / 100), 1e-12);
    for (std::size_t k = 2; k < rows.size(); ++k) {
        const StateRow& a = rows[k];
        EXPECT_NEAR(std::hypot(a.x - sun.x, a.y - sun.y), a.r, 1e-12 * a.r) << a.i;
        // About the Sun, the circular speed uses the Sun's mass of 10000 alone. With asteroids set
        // about the barycentre it would be the total, as StateFilesHoldTheSetUpExactly expects.
        EXPECT_NEAR(std::hypot(a.vx - sun.vx, a.vy - sun.vy), std::sqrt(10000 / a.r), 1e-12) << a.i;
    }
}

}  // namespace
}  // namespace batchtest
