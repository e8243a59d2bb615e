// SPDX-License-Identifier: GPL-3.0-or-later
// How the batch program tells what went wrong: one line on standard error, and its exit
// statuses.
#pragma once

#include <cstdio>
#include <string>

namespace batch {

inline constexpr int badInput = 2;   // nothing was run, nothing written
inline constexpr int runFailed = 1;  // the run could not be completed: memory, or writing an output

inline void complain(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace batch
