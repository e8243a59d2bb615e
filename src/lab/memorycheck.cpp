// SPDX-License-Identifier: GPL-3.0-or-later
// The laboratory run's memory against what this process has left.
#include "lab/memorycheck.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "lab/density.h"
#include "science/memory.h"

namespace lab {

namespace {

// The run has no end: it is reckoned to this many of Jupiter's revolutions, a snapshot each,
// which is longer than one is watched; further on its snapshots add little next to the state.
constexpr std::int64_t horizonRevolutions = 1000;
// The density pictures' grids, one per counting thread, and the frames' images of them, which
// the painter and the window hold a few of.
constexpr std::uint64_t picturesBytes = 8 * 4 * (360 * 360 + 400 * 250);
// The threads that count the pictures besides the controller's own.
constexpr int pictureThreads = mostDensityThreads - 1;

std::uint64_t less(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

// What is left of the memory available to the process: less what it holds already, and, under a
// limit on its address space, less what it maps and the stacks of the threads the run starts.
std::uint64_t memoryLeft(int threads) {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    std::uint64_t left = less(science::memoryAvailable(), resident * page);
    rlimit r{};
    if (getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY) {
        pthread_attr_t attr;
        std::size_t stack = 8 << 20;
        if (pthread_getattr_default_np(&attr) == 0) {
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
        }
        left = std::min(
            left, less(r.rlim_cur,
                       size * page + static_cast<std::uint64_t>(threads + pictureThreads) * stack));
    }
    return left;
}

}  // namespace

std::string memoryRefusal(const Settings& s) {
    const std::int64_t every = std::max<std::int64_t>(1, science::ticksOfRevolutions(1, s.mass));
    // The laboratory keeps every snapshot for its heat map and its saves.
    const science::RunSize size =
        science::runSizeOf(runSettings(s, horizonRevolutions * every, every), true);
    const std::uint64_t need = science::memoryNeed(size).total() + picturesBytes;
    const std::uint64_t left = memoryLeft(size.threads);
    if (need <= left) {
        return {};
    }
    return "Mémoire insuffisante : " + std::to_string(s.count) + " astéroïdes demandent environ " +
           science::sizeText(need, science::frenchSizes) + ", il en reste " +
           science::sizeText(left, science::frenchSizes) +
           " pour ce programme. Choisissez moins d'astéroïdes et démarrez de nouveau.";
}

}  // namespace lab
