// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded draws over the Mersenne twister.
#include "simulation/random.h"

#include <chrono>

namespace sim {

int Random::below(int n) {
    if (n <= 0) {
        // Returns without taking a draw, so the engine's sequence does not advance.
        return 0;
    }
    const std::uint64_t range = std::uint64_t{1} << 32;
    const std::uint64_t bound = static_cast<std::uint64_t>(n);
    // For n = 6000, 2^32 leaves 5296 over, so limit is 4294962000; a power of two rejects nothing.
    const std::uint64_t limit = range - range % bound;
    std::uint64_t draw;
    do {
        draw = engine_();
    } while (draw >= limit);
    return static_cast<int>(draw % bound);
}

std::uint32_t clockSeed() {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    const auto wide = static_cast<std::uint64_t>(ticks);
    // Folds the high half in, so that the narrowing does not simply drop it.
    return static_cast<std::uint32_t>(wide ^ (wide >> 32));
}

}  // namespace sim
