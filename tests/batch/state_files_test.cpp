// SPDX-License-Identifier: GPL-3.0-or-later
// What a state file does to what was at its name: devices, FIFOs, symlinks, modes, owners, hard
// links, one file under two names, and long names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "batch/run_batch.h"

namespace batchtest {
namespace {

using namespace std::chrono_literals;

// The lines of a state of three asteroids: the header, the Sun, Jupiter and the three.
constexpr long stateLines = 6;

long lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

bool isRoot() {
    return ::geteuid() == 0;
}

class StateFile : public ScratchFolders {
  protected:
    void SetUp() override {
        ScratchFolders::SetUp();
        mask = ::umask(022);
    }
    void TearDown() override {
        ::umask(mask);
        // A folder made read-only by a case must not stop the clean-up.
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_directory() && !e.is_symlink()) {
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
            }
        }
        ScratchFolders::TearDown();
    }

    // A short run of three asteroids, started in the work directory.
    std::vector<std::string> args(const std::vector<std::string>& more) const {
        std::vector<std::string> all = {"--count", "3", "--ticks", "2", "--seed", "1"};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    Result run(const std::vector<std::string>& more) const {
        return runBatch(args(more), scratch, work);
    }

    static std::vector<std::string> filesIn(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static struct stat statOf(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st;
    }

    mode_t mask = 022;
};

// All that the child writes into the FIFO `reader` until it ends; its exit status, or -1 if it
// does not end within a minute.
int readWhileRunning(int reader, pid_t pid, std::string& text) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    for (;;) {
        pollfd p{reader, POLLIN, 0};
        ::poll(&p, 1, 100);
        char buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            while (::read(reader, buffer, sizeof buffer) > 0) {
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// The FIFO stands for /dev/null as a user meets it: a special file in a folder where no
// temporary can be made (as a user; root may write the folder, and then the FIFO must still
// not be replaced by a plain file).
TEST_F(StateFile, AFifoIsWrittenIntoAndStaysAFifo) {
    const fs::path folder = work / "locked", fifo = folder / "pipe";
    fs::create_directory(folder);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const pid_t pid = spawnBatch(args({"--state", fifo.string()}), scratch / "stdout",
                                 scratch / "stderr", -1, work);
    std::string text;
    const int status = readWhileRunning(reader, pid, text);
    ::close(reader);
    EXPECT_EQ(status, 0) << readFile(scratch / "stderr");
    EXPECT_EQ(lines(text), stateLines) << text;
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"pipe"});
}

// A device made in the scratch folder with the numbers of /dev/null and /dev/full: the real
// ones are never named. Making a device takes root.
TEST_F(StateFile, ADeviceIsWrittenIntoAndStaysADevice) {
    struct Case {
        const char* name;
        const char* like;   // the device whose numbers it takes; only its numbers are read
        bool viaSymlink;    // named through a symlink to it
        int status;         // /dev/full refuses every write
        const char* error;  // part of standard error
    };
    const Case cases[] = {
        {"like /dev/null", "/dev/null", false, 0, "seed 1\n"},
        {"like /dev/null, through a symlink", "/dev/null", true, 0, "seed 1\n"},
        {"like /dev/full", "/dev/full", false, 1, "--state: writing failed (No space left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat like {};
        if (::stat(c.like, &like) != 0 || !S_ISCHR(like.st_mode)) {
            GTEST_SKIP() << c.like << " is not a character device here";
        }
        const fs::path device = work / "device", link = work / "link";
        fs::remove(device);
        fs::remove(link);
        if (::mknod(device.c_str(), S_IFCHR | 0666, like.st_rdev) != 0) {
            GTEST_SKIP() << "making a device needs root (CAP_MKNOD); the FIFO case stands for it";
        }
        if (c.viaSymlink) {
            fs::create_symlink("device", link);
        }
        const Result r = run({"--state", c.viaSymlink ? "link" : "device"});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        const struct stat after = statOf(device);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, like.st_rdev);
        EXPECT_EQ(filesIn(work), c.viaSymlink ? (std::vector<std::string>{"device", "link"})
                                              : (std::vector<std::string>{"device"}));
        if (c.viaSymlink) {
            EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
        }
    }
}

TEST_F(StateFile, ASymlinkIsFollowedToItsFileAndStays) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
        std::string file;                                        // where the state must land
        bool fileExists;
    };
    const std::string absolute = (work / "real" / "s.csv").string();
    const Case cases[] = {
        {"to a file", {{"link", "real/s.csv"}}, "real/s.csv", true},
        {"to no file yet", {{"link", "real/s.csv"}}, "real/s.csv", false},
        {"a chain", {{"link", "second"}, {"second", "real/s.csv"}}, "real/s.csv", true},
        {"absolute", {{"link", absolute}}, "real/s.csv", true},
        {"from a folder", {{"real/link", "s.csv"}}, "real/s.csv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directories(work / "real");
        if (c.fileExists) {
            std::ofstream(work / c.file) << "old\n";
        }
        for (const auto& [name, to] : c.links) {
            fs::create_symlink(to, work / name);
        }
        const std::string given = c.links.front().first;
        const Result r = run({"--state", given});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto& [name, to] : c.links) {
            std::error_code ec;
            EXPECT_EQ(fs::read_symlink(work / name, ec), to) << name << " is no longer a symlink";
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work / c.file)));
        EXPECT_EQ(lines(readFile(work / c.file)), stateLines);
        EXPECT_EQ(filesIn(work / "real").size(), given.starts_with("real/") ? 2u : 1u)
            << "a temporary was left";
    }
}

