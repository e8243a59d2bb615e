// SPDX-License-Identifier: GPL-3.0-or-later
// A run's memory reckoned before it starts: a run too large for the machine is refused naming
// the setting to change, and the picture's share is what the program really takes.
#include "science/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

#include "batch/run_batch.h"

namespace batchtest {
namespace {

class BatchMemory : public ScratchFolders {
  protected:
    // The program under `ulimit -v` (kB; 0: none), through the shell: status and standard error.
    std::pair<int, std::string> run(const std::string& limit, const std::string& args) {
        const std::string command = "{ " + (limit.empty() ? "" : "ulimit -v " + limit + "; ") +
                                    "cd '" + work.string() + "' && " + ASTEROIDES_BATCH + " " +
                                    args + " >'" + (scratch / "stdout").string() + "'; } 2>&1";
        std::FILE* p = ::popen(command.c_str(), "r");
        std::string err;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) {
            err.append(buffer, n);
        }
        const int status = ::pclose(p);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
    }
};

bool underSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

TEST_F(BatchMemory, ARunTooLargeIsRefusedBeforeItStartsNamingWhatToChange) {
    const struct {
        const char* name;
        const char* limit;  // for ulimit -v, in kB: an address space the sanitizers cannot live in
        std::string args;
        const char* advice;
    } cases[] = {
        {"a picture of a billion snapshots", "", "--every 1 --ticks 1000000000 --plot p.svg",
         "give a larger --every or fewer --ticks, or leave out --plot"},
        {"a million asteroids in 40 MB", "40000", "--count 1000000 --ticks 1",
         "give a smaller --count"},
        {"twenty windows of a million in 120 MB", "120000",
         "--count 1000000 --ticks 100 --every 5 --measure mean-distance --mean-over 100",
         "give a smaller --mean-over or a larger --every"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.limit != '\0' && underSanitizer()) {
            continue;
        }
        const auto [status, err] = run(c.limit, c.args);
        EXPECT_EQ(status, 2) << err;
        EXPECT_NE(err.find("asteroides-batch: the run would need about "), std::string::npos)
            << err;
        EXPECT_NE(err.find(c.advice), std::string::npos) << err;
        EXPECT_EQ(readFile(scratch / "stdout"), "") << "refused before the run";
        EXPECT_TRUE(fs::is_empty(work)) << "nothing written";
    }
}

// The process's peak, in bytes, for a run of `snapshots` snapshots of 1500 bins drawn.
long long peakOfPicture(const fs::path& root, int snapshots) {
    const pid_t pid = spawnBatch(
        {"--count", "10", "--ticks", std::to_string(snapshots - 1), "--every", "1", "--bin-width",
         "1", "--range", "0:1500", "--seed", "1", "--plot", (root / "work" / "p.png").string()},
        root / "stdout", root / "stderr");
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the run failed: " << readFile(root / "stderr");
        return -1;
    }
    return usage.ru_maxrss * 1024LL;  // kilobytes on Linux
}

// The slope between two runs, so that the program, its libraries and the drawing (at most 600
// columns whatever the snapshots) drop out: within a fifth of the reckoning, which leaves out
// only what the heap rounds.
TEST_F(BatchMemory, ThePictureTakesWhatIsReckonedForIt) {
    if (underSanitizer()) {
        GTEST_SKIP() << "a sanitizer's shadow memory is no measure of the program's";
    }
    const int few = 1000, many = 5000;
    const double each =
        static_cast<double>(peakOfPicture(root, many) - peakOfPicture(root, few)) / (many - few);
    science::RunSize size;
    size.snapshots = 1;
    size.bins = 1500;
    size.keepSnapshots = true;
    const double reckoned = static_cast<double>(science::memoryNeed(size).picture);
    std::printf("a snapshot of 1500 bins kept for the picture: %.0f bytes, reckoned %.0f\n", each,
                reckoned);
    EXPECT_LE(each, reckoned * 1.2);
    EXPECT_GE(each, reckoned * 0.8);
}

}  // namespace
}  // namespace batchtest
