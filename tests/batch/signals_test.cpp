// SPDX-License-Identifier: GPL-3.0-or-later
// A long run with a state file pending meets signals and a standard output that has gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "batch/run_batch.h"

namespace batchtest {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class Stopped : public ScratchFolders {
  protected:
    void SetUp() override {
        ScratchFolders::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // QUIT, ABRT, XCPU and XFSZ dump a core by default: not in the test's folders.
        const rlimit none{0, 0};
        ASSERT_EQ(setrlimit(RLIMIT_CORE, &none), 0);
    }

    std::vector<std::string> workFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(work)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

    // A run that would last for hours, its state file (or its picture) pending; started in the
    // test's root.
    pid_t startLongRun(const fs::path& out, const char* option = "--state",
                       const char* name = "s.csv") const {
        return spawnBatch({"--count", "1", "--ticks", "1000000000", "--seed", "8", option,
                           (work / name).string()},
                          out, root / "stderr", -1, root);
    }
    // Until the temporary is there: from then on, the program's handlers are in place.
    bool waitForTemporary() const {
        const auto end = Clock::now() + 60s;
        while (workFiles().empty() && Clock::now() < end) {
            std::this_thread::sleep_for(5ms);
        }
        return !workFiles().empty();
    }
};

// The exit status, or -1 if the child is still running after `limit` (it is then killed).
int waitWithin(pid_t pid, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string nameOf(int sig) {
    const char* abbrev = sigabbrev_np(sig);
    return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig);
}

// Every signal whose default action ends the process and that a program may catch, but the
// faults (SEGV, BUS, FPE, ILL, TRAP, SYS); the picture's temporary as well as a state's.
TEST_F(Stopped, EverySignalThatEndsTheRunTakesTheTemporaryWithIt) {
    const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM,   SIGPIPE,  SIGALRM,
                           SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,   SIGXCPU,  SIGXFSZ,
                           SIGABRT, SIGIO,   SIGPWR,    SIGSTKFLT, SIGRTMIN, SIGRTMAX};
    const std::pair<const char*, const char*> outputs[] = {{"--state", "s.csv"},
                                                           {"--plot", "p.svg"}};
    for (const auto& [option, name] : outputs) {
        for (const int sig : signals) {
            SCOPED_TRACE(nameOf(sig) + " " + option);
            const pid_t pid = startLongRun(root / "stdout", option, name);
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(waitForTemporary());
            kill(pid, sig);
            EXPECT_EQ(waitWithin(pid, 60s), 128 + sig);
            EXPECT_EQ(workFiles(), std::vector<std::string>{}) << "the temporary was left behind";
            fs::remove_all(work);
            fs::create_directory(work);
        }
    }
}

// As under nohup: what the caller ignores, the run ignores too, and goes on.
TEST_F(Stopped, AnIgnoredSignalStaysIgnored) {
    const int ignored[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM};
    struct sigaction ignore {
    }, kept[std::size(ignored)];
    ignore.sa_handler = SIG_IGN;
    for (std::size_t k = 0; k < std::size(ignored); ++k) {
        sigaction(ignored[k], &ignore, &kept[k]);
    }
    const pid_t pid = startLongRun(root / "stdout");  // the child starts with them ignored
    for (std::size_t k = 0; k < std::size(ignored); ++k) {
        sigaction(ignored[k], &kept[k], nullptr);
    }
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForTemporary());

    for (const int sig : ignored) {
        kill(pid, sig);
        std::this_thread::sleep_for(100ms);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << nameOf(sig) << " ended the run";
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(waitWithin(pid, 60s), 128 + SIGTERM);
    EXPECT_EQ(workFiles(), std::vector<std::string>{}) << "the temporary was left behind";
}

// A snapshot every tick of a run of hours, into a device where every write fails.
TEST_F(Stopped, ADeadStandardOutputEndsTheRunAtOnce) {
    struct stat full {};
    if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const pid_t pid = spawnBatch({"--every", "1", "--count", "1", "--ticks", "1000000000",
                                  "--state", (work / "s.csv").string()},
                                 "/dev/full", root / "stderr", -1, root);
    ASSERT_GT(pid, 0);
    // The old program ran to the end, for hours; a minute leaves room for a slow machine.
    EXPECT_EQ(waitWithin(pid, 60s), 1);
    const std::string err = readFile(root / "stderr");
    EXPECT_NE(err.find("asteroides-batch: writing to standard output failed (No space left on "
                       "device)\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(workFiles(), std::vector<std::string>{}) << "the temporary was left behind";
}

}  // namespace
}  // namespace batchtest
