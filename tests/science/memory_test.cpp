// SPDX-License-Identifier: GPL-3.0-or-later
// Sizes in messages, in the words of each program's language.
#include "science/memory.h"

#include <gtest/gtest.h>

namespace {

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
