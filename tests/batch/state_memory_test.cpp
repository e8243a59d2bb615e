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

// The process's peak, in bytes, for a run of `count` asteroids on `threads` threads.
long long peakOfRun(const batchtest::fs::path& root, int count, int threads) {
    const pid_t pid = batchtest::spawnBatch({"--count", std::to_string(count), "--ticks", "600",
                                             "--seed", "2", "--threads", std::to_string(threads)},
                                            root / "stdout", root / "stderr");
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the run failed";
        return -1;
    }
    return usage.ru_maxrss * 1024LL;  // kilobytes on Linux
}

// What the process takes for each asteroid, at its peak: the slope between a quarter of a
// million and a million asteroids, so that the program and its libraries drop out (and the
// test's own memory, which a spawned child's peak starts from). At most 70 bytes an asteroid,
// on one thread and on every processor.
TEST(BatchStateMemory, AsteroidsTakeAtMostSeventyBytesEachWhateverTheThreads) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is no measure of the program's";
#endif
    const auto root = batchtest::makeTestRoot();
    ASSERT_FALSE(root.empty());
    const int online = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    for (const int threads : {1, online}) {
        SCOPED_TRACE("--threads " + std::to_string(threads));
        const long long quarter = peakOfRun(root, 250000, threads);
        const long long full = peakOfRun(root, 1000000, threads);
        const double each = static_cast<double>(full - quarter) / 750000;
        std::printf("--threads %d: peak %lld bytes for 10^6 asteroids, %.1f bytes each\n", threads,
                    full, each);
        EXPECT_LE(each, 70.0);
    }
    batchtest::fs::remove_all(root);
}

}  // namespace
