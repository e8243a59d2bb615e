// SPDX-License-Identifier: GPL-3.0-or-later
// A durable file called directly: what is at its name before the commit, after it, and when it
// is given up.
#include "files/durable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Exercises files::PendingFile and files::sameFile on real files. The usual path is create(),
// writing to stream(), then either commit() or destruction of the object, with the target's
// contents and the folder's entry count checked along the way. Each test of the fixture gets its
// own temporary folder, so a count of entries shows whether a temporary is still there. Targets
// that are not plain single-named files, such as hard links, a device or an open descriptor, have
// tests of their own.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The unnamed stream dies at the end of the statement, so the text is flushed and closed before
// the caller looks at the file. An existing file is truncated first.
void put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Names in the folder other than the ones the test made: a temporary left behind.
int entries(const fs::path& folder) {
    // The target itself is counted too: 2 means the target and a temporary, 1 the target alone.
    // The braces make the end iterator.
    return static_cast<int>(std::distance(fs::directory_iterator(folder), {}));
}

class Durable : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's in place, so it needs a modifiable string,
        // and dir may be set only once it has succeeded.
        std::string pattern = (fs::temp_directory_path() / "asteroides-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(Durable, TheOldFileStaysUntilTheCommitAndNoTemporaryOutlivesTheObject) {
    const fs::path target = dir / "state.csv";
    put(target, "old\n");
    // The pass without a commit must come first: it leaves "old\n" in place, which the second pass
    // expects to find before its own commit.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "given up");
        files::Failure why;
        auto file = files::PendingFile::create(target.string(), why);
        ASSERT_NE(file, nullptr) << why.reason;
        std::fputs("new\n", file->stream());
        // Without the flush the text could still sit in the stdio buffer, and finding the old
        // content would prove nothing.
        std::fflush(file->stream());
        EXPECT_EQ(contents(target), "old\n");
        EXPECT_EQ(entries(dir), 2) << "the temporary beside the target";
        if (commit) {
            ASSERT_TRUE(file->commit(why)) << why.reason;
            EXPECT_EQ(contents(target), "new\n");
        }
        // Destroying the object is what gives up an uncommitted file; after a commit it must
        // change nothing.
        file.reset();
        EXPECT_EQ(contents(target), commit ? "new\n" : "old\n");
        EXPECT_EQ(entries(dir), 1);
    }
}

TEST_F(Durable, AFileWithOtherNamesIsWrittenIntoSoThatEveryNameHasIt) {
    const fs::path target = dir / "state.csv", other = dir / "link.csv";
    // Longer than what replaces it, so that a tail of old text would show if the file were written
    // into without being cut short.
    put(target, "a longer old content\n");
    fs::create_hard_link(target, other);
    files::Failure why;
    auto file = files::PendingFile::create(target.string(), why);
    ASSERT_NE(file, nullptr) << why.reason;
    std::fputs("new\n", file->stream());
    ASSERT_TRUE(file->commit(why)) << why.reason;
    // Renaming a new file over the target would leave this second name on the old content, and the
    // link count at 1.
    EXPECT_EQ(contents(other), "new\n");
    EXPECT_EQ(fs::hard_link_count(target), 2u);
}

TEST_F(Durable, SameFileHoweverItIsSpelt) {
    put(dir / "a", "");
    fs::create_hard_link(dir / "a", dir / "hard");
    // A relative link target is resolved from the folder that holds the link, so "a" means dir /
    // "a".
    fs::create_symlink("a", dir / "soft");
    fs::create_directory(dir / "sub");
    const struct {
        const char* name;
        fs::path one, two;
        bool same;
    } cases[] = {
        {"one name", dir / "a", dir / "a", true},
        {"through ..", dir / "a", dir / "sub" / ".." / "a", true},
        {"a hard link", dir / "a", dir / "hard", true},
        {"a symlink", dir / "soft", dir / "a", true},
        {"not there yet, one folder", dir / "new", dir / "sub" / ".." / "new", true},
        {"two files", dir / "a", dir / "new", false},
        {"the null device twice", "/dev/null", "/dev/null", false},
    };
    for (const auto& c : cases) {
        // Comparing spellings is not enough either way: two names not there yet have no inode to
        // compare but must match through their folder, while the null device must not match even
        // itself.
        EXPECT_EQ(files::sameFile(c.one.string(), c.two.string()), c.same) << c.name;
    }
}

TEST_F(Durable, ANameThatCannotBeWrittenIsRefusedWithItsReason) {
    const struct {
        const char* name;
        fs::path target;
    } cases[] = {
        {"a folder", dir},
        {"a missing folder", dir / "missing" / "state.csv"},
        {"a name too long", dir / std::string(300, 'x')},
    };
    for (const auto& c : cases) {
        files::Failure why;
        EXPECT_EQ(files::PendingFile::create(c.target.string(), why), nullptr) << c.name;
        EXPECT_NE(why.error, 0) << c.name;
        EXPECT_FALSE(why.reason.empty()) << c.name;
    }
    // A refused create() must not leave a temporary in the folder either.
    EXPECT_EQ(entries(dir), 0);
}

// The error number is what a front end words the failure by; a write's error is kept however
// much is written after it.
TEST_F(Durable, AFailedWriteFailsTheCommitWithItsErrorNumber) {
    files::Failure why;
    auto file = files::PendingFile::create("/dev/full", why);
    ASSERT_NE(file, nullptr) << why.reason;
    // 10000 rows of 30 bytes make 300000, far more than a usual stdio buffer, so the first refusal
    // comes during this loop and not at the commit. The commit must still report that earlier
    // error.
    for (int k = 0; k < 10000; ++k) {
        std::fputs("a row that the device refuses\n", file->stream());
    }
    EXPECT_FALSE(file->commit(why));
    EXPECT_EQ(why.error, ENOSPC);
    EXPECT_EQ(why.reason, std::strerror(ENOSPC));
}

// A descriptor's name stands for the open file where it stands: what is written goes after what
// is there, and the file is neither renamed over nor truncated.
TEST_F(Durable, ADescriptorIsWrittenWhereItStands) {
    const fs::path target = dir / "out.csv";
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Leaves the descriptor's offset at 5. On Linux, opening its /proc name afresh starts at
    // offset 0, so a plain reopening would write over these bytes.
    ASSERT_EQ(::write(fd, "rows\n", 5), 5);
    struct stat before {};
    ASSERT_EQ(::fstat(fd, &before), 0);
    for (const std::string name : {"/proc/self/fd/", "/dev/fd/"}) {
        SCOPED_TRACE(name);
        files::Failure why;
        auto file = files::PendingFile::create(name + std::to_string(fd), why);
        ASSERT_NE(file, nullptr) << why.reason;
        std::fputs("state\n", file->stream());
        ASSERT_TRUE(file->commit(why)) << why.reason;
    }
    ::close(fd);
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // A rename would put another inode at this name, so an equal number shows that the file was
    // written in place.
    EXPECT_EQ(after.st_ino, before.st_ino) << "renamed over";
    EXPECT_EQ(contents(target), "rows\nstate\nstate\n");
    EXPECT_EQ(entries(dir), 1);
}

}  // namespace
