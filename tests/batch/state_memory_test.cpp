// SPDX-License-Identifier: GPL-3.0-or-later
// The batch program makes its state with room for exactly the asteroids asked for, and its
// threads add nothing that grows with them.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>

#include "batch/run_batch.h"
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

// The whole process at its peak, program and libraries included, for a million asteroids on
// one thread and on every processor: at most 70 bytes an asteroid.
TEST(BatchStateMemory, AMillionAsteroidsStayWithinSeventyBytesEachWhateverTheThreads) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is no measure of the program's";
#endif
    const auto root = batchtest::makeTestRoot();
    ASSERT_FALSE(root.empty());
    const int online = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    for (const int threads : {1, online}) {
        SCOPED_TRACE("--threads " + std::to_string(threads));
        const pid_t pid = batchtest::spawnBatch({"--count", "1000000", "--ticks", "600", "--seed",
                                                 "2", "--threads", std::to_string(threads)},
                                                root / "stdout", root / "stderr");
        ASSERT_GT(pid, 0);
        int status = 0;
        rusage usage{};
        ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const long long peak = usage.ru_maxrss * 1024LL;  // kilobytes on Linux
        std::printf("--threads %d: peak %lld bytes\n", threads, peak);
        EXPECT_LE(peak, 70'000'000LL);
    }
    batchtest::fs::remove_all(root);
}

}  // namespace
