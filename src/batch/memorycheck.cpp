// SPDX-License-Identifier: GPL-3.0-or-later
// The run's memory against the process's, in words.
#include "batch/memorycheck.h"

#include <cstdint>

#include "science/memory.h"

namespace batch {

// Weighs the memory a run would take against what the process can have, and words the answer. Both
// functions work the sizes out alike, counting the picture only when --plot names a file.
// memoryRefusal compares the total with the memory available and blames the largest part;
// outOfMemory compares nothing and lists all three.
std::string memoryRefusal(const Options& o) {
    const science::RunSize size = science::runSizeOf(o, !o.plotPath.empty());
    const science::MemoryNeed need = science::memoryNeed(size);
    const std::uint64_t available = science::memoryAvailable();
    if (need.total() <= available) {
        return "";
    }
    std::string why;
    // The picture is blamed when it ties with another part, then the windows; the last branch is
    // left for a state larger than both.
    if (need.picture >= need.state && need.picture >= need.windows) {
        why = "the picture keeps " + std::to_string(size.snapshots) + " snapshots of " +
              std::to_string(size.bins) + " bins, " + science::sizeText(need.picture) +
              ": give a larger --every or fewer --ticks, or leave out --plot";
    } else if (need.windows >= need.state) {
        why = "the mean distance keeps its sums of every asteroid for each window, " +
              science::sizeText(need.windows) + ": give a smaller --mean-over or a larger --every";
    } else {
        why = std::to_string(o.count) + " asteroids take " + science::sizeText(need.state) +
              ": give a smaller --count";
    }
    return "the run would need about " + science::sizeText(need.total()) +
           " of memory, more than the " + science::sizeText(available) +
           " that this process can have; " + why;
}

// main calls this after bad_alloc has unwound the run, so the sizes are computed again from the
// options alone.
std::string outOfMemory(const Options& o) {
    const science::MemoryNeed need =
        science::memoryNeed(science::runSizeOf(o, !o.plotPath.empty()));
    return "not enough memory for the run (about " + science::sizeText(need.state) +
           " for the asteroids, " + science::sizeText(need.windows) + " for the mean distance, " +
           science::sizeText(need.picture) + " for the picture)";
}

}  // namespace batch
