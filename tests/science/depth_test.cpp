// SPDX-License-Identifier: GPL-3.0-or-later
// The depth of a resonance's bin, on a made-up histogram of bins of 5 from 60 to 169.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "science/depth.h"

namespace {

// Runs one histogram through a table of radii. The expected ratio is the bin's count over the mean
// of its two neighbours, with the radius first rounded half to even: 99.5 becomes 100, bin 8,
// giving 110 / ((53 + 100) / 2).
TEST(ScienceDepth, TheBinOfTheRadiusAgainstItsNeighbours) {
    const science::Bins bins{60, 5, 170, true};  // 22 bins: 60-64 ... 165-169
    std::vector<int> counts(22, 100);
    // Bins 6 and 8 average 100, so bin 7 gives 53 / 100.
    counts[6] = 90;   // 90-94
    counts[7] = 53;   // 95-99
    counts[8] = 110;  // 100-104
    // Zeros on both sides of bin 14 leave nothing to divide by; bin 16 has just one, so its mean
    // is 50.
    counts[13] = 0;   // 125-129
    counts[14] = 40;  // 130-134
    counts[15] = 0;   // 135-139
    counts[19] = 0;   // 155-159
    struct Case {
        const char* name;
        double radius;
        std::optional<int> bin;  // none: no depth
        double ratio;
    };
    const Case cases[] = {
        {"3:1 at mass 200, in 95-99", 95.52, 7, 53 / 100.0},
        {"rounded up into the next bin", 99.5, 8, 110 / 76.5},
        {"a half rounds to the even 94, not 95", 94.5, 6, 90 / 76.5},
        {"a half rounds to the even 96", 95.5, 7, 53 / 100.0},
        {"both neighbours empty", 132, std::nullopt, 0},
        {"one neighbour empty", 142, 16, 100 / 50.0},
        {"an empty bin", 157, 19, 0},
        {"the first bin has one neighbour", 61, std::nullopt, 0},
        {"the last bin has one neighbour", 168, std::nullopt, 0},
        {"rounds to below the range", 59.5, std::nullopt, 0},
        {"beyond the range", 170, std::nullopt, 0},
        {"not a number", std::nan(""), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<science::Depth> d = science::depthAt(bins, counts, c.radius);
        // A mismatch ends the whole test here, so the dereference of c.bin below is reached only
        // when it holds a value.
        ASSERT_EQ(d.has_value(), c.bin.has_value());
        if (d) {
            EXPECT_EQ(d->bin, *c.bin);
            EXPECT_DOUBLE_EQ(d->ratio, c.ratio);
        }
    }
}

// The range makes (300 - 10) / 10 = 29 bins, and 95.5 falls well inside, so only the vector's
// length decides.
TEST(ScienceDepth, CountsThatAreNotOnePerBinGiveNone) {
    const science::Bins bins{10, 10, 300, false};
    EXPECT_FALSE(science::depthAt(bins, std::vector<int>(28, 5), 95.5));
    EXPECT_TRUE(science::depthAt(bins, std::vector<int>(29, 5), 95.5));
}

}  // namespace
