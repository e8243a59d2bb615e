// SPDX-License-Identifier: GPL-3.0-or-later
// A laboratory run too large for this process, refused before it is set up: with overcommit a
// run that does not fit seldom fails where it asks for its memory, it is killed or swaps later.
#pragma once

#include <string>

#include "lab/settings.h"

namespace lab {

// Why the run of `s` cannot be held, in French for the window, with the sizes needed and left;
// empty if it can.
std::string memoryRefusal(const Settings& s);

}  // namespace lab
