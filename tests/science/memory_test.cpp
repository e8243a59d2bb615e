// SPDX-License-Identifier: GPL-3.0-or-later
// What a run's memory is reckoned to be, against what its parts hold; sizes in messages, in the
// words of each program's language.
#include "science/memory.h"

#include <gtest/gtest.h>

#include "science/measure.h"

namespace {

// The mean distance's running sums and their copies, the most held at once over a run, as the
// reckoning has them.
TEST(MemoryNeed, HoldsAsManyWindowsAsTheMeanDistanceOpens) {
    const struct {
        const char* name;
        std::int64_t meanOver, every;
    } cases[] = {
        {"five revolutions, a snapshot each (the laboratory's)", 8798, 1760},
        {"a window as long as the snapshots' spacing", 100, 100},
        {"windows apart", 50, 100},
        {"three windows overlapping", 250, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = 10;
        const science::Schedule schedule{20 * c.every, c.every};
        science::MeanDistance means(n, c.meanOver, schedule);
        std::size_t most = 0;
        for (std::int64_t t = 1; t <= schedule.ticks; ++t) {
            means.finishTick(t);
            std::size_t held = 1;  // the running sums
            for (const auto& w : means.held().open) {
                held += !w.base.empty();
            }
            most = std::max(most, held);
        }
        science::RunSize size;
        size.count = n;
        size.meanOver = c.meanOver;
        size.every = c.every;
        EXPECT_EQ(science::memoryNeed(size).windows, most * n * sizeof(double));
    }
}

TEST(SizeText, InTheWordsAndDecimalMarkOfEachLanguage) {
    const struct {
        std::uint64_t bytes;
        const char* english;
        const char* french;
    } cases[] = {
        {0, "0 bytes", "0 octets"},
        {999, "999 bytes", "999 octets"},
        {1000, "1.0 kB", "1,0 ko"},
        {63'049'999, "63.0 MB", "63,0 Mo"},
        {455'200'000'000, "455.2 GB", "455,2 Go"},
        {UINT64_MAX, "18.4 EB", "18,4 Eo"},  // the largest, in the last unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(science::sizeText(c.bytes), c.english);
        EXPECT_EQ(science::sizeText(c.bytes, science::frenchSizes), c.french);
    }
}

}  // namespace
