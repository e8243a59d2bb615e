// SPDX-License-Identifier: GPL-3.0-or-later
// The Kirkwood gaps that an eccentric Jupiter opens, as the batch program shows them: the run
// that the README gives, with fewer asteroids so that it fits in the test suite. Each case was
// run with other seeds too (figures beside it), so that its seed is not a lucky one.
#include <gtest/gtest.h>

#include "batch/run_batch.h"

namespace batchtest {
namespace {

// The counts of the one row of a csv run, by column name.
std::map<std::string, double> lastRow(const std::string& out) {
    const auto lines = split(out, '\n');
    std::map<std::string, double> row;
    if (lines.size() < 2) {
        return row;
    }
    const auto names = split(lines.front(), ',');
    const auto values = split(lines.back(), ',');
    for (std::size_t k = 0; k < names.size() && k < values.size(); ++k) {
        row[names[k]] = std::stod(values[k]);
    }
    return row;
}

std::vector<std::string> gapRun(const std::string& count, const std::string& ticks,
                                const std::string& seed) {
    return {"--mass",         "200",
            "--eccentricity", "0.1",
            "--rmin",         "60",
            "--rmax",         "160",
            "--count",        count,
            "--ticks",        ticks,
            "--measure",      "mean-distance",
            "--bin-width",    "5",
            "--range",        "60:160",
            "--seed",         seed};
}

class BatchGaps : public ::testing::Test {
  protected:
    void SetUp() override {
        root = makeTestRoot();
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// After 100 revolutions the 3:1 (95.5 for this mass) has emptied its bin to about half its
// neighbours'. Measured at this size: 0.48 to 0.53 for seeds 1 to 6 (0.50 for seed 2); with
// 100000 asteroids 0.48 to 0.53 for seeds 1 to 3; the instantaneous distance stays near 0.9.
TEST_F(BatchGaps, TheThreeToOneGapOpensInAHundredRevolutions) {
    const Result r = runBatch(gapRun("20000", "173400", "2"), root);
    ASSERT_EQ(r.status, 0) << r.err;
    auto bin = lastRow(r.out);
    ASSERT_EQ(bin.count("r95"), 1u) << r.out;
    const double flanks = (bin["r90"] + bin["r100"]) / 2;
    ASSERT_GT(flanks, 500) << "too few asteroids for the ratio to mean anything";
    EXPECT_LT(bin["r95"] / flanks, 0.55) << "r95 " << bin["r95"] << ", flanks " << flanks;
}

// After 1000 revolutions the bins of the 5:2 (107.9) and the 7:3 (112.9) have fallen below the
// band 100-104 between them and the 3:1. Measured at this size: 0.75 to 0.98 for seeds 1 to 16
// (0.86 for seed 2); with 100000 asteroids (seeds 1 to 10 together) 0.86.
TEST_F(BatchGaps, TheFiveToTwoAndSevenToThreeFallInAThousand) {
    const Result r = runBatch(gapRun("10000", "1734000", "2"), root);
    ASSERT_EQ(r.status, 0) << r.err;
    auto bin = lastRow(r.out);
    ASSERT_EQ(bin.count("r105"), 1u) << r.out;
    ASSERT_GT(bin["r100"], 300) << "too few asteroids for the ratio to mean anything";
    const double ratio = (bin["r105"] + bin["r110"]) / 2 / bin["r100"];
    EXPECT_LT(ratio, 1.0) << "r100 " << bin["r100"] << ", r105 " << bin["r105"] << ", r110 "
                          << bin["r110"];
}

}  // namespace
}  // namespace batchtest
