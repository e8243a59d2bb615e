// SPDX-License-Identifier: GPL-3.0-or-later
// The folders a save dialog may open on.
#include "files/folders.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Builds a scratch folder holding one example of each kind of path and checks what
// files::canCreateIn answers for it, the empty name included.
TEST(Folders, OnlyAFolderThatCanBeWrittenTakesASave) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("folders_test." + std::to_string(getpid()));
    fs::create_directories(root / "folder");
    std::ofstream(root / "file") << "x";
    fs::create_directories(root / "locked");
    // Reading and searching stay allowed, so the missing write permission is the only thing that
    // can make the answer no.
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const struct {
        const char* name;
        std::string folder;
        bool can;
    } cases[] = {
        {"a folder", (root / "folder").string(), true},
        {"a file", (root / "file").string(), false},
        {"nothing there", (root / "none").string(), false},
        {"no name", "", false},
        // Root writes anywhere the permissions forbid it.
        {"a folder without write permission", (root / "locked").string(), geteuid() == 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files::canCreateIn(c.folder), c.can);
    }
    fs::permissions(root / "locked", fs::perms::owner_all);
    fs::remove_all(root);
}

}  // namespace
