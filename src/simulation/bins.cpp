// SPDX-License-Identifier: GPL-3.0-or-later
// The bins of distances, many values at a time.
#include "simulation/bins.h"

#include <cfenv>
#include <climits>
#include <cstdint>

#include "simulation/step.h"

namespace sim {

namespace {

ASTEROIDES_CLONES void fastBinsOfValues(const FastBins f, const double* __restrict v, int n,
                                        int* __restrict bin) {
    for (int j = 0; j < n; ++j) {
        bin[j] = binOf(f, v[j]);
    }
}

}  // namespace

std::optional<FastBins> fastBins(const Bins& bins) {
    const std::int64_t span = static_cast<std::int64_t>(bins.high) - bins.low;
    // Ranges and widths that keep every sum and product within the doubles' exact integers
    // and the bins' number within an int.
    if (span <= 0 || span > INT_MAX / 2 || bins.width < 1 || bins.low < INT_MIN / 2 ||
        std::fegetround() != FE_TONEAREST) {
        return std::nullopt;
    }
    return FastBins{bins.low - 1.0, static_cast<double>(bins.high), bins.width + 0.5 - bins.low,
                    1.0 / bins.width, bins.count()};
}

void binsOfValues(const Bins& bins, const double* v, int n, int* bin) {
    if (const std::optional<FastBins> f = fastBins(bins)) {
        fastBinsOfValues(*f, v, n, bin);
        return;
    }
    const int none = bins.count();
    for (int j = 0; j < n; ++j) {
        const int k = bins.of(v[j]);
        bin[j] = k < 0 ? none : k;
    }
}

}  // namespace sim
