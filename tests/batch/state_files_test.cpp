// SPDX-License-Identifier: GPL-3.0-or-later
// What a state file or a picture does to what was at its name: devices, FIFOs, symlinks,
// modes, owners, hard links, one file under two names, and long names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

// The outputs that follow the same file rules, each with an ending it accepts.
struct Output {
    const char* option;
    const char* ending;
};
constexpr Output outputs[] = {{"--state", ".csv"}, {"--plot", ".svg"}};

// Whether `text` is what `output` writes for a run of three asteroids.
bool written(const Output& output, const std::string& text) {
    return output.option == std::string("--plot")
               ? text.starts_with("<?xml") && text.find("</svg>") != std::string::npos
               : lines(text) == stateLines;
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
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.option);
        const std::string name = std::string("pipe") + output.ending;
        const fs::path folder = work / output.option, fifo = folder / name;
        fs::create_directory(folder);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        const pid_t pid = spawnBatch(args({output.option, fifo.string()}), scratch / "stdout",
                                     scratch / "stderr", -1, work);
        std::string text;
        const int status = readWhileRunning(reader, pid, text);
        ::close(reader);
        EXPECT_EQ(status, 0) << readFile(scratch / "stderr");
        EXPECT_TRUE(written(output, text)) << text;
        EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{name});
    }
}

