// SPDX-License-Identifier: GPL-3.0-or-later
// --resume: a run cut in two and resumed from its state gives the unbroken run's final state
// and snapshot rows after the cut, byte for byte, with each measure; a state that does not hold
// enough is refused with its reason.
#include <gtest/gtest.h>

#include "batch/run_batch.h"

namespace batchtest {
namespace {

class BatchResume : public ScratchFolders {
  protected:
    // The rows of a csv output after its header whose tick is above `after`.
    static std::vector<std::string> rowsAfter(const std::string& out, long after) {
        std::vector<std::string> rows;
        const std::vector<std::string> lines = split(out, '\n');
        for (std::size_t k = 1; k < lines.size(); ++k) {
            if (std::stol(lines[k]) > after) {
                rows.push_back(lines[k]);
            }
        }
        return rows;
    }
    std::vector<std::string> with(std::vector<std::string> args,
                                  const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

TEST_F(BatchResume, ACutRunGoesOnAsTheUnbrokenOne) {
    struct Case {
        const char* name;
        std::vector<std::string> run;  // beside the seed, the zone and the asteroids
        long cut, total;
    };
    const std::vector<Case> cases{
        {"distance, losing asteroids",
         {"--mass", "1000", "--rmin", "10", "--rmax", "40", "--every", "300"},
         900,
         2000},
        {"distance, one snapshot", {"--eccentricity", "0.2"}, 700, 1500},
        {"semi-major axis",
         {"--eccentricity", "0.1", "--measure", "semi-major-axis", "--every", "250"},
         1000,
         2100},
        // Windows of 900 ticks over snapshots every 250: several open across the cut.
        {"mean distance, windows across the cut",
         {"--eccentricity", "0.1", "--measure", "mean-distance", "--mean-over", "900", "--every",
          "250"},
         1500,
         3000},
        {"mean distance, a window of its own at the end",
         {"--measure", "mean-distance", "--mean-over", "300", "--every", "400"},
         800,
         1730},
        {"mean distance, one snapshot",
         {"--measure", "mean-distance", "--mean-over", "500"},
         600,
         1300},
    };
    const std::vector<std::string> base = {"--seed", "21", "--count", "300", "--threads", "2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> run = with(base, c.run);
        const Result whole = runBatch(with(run, {"--ticks", std::to_string(c.total), "--state",
                                                 (work / "end.ecsv").string()}),
                                      scratch);
        ASSERT_EQ(whole.status, 0) << whole.err;
        const std::string wholeState = readFile(work / "end.ecsv");
        fs::remove(work / "end.ecsv");

        const Result first = runBatch(
            with(run, {"--ticks", std::to_string(c.cut), "--state", (work / "cut.ecsv").string()}),
            scratch);
        ASSERT_EQ(first.status, 0) << first.err;
        const Result rest = runBatch(
            {"--resume=" + (work / "cut.ecsv").string(), "--ticks", std::to_string(c.total - c.cut),
             "--state", (work / "end.ecsv").string(), "--threads", "3"},
            scratch);
        ASSERT_EQ(rest.status, 0) << rest.err;
        EXPECT_TRUE(readFile(work / "end.ecsv") == wholeState) << "the final state";
        EXPECT_EQ(rowsAfter(rest.out, c.cut), rowsAfter(whole.out, c.cut));
        EXPECT_EQ(rowsAfter(rest.out, -1), rowsAfter(rest.out, c.cut)) << "no row up to the cut";
        EXPECT_FALSE(rowsAfter(rest.out, c.cut).empty());
        fs::remove(work / "end.ecsv");
        fs::remove(work / "cut.ecsv");
    }
}

// The stories and the removal rules go on across the cut: the state holds what the sweep
// watched, the closest approaches and the last ticks.
TEST_F(BatchResume, StoriesAndRulesGoOnAcrossTheCut) {
    const std::vector<std::vector<std::string>> cases{
        {"--mass", "1000", "--rmin", "150", "--rmax", "230", "--lost-near-jupiter", "20",
         "--lost-inside", "120", "--every", "400"},
        {"--mass", "500", "--rmin", "10", "--rmax", "60", "--measure", "mean-distance", "--every",
         "300", "--mean-over", "700"},
    };
    for (const std::vector<std::string>& c : cases) {
        SCOPED_TRACE(c[1]);
        const std::vector<std::string> run =
            with({"--seed", "8", "--count", "200", "--eccentricity", "0.1"}, c);
        // The same names in both runs, which their headers give.
        const Result whole =
            runBatch(with(run, {"--ticks", "2400", "--asteroids", (work / "stories.csv").string(),
                                "--state", (work / "end.ecsv").string()}),
                     scratch);
        ASSERT_EQ(whole.status, 0) << whole.err;
        const std::string wholeState = readFile(work / "end.ecsv");
        const std::string wholeStories = readFile(work / "stories.csv");
        ASSERT_EQ(
            runBatch(with(run, {"--ticks", "1200", "--asteroids", (work / "first.csv").string(),
                                "--state", (work / "cut.ecsv").string()}),
                     scratch)
                .status,
            0);
        const Result rest =
            runBatch({"--resume", (work / "cut.ecsv").string(), "--ticks", "1200", "--asteroids",
                      (work / "stories.csv").string(), "--state", (work / "end.ecsv").string()},
                     scratch);
        ASSERT_EQ(rest.status, 0) << rest.err;
        EXPECT_TRUE(readFile(work / "stories.csv") == wholeStories);
        EXPECT_TRUE(readFile(work / "end.ecsv") == wholeState);
        EXPECT_EQ(rowsAfter(rest.out, 1200), rowsAfter(whole.out, 1200));
        EXPECT_NE(wholeStories.find(c[1] == "1000" ? "near-jupiter" : "beyond"), std::string::npos)
            << "the case shows no loss";
    }
}

TEST_F(BatchResume, RefusesAStateThatDoesNotHoldEnough) {
    const std::vector<std::string> run = {"--seed", "3", "--count", "20", "--ticks", "500"};
    ASSERT_EQ(runBatch(with(run, {"--state", (work / "s.csv").string()}), scratch).status, 0);
    const Result snapshots = runBatch(with(run, {"--format", "ecsv"}), scratch);
    std::ofstream(work / "snapshots.ecsv") << snapshots.out;
    ASSERT_EQ(runBatch(with(run, {"--state", (work / "s.ecsv").string()}), scratch).status, 0);
    // As a state of the version before states held their tick.
    std::string older = readFile(work / "s.ecsv");
    older.erase(older.find("#   tick:"),
                older.find('\n', older.find("#   tick:")) - older.find("#   tick:") + 1);
    std::ofstream(work / "older.ecsv") << older;
    auto meanState = [&](const char* ticks, const char* meanOver, const char* name) {
        return runBatch(
                   {"--seed", "3", "--count", "20", "--ticks", ticks, "--every", "300", "--measure",
                    "mean-distance", "--mean-over", meanOver, "--state", (work / name).string()},
                   scratch)
            .status;
    };
    // Mean distances cut off --every: a longer run would have summed their windows otherwise.
    // The window of 650..900 opens while only the last snapshot's (450..700) is open.
    ASSERT_EQ(meanState("700", "250", "off.ecsv"), 0);
    ASSERT_EQ(meanState("600", "400", "on.ecsv"), 0);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* reason;  // words the message must hold
    };
    auto from = [&](const char* file) { return (work / file).string(); };
    const std::vector<Case> cases{
        {"a csv state", {"--resume", from("s.csv")}, "name ending in .ecsv"},
        {"snapshots", {"--resume", from("snapshots.ecsv")}, "not its state"},
        {"an older state", {"--resume", from("older.ecsv")}, "which tick"},
        {"missing", {"--resume", from("none.ecsv")}, "cannot read"},
        {"windows cut off --every", {"--resume", from("off.ecsv")}, "multiple of --every"},
        // The last snapshot, off --every, would take in ticks from before the cut.
        {"a last window across the cut",
         {"--resume", from("on.ecsv"), "--ticks", "350"},
         "at least 400 ticks"},
        {"a run's own option",
         {"--resume", from("s.ecsv"), "--mass", "10"},
         "--mass does not go with it"},
        {"stories from a run that watched nothing",
         {"--resume", from("s.ecsv"), "--asteroids", from("a.csv")},
         "closest approaches"},
        {"the state over itself",
         {"--resume", from("s.ecsv"), "--state", from("s.ecsv")},
         "another file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(runBatch(c.args, scratch), c.reason);
    }
    EXPECT_EQ(runBatch({"--resume", from("on.ecsv"), "--ticks", "400"}, scratch).status, 0)
        << "a last window that starts at the cut";
}

}  // namespace
}  // namespace batchtest