// The old file's mode, and its owner where the system allows (root may give a file to anyone;
// a user only to a group of theirs, which is not tested).
TEST_F(StateFile, AReplacedFileKeepsItsModeAndOwner) {
    const fs::path file = work / "s.csv";
    for (const mode_t mode : {0600, 0640, 0664, 0604}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        std::ofstream(file) << "old\n";
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const bool giveAway = isRoot();
        if (giveAway) {
            ASSERT_EQ(::chown(file.c_str(), 4242, 4343), 0);
        }
        const Result r = run({"--state", "s.csv"});
        ASSERT_EQ(r.status, 0) << r.err;
        const struct stat st = statOf(file);
        EXPECT_EQ(st.st_mode & 07777, mode);
        if (giveAway) {
            EXPECT_EQ(st.st_uid, 4242u);
            EXPECT_EQ(st.st_gid, 4343u);
        }
        EXPECT_EQ(lines(readFile(file)), stateLines);
        EXPECT_EQ(filesIn(work), std::vector<std::string>{"s.csv"});
    }
    if (!isRoot()) {
        std::printf("owner not checked: only root can give a file to another user\n");
    }
}

// A file with several names is written into, so that every name still reaches the new state.
TEST_F(StateFile, AFileWithOtherNamesKeepsThem) {
    std::ofstream(work / "a.csv") << "old\n";
    fs::create_hard_link(work / "a.csv", work / "b.csv");
    const ino_t inode = statOf(work / "a.csv").st_ino;
    const Result r = run({"--state", "a.csv", "--initial-state", "i.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(statOf(work / "a.csv").st_ino, inode);
    EXPECT_EQ(statOf(work / "a.csv").st_nlink, 2u);
    EXPECT_EQ(lines(readFile(work / "b.csv")), stateLines);
    EXPECT_EQ(readFile(work / "b.csv"), readFile(work / "a.csv"));
    EXPECT_NE(readFile(work / "b.csv"), readFile(work / "i.csv")) << "the two states are one";
    EXPECT_EQ(filesIn(work), (std::vector<std::string>{"a.csv", "b.csv", "i.csv"}));
}

// Root may write any file: the refusal is a user's protection of their own file.
TEST_F(StateFile, AReadOnlyFileIsRefused) {
    if (isRoot()) {
        GTEST_SKIP() << "root may write a read-only file";
    }
    std::ofstream(work / "s.csv") << "old\n";
    ASSERT_EQ(::chmod((work / "s.csv").c_str(), 0444), 0);
    const Result r = run({"--state", "s.csv"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("(Permission denied)"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(work / "s.csv"), "old\n");
    EXPECT_EQ(filesIn(work), std::vector<std::string>{"s.csv"});
}

TEST_F(StateFile, OneFileUnderTwoNamesIsRefused) {
    struct Case {
        const char* name;
        std::string initial, state;
        bool refused;
    };
    const std::string dir = work.string();
    const Case cases[] = {
        {"relative and ./", "./out.csv", "out.csv", true},
        {"relative and absolute", "out.csv", dir + "/out.csv", true},
        {"through ..", "real/../out.csv", "out.csv", true},
        {"through a symlinked folder", "folder/out.csv", "real/out.csv", true},
        {"a symlink to no file yet", "alias.csv", "out.csv", true},
        {"an existing file, two spellings", "had.csv", "./real/../had.csv", true},
        {"two hard links to one file", "had.csv", "had-too.csv", true},
        {"one name in two folders", "real/out.csv", "out.csv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directories(work / "real");
        fs::create_directory_symlink("real", work / "folder");
        fs::create_symlink("out.csv", work / "alias.csv");
        std::ofstream(work / "had.csv") << "old\n";
        fs::create_hard_link(work / "had.csv", work / "had-too.csv");
        const auto before = filesIn(work);

        const Result r = run({"--initial-state", c.initial, "--state", c.state});
        if (!c.refused) {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--initial-state and --state accept two different files"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(filesIn(work), before);
        EXPECT_EQ(filesIn(work / "real"), std::vector<std::string>{});
        EXPECT_EQ(readFile(work / "had.csv"), "old\n");
    }
}

// The temporary beside the target has a short name of its own, so that any name the system
// allows can be written.
TEST_F(StateFile, NamesUpToTheLongestAllowedAreWritten) {
    ASSERT_EQ(::pathconf(work.c_str(), _PC_NAME_MAX), 255) << "the cases assume 255";
    for (const std::size_t length : {248u, 251u, 255u, 256u}) {
        SCOPED_TRACE("a name of " + std::to_string(length) + " bytes");
        fs::remove_all(work);
        fs::create_directory(work);
        const std::string name = std::string(length - 4, 'n') + ".csv";
        const Result r = run({"--state", name});
        if (length <= 255) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(filesIn(work), std::vector<std::string>{name});
        } else {
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find("(File name too long)"), std::string::npos) << r.err;
            EXPECT_EQ(filesIn(work), std::vector<std::string>{});
        }
    }
}

}  // namespace
}  // namespace batchtest
