// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts: fixed patterns and the general format, with the locale's separator.
#include <gtest/gtest.h>
#include <string>

#include "numbers/numtext.h"

namespace {

// Each row carries one call's value, decimal count and separator with the exact text wanted back.
// The parameterized tests run their body once per row, so a new case needs only a new row. Fixed
// patterns keep their trailing zeros and carry when rounding: 0.96 at one decimal gives "1.0", and
// 4.6 at none gives "5" with no separator.
struct FixedCase {
    const char* name;
    double value;
    int decimals;
    const char* separator;
    const char* expected;
};

class FormatFixedTest : public testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTest, WritesThePattern) {
    const FixedCase& c = GetParam();
    EXPECT_EQ(numbers::formatFixed(c.value, c.decimals, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatFixedTest,
                         testing::Values(FixedCase{"leading_zero", 0.04, 1, ".", "0.0"},
                                         FixedCase{"comma", 0.04, 1, ",", "0,0"},
                                         FixedCase{"rounds_up_to_next_unit", 0.96, 1, ".", "1.0"},
                                         FixedCase{"no_grouping", 12345.67, 1, ".", "12345.7"},
                                         FixedCase{"integer_pattern", 1.41421356, 0, ".", "1"},
                                         FixedCase{"integer_pattern_up", 4.6, 0, ",", "5"}),
                         [](const testing::TestParamInfo<FixedCase>& info) {
                             // Becomes the end of the test's name, so names must be unique within
                             // the suite and use only letters, digits and underscores.
                             return info.param.name;
                         });

// No decimal count here: the value decides how many digits appear, so 10 / 10.0 gives "1" and 15 /
// 10.0 gives "1.5".
struct GeneralCase {
    const char* name;
    double value;
    const char* separator;
    const char* expected;
};

class FormatGeneralTest : public testing::TestWithParam<GeneralCase> {};

// The fifteen_digits row pins the rounding: 2/3 ends in 7 after fifteen digits, too few to read
// back as the same double.
TEST_P(FormatGeneralTest, WritesShortestText) {
    const GeneralCase& c = GetParam();
    EXPECT_EQ(numbers::formatGeneral(c.value, c.separator), c.expected);
}

// The zoom's scale p / 10 for positions 1, 10, 15, 25, 100, 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatGeneralTest,
    testing::Values(GeneralCase{"tenth", 1 / 10.0, ".", "0.1"},
                    GeneralCase{"one", 10 / 10.0, ".", "1"},
                    GeneralCase{"one_and_a_half", 15 / 10.0, ".", "1.5"},
                    GeneralCase{"comma", 15 / 10.0, ",", "1,5"},
                    GeneralCase{"two_and_a_half", 25 / 10.0, ".", "2.5"},
                    GeneralCase{"ten", 100 / 10.0, ".", "10"},
                    GeneralCase{"hundred", 1000 / 10.0, ".", "100"},
                    GeneralCase{"fifteen_digits", 2.0 / 3.0, ".", "0.666666666666667"}),
    [](const testing::TestParamInfo<GeneralCase>& info) { return info.param.name; });

}  // namespace

// What the data files' headers and the pictures' titles write: every value reads back exactly,
// in the fewest digits.
TEST(FormatShortest, ReadsBackToTheSameDouble) {
    struct Case {
        double value;
        const char* expected;
    };
    // Here 2/3 needs sixteen digits, one more than the general format writes.
    for (const Case& c : {Case{0.1, "0.1"}, Case{0, "0"}, Case{200, "200"}, Case{-1.5, "-1.5"},
                          Case{2.0 / 3.0, "0.6666666666666666"}}) {
        EXPECT_EQ(numbers::formatShortest(c.value), c.expected);
        // Compared exactly, without a tolerance, since the text must restore the same double. The
        // text check above is still needed: a longer text could read back equally well.
        EXPECT_EQ(std::stod(numbers::formatShortest(c.value)), c.value);
    }
}
