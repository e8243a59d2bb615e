// SPDX-License-Identifier: GPL-3.0-or-later
// The bins of a histogram of distances, which the engine can count in its sweep: bins of equal
// width of the distances rounded to the nearest whole number, halves to even, as the window's
// histogram counts its 29 bins of 10 from 10 to 299.
#pragma once

#include <optional>

#include "numbers/rounding.h"

namespace sim {

struct Bins {
    int low = 10;
    int width = 10;
    int high = 300;  // high - low is a multiple of width

    int count() const { return (high - low) / width; }
    int edge(int k) const { return low + k * width; }  // lower edge of bin k, from 0
    // The bin that `value` falls in, or -1 for none.
    int of(double value) const {
        const int d = numbers::nearest(value);
        return d >= low && d < high ? (d - low) / width : -1;
    }
};

// Bins::of in a form without a branch or a division, for many values on vectors: what it
// needs of the bins, where the processor rounds to nearest with halves to even (the default,
// which a program may change: see fastBins).
struct FastBins {
    double below, above;   // the range widened by one at each end
    double shift, perBin;  // width + 0.5 - low, 1 / width
    int none;              // the number of bins, given for the values in none
};

// None where the processor does not now round to nearest, or where the bins are too wide a
// range for the form.
std::optional<FastBins> fastBins(const Bins& bins);

// The bin of v, `none` for none. NaN is put at 0, as nearest puts it; the rounded value d is
// then held within one of the range, so that every value below it falls at low - 1 and every
// one above at high. (d - low + width + 0.5) / width is a whole number plus at least half a
// bin's worth of a fraction, far from both of its neighbours for the few ulps that the product
// with 1 / width can err by: its truncation is exact, 0 for the values below the range, the
// bins' number + 1 for those above, and one more than the bin for the others.
[[gnu::always_inline]] inline int binOf(const FastBins& f, double v) {
    const double x = v == v ? v : 0.0;
    double d = __builtin_rint(x);
    d = d < f.below ? f.below : d;
    d = d > f.above ? f.above : d;
    const auto k = static_cast<unsigned>(static_cast<int>((d + f.shift) * f.perBin) - 1);
    return k < static_cast<unsigned>(f.none) ? static_cast<int>(k) : f.none;
}

// bin[j] = bins.of(v[j]) for each of v[0..n-1], bins.count() for those in none, on the
// processor's widest vectors where it can.
void binsOfValues(const Bins& bins, const double* v, int n, int* bin);

}  // namespace sim
