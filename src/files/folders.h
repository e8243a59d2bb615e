// SPDX-License-Identifier: GPL-3.0-or-later
// Where a save can go, asked before a save dialog opens, so that it opens on a folder whose
// files can be written rather than on one whose save is refused.
#pragma once

#include <string>

namespace files {

// Whether `folder` names a folder that this process may write into.
bool canCreateIn(const std::string& folder);

}  // namespace files
