// SPDX-License-Identifier: GPL-3.0-or-later
// What a run will keep in memory, reckoned before it starts, and what the machine can give, so
// that a run too large is refused at once with the setting to change, not hours later. Qt-free,
// for the laboratory as well as the batch program.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "science/settings.h"

namespace science {

// The most bytes that the counts of the snapshots counted in the engine's sweep take at a time,
// and those of one snapshot on `threads` workers (and the calling thread): a count for each
// bin, one for the asteroids in none and one for those in play.
constexpr std::uint64_t looksBytes = std::uint64_t{16} << 20;
constexpr std::uint64_t looksBytesEach(int bins, int threads) {
    return (static_cast<std::uint64_t>(bins < 0 ? 0 : bins) + 2) * sizeof(int) *
           (static_cast<std::uint64_t>(threads < 1 ? 1 : threads) + 1);
}

// The size of a run, in what takes memory.
struct RunSize {
    int count = 0;                // asteroids
    int threads = 1;              // the engine's workers
    std::int64_t snapshots = 0;   // snapshots taken
    int bins = 0;                 // bins of each snapshot
    bool keepSnapshots = false;   // for a picture drawn at the end
    std::int64_t meanOver = 0;    // ticks of the mean distance; 0 when it is not measured
    std::int64_t every = 0;       // ticks between snapshots; 0: the last tick only
    bool countedInSweep = false;  // snapshots counted in the engine's sweep (the distance)
};

// Bytes of memory, by what takes them.
struct MemoryNeed {
    std::uint64_t state = 0;  // every asteroid's position, velocity, distance; the engine's chunks
    std::uint64_t windows = 0;  // the mean distance's running sums, one more per open window
    std::uint64_t picture = 0;  // the snapshots kept, and the picture's series made of them
    std::uint64_t looks = 0;    // the counts of the snapshots counted in the sweep
    std::uint64_t total() const { return state + windows + picture + looks; }
};

MemoryNeed memoryNeed(const RunSize& run);

// The run of `settings`, its snapshots kept for a picture if `keepSnapshots`.
RunSize runSizeOf(const Settings& settings, bool keepSnapshots);

// The most memory this process can have: the machine's physical memory, within the process's
// limits (address space, data) and its control group's.
std::uint64_t memoryAvailable();

// What is left of that for a process that holds memory already and is to start `threads` more
// threads: each limit less what it counts of the process, its resident memory against the
// machine's memory, the data limit and the control group's, and against the address-space limit
// what it maps and the new threads' stacks.
std::uint64_t memoryLeft(int threads);

// The words and the decimal mark of a size in messages, in the messages' language.
struct SizeWords {
    const char* bytes;                     // below a thousand bytes
    std::array<const char*, 6> multiples;  // of 1000, 1000^2...
    const char* decimalMark;
};
inline constexpr SizeWords englishSizes{"bytes", {"kB", "MB", "GB", "TB", "PB", "EB"}, "."};
inline constexpr SizeWords frenchSizes{"octets", {"ko", "Mo", "Go", "To", "Po", "Eo"}, ","};

// "455.2 GB", "63.0 MB" (with frenchSizes "63,0 Mo"): a size for messages, in units of 1000.
std::string sizeText(std::uint64_t bytes, const SizeWords& words = englishSizes);

}  // namespace science
