// SPDX-License-Identifier: GPL-3.0-or-later
// ECSV from the batch program, read back by a small reader of its own: the header names and
// types every column, its meta block holds the run, and the csv after it is the csv output.
#include <gtest/gtest.h>

#include <charconv>

#include "science/ecsv.h"
#include "batch/run_batch.h"
#include "simulation/setup.h"

namespace batchtest {
namespace {

struct Ecsv {
    std::vector<std::string> yaml;  // the header lines without their "# "
    std::string names;              // the csv line of column names
    std::string rows;               // everything after it
};

// Splits a file into its header, its line of names and its rows; the first two lines must be
// the ECSV 1.0 signature and the YAML document start.
Ecsv readEcsv(const std::string& text) {
    Ecsv e;
    std::size_t at = 0;
    while (at < text.size() && text.compare(at, 2, "# ") == 0) {
        const std::size_t end = text.find('\n', at);
        e.yaml.push_back(text.substr(at + 2, end - at - 2));
        at = end + 1;
    }
    const std::size_t end = text.find('\n', at);
    e.names = text.substr(at, end - at);
    e.rows = end == std::string::npos ? "" : text.substr(end + 1);
    EXPECT_GE(e.yaml.size(), 2u);
    EXPECT_EQ(e.yaml.size() >= 1 ? e.yaml[0] : "", "%ECSV 1.0");
    EXPECT_EQ(e.yaml.size() >= 2 ? e.yaml[1] : "", "---");
    return e;
}

// The value of the first "key: value" line of the header whose key, with its indentation, is
// `key`; "" if there is none.
std::string value(const Ecsv& e, const std::string& key) {
    for (const auto& line : e.yaml) {
        if (line.starts_with(key + ": ")) {
            return line.substr(key.size() + 2);
        }
    }
    return "";
}

struct Datatype {
    std::string name, datatype;
};

// The entries "- {name: N, datatype: T, ...}" of the datatype list.
std::vector<Datatype> datatypes(const Ecsv& e) {
    std::vector<Datatype> list;
    bool inList = false;
    for (const auto& line : e.yaml) {
        if (line == "datatype:") {
            inList = true;
        } else if (inList && line.starts_with("- {name: ")) {
            const std::size_t comma = line.find(',');
            const std::size_t type = line.find("datatype: ") + 10;
            list.push_back({line.substr(9, comma - 9),
                            line.substr(type, line.find_first_of(",}", type) - type)});
        } else {
            inList = false;
        }
    }
    return list;
}

double number(const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return v;
}

class BatchEcsv : public ::testing::Test {
  protected:
    void SetUp() override {
        root = makeTestRoot();
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override { fs::remove_all(root); }
    Result run(std::vector<std::string> args, const std::string& stateName) {
        args.insert(args.end(), {"--state", (root / "work" / stateName).string()});
        return runBatch(args, root);
    }
    fs::path root;
};

TEST_F(BatchEcsv, HeaderDescribesTheColumnsAndTheRunAndTheRowsAreTheCsv) {
    const std::vector<std::string> args = {
        "--seed",  "8",      "--mass",      "200", "--eccentricity",    "0.1",
        "--count", "30",     "--ticks",     "100", "--every",           "50",
        "--rmin",  "60",     "--rmax",      "160", "--measure",         "semi-major-axis",
        "--range", "60:160", "--bin-width", "20",  "--asteroids-about", "sun"};
    const Result csv = run(args, "s.csv");
    auto ecsvArgs = args;
    ecsvArgs.insert(ecsvArgs.end(), {"--format", "ecsv"});
    const Result ecsv = run(ecsvArgs, "s.ecsv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(ecsv.status, 0) << ecsv.err;

    const Ecsv e = readEcsv(ecsv.out);
    const std::string csvNames = csv.out.substr(0, csv.out.find('\n'));
    EXPECT_EQ(e.names, "tick,revolutions,left,unbound,r60,r80,r100,r120,r140");
    EXPECT_EQ(e.names, csvNames);
    EXPECT_EQ(e.rows, csv.out.substr(csvNames.size() + 1));
    EXPECT_EQ(value(e, "delimiter"), "','");

    std::string listed;
    for (const Datatype& d : datatypes(e)) {
        listed += (listed.empty() ? "" : ",") + d.name;
        EXPECT_EQ(d.datatype, d.name == "revolutions" ? "float64" : "int64") << d.name;
    }
    EXPECT_EQ(listed, e.names);

    // Enough to repeat the run: the seed and every option's value.
    EXPECT_EQ(value(e, "  program"), "asteroides-batch");
    EXPECT_EQ(value(e, "  version"), "\"" ASTEROIDES_VERSION "\"");
    EXPECT_EQ(value(e, "  seed"), "8");
    EXPECT_EQ(value(e, "  dt"), "0.1");
    EXPECT_NEAR(number(value(e, "  period_ticks")), 1759.64385, 1e-5);
    const std::pair<const char*, const char*> options[] = {
        {"mass", "200"},
        {"rmin", "60"},
        {"rmax", "160"},
        {"count", "30"},
        {"ticks", "100"},
        {"every", "50"},
        {"seed", "8"},
        {"format", "ecsv"},
        {"eccentricity", "0.1"},
        {"asteroids-about", "sun"},
        {"measure", "semi-major-axis"},
        {"mean-over", "8798"},
        {"bin-width", "20"},
        {"range", "'60:160'"},
        {"initial-state", "null"},
        {"plot", "null"},
    };
    for (const auto& [key, expected] : options) {
        EXPECT_EQ(value(e, std::string("    ") + key), expected) << key;
    }
    std::string statePath = "\"";
    statePath += (root / "work" / "s.ecsv").string();
    statePath += '"';
    EXPECT_EQ(value(e, "    state"), statePath);

    // The radii, each the double the program computed, written so as to read back exactly.
    for (const sim::Resonance r : sim::mainResonances) {
        const std::string key = "    '" + std::to_string(r.p) + ":" + std::to_string(r.q) + "'";
        EXPECT_EQ(number(value(e, key)), sim::resonanceRadius(r.p, r.q, 10000, 200, 200)) << key;
    }

    // The state file with the same header, its columns its own.
    const Ecsv state = readEcsv(readFile(root / "work" / "s.ecsv"));
    const std::string plain = readFile(root / "work" / "s.csv");
    EXPECT_EQ(state.names, "body,i,x,y,vx,vy,r");
    EXPECT_EQ(state.names + "\n" + state.rows, plain);
    EXPECT_EQ(datatypes(state).size(), 7u);
    EXPECT_EQ(value(state, "  seed"), "8");
}

TEST_F(BatchEcsv, EachStateFileGivesTheTickItHolds) {
    const fs::path initial = root / "work" / "a.ecsv";
    const Result r = run({"--seed", "3", "--count", "5", "--ticks", "100", "--format", "ecsv",
                          "--initial-state", initial.string()},
                         "b.ecsv");
    ASSERT_EQ(r.status, 0) << r.err;
    const Ecsv rows = readEcsv(r.out);
    EXPECT_EQ(value(rows, "  tick"), "") << "the rows carry their own ticks";
    const double period = number(value(rows, "  period_ticks"));
    const struct {
        fs::path file;
        const char* tick;
        double revolutions;
    } cases[] = {{initial, "0", 0}, {root / "work" / "b.ecsv", "100", 100 / period}};
    for (const auto& c : cases) {
        const Ecsv e = readEcsv(readFile(c.file));
        EXPECT_EQ(value(e, "  tick"), c.tick) << c.file;
        // As the two numbers give it, to the last bits of the period's division.
        EXPECT_NEAR(number(value(e, "  revolutions")), c.revolutions, 1e-12) << c.file;
    }
}

// The files say what makes the results, not how they were computed.
TEST_F(BatchEcsv, FilesAreTheSameWhateverTheThreadsAndTheSignOfZero) {
    const int online = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    std::string out, state;
    for (const auto& [threads, eccentricity] :
         {std::pair{"1", "0"}, std::pair{online > 1 ? "2" : "1", "-0"}}) {
        SCOPED_TRACE(std::string("--threads ") + threads + " --eccentricity " + eccentricity);
        const Result r =
            run({"--seed", "4", "--count", "300", "--ticks", "50", "--every", "25", "--format",
                 "ecsv", "--threads", threads, "--eccentricity", eccentricity},
                "s.ecsv");
        ASSERT_EQ(r.status, 0) << r.err;
        const Ecsv e = readEcsv(r.out);
        EXPECT_EQ(value(e, "    eccentricity"), "0");
        EXPECT_EQ(value(e, "    threads"), "");
        if (out.empty()) {
            out = r.out;
            state = readFile(root / "work" / "s.ecsv");
        } else {
            EXPECT_TRUE(r.out == out) << "the rows' header differs";
            EXPECT_TRUE(readFile(root / "work" / "s.ecsv") == state) << "the state differs";
        }
    }
}

// What YAML would read as a line break or refuse is escaped; bytes that are no UTF-8 become
// U+FFFD, so that the header stays valid UTF-8; every other character is kept as it is.
TEST(YamlString, EscapesWhatYamlWouldNotReadAsIs) {
    const struct {
        const char* name;
        std::string text, yaml;
    } cases[] = {
        {"plain", "a b.ecsv", "\"a b.ecsv\""},
        {"quote and backslash", "\"\\", "\"\\\"\\\\\""},
        {"controls", "\t\n\x7f", "\"\\x09\\x0a\\x7f\""},
        {"U+0085, a C1 line break", "a\xc2\x85", "\"a\\x85\""},
        {"another C1 control", "\xc2\x9b", "\"\\x9b\""},
        {"U+2028 and U+2029", "\xe2\x80\xa8\xe2\x80\xa9", "\"\\u2028\\u2029\""},
        {"a byte order mark", "\xef\xbb\xbf", "\"\\ufeff\""},
        {"U+FFFE", "\xef\xbf\xbe", "\"\\ufffe\""},
        {"accents and others, kept", "\xc3\xa9\xc2\xa0\xf0\x9f\x98\x80",
         "\"\xc3\xa9\xc2\xa0\xf0\x9f\x98\x80\""},
        {"a byte of Latin-1", "caf\xe9", "\"caf\xef\xbf\xbd\""},
        {"a cut sequence", "\xe2\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"an overlong slash", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"a surrogate", "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80",
         "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(science::yamlString(c.text), c.yaml) << c.name;
    }
}

TEST_F(BatchEcsv, FileNamesAreQuotedForYaml) {
    const std::string name = "odd \"name\" \\ here.ecsv";
    const Result r = run({"--seed", "1", "--count", "2", "--ticks", "0", "--format", "ecsv"}, name);
    ASSERT_EQ(r.status, 0) << r.err;
    const Ecsv e = readEcsv(r.out);
    std::string path = "\"";
    path += (root / "work").string();
    path += "/odd \\\"name\\\" \\\\ here.ecsv\"";
    EXPECT_EQ(value(e, "    state"), path);
}

}  // namespace
}  // namespace batchtest
