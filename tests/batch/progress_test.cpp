// SPDX-License-Identifier: GPL-3.0-or-later
// Long runs: the progress line on a terminal only, and no half-written file when a run is stopped.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "batch/run_batch.h"

namespace batchtest {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class LongRun : public ScratchFolders {
  protected:
    std::vector<std::string> workFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(work)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }
};

// What the child writes on a terminal, until `enough` says so, the child closes it, or the
// time is up.
struct Terminal {
    int master = -1, slave = -1;
    Terminal() { openpty(&master, &slave, nullptr, nullptr, nullptr); }
    ~Terminal() {
        closeSlave();
        if (master >= 0) {
            close(master);
        }
    }
    void closeSlave() {
        if (slave >= 0) {
            close(slave);
            slave = -1;
        }
    }
    template <class Enough>
    std::string read(Enough enough, std::chrono::seconds limit) {
        std::string text;
        const auto end = Clock::now() + limit;
        while (!enough(text) && Clock::now() < end) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[256];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0) {
                    break;  // the child has gone and closed the terminal
                }
                text.append(buf, static_cast<std::size_t>(n));
            }
        }
        return text;
    }
};

TEST_F(LongRun, ProgressShowsOnATerminalAndAStopLeavesNoFile) {
    Terminal tty;
    ASSERT_GE(tty.master, 0);
    const pid_t pid = spawnBatch({"--count", "1000000", "--ticks", "1000000000", "--seed", "4",
                                  "--state", (work / "s.csv").string()},
                                 root / "stdout", "", tty.slave);
    ASSERT_GT(pid, 0);
    tty.closeSlave();
    const std::string seen = tty.read(
        [](const std::string& t) { return t.find(" of 1000000000 (") != std::string::npos; }, 120s);
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid), 128 + SIGTERM);
    EXPECT_EQ(seen.rfind("seed 4\r\n", 0), 0u) << seen;
    EXPECT_NE(seen.find("\rtick "), std::string::npos) << seen;
    EXPECT_EQ(workFiles(), std::vector<std::string>{}) << "the temporary was left behind";
}

TEST_F(LongRun, AShortRunOnATerminalShowsOnlyTheSeed) {
    Terminal tty;
    ASSERT_GE(tty.master, 0);
    const pid_t pid = spawnBatch({"--ticks", "10", "--seed", "5"}, root / "stdout", "", tty.slave);
    ASSERT_GT(pid, 0);
    tty.closeSlave();
    const std::string seen = tty.read([](const std::string&) { return false; }, 60s);
    EXPECT_EQ(waitFor(pid), 0);
    EXPECT_EQ(seen, "seed 5\r\n");
}

// Long enough to show progress on a terminal, but standard error is a file.
TEST_F(LongRun, NoProgressWhenStandardErrorIsNotATerminal) {
    const pid_t pid = spawnBatch({"--count", "1000000", "--ticks", "1000000000", "--seed", "6"},
                                 root / "stdout", root / "stderr");
    ASSERT_GT(pid, 0);
    // Progress would show after about a second.
    std::this_thread::sleep_for(2500ms);
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid), 128 + SIGTERM);
    EXPECT_EQ(readFile(root / "stderr"), "seed 6\n");
}

// The initial state is complete as soon as the set-up is done; the final one never appears.
TEST_F(LongRun, AnInterruptedRunKeepsOnlyWholeFiles) {
    const fs::path initial = work / "i.csv";
    const pid_t pid = spawnBatch({"--count", "100000", "--ticks", "1000000000", "--initial-state",
                                  initial.string(), "--state", (work / "s.csv").string()},
                                 root / "stdout", root / "stderr");
    ASSERT_GT(pid, 0);
    const auto end = Clock::now() + 120s;
    while (!fs::exists(initial) && Clock::now() < end) {
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGINT);
    EXPECT_EQ(waitFor(pid), 128 + SIGINT);
    EXPECT_EQ(workFiles(), std::vector<std::string>{"i.csv"});
    const std::string text = readFile(initial);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100003);
}

}  // namespace
}  // namespace batchtest
