// SPDX-License-Identifier: GPL-3.0-or-later
// The batch program makes its state with room for exactly the asteroids asked for.
#include <gtest/gtest.h>

#include <cstdio>

#include "simulation/state.h"

namespace {

template <class T>
std::size_t bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

TEST(BatchStateMemory, HundredThousandAsteroidsTakeAtMostTenMegabytes) {
    const sim::State s(100000);
    const std::size_t total = sizeof s + bytes(s.axsat) + bytes(s.aysat) + bytes(s.vxsat) +
                              bytes(s.vysat) + bytes(s.xsat) + bytes(s.ysat) + bytes(s.rsat) +
                              bytes(s.angsat) + bytes(s.stepped);
    std::printf("state for 100000 asteroids: %zu bytes\n", total);
    EXPECT_LE(total, 10'000'000u);
}

}  // namespace
