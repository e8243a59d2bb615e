// SPDX-License-Identifier: GPL-3.0-or-later
// The run's memory, reckoned from what it keeps.
#include "science/memory.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

#include "numbers/numtext.h"
#include "science/measure.h"
#include "science/output.h"
#include "simulation/engine.h"

namespace science {

namespace {

// Each asteroid's seven doubles (pull, velocity, position, distance, angle: eight with the
// pull's two) and its stepped flag, as sim::State keeps them.
constexpr std::uint64_t stateBytesEach = 8 * sizeof(double) + sizeof(std::uint8_t);
// A worker's chunk in its cache: up to 512 asteroids of position, velocity, distance and their
// places, and the Sun and Jupiter for each tick of a block.
constexpr std::uint64_t chunkBytes = 512 * (7 * sizeof(double) + 2 * sizeof(int)) + 64 * 1024;
// What the heap adds to each block it gives.
constexpr std::uint64_t heapBytes = 16;

std::uint64_t limitOf(int resource) {
    rlimit r{};
    return getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY ? r.rlim_cur : UINT64_MAX;
}

// The smallest memory limit of the control groups on the way from this process's to the root
// (v2: memory.max; v1: memory.limit_in_bytes of the memory controller).
std::uint64_t controlGroupLimit() {
    std::ifstream list("/proc/self/cgroup");
    std::uint64_t limit = UINT64_MAX;
    std::string line;
    while (std::getline(list, line)) {
        std::string folder, file, path;
        if (line.starts_with("0::")) {
            folder = "/sys/fs/cgroup";
            file = "/memory.max";
            path = line.substr(3);
        } else if (const std::size_t at = line.find(":memory:"); at != std::string::npos) {
            folder = "/sys/fs/cgroup/memory";
            file = "/memory.limit_in_bytes";
            path = line.substr(at + 8);
        } else {
            continue;
        }
        for (;;) {
            std::ifstream in(folder + path + file);
            std::uint64_t value = 0;
            if (in >> value) {  // "max" reads as no number: no limit
                limit = std::min(limit, value);
            }
            if (path.empty()) {
                break;
            }
            path.erase(path.rfind('/'));
        }
    }
    return limit;
}

}  // namespace

MemoryNeed memoryNeed(const RunSize& run) {
    const auto n = static_cast<std::uint64_t>(std::max(run.count, 0));
    MemoryNeed need;
    need.state =
        n * stateBytesEach + static_cast<std::uint64_t>(std::max(run.threads, 1) + 1) * chunkBytes;
    if (run.meanOver > 0) {
        // The running sums, and a copy of them for each window that opens while another is open:
        // once they overlap, every open window has its copy, the one just opened included.
        const std::int64_t open = run.every > 0 ? (run.meanOver + run.every - 1) / run.every : 1;
        need.windows = n * sizeof(double) * static_cast<std::uint64_t>(open > 1 ? 1 + open : 1);
    }
    if (run.countedInSweep && run.every > 0) {
        // The snapshots of a block at a time, queued until they are handed back as well.
        const auto bins = static_cast<std::uint64_t>(std::max(run.bins, 0));
        const std::uint64_t queued = sizeof(Snapshot) + heapBytes + bins * sizeof(int);
        const std::uint64_t each = looksBytesEach(run.bins, run.threads);
        const auto snapshots = static_cast<std::uint64_t>(std::max<std::int64_t>(run.snapshots, 1));
        need.looks = std::min(looksBytes, snapshots * each) +
                     std::min(looksBytes / each, snapshots) * queued;
    }
    if (run.keepSnapshots) {
        // Each snapshot's counts, then the picture's copy of them as longs with its time.
        const auto bins = static_cast<std::uint64_t>(std::max(run.bins, 0));
        const std::uint64_t each = sizeof(Snapshot) + heapBytes + bins * sizeof(int) +
                                   sizeof(double) + sizeof(std::vector<long>) + heapBytes +
                                   bins * sizeof(long);
        need.picture = static_cast<std::uint64_t>(std::max<std::int64_t>(run.snapshots, 0)) * each;
    }
    return need;
}

RunSize runSizeOf(const Settings& o, bool keepSnapshots) {
    RunSize size;
    size.count = o.count;
    size.threads = o.threads > 0 ? o.threads : sim::usableProcessors();
    // Tick 0 and every multiple of --every, and the last tick in any case.
    size.snapshots = o.every > 0 ? o.ticks / o.every + 1 + (o.ticks % o.every != 0) : 1;
    size.bins = binsOf(o).count();
    size.keepSnapshots = keepSnapshots;
    size.meanOver = o.measure == Measure::meanDistance ? meanOverTicks(o) : 0;
    size.every = o.every;
    size.countedInSweep = o.measure == Measure::distance;
    return size;
}

namespace {

// The limits that count what a process holds in memory.
std::uint64_t residentLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    const std::uint64_t physical =
        pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size)
                              : UINT64_MAX;
    return std::min({physical, limitOf(RLIMIT_DATA), controlGroupLimit()});
}

std::uint64_t less(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

std::uint64_t threadStack() {
    pthread_attr_t attr;
    std::size_t stack = 8 << 20;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    }
    return stack;
}

}  // namespace

std::uint64_t memoryAvailable() {
    return std::min(residentLimit(), limitOf(RLIMIT_AS));
}

std::uint64_t memoryLeft(int threads) {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t mapped = 0, resident = 0;  // pages
    statm >> mapped >> resident;
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    std::uint64_t left = less(residentLimit(), resident * page);
    if (const std::uint64_t space = limitOf(RLIMIT_AS); space != UINT64_MAX) {
        const std::uint64_t stacks =
            static_cast<std::uint64_t>(std::max(threads, 0)) * threadStack();
        left = std::min(left, less(space, mapped * page + stacks));
    }
    return left;
}

std::string sizeText(std::uint64_t bytes, const SizeWords& words) {
    double value = static_cast<double>(bytes);
    std::size_t multiple = 0;  // 1000^multiple
    while (value >= 1000 && multiple < words.multiples.size()) {
        value /= 1000;
        ++multiple;
    }
    return multiple == 0 ? std::to_string(bytes) + " " + words.bytes
                         : numbers::formatFixed(value, 1, words.decimalMark) + " " +
                               words.multiples[multiple - 1];
}

}  // namespace science
