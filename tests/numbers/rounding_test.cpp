// SPDX-License-Identifier: GPL-3.0-or-later
// The one rounding rule: halves to even, saturation, NaN.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "numbers/rounding.h"

namespace {

struct RoundingCase {
    const char* name;
    double value;
    int expected;
};

class NearestTest : public testing::TestWithParam<RoundingCase> {};

TEST_P(NearestTest, RoundsHalvesToEvenAndSaturates) {
    EXPECT_EQ(numbers::nearest(GetParam().value), GetParam().expected);
}

const double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, NearestTest,
    testing::Values(
        RoundingCase{"zero", 0.0, 0}, RoundingCase{"below_half", 2.4999999, 2},
        RoundingCase{"half_to_even_down", 2.5, 2}, RoundingCase{"half_to_even_up", 3.5, 4},
        RoundingCase{"above_half", 2.5000001, 3}, RoundingCase{"negative_half", -2.5, -2},
        RoundingCase{"negative_odd_half", -3.5, -4}, RoundingCase{"negative_plain", -7.6, -8},
        RoundingCase{"half_width_697", 348.5, 348}, RoundingCase{"half_width_699", 349.5, 350},
        RoundingCase{"flung_far", 1e12, INT_MAX},
        RoundingCase{"flung_far_negative", -1e12, INT_MIN},
        RoundingCase{"just_below_int_max", 2147483646.6, 2147483647},
        RoundingCase{"int_min", -2147483648.0, INT_MIN},
        RoundingCase{"plus_infinity", inf, INT_MAX}, RoundingCase{"minus_infinity", -inf, INT_MIN},
        RoundingCase{"nan", std::nan(""), 0}),
    [](const testing::TestParamInfo<RoundingCase>& info) { return info.param.name; });

}  // namespace
