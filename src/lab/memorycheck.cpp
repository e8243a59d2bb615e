// SPDX-License-Identifier: GPL-3.0-or-later
// The laboratory run's memory against what this process has left.
#include "lab/memorycheck.h"

#include <algorithm>
#include <cstdint>

#include "lab/density.h"
#include "lab/driver.h"
#include "lab/snapshotlog.h"
#include "science/memory.h"

namespace lab {

std::string memoryRefusal(const Settings& s) {
    const std::int64_t every = std::max<std::int64_t>(1, science::ticksOfRevolutions(1, s.mass));
    // The run reckoned to its end, where it stops: its snapshots, which the laboratory keeps
    // for its heat map and its saves, are then as many as they can be.
    const science::RunSize size =
        science::runSizeOf(runSettings(s, Driver::lastTick, every), false);
    const std::uint64_t need = science::memoryNeed(size).total() +
                               SnapshotLog::bytesFor(size.bins, s.count, size.snapshots) +
                               densityBytes;
    // The engine's workers and the threads that count the pictures besides the controller.
    const std::uint64_t left = science::memoryLeft(size.threads + mostDensityThreads - 1);
    if (need <= left) {
        return {};
    }
    return "Mémoire insuffisante : " + std::to_string(s.count) + " astéroïdes demandent environ " +
           science::sizeText(need, science::frenchSizes) + ", il en reste " +
           science::sizeText(left, science::frenchSizes) +
           " pour ce programme. Choisissez moins d'astéroïdes et démarrez de nouveau.";
}

}  // namespace lab
