// SPDX-License-Identifier: GPL-3.0-or-later
// A run too large for the machine, in the batch program's words: refused before it starts,
// naming the option that makes it large, rather than failing once the memory runs out; and
// what a run needed where the memory ran out all the same.
#pragma once

#include <string>

#include "batch/options.h"

namespace batch {

// Why the process cannot hold the run of `o`, after the program's name; "" if it can.
std::string memoryRefusal(const Options& o);

// What the run of `o` needed, by part, after the program's name, for a run that ran out.
std::string outOfMemory(const Options& o);

}  // namespace batch
