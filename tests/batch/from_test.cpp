// SPDX-License-Identifier: GPL-3.0-or-later
// --from draws the figure of an earlier run from its ECSV snapshots, without running: the same
// picture, to the byte, as the run itself drew; what is not such a file is refused by name.
#include <gtest/gtest.h>

#include "batch/run_batch.h"

namespace batchtest {
namespace {

// Runs the batch program to get a figure and its ECSV rows, saves the rows from standard output in
// the work folder, and calls the program again with --from on that file. One test compares the two
// pictures for several measures and looks; the other feeds in unsuitable files and options and
// expects a refusal that leaves no picture behind.
class BatchFrom : public ScratchFolders {};

TEST_F(BatchFrom, DrawsTheRunsOwnFigureForEachMeasure) {
    // 3468 ticks are six intervals of 578, and the range 60:160 in steps of 5 makes 20 bins.
    const std::vector<std::string> run = {
        "--seed",      "9",   "--mass",  "200",    "--eccentricity", "0.1",  "--rmin",  "60",
        "--rmax",      "160", "--count", "300",    "--ticks",        "3468", "--every", "578",
        "--bin-width", "5",   "--range", "60:160", "--format",       "ecsv"};
    for (const char* measure : {"distance", "mean-distance", "semi-major-axis"}) {
        SCOPED_TRACE(measure);
        // Once with the default look and once with every figure option used here set. The same
        // options go to both calls, as the pictures could not otherwise be expected to match.
        for (const std::vector<std::string>& look : {std::vector<std::string>{},
                                                     {"--plot-colours", "relative", "--plot-show",
                                                      "start,left", "--plot-size", "900x800"}}) {
            std::vector<std::string> args = run;
            args.insert(args.end(), {"--measure", measure, "--plot", (work / "run.svg").string()});
            args.insert(args.end(), look.begin(), look.end());
            const Result ran = runBatch(args, scratch);
            ASSERT_EQ(ran.status, 0) << ran.err;
            // The unnamed stream is destroyed at the end of the statement, which flushes and
            // closes the file before the next call reads it.
            std::ofstream(work / "run.ecsv") << ran.out;

            // Its value joined with "=" as any option's may be.
            std::vector<std::string> from = {"--from=" + (work / "run.ecsv").string(), "--plot",
                                             (work / "again.svg").string()};
            from.insert(from.end(), look.begin(), look.end());
            const Result drawn = runBatch(from, scratch);
            ASSERT_EQ(drawn.status, 0) << drawn.err;
            EXPECT_EQ(drawn.out, "") << "nothing is run";
            EXPECT_EQ(drawn.err, "") << "no seed line: nothing is drawn at random";
            const std::string mine = readFile(work / "run.svg");
            // Without this, two missing or empty pictures could pass as equal.
            ASSERT_GT(mine.size(), 1000u);
            // A plain comparison keeps a failure from printing both pictures in full.
            EXPECT_TRUE(mine == readFile(work / "again.svg"));
        }
    }
}

TEST_F(BatchFrom, RefusesWhatIsNotARunsSnapshots) {
    // A csv output, a state file in ECSV, and an ECSV whose rows were cut short.
    const std::vector<std::string> small = {"--seed",  "3",   "--count", "20",
                                            "--ticks", "200", "--every", "100"};
    // The same small run is made twice, first with its csv output and then, with the arguments
    // extended, as ECSV with a state file.
    std::vector<std::string> args = small;
    const Result csv = runBatch(args, scratch);
    ASSERT_EQ(csv.status, 0);
    std::ofstream(work / "run.csv") << csv.out;
    args.insert(args.end(), {"--state", (work / "state.ecsv").string(), "--format", "ecsv"});
    const Result ecsv = runBatch(args, scratch);
    ASSERT_EQ(ecsv.status, 0);
    // Cuts at the last comma, so the final row loses its last value and its line end: a row ending
    // in "4,7" would end in "4".
    std::ofstream(work / "cut.ecsv") << ecsv.out.substr(0, ecsv.out.rfind(',', ecsv.out.size()));
    std::ofstream(work / "good.ecsv") << ecsv.out;
    // Good rows under a picture's name, so that --from and --plot can name one file and the
    // refusal is due to that alone.
    std::ofstream(work / "data.svg") << ecsv.out;

    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* reason;  // words the message must hold
    };
    const std::string picture = (work / "p.svg").string();
    // Where a case is about an option and names a file, that file holds the complete rows, so the
    // reason must come from the option.
    const std::vector<Case> cases{
        {"csv", {"--from", (work / "run.csv").string(), "--plot", picture}, "--format ecsv"},
        {"a state", {"--from", (work / "state.ecsv").string(), "--plot", picture}, "holds a state"},
        {"a cut row", {"--from", (work / "cut.ecsv").string(), "--plot", picture}, "line"},
        {"missing", {"--from", (work / "none.ecsv").string(), "--plot", picture}, "cannot read"},
        {"no picture", {"--from", (work / "good.ecsv").string()}, "needs --plot"},
        {"a run's option",
         {"--from", (work / "good.ecsv").string(), "--plot", picture, "--mass", "10"},
         "--mass does not go with it"},
        {"the picture over the data",
         {"--from", (work / "data.svg").string(), "--plot", (work / "data.svg").string()},
         "the --from file"},
        {"a figure's option without a figure", {"--plot-colours", "log"}, "needs --plot"},
        {"a size too small",
         {"--from", (work / "good.ecsv").string(), "--plot", picture, "--plot-size", "100x800"},
         "300 to 8000"},
        {"something else to show",
         {"--from", (work / "good.ecsv").string(), "--plot", picture, "--plot-show", "stars"},
         "start, left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = runBatch(c.args, scratch);
        expectRefused(r, c.reason);
        // The message takes one line, or two when it carries a hint with "Try".
        EXPECT_EQ(split(r.err, '\n').size(), r.err.find("Try") == std::string::npos ? 1u : 2u)
            << r.err;
        // The path is shared by the cases, so a picture written by one would also fail those after
        // it.
        EXPECT_FALSE(fs::exists(picture));
    }
    // The case that plots over its own input does not use the shared path, so its file is compared
    // here with what was first written.
    EXPECT_EQ(readFile(work / "data.svg"), ecsv.out) << "the data are left as they were";
}

}  // namespace
}  // namespace batchtest
