// SPDX-License-Identifier: GPL-3.0-or-later
// A durable file called directly: what is at its name before the commit, after it, and when it
// is given up.
#include "files/durable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Names in the folder other than the ones the test made: a temporary left behind.
int entries(const fs::path& folder) {
    return static_cast<int>(std::distance(fs::directory_iterator(folder), {}));
}

class Durable : public ::testing::Test {
  protected:
    void SetUp() override {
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
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "given up");
        std::string reason;
        auto file = files::PendingFile::create(target.string(), reason);
        ASSERT_NE(file, nullptr) << reason;
        std::fputs("new\n", file->stream());
        std::fflush(file->stream());
        EXPECT_EQ(contents(target), "old\n");
        EXPECT_EQ(entries(dir), 2) << "the temporary beside the target";
        if (commit) {
            ASSERT_TRUE(file->commit(reason)) << reason;
            EXPECT_EQ(contents(target), "new\n");
        }
        file.reset();
        EXPECT_EQ(contents(target), commit ? "new\n" : "old\n");
        EXPECT_EQ(entries(dir), 1);
    }
}

TEST_F(Durable, AFileWithOtherNamesIsWrittenIntoSoThatEveryNameHasIt) {
    const fs::path target = dir / "state.csv", other = dir / "link.csv";
    put(target, "a longer old content\n");
    fs::create_hard_link(target, other);
    std::string reason;
    auto file = files::PendingFile::create(target.string(), reason);
    ASSERT_NE(file, nullptr) << reason;
    std::fputs("new\n", file->stream());
    ASSERT_TRUE(file->commit(reason)) << reason;
    EXPECT_EQ(contents(other), "new\n");
    EXPECT_EQ(fs::hard_link_count(target), 2u);
}

TEST_F(Durable, SameFileHoweverItIsSpelt) {
    put(dir / "a", "");
    fs::create_hard_link(dir / "a", dir / "hard");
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
        std::string reason;
        EXPECT_EQ(files::PendingFile::create(c.target.string(), reason), nullptr) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
    }
    EXPECT_EQ(entries(dir), 0);
}

}  // namespace
