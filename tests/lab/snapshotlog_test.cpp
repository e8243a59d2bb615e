// SPDX-License-Identifier: GPL-3.0-or-later
// The laboratory's kept snapshots: each one read back as it was added, in two bytes a count or
// four, across the blocks they are kept in, while another thread adds more.
#include "lab/snapshotlog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Snapshot k of a made-up run of `count` asteroids: every number different, the largest the
// count itself.
science::Snapshot made(std::size_t k, int bins, int count) {
    science::Snapshot s{static_cast<std::int64_t>(k) * 1760,
                        static_cast<double>(k) / 3,
                        count - static_cast<int>(k % 7),
                        static_cast<int>(k % 5),
                        {}};
    for (int b = 0; b < bins; ++b) {
        s.bins.push_back(b == 0 ? count : static_cast<int>((k * 31 + b * 7) % 1000));
    }
    return s;
}

void expectSame(const science::Snapshot& a, const science::Snapshot& b) {
    EXPECT_EQ(a.tick, b.tick);
    EXPECT_EQ(a.revolutions, b.revolutions);  // to the bit: the saved rows print it
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.unbound, b.unbound);
    EXPECT_EQ(a.bins, b.bins);
}

TEST(SnapshotLog, GivesBackEverySnapshotAsAdded) {
    const struct {
        const char* name;
        int count;  // the largest count, in bin 0 of every snapshot
        std::size_t snapshots;
    } cases[] = {
        {"the set-up alone", 1000, 1},
        {"two bytes a count, at their largest", 65535, 5000},  // past a block of 4096
        {"four bytes a count", 65536, 5000},
        {"a million asteroids", 1000000, 9000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int bins = 20;
        lab::SnapshotLog log(bins, c.count, c.snapshots);
        for (std::size_t k = 0; k < c.snapshots; ++k) {
            log.add(made(k, bins, c.count));
        }
        ASSERT_EQ(log.size(), c.snapshots);
        for (std::size_t k = 0; k < c.snapshots; ++k) {
            expectSame(log.at(k), made(k, bins, c.count));
            EXPECT_EQ(log.count(k, 0), c.count);
        }
        // Past the room asked for, or of other bins, nothing is written out of place.
        EXPECT_THROW(log.add(made(c.snapshots, bins, c.count)), std::length_error);
        lab::SnapshotLog other(bins, c.count, c.snapshots + 1);
        EXPECT_THROW(other.add(made(0, bins + 1, c.count)), std::length_error);
        EXPECT_EQ(other.size(), 0u);
    }
}

// The painter reads the snapshots already added while the run adds more.
TEST(SnapshotLog, ReadsWhatIsWholeWhileMoreAreAdded) {
    const int bins = 8, count = 3000;
    const std::size_t snapshots = 20000;
    lab::SnapshotLog log(bins, count, snapshots);
    std::atomic<bool> done{false};
    std::thread adder([&] {
        for (std::size_t k = 0; k < snapshots; ++k) {
            log.add(made(k, bins, count));
        }
        done = true;
    });
    std::size_t checked = 0;
    bool whole = true;
    while (whole && (!done || checked < log.size())) {
        const std::size_t n = log.size();
        for (; whole && checked < n; ++checked) {
            const science::Snapshot s = log.at(checked);
            whole = s.tick == static_cast<std::int64_t>(checked) * 1760 &&
                    s.bins == made(checked, bins, count).bins;
        }
    }
    adder.join();
    EXPECT_TRUE(whole) << "snapshot " << checked - 1 << " read before it was whole";
    EXPECT_EQ(checked, snapshots);
}

}  // namespace
