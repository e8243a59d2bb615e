// SPDX-License-Identifier: GPL-3.0-or-later
// Counting distances into bins 10 units wide, with halves to even.
#include <gtest/gtest.h>

#include "statistics/histogram.h"

namespace {

struct BinCase {
    // Becomes the suffix of the generated test's name, so it must be unique here and hold only
    // letters, digits and underscores.
    const char* name;
    double rsat;
    int bin;  // 0: counted nowhere
};

class DistanceBins : public testing::TestWithParam<BinCase> {};

TEST_P(DistanceBins, CountsTheRoundedDistance) {
    sim::State s(1);
    s.rsat[1] = GetParam().rsat;
    const stats::Histo histo = stats::countDistances(s, 1);
    // Bins count from 1, so a case with bin 0 matches no k and expects zero throughout; a second
    // count in a wrong bin fails too.
    for (int k = 1; k <= stats::binCount; ++k) {
        EXPECT_EQ(histo[k], k == GetParam().bin ? 1 : 0) << "bin " << k;
    }
}

// 9.4 rounds to 9, short of bin 1; 29.5 rounds to 30, bin 3; 299.5 rounds to 300, past bin 29.
INSTANTIATE_TEST_SUITE_P(
    Distances, DistanceBins,
    testing::Values(BinCase{"rounded_nine", 9.4, 0}, BinCase{"half_below_ten", 9.5, 1},
                    BinCase{"ten", 10.0, 1}, BinCase{"nineteen_and_a_half", 19.5, 2},
                    BinCase{"twenty_and_a_half", 20.5, 2},
                    BinCase{"twenty_nine_and_a_half", 29.5, 3},
                    BinCase{"two_ninety_nine", 299.0, 29}, BinCase{"half_at_the_top", 299.5, 0},
                    BinCase{"three_hundred", 300.0, 0}, BinCase{"lost", 1500.0, 0},
                    BinCase{"flung_far", 1e12, 0}, BinCase{"before_start", 0.0, 0}),
    [](const testing::TestParamInfo<BinCase>& info) { return info.param.name; });

TEST(Histogram, CountsOnlyTheFirstNAsteroids) {
    sim::State s(5);
    for (int i = 1; i <= 5; ++i) {
        s.rsat[i] = 55;
    }
    // Slots 4 and 5 also hold 55, so ignoring the limit would give 5.
    EXPECT_EQ(stats::countDistances(s, 3)[5], 3);
    EXPECT_EQ(stats::countDistances(s, 99)[5], 5);  // never beyond the state's capacity
}

}  // namespace
