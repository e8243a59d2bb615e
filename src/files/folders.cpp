// SPDX-License-Identifier: GPL-3.0-or-later
// Folders a save can go to.
#include "files/folders.h"

#include <sys/stat.h>
#include <unistd.h>

namespace files {

bool canCreateIn(const std::string& folder) {
    struct stat info {};
    return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace files