// A device made in the scratch folder with the numbers of /dev/null and /dev/full: the real
// ones are never named. Making a device takes root.
TEST_F(StateFile, ADeviceIsWrittenIntoAndStaysADevice) {
    struct Case {
        const char* name;
        const Output& output;
        const char* like;   // the device whose numbers it takes; only its numbers are read
        bool viaSymlink;    // named through a symlink to it
        int status;         // /dev/full refuses every write
        const char* error;  // part of standard error
    };
    const Output &state = outputs[0], &picture = outputs[1];
    const Case cases[] = {
        {"like /dev/null", state, "/dev/null", false, 0, "seed 1\n"},
        {"like /dev/null, through a symlink", state, "/dev/null", true, 0, "seed 1\n"},
        {"like /dev/full", state, "/dev/full", false, 1, "--state: writing failed (No space left"},
        {"a picture, like /dev/null", picture, "/dev/null", true, 0, "seed 1\n"},
        {"a picture, like /dev/full", picture, "/dev/full", false, 1,
         "--plot: writing failed (No space left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat like {};
        if (::stat(c.like, &like) != 0 || !S_ISCHR(like.st_mode)) {
            GTEST_SKIP() << c.like << " is not a character device here";
        }
        const std::string deviceName = std::string("device") + c.output.ending;
        const std::string linkName = std::string("link") + c.output.ending;
        const fs::path device = work / deviceName, link = work / linkName;
        fs::remove_all(work);
        fs::create_directory(work);
        if (::mknod(device.c_str(), S_IFCHR | 0666, like.st_rdev) != 0) {
            GTEST_SKIP() << "making a device needs root (CAP_MKNOD); the FIFO case stands for it";
        }
        if (c.viaSymlink) {
            fs::create_symlink(deviceName, link);
        }
        const Result r = run({c.output.option, c.viaSymlink ? linkName : deviceName});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        const struct stat after = statOf(device);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, like.st_rdev);
        EXPECT_EQ(filesIn(work), c.viaSymlink ? (std::vector<std::string>{deviceName, linkName})
                                              : (std::vector<std::string>{deviceName}));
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
    for (const auto& [output, mode] :
         {std::pair{outputs[0], 0600}, std::pair{outputs[0], 0640}, std::pair{outputs[0], 0664},
          std::pair{outputs[0], 0604}, std::pair{outputs[1], 0600}, std::pair{outputs[1], 0640}}) {
        SCOPED_TRACE(std::string(output.option) + ", mode " + std::to_string(mode));
        const std::string name = std::string("s") + output.ending;
        const fs::path file = work / name;
        fs::remove_all(work);
        fs::create_directory(work);
        std::ofstream(file) << "old\n";
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const bool giveAway = isRoot();
        if (giveAway) {
            ASSERT_EQ(::chown(file.c_str(), 4242, 4343), 0);
        }
        const Result r = run({output.option, name});
        ASSERT_EQ(r.status, 0) << r.err;
        const struct stat st = statOf(file);
        EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode));
        if (giveAway) {
            EXPECT_EQ(st.st_uid, 4242u);
            EXPECT_EQ(st.st_gid, 4343u);
        }
        EXPECT_TRUE(written(output, readFile(file)));
        EXPECT_EQ(filesIn(work), std::vector<std::string>{name});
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
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.option);
        const std::string name = std::string("s") + output.ending;
        std::ofstream(work / name) << "old\n";
        ASSERT_EQ(::chmod((work / name).c_str(), 0444), 0);
        const Result r = run({output.option, name});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("(Permission denied)"), std::string::npos) << r.err;
        EXPECT_EQ(readFile(work / name), "old\n");
        EXPECT_EQ(filesIn(work), std::vector<std::string>{name});
        fs::remove(work / name);
    }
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
    for (const auto& [output, length] :
         {std::pair{outputs[0], 248u}, std::pair{outputs[0], 251u}, std::pair{outputs[0], 255u},
          std::pair{outputs[0], 256u}, std::pair{outputs[1], 244u}, std::pair{outputs[1], 255u},
          std::pair{outputs[1], 256u}}) {
        SCOPED_TRACE(std::string(output.option) + ", a name of " + std::to_string(length) +
                     " bytes");
        fs::remove_all(work);
        fs::create_directory(work);
        const std::string name = std::string(length - 4, 'n') + output.ending;
        const Result r = run({output.option, name});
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

// As the system protects links in /tmp: in a folder that anyone may write and that is sticky,
// a link is followed only if it is the caller's or the folder's owner's. Links of other users
// can be made by root only.
TEST_F(StateFile, ALinkPlantedInASharedStickyFolderIsFollowedOnlyIfTrusted) {
    if (!isRoot()) {
        GTEST_SKIP() << "only root can make a link that another user owns";
    }
    struct Case {
        const char* name;
        const Output& output;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool followed;
    };
    const Output &state = outputs[0], &picture = outputs[1];
    const Case cases[] = {
        {"another user's link", state, 01777, 0, 4242, false},
        {"another user's link, as a picture", picture, 01777, 0, 4242, false},
        {"the folder owner's link", state, 01777, 4343, 4343, true},
        {"the caller's link", state, 01777, 4343, 0, true},
        {"another user's link, the folder not shared", state, 01755, 0, 4242, true},
        {"another user's link, the folder not sticky", state, 0777, 0, 4242, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directories(work / "shared");
        const fs::path precious = work / "precious.txt";
        std::ofstream(precious) << "precious\n";
        const std::string name = std::string("shared/out") + c.output.ending;
        fs::create_symlink(precious, work / name);
        ASSERT_EQ(::lchown((work / name).c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(::chown((work / "shared").c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod((work / "shared").c_str(), c.folderMode), 0);

        const Result r = run({c.output.option, name});
        if (c.followed) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(written(c.output, readFile(precious)));
        } else {
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find("(it is a symlink in a shared sticky folder, owned by neither "
                                 "you nor the folder's owner)"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(readFile(precious), "precious\n");
            EXPECT_EQ(r.out, "") << "refused before the run";
        }
        EXPECT_TRUE(fs::is_symlink(work / name));
        EXPECT_EQ(filesIn(work / "shared"),
                  std::vector<std::string>{"out" + std::string(c.output.ending)});
    }
}

// "-", /dev/stdout and /proc/self/fd/1 are standard output where it stands: a state sent there
// comes after what is already written (the initial state before the rows, the last one after
// them), whether it is a file or a pipe; a file that standard output goes to, named as a file,
// would be replaced under the rows, and is refused.
TEST_F(StateFile, StandardOutputIsWrittenWhereItStands) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool pipe;  // standard output a pipe, not the file s.csv
        int status;
        bool stateFirst;  // the state before the rows, not after them
    };
    const Case cases[] = {
        {"-", {"--state", "-"}, false, 0, false},
        {"- for the initial state", {"--initial-state", "-"}, false, 0, true},
        {"/dev/stdout", {"--state", "/dev/stdout"}, false, 0, false},
        {"/dev/stdout, a pipe", {"--state", "/dev/stdout"}, true, 0, false},
        {"/proc/self/fd/1", {"--state", "/proc/self/fd/1"}, false, 0, false},
        {"the file itself", {"--state", "s.csv"}, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directory(work);
        std::string out;
        int status = -1;
        const fs::path target = work / "s.csv";
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
            const int reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            status = readWhileRunning(
                reader, spawnBatch(args(c.args), target, scratch / "stderr", -1, work), out);
            ::close(reader);
        } else {
            status = waitFor(spawnBatch(args(c.args), target, scratch / "stderr", -1, work));
            out = readFile(target);
        }
        const std::string err = readFile(scratch / "stderr");
        EXPECT_EQ(status, c.status) << err;
        EXPECT_EQ(filesIn(work), std::vector<std::string>{"s.csv"});
        if (c.status != 0) {
            EXPECT_NE(err.find("(it is standard output; give - to write there)"), std::string::npos)
                << err;
            continue;
        }
        const std::size_t state = out.find("body,i,x,y,vx,vy,r\n");
        const std::size_t rows = out.find("tick,revolutions,left,");
        ASSERT_NE(state, std::string::npos) << out;
        ASSERT_NE(rows, std::string::npos) << out;
        EXPECT_EQ(c.stateFirst ? state : rows, 0u) << out;
        EXPECT_EQ(lines(out.substr(state, c.stateFirst ? rows - state : std::string::npos)),
                  stateLines)
            << out;
    }
}

// A closed standard descriptor would be the number that the next file opened takes: what is
// meant for standard output or error would then land in the state file.
TEST_F(StateFile, AClosedStandardDescriptorTakesNothing) {
    for (const int closed : {0, 1, 2}) {
        SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
        fs::remove_all(work);
        fs::create_directory(work);
        const pid_t pid = spawnBatch(args({"--state", (work / "s.csv").string()}),
                                     scratch / "stdout", scratch / "stderr", -1, {}, closed);
        EXPECT_EQ(waitFor(pid), 0);
        const std::string state = readFile(work / "s.csv");
        EXPECT_TRUE(state.starts_with("body,i,x,y,vx,vy,r\nsun,0,")) << state;
        EXPECT_EQ(lines(state), stateLines) << state;
    }
}

// Whether this test may mount a small file system of its own, in a mount namespace that ends
// with the shell that made it.
bool canMount() {
    return isRoot() && std::system(
                           "unshare --mount --propagation private sh -c "
                           "'mount -t tmpfs -o size=64k tmpfs /mnt' >/dev/null 2>&1") == 0;
}

// On a disk filled up to leave half the new file's size free: the run fails with the reason and
// what was at the name stays whole, a file with other names as well as a picture (PLplot's own
// writes unchecked would leave an empty SVG or a PNG without its end).
TEST_F(StateFile, AFullDiskKeepsWhatWasThere) {
    if (!canMount()) {
        GTEST_SKIP() << "mounting a small file system takes root and a mount namespace";
    }
    struct Case {
        const char* name;
        const Output& output;
        bool otherName;  // the file has a second name (a hard link)
    };
    const Case cases[] = {
        {"a state with another name", outputs[0], true},
        {"a state", outputs[0], false},
        {"an SVG picture", outputs[1], false},
        {"a PNG picture", {"--plot", ".png"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directory(work);
        const std::string name = std::string("out") + c.output.ending;
        // The size of the new file, from the same run elsewhere.
        std::string more = " --count 400 --ticks 2 --seed 1 " + std::string(c.output.option) + " ";
        const std::string program = ASTEROIDES_BATCH + more;
        ASSERT_EQ(std::system((program + (scratch / name).string() + " >/dev/null 2>&1").c_str()),
                  0);
        const auto size = fs::file_size(scratch / name);
        const std::string script = "mount -t tmpfs -o size=1m tmpfs '" + work.string() +
                                   "' && cd '" + work.string() + "' && " + "printf 'old\\n' > " +
                                   name + (c.otherName ? " && ln " + name + " second-name" : "") +
                                   " && avail=$(( $(stat -f -c %a .) * $(stat -f -c %S .) ))" +
                                   " && head -c $(( avail - " + std::to_string(size / 2) +
                                   " )) /dev/zero > filler" + " && { " + program + name +
                                   " >/dev/null 2>stderr; echo $? > status; }" + " && cp " + name +
                                   " status stderr '" + scratch.string() + "/' && ls -A > '" +
                                   scratch.string() + "/left'";
        std::ofstream(scratch / "fill.sh") << script << "\n";
        ASSERT_EQ(std::system(("unshare --mount --propagation private sh '" +
                               (scratch / "fill.sh").string() + "'")
                                  .c_str()),
                  0);
        EXPECT_EQ(readFile(scratch / "status"), "1\n") << readFile(scratch / "stderr");
        EXPECT_NE(
            readFile(scratch / "stderr")
                .find(std::string(c.output.option) + ": writing failed (No space left on device)"),
            std::string::npos)
            << readFile(scratch / "stderr");
        EXPECT_EQ(readFile(scratch / name), "old\n");
        EXPECT_EQ(
            readFile(scratch / "left"),
            "filler\n" + name + "\n" + (c.otherName ? "second-name\n" : "") + "status\nstderr\n")
            << "a temporary was left";
    }
}

}  // namespace
}  // namespace batchtest
