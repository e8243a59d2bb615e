// SPDX-License-Identifier: GPL-3.0-or-later
// Memory that cannot be had, for a test's child process: its address space held to what it
// maps now and a margin.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace labtest {

inline void limitAddressSpace(rlim_t margin) {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t limit = rlim_t(pages) * sysconf(_SC_PAGESIZE) + margin;
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_AS, &r);
}

}  // namespace labtest
