// SPDX-License-Identifier: GPL-3.0-or-later
// The laboratory run's memory against what this process has left.
#include "lab/memorycheck.h"

#include <algorithm>
#include <cstdint>

#include "lab/density.h"
#include "science/memory.h"

namespace lab {

namespace {

// The run has no end: it is reckoned to this many of Jupiter's revolutions, a snapshot each,
// which is longer than one is watched; further on its snapshots add little next to the state.
constexpr std::int64_t horizonRevolutions = 1000;

}  // namespace

std::string memoryRefusal(const Settings& s) {
    const std::int64_t every = std::max<std::int64_t>(1, science::ticksOfRevolutions(1, s.mass));
    // The laboratory keeps every snapshot for its heat map and its saves.
    const science::RunSize size =
        science::runSizeOf(runSettings(s, horizonRevolutions * every, every), true);
    const std::uint64_t need = science::memoryNeed(size).total() + densityBytes;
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
