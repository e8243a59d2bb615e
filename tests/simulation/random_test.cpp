// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded draw: range, the empty bound, and the same sequence everywhere.
#include <gtest/gtest.h>

#include <set>

#include "simulation/random.h"

namespace {

TEST(Random, BelowStaysInRangeAndReachesBothEnds) {
    sim::Random r(42);
    std::set<int> seen;
    for (int k = 0; k < 2000; ++k) {
        const int v = r.below(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
}

TEST(Random, EmptyOrNegativeBoundGivesZeroWithoutDrawing) {
    sim::Random a(5);
    sim::Random b(5);
    EXPECT_EQ(a.below(0), 0);
    EXPECT_EQ(a.below(-3), 0);
    EXPECT_EQ(a.below(1000), b.below(1000));  // nothing was consumed by the empty draws
}

TEST(Random, OneSeedGivesOneSequence) {
    // The first outputs of mt19937 for the default seed 5489 are fixed by the standard
    // (3499211612, 581869302, 3890346734), so these are the same on every platform.
    sim::Random r(5489);
    EXPECT_EQ(r.below(1000000), 3499211612u % 1000000);
    EXPECT_EQ(r.below(1000000), 581869302u % 1000000);
    EXPECT_EQ(r.below(1000000), 3890346734u % 1000000);
}

}  // namespace
