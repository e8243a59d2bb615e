// SPDX-License-Identifier: GPL-3.0-or-later
// The one rounding rule: halves to even, saturation, NaN.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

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

// The rule as it was first written, with floor, fmod and branches: the inline form must give
// its results on every value, the halves and their neighbours above all.
int nearestByHand(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    double r = std::floor(v);
    const double frac = v - r;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) {
        r += 1.0;
    }
    if (r >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (r <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(r);
}

TEST(Nearest, GivesTheResultsOfTheRuleByHand) {
    std::vector<double> values;
    // Every quarter from -3000 to 3000 (halves, integers, quarters either side) and the
    // doubles next to each, both ways.
    for (int k = -12000; k <= 12000; ++k) {
        const double v = k / 4.0;
        values.insert(values.end(), {v, std::nextafter(v, -inf), std::nextafter(v, inf)});
    }
    // Around the ends of the int range, and past them.
    for (const double edge : {static_cast<double>(INT_MAX), static_cast<double>(INT_MIN)}) {
        for (const double d : {-1.5, -1.0, -0.5, -0.25, 0.0, 0.25, 0.5, 1.0, 1.5, 2.0}) {
            values.insert(values.end(), {edge + d, std::nextafter(edge + d, inf),
                                         std::nextafter(edge + d, -inf)});
        }
    }
    values.insert(values.end(), {0.49999999999999994, -0.49999999999999994, 4503599627370495.5,
                                 -4503599627370495.5, 4503599627370497.0, 1e300, -1e300,
                                 std::numeric_limits<double>::denorm_min(), -0.0});
    std::mt19937_64 draws(7);
    std::uniform_real_distribution<double> wide(-3e9, 3e9);
    for (int k = 0; k < 100000; ++k) {
        values.push_back(wide(draws));
    }
    for (const double v : values) {
        ASSERT_EQ(numbers::nearest(v), nearestByHand(v)) << std::hexfloat << v;
    }
}

}  // namespace
