// SPDX-License-Identifier: GPL-3.0-or-later
// Running the real asteroides-batch from a test: arguments in, exit status and both outputs out.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace batchtest {

namespace fs = std::filesystem;

// A new empty directory of the test's own, with a "work" directory inside for the files that the
// program is asked to write.
inline fs::path makeTestRoot() {
    std::string pattern = (fs::temp_directory_path() / "asteroides-batch-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    fs::create_directory(fs::path(pattern) / "work");
    return pattern;
}

// A test with a folder of its own, removed after it: `work` (empty) for the files the program
// is asked to write, `scratch` for the test's captures and fixtures.
class ScratchFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        root = makeTestRoot();
        ASSERT_FALSE(root.empty());
        work = root / "work";
        scratch = root / "scratch";
        fs::create_directory(scratch);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root, work, scratch;
};

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A child started with posix_spawn; standard output goes to `out`, standard error to the
// descriptor `errFd` if given, else to the file `err`. It starts in `cwd` if given, else in the
// test's own directory, with the descriptor `closed` closed if given.
inline pid_t spawnBatch(const std::vector<std::string>& args, const fs::path& out,
                        const fs::path& err, int errFd = -1, const fs::path& cwd = {},
                        int closed = -1) {
    std::vector<std::string> argvText{ASTEROIDES_BATCH};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    if (closed >= 0) {
        posix_spawn_file_actions_addclose(&actions, closed);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or 128 + the signal that ended the child (as a shell reports it).
inline int waitFor(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs to the end; the captures live in `scratch`, apart from the directory a test inspects.
inline Result runBatch(const std::vector<std::string>& args, const fs::path& scratch,
                       const fs::path& cwd = {}) {
    const fs::path out = scratch / "stdout", err = scratch / "stderr";
    const int status = waitFor(spawnBatch(args, out, err, -1, cwd));
    return {status, readFile(out), readFile(err)};
}

// A refusal of the command line: status 2, nothing on standard output, the reason named.
inline void expectRefused(const Result& r, const std::string& reason) {
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
}

inline std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) {
        parts.push_back(part);
    }
    return parts;
}

}  // namespace batchtest
