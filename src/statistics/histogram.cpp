// SPDX-License-Identifier: GPL-3.0-or-later
// The distance histogram's counts.
#include "statistics/histogram.h"

#include <algorithm>

#include "numbers/rounding.h"

namespace stats {

Histo countDistances(const sim::State& s, int n) {
    Histo histo{};
    // A negative n counts nothing; one above the capacity stops there.
    n = std::clamp(n, 0, s.capacity);
    for (int k = 1; k <= n; ++k) {
        const int d = numbers::nearest(s.rsat[k]);
        // This also keeps the index inside the array: 299 / 10 gives 29, its last element.
        if (d >= 10 && d <= 299) {
            ++histo[d / 10];
        }
    }
    return histo;
}

}  // namespace stats
