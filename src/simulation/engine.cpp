// SPDX-License-Identifier: GPL-3.0-or-later
// The blocked sweep and its pool of workers.
#include "simulation/engine.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "simulation/run.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace sim {

using namespace std::chrono_literals;
static constexpr auto reportEvery = 200ms;
// How often a block that may be interrupted looks at its flag.
static constexpr auto interruptPoll = 2ms;
// Asteroid-steps in a block below which the calling thread does it alone.
static constexpr std::int64_t inlineSteps = 1 << 14;
// Ticks in a block from which a chunk is worth copying into a worker's scratch.
static constexpr int scratchTicks = 8;
// How long a worker that has run out of chunks looks for the next block before it sleeps: about
// what the caller takes to step the Sun and Jupiter through a block and hand it out, so that a
// run whose blocks follow each other does not pay a wake-up for each.
static constexpr auto spinFor = 300us;
// Asteroid-steps in an automatic block, at least: some twenty milliseconds of work for each
// worker on every processor. A block pays its waits once (the wake-ups, and the last chunks
// while the other workers idle), and on a busy machine a worker whose processor is taken by
// other work for a few milliseconds holds every other one up at the block's end. At 10^4
// asteroids on 15 processors at a load of 40, blocks a quarter as long kept the workers at
// their chunks 0.3 of the time, these 0.64.
static constexpr std::int64_t blockSteps = std::int64_t{1} << 28;

int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return onlineProcessors();
}

int onlineProcessors() {
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

namespace {

struct Arrays {
    double *ax, *ay, *vx, *vy, *x, *y, *r;
};

// What a watched run keeps of each place beyond the step, and its rules of removal; a run
// that watches nothing has no closest.
struct Watch {
    double* closest = nullptr;
    double* closestTick = nullptr;
    double* lastTick = nullptr;
    double inside = 0;
    double near = 0;
    double tick0 = 0;  // the run's tick before the block's first
};

// A chunk as a sweep sees it: its arrays, in the state or in a worker's scratch, place by place.
struct Chunk {
    Arrays a;
    double* sum;  // the running sums of the distances, or null
    int count;    // places
    // For the sweep of the asteroids in play alone: places 0..inPlay-1 hold them, places
    // lostAt..end-1 the lost ones, each frozen from tick from[j] of the block on (0: lost before
    // it); slot[j] is the asteroid at place j, which moves there when it is lost. The places
    // between are copies of place 0, swept with the others so that a tick's loop over the
    // places in play ends on a whole vector: its remainder, asteroid by asteroid, would cost
    // as much as some thirty more in a vector.
    int inPlay;
    int* from;
    int* slot;
    Watch w = {};
    int lostAt = 0;
    int end = 0;
    int lanes = 1;  // doubles in a vector of the sweep's width
    // The caller's looks in this block: at its ticks marks[0..markCount-1], rising, the first
    // `looked` of them done (kept when the chunk is swept again with the guard).
    const Looks* looks = nullptr;
    const int* marks = nullptr;
    int markCount = 0;
    int firstMark = 0;  // the call's number of marks[0]
    int looked = 0;
    int* rows = nullptr;     // the worker's rows, from the call's first mark
    int rowLength = 0;       // the looks' rowLength(), which divides
    double* seen = nullptr;  // room for one distance per place, for the guarded sweep's looks
    // The bins of the tick looked at and of the one before, place by place, and the chunk's
    // counts as they stand, a row long (its bins, none, all): from one look to the next only
    // the places whose bin changed are counted again, unless placesKept is false (the places
    // moved, or this is the block's first look).
    int* bins = nullptr;
    int* prior = nullptr;
    int* total = nullptr;
    int* moved = nullptr;  // room for the places that changed bin, and a vector more
    bool placesKept = false;
    // The form of the bins that the sweep of the asteroids in play finds in the ticks looked at;
    // none: found after them.
    std::optional<FastBins> fast = std::nullopt;
};

// Whether tick t of the block (from 0) is the next one the caller looks at.
[[gnu::always_inline]] inline bool looksAt(const Chunk& k, int t) {
    return k.looked < k.markCount && k.marks[k.looked] == t;
}

// The worker's row of the block's mark m.
int* rowOf(const Chunk& k, int m) {
    return k.rows + static_cast<std::size_t>(k.firstMark + m) * k.rowLength;
}

// The tick looked at, its `count` bins counted afresh: its row gains the change from the
// chunk's counts before.
void recount(Chunk& k, const int* bins, int count) {
    const int length = k.rowLength;
    int* const row = rowOf(k, k.looked);
    int* const total = k.total;
    for (int q = 0; q < length; ++q) {
        row[q] -= total[q];
        total[q] = 0;
    }
    for (int j = 0; j < count; ++j) {
        ++total[bins[j]];
    }
    total[length - 1] = count;
    for (int q = 0; q < length; ++q) {
        row[q] += total[q];
    }
}

// Place j moved from its bin of the look before to this one's.
[[gnu::always_inline]] inline void countChange(const Chunk& k, int* __restrict row, int j) {
    const int was = k.prior[j], is = k.bins[j];
    --row[was];
    --k.total[was];
    ++row[is];
    ++k.total[is];
}

// The lanes of a vector of `width` from place g that hold one of places 0..n-1, as a mask.
[[gnu::always_inline]] inline unsigned lanesInside(int g, int n, int width) {
    return (1u << std::min(width, n - g)) - 1;
}

// The places g + lane for each lane set in `moved`.
[[gnu::always_inline]] inline void countMoved(const Chunk& k, int* row, int g, unsigned moved) {
    for (; moved != 0; moved &= moved - 1) {
        countChange(k, row, g + std::countr_zero(moved));
    }
}

// The places 0..n-1 whose bin changed since the look before, found a vector of them at a time:
// lane by lane, the compare of the two makes a mask, nearly always empty.
#if ASTEROIDES_VECTOR_WIDTHS
// On the widest vectors the places that changed are first gathered, without a branch, so that
// only the end of their short list can be mispredicted rather than each group that holds one.
[[gnu::target("avx512f")]] void countChanges512(Chunk& k, int n) {
    int* const row = rowOf(k, k.looked);
    int* const moved = k.moved;
    int count = 0;
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int g = 0; g < n; g += 16) {
        const __m512i now = _mm512_loadu_si512(k.bins + g);
        const __m512i before = _mm512_loadu_si512(k.prior + g);
        const auto inside = static_cast<__mmask16>(lanesInside(g, n, 16));
        const __mmask16 changed = _mm512_mask_cmpneq_epi32_mask(inside, now, before);
        const __m512i places = _mm512_add_epi32(_mm512_set1_epi32(g), lanes);
        _mm512_storeu_si512(moved + count, _mm512_maskz_compress_epi32(changed, places));
        count += std::popcount(static_cast<unsigned>(changed));
    }
    for (int c = 0; c < count; ++c) {
        countChange(k, row, moved[c]);
    }
}

[[gnu::target("avx2")]] void countChanges256(Chunk& k, int n) {
    int* const row = rowOf(k, k.looked);
    for (int g = 0; g < n; g += 8) {
        const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k.bins + g));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k.prior + g));
        const auto same = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(now, before))));
        countMoved(k, row, g, ~same & lanesInside(g, n, 8));
    }
}
#endif

void countChangesBaseline(Chunk& k, int n) {
    int* const row = rowOf(k, k.looked);
#if defined(__SSE2__)
    for (int g = 0; g < n; g += 4) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.bins + g));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.prior + g));
        const auto same =
            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(now, before))));
        countMoved(k, row, g, ~same & lanesInside(g, n, 4));
    }
#else
    for (int j = 0; j < n; ++j) {
        if (k.bins[j] != k.prior[j]) {
            countChange(k, row, j);
        }
    }
#endif
}

// The tick looked at, whose bins of the asteroids in play at places 0..inPlay-1 are in bins.
// Most asteroids keep their bin from one tick to the next: a compare finds the few that do not.
[[gnu::always_inline]] inline void lookInPlay(Chunk& k) {
    const int n = k.inPlay;
    if (!k.placesKept) {
        recount(k, k.bins, n);
        k.placesKept = true;
    } else {
        switch (k.lanes) {
#if ASTEROIDES_VECTOR_WIDTHS
            case 8:
                countChanges512(k, n);
                break;
            case 4:
                countChanges256(k, n);
                break;
#endif
            default:
                countChangesBaseline(k, n);
        }
    }
    std::swap(k.bins, k.prior);
    ++k.looked;
}

// The tick looked at, of the `count` distances of the asteroids it advanced, gathered: counted
// afresh.
void lookGathered(Chunk& k, const double* r, int count) {
    binsOfValues(k.looks->bins, r, count, k.bins);
    recount(k, k.bins, count);
    k.placesKept = false;
    ++k.looked;
}

// The chunk swept through the block: its counts leave the call's next mark, where the next
// block counts the chunk afresh.
void closeLooks(const Chunk& k) {
    if (k.looks == nullptr || k.looked == 0 ||
        k.firstMark + k.markCount >= static_cast<int>(k.looks->after.size())) {
        return;
    }
    int* const row = rowOf(k, k.markCount);
    for (int q = 0; q < k.rowLength; ++q) {
        row[q] -= k.total[q];
    }
}

// Doubles in the widest vectors, and the places a tick of `inPlay` asteroids in play sweeps.
constexpr int widestLanes = 8;
int padded(int inPlay, int lanes) {
    return (inPlay + lanes - 1) / lanes * lanes;
}

// What the sweep of the asteroids in play keeps beyond the step: nothing, the closest approach,
// or that and the rules, whose tests cost compares of their own.
constexpr int unwatched = 0, watched = 1, ruled = 2;

// Found lost at the start of a tick: beyond the limit, or removed by a rule of a watched run.
[[gnu::always_inline]] inline bool gone(double r, double closest, const Watch& w) {
    return !(r < lostDistance) || r < w.inside || closest < w.near;
}

// Every place through ticks first..first + len - 1 of the block with the guard, as sweep()
// goes, and what a watched run keeps: the closest approach and the last tick that advanced it.
template <bool sum>
[[gnu::always_inline]] inline void sweepWatched(const Pullers* pullers, int first, int len,
                                                const StepConstants c, Chunk& k) {
    const Watch w = k.w;
    double* __restrict ax = k.a.ax;
    double* __restrict ay = k.a.ay;
    double* __restrict vx = k.a.vx;
    double* __restrict vy = k.a.vy;
    double* __restrict x = k.a.x;
    double* __restrict y = k.a.y;
    double* __restrict r = k.a.r;
    double* __restrict total = k.sum;
    double* __restrict closest = w.closest;
    double* __restrict closestTick = w.closestTick;
    double* __restrict lastTick = w.lastTick;
    for (int t = first; t < first + len; ++t) {
        const Pullers b = pullers[t];
        const double tick = w.tick0 + t + 1;
        for (int i = 0; i < k.count; ++i) {
            const bool live = !gone(r[i], closest[i], w);
            const Asteroid n = advance<true>(b, c, vx[i], vy[i], x[i], y[i]);
            const std::uint64_t mask = live ? ~std::uint64_t{0} : 0;
            ax[i] = keepIf(mask, n.ax, ax[i]);
            ay[i] = keepIf(mask, n.ay, ay[i]);
            vx[i] = keepIf(mask, n.vx, vx[i]);
            vy[i] = keepIf(mask, n.vy, vy[i]);
            x[i] = keepIf(mask, n.x, x[i]);
            y[i] = keepIf(mask, n.y, y[i]);
            r[i] = keepIf(mask, n.r, r[i]);
            if constexpr (sum) {
                total[i] += r[i];
            }
            const bool closer = live && n.rj < closest[i];
            closest[i] = closer ? n.rj : closest[i];
            closestTick[i] = closer ? tick : closestTick[i];
            lastTick[i] = live ? tick : lastTick[i];
        }
    }
}

// Every place through the block, lost ones included, as the tick's sweep goes; the caller's
// looks from the first not yet done.
template <bool sum, bool watch>
[[gnu::always_inline]] inline void sweepEvery(const Pullers* pullers, int len,
                                              const StepConstants c, Chunk& k,
                                              std::uint8_t* __restrict stepped) {
    const Arrays a = k.a;
    const auto ticks = [&](int first, int count) {
        if constexpr (watch) {
            sweepWatched<sum>(pullers, first, count, c, k);
        } else {
            sweep<sum>(pullers + first, count, c, 0, k.count, a.ax, a.ay, a.vx, a.vy, a.x, a.y, a.r,
                       k.sum);
        }
    };
    // The tick's sweep marks which asteroids its step advanced; a look needs the same of its
    // tick. Only the block's last tick can be seen from outside, and a loss is final, so one
    // pass before each of those ticks will do.
    const auto markLive = [&] {
        for (int i = 0; i < k.count; ++i) {
            if constexpr (watch) {
                stepped[i] = !gone(a.r[i], k.w.closest[i], k.w);
            } else {
                stepped[i] = a.r[i] < lostDistance;
            }
        }
    };
    int t = 0;
    while (k.looked < k.markCount) {
        const int at = k.marks[k.looked];
        ticks(t, at - t);
        t = at + 1;
        markLive();
        ticks(at, 1);
        int count = 0;
        for (int i = 0; i < k.count; ++i) {
            k.seen[count] = a.r[i];
            count += stepped[i];
        }
        lookGathered(k, k.seen, count);
    }
    if (t < len) {
        ticks(t, len - 1 - t);
        markLive();
        ticks(len - 1, 1);
    }
}

// One tick of asteroids 0..n-1, every one in play, without the guard or the select of the lost;
// false when one of them was found at the limit. A distance of zero shows the tick after: its
// infinite pull leaves an infinity or a NaN in the velocity, which carries the asteroid past the
// limit or to a NaN distance in the next tick; a block's last tick is looked at apart.
// With `binned`, the bin of each distance as well, in bin[i].
template <bool sum, int watch, bool binned = false>
[[gnu::always_inline]] inline bool tickInPlay(
    const Pullers b, const StepConstants c, int n, double* __restrict ax, double* __restrict ay,
    double* __restrict vx, double* __restrict vy, double* __restrict x, double* __restrict y,
    double* __restrict r, double* __restrict rsatSum, const Watch w, double tick,
    const FastBins* bins = nullptr, int* __restrict bin = nullptr) {
    std::int64_t met = 0;
    double* __restrict closest = w.closest;
    double* __restrict closestTick = w.closestTick;
    FastBins f{};
    if constexpr (binned) {
        f = *bins;
    }
    for (int i = 0; i < n; ++i) {
        const Asteroid s = advance<false>(b, c, vx[i], vy[i], x[i], y[i]);
        store(s, i, ax, ay, vx, vy, x, y, r);
        if constexpr (sum) {
            rsatSum[i] += s.r;
        }
        if constexpr (binned) {
            bin[i] = binOf(f, s.r);
        }
        if constexpr (watch != unwatched) {
            const bool closer = s.rj < closest[i];
            const double nearest = closer ? s.rj : closest[i];
            closest[i] = nearest;
            closestTick[i] = closer ? tick : closestTick[i];
            if constexpr (watch == ruled) {
                met |= gone(s.r, nearest, w) ? 1 : 0;
                continue;
            }
        }
        met |= s.r < lostDistance ? 0 : 1;
    }
    return met == 0;
}

// Whether the ticks so far may have met a distance of zero: it leaves an infinity or a NaN in
// the velocity (so may a mere close pass, for which the guarded sweep is merely not needed).
bool mayHaveMetZero(const Chunk& k) {
    for (int j = 0; j < k.inPlay; ++j) {
        if (!std::isfinite(k.a.vx[j]) || !std::isfinite(k.a.vy[j])) {
            return true;
        }
    }
    return false;
}

// Fills the places between those in play and the lost ones with copies of place 0.
void pad(Chunk& k) {
    if (k.inPlay == 0) {
        return;
    }
    for (double* a : {k.a.ax, k.a.ay, k.a.vx, k.a.vy, k.a.x, k.a.y, k.a.r, k.sum, k.w.closest,
                      k.w.closestTick}) {
        if (a != nullptr) {
            std::fill(a + k.inPlay, a + padded(k.inPlay, k.lanes), a[0]);
        }
    }
}

// Puts the asteroids that the last tick found at the limit with the lost ones, frozen from
// tick `from` on, as the guarded step leaves a lost asteroid.
void retire(Chunk& k, int from) {
    double* const arrays[] = {k.a.ax, k.a.ay, k.a.vx,      k.a.vy,          k.a.x,       k.a.y,
                              k.a.r,  k.sum,  k.w.closest, k.w.closestTick, k.w.lastTick};
    for (int j = 0; j < k.inPlay;) {
        const double closest =
            k.w.closest != nullptr ? k.w.closest[j] : std::numeric_limits<double>::infinity();
        if (!gone(k.a.r[j], closest, k.w)) {
            ++j;
            continue;
        }
        const int last = --k.inPlay;
        const int to = --k.lostAt;
        for (double* a : arrays) {
            if (a != nullptr) {
                std::swap(a[j], a[last]);
                a[to] = a[last];
            }
        }
        std::swap(k.slot[j], k.slot[last]);
        k.slot[to] = k.slot[last];
        k.from[to] = from;
    }
    pad(k);
}

// The asteroids in play through the block, the lost ones only adding their frozen distance to
// their sums. False when a tick met a zero distance: the chunk is then to be swept again from
// the block's start with the guard.
template <bool sum, int watch>
[[gnu::always_inline]] inline bool sweepInPlay(const Pullers* pullers, int len,
                                               const StepConstants c, Chunk& k) {
    const Arrays a = k.a;
    for (int t = 0; t < len; ++t) {
        const int n = padded(k.inPlay, k.lanes);
        const double tick = k.w.tick0 + t + 1;
        const bool looked = looksAt(k, t);
        const bool allInPlay =
            looked && k.fast
                ? tickInPlay<sum, watch, true>(pullers[t], c, n, a.ax, a.ay, a.vx, a.vy, a.x, a.y,
                                               a.r, k.sum, k.w, tick, &*k.fast, k.bins)
                : tickInPlay<sum, watch>(pullers[t], c, n, a.ax, a.ay, a.vx, a.vy, a.x, a.y, a.r,
                                         k.sum, k.w, tick);
        // A zero distance shows only in the tick after it, whose distances are then not looked
        // at: those of the ticks before are the guarded step's.
        if (!allInPlay && mayHaveMetZero(k)) {
            return false;
        }
        if (looked) {
            if (!k.fast) {
                binsOfValues(k.looks->bins, a.r, k.inPlay, k.bins);
            }
            lookInPlay(k);
        }
        if (!allInPlay) {
            retire(k, t + 1);
            k.placesKept = false;
        }
    }
    if (mayHaveMetZero(k)) {
        return false;
    }
    if constexpr (sum) {
        const int* __restrict from = k.from;
        double* __restrict total = k.sum;
        for (int t = 0; t < len; ++t) {
            for (int j = k.lostAt; j < k.end; ++j) {
                total[j] = t >= from[j] ? total[j] + a.r[j] : total[j];
            }
        }
    }
    return true;
}

// The block's sweep of one chunk: every place with the guard (and `stepped` marked), or the
// asteroids in play alone (false: a zero distance was met, nothing can be kept).
[[gnu::always_inline]] inline bool sweepChunk(const Pullers* pullers, int len,
                                              const StepConstants& c, Chunk& k,
                                              std::uint8_t* stepped) {
    const bool watch = k.w.closest != nullptr;
    const bool rules = k.w.inside > 0 || k.w.near > 0;
    if (stepped != nullptr) {
        if (watch) {
            k.sum != nullptr ? sweepEvery<true, true>(pullers, len, c, k, stepped)
                             : sweepEvery<false, true>(pullers, len, c, k, stepped);
        } else {
            k.sum != nullptr ? sweepEvery<true, false>(pullers, len, c, k, stepped)
                             : sweepEvery<false, false>(pullers, len, c, k, stepped);
        }
        return true;
    }
    if (watch && rules) {
        return k.sum != nullptr ? sweepInPlay<true, ruled>(pullers, len, c, k)
                                : sweepInPlay<false, ruled>(pullers, len, c, k);
    }
    if (watch) {
        return k.sum != nullptr ? sweepInPlay<true, watched>(pullers, len, c, k)
                                : sweepInPlay<false, watched>(pullers, len, c, k);
    }
    return k.sum != nullptr ? sweepInPlay<true, unwatched>(pullers, len, c, k)
                            : sweepInPlay<false, unwatched>(pullers, len, c, k);
}

// The same sweep built for each vector width, so that each can be asked for.
bool sweepBaseline(const Pullers* p, int len, const StepConstants& c, Chunk& k, std::uint8_t* s) {
    return sweepChunk(p, len, c, k, s);
}
#if ASTEROIDES_VECTOR_WIDTHS
[[gnu::target("avx2")]] bool sweep256(const Pullers* p, int len, const StepConstants& c, Chunk& k,
                                      std::uint8_t* s) {
    return sweepChunk(p, len, c, k, s);
}
[[gnu::target("avx512f")]] bool sweep512(const Pullers* p, int len, const StepConstants& c,
                                         Chunk& k, std::uint8_t* s) {
    return sweepChunk(p, len, c, k, s);
}
#endif

bool sweepOn(Vectors v, const Pullers* p, int len, const StepConstants& c, Chunk& k,
             std::uint8_t* stepped) {
    switch (v) {
#if ASTEROIDES_VECTOR_WIDTHS
        case Vectors::avx512:
            return sweep512(p, len, c, k, stepped);
        case Vectors::avx2:
            return sweep256(p, len, c, k, stepped);
#endif
        default:
            return sweepBaseline(p, len, c, k, stepped);
    }
}

}  // namespace

bool hasVectors(Vectors v) {
    switch (v) {
        case Vectors::widest:
        case Vectors::baseline:
            return true;
#if ASTEROIDES_VECTOR_WIDTHS
        case Vectors::avx512:
            return __builtin_cpu_supports("avx512f");
        case Vectors::avx2:
            return __builtin_cpu_supports("avx2");
#endif
        default:
            return false;
    }
}

// The width asked for where the processor has it, else its widest.
static Vectors widest(Vectors asked) {
    if (asked != Vectors::widest && hasVectors(asked)) {
        return asked;
    }
    for (const Vectors v : {Vectors::avx512, Vectors::avx2}) {
        if (hasVectors(v)) {
            return v;
        }
    }
    return Vectors::baseline;
}

static int blockFor(const EngineLayout& layout, int n) {
    if (layout.block > 0) {
        return layout.block;
    }
    return static_cast<int>(std::clamp<std::int64_t>(blockSteps / std::max(n, 1), 2048, 1 << 16));
}

// The processors of this process's mask, one for each worker, where there are as many as
// workers (the default count, or a mask made for the run); otherwise none, so that runs with
// fewer workers than processors, side by side, are not all put on the first few.
static std::vector<int> processorsFor(int threads) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) != threads) {
        return cpus;
    }
    for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(cpus.size()) < threads; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            cpus.push_back(cpu);
        }
    }
    return cpus;
}

static int chunkFor(const EngineLayout& layout, int n) {
    if (layout.chunk > 0) {
        return layout.chunk;
    }
    const int threads = std::max(1, layout.threads);
    const int share = (n + 4 * threads - 1) / (4 * threads);
    return std::clamp((share + 7) / 8 * 8, 64, 512);
}

Engine::Engine(State& s, int n, EngineLayout layout, Tracks* tracks, RemovalRules rules)
    : s_(s),
      tracks_(tracks != nullptr && !tracks->empty() ? tracks : nullptr),
      rules_(rules),
      n_(std::clamp(n, 0, s.capacity)),
      layout_{std::max(1, layout.threads), chunkFor(layout, n_), blockFor(layout, n_),
              widest(layout.vectors)},
      chunks_((n_ + layout_.chunk - 1) / layout_.chunk),
      // One for each worker and one for the caller.
      scratch_(layout_.threads + 1, Scratch(std::min(layout_.chunk, std::max(n_, 1)))) {
    const std::vector<int> processors = processorsFor(layout_.threads);
    workers_.reserve(layout_.threads);
    for (int k = 0; k < layout_.threads; ++k) {
        const int processor = processors.empty() ? -1 : processors[k];
        workers_.emplace_back(
            [this, k, processor](std::stop_token stop) { work(stop, k, processor); });
    }
}

// The jthreads are asked to stop and joined as workers_ goes, the first member to go; their
// wait on wake_ ends at the request. So also when a later thread cannot be started.
Engine::~Engine() = default;

void Engine::lookWith(const Looks& looks) {
    for (Scratch& scratch : scratch_) {
        scratch.total.resize(static_cast<std::size_t>(looks.rowLength()));
    }
}

bool Engine::advance(std::int64_t ticks, double* rsatSum,
                     const std::function<void(std::int64_t)>& progress, const Looks* looks,
                     const std::atomic<bool>* interrupt) {
    nextReport_ = Clock::now() + reportEvery;
    if (looks != nullptr) {
        lookWith(*looks);
    }
    std::int64_t done = 0;
    std::size_t mark = 0;
    // Whether this call has run anything yet: it always starts one block, so that a caller
    // that interrupts every call still gets on.
    bool started = false;
    if (unfinished_) {
        Unfinished u = *unfinished_;
        unfinished_.reset();
        done = u.done;
        mark = u.mark;
        if (u.block.ticks > 0) {
            u.block.interrupt = interrupt;
            const int through = handOut(u.block, progress, done, {}, u.chunksDone);
            if (through < chunks_) {
                unfinished_ = Unfinished{done, mark, u.block, through};
                return false;
            }
            done += u.block.ticks;
            started = true;
        }
    }
    while (done < ticks) {
        if (started && interrupt != nullptr && interrupt->load(std::memory_order_relaxed)) {
            unfinished_ = Unfinished{done, mark, Block{}, 0};
            return false;
        }
        const int len = static_cast<int>(std::min<std::int64_t>(ticks - done, layout_.block));
        Block block{len, rsatSum};
        block.interrupt = interrupt;
        marks_.clear();
        if (looks != nullptr) {
            block.looks = looks;
            block.firstMark = static_cast<int>(mark);
            for (; mark < looks->after.size() && looks->after[mark] <= done + len; ++mark) {
                marks_.push_back(static_cast<int>(looks->after[mark] - done - 1));
            }
        }
        if (const int through = runBlock(block, progress, done); through < chunks_) {
            unfinished_ = Unfinished{done, mark, block, through};
            return false;
        }
        done += len;
        started = true;
    }
    return true;
}

Engine::Bodies Engine::bodiesOf(const State& s) {
    return {{s.xjup, s.yjup, s.vxjup, s.vyjup, s.vxsun, s.vysun, s.xsun, s.ysun, s.sinjup, s.cosjup,
             s.dt, s.vdrift, s.rjup},
            s.msun,
            s.mjup};
}

void Engine::setBodies(State& s, const Bodies& b, bool readToo) {
    double* const at[] = {&s.xjup, &s.yjup,   &s.vxjup,  &s.vyjup, &s.vxsun,  &s.vysun, &s.xsun,
                          &s.ysun, &s.sinjup, &s.cosjup, &s.dt,    &s.vdrift, &s.rjup};
    const std::size_t fields = readToo ? std::size(at) : Bodies::written;
    for (std::size_t k = 0; k < fields; ++k) {
        *at[k] = b.at[k];
    }
    if (readToo) {
        s.msun = b.msun;
        s.mjup = b.mjup;
    }
}

// To the bit, so that a NaN or a signed zero is not taken for another value.
bool Engine::Bodies::operator==(const Bodies& o) const {
    return std::memcmp(at, o.at, sizeof at) == 0 && msun == o.msun && mjup == o.mjup;
}

void Engine::stepAhead(int ticks) {
    aheadFrom_ = bodiesOf(s_);
    setBodies(bodies_, aheadFrom_, true);
    ahead_.resize(static_cast<std::size_t>(ticks));
    for (int t = 0; t < ticks; ++t) {
        mvtjup(bodies_);
        ahead_[t] = pullers(bodies_);
    }
    aheadTo_ = bodiesOf(bodies_);
    aheadTicks_ = ticks;
}

int Engine::runBlock(const Block& block, const std::function<void(std::int64_t)>& progress,
                     std::int64_t doneBefore) {
    const int ticks = block.ticks;
    // The Sun and Jupiter feel no asteroid: their whole block can be stepped first, and the
    // next one while the workers take the asteroids through this one.
    if (aheadTicks_ == ticks && bodiesOf(s_) == aheadFrom_) {
        std::swap(pullers_, ahead_);
        // Only what the step writes: the workers read the masses and the time step meanwhile.
        setBodies(s_, aheadTo_, false);
    } else {
        pullers_.resize(static_cast<std::size_t>(ticks));
        for (int t = 0; t < ticks; ++t) {
            mvtjup(s_);
            pullers_[t] = pullers(s_);
        }
    }
    aheadTicks_ = 0;
    s_.nbtick += ticks;

    // Waking the workers costs tens of microseconds: a small block is quicker done here.
    if (chunks_ == 1 || static_cast<std::int64_t>(ticks) * n_ < inlineSteps) {
        const StepConstants c = stepConstants(s_);
        for (int k = 0; k < chunks_; ++k) {
            runChunk(k, block, c, layout_.threads);
        }
        return chunks_;
    }
    // The workers read none of the Sun's and Jupiter's fields of the state, which stepAhead
    // reads and leaves as they are.
    return handOut(block, progress, doneBefore, [&] { stepAhead(ticks); });
}

void Engine::forEachPiece(const std::function<void(int, int, int)>& task) {
    const Block block{0, nullptr, &task};
    if (chunks_ == 1 || n_ < inlineSteps) {
        for (int k = 0; k < chunks_; ++k) {
            runPiece(k, block, {}, layout_.threads);
        }
        return;
    }
    handOut(block, {}, 0);
}

void Engine::runPiece(int k, const Block& block, const StepConstants& c, int worker) {
    if (block.task != nullptr) {
        const int lo = 1 + k * layout_.chunk;
        (*block.task)(lo, std::min(n_ + 1, lo + layout_.chunk), worker);
    } else {
        runChunk(k, block, c, worker);
    }
}

int Engine::handOut(const Block& block, const std::function<void(std::int64_t)>& progress,
                    std::int64_t doneBefore, const std::function<void()>& meanwhile, int first) {
    std::unique_lock lock(mutex_);
    block_ = block;
    finishedChunks_ = first;
    ++generation_;
    ticket_ = generation_ << 32 | static_cast<std::uint64_t>(first);
    published_.store(generation_, std::memory_order_release);
    wake_.notify_all();
    if (meanwhile) {
        lock.unlock();
        meanwhile();
        lock.lock();
    }
    // The chunks that will be through: all of them, or those taken when the interrupt came.
    int through = chunks_;
    const auto allThrough = [&] { return finishedChunks_ == through; };
    while (!allThrough()) {
        if (through == chunks_ && block.interrupt != nullptr &&
            block.interrupt->load(std::memory_order_relaxed)) {
            // Closes the ticket: no chunk is taken after this, those taken are finished.
            std::uint64_t ticket = ticket_.load();
            while (!ticket_.compare_exchange_weak(
                ticket, generation_ << 32 | static_cast<std::uint64_t>(chunks_))) {
            }
            through = static_cast<int>(
                std::min<std::uint64_t>(ticket & 0xffffffff, static_cast<std::uint64_t>(chunks_)));
            continue;
        }
        // The workers tell only of the block's last chunk: an interruptible block is looked at
        // often enough that its caller answers within a few milliseconds.
        const Clock::time_point until = block.interrupt != nullptr
                                            ? std::min(nextReport_, Clock::now() + interruptPoll)
                                            : nextReport_;
        if (done_.wait_until(lock, until, allThrough)) {
            break;
        }
        if (Clock::now() < nextReport_) {
            continue;
        }
        nextReport_ = Clock::now() + reportEvery;
        if (progress) {
            const std::int64_t estimate =
                doneBefore + static_cast<std::int64_t>(block.ticks) * finishedChunks_ / chunks_;
            lock.unlock();
            progress(estimate);
            lock.lock();
        }
    }
    return through;
}

// Where a worker keeps its chunk during a block: the arrays of the state are each a block of
// pages of their own, so element i of every array sits at the same place in its page, and a
// load of one is then taken for a reload of a store just made to another (4K aliasing). Here
// they are 64-byte aligned and staggered by 256 bytes.
Engine::Scratch::Scratch(int chunk)
    : stride((chunk + 7) / 8 * 8 + 32),
      buffer(11 * stride + 8),
      slot(padded(chunk, widestLanes) + widestLanes),
      from(padded(chunk, widestLanes) + widestLanes),
      seen(chunk),
      // Read 16 at a time.
      bins(padded(chunk, 16)),
      prior(padded(chunk, 16)),
      moved(padded(chunk, 16) + 16) {}

double* Engine::Scratch::array(int k) {
    const auto at = reinterpret_cast<std::uintptr_t>(buffer.data());
    return reinterpret_cast<double*>((at + 63) / 64 * 64) + static_cast<std::size_t>(k) * stride;
}

void Engine::runChunk(int k, const Block& block, const StepConstants& c, int worker) {
    const int ticks = block.ticks;
    double* const rsatSum = block.rsatSum;
    Scratch& scratch = scratch_[worker];
    const int lo = 1 + k * layout_.chunk;
    const int count = std::min(n_ + 1 - lo, layout_.chunk);
    const bool watched = tracks_ != nullptr;
    // The state's arrays by their place in the scratch: the step's seven, the sums, the watch.
    double* const state[] = {s_.axsat.data(),
                             s_.aysat.data(),
                             s_.vxsat.data(),
                             s_.vysat.data(),
                             s_.xsat.data(),
                             s_.ysat.data(),
                             s_.rsat.data(),
                             rsatSum,
                             watched ? tracks_->closest.data() : nullptr,
                             watched ? tracks_->closestTick.data() : nullptr,
                             watched ? tracks_->lastTick.data() : nullptr};
    constexpr int arrays = std::size(state);
    std::uint8_t* const stepped = s_.stepped.data() + lo;
    // The run's tick before the block's first: the Sun and Jupiter have been stepped through it.
    const double tick0 = static_cast<double>(s_.nbtick - ticks);
    auto watchOf = [&](double* closest, double* closestTick, double* lastTick) {
        return watched
                   ? Watch{closest, closestTick, lastTick, rules_.inside, rules_.nearJupiter, tick0}
                   : Watch{};
    };
    // What each sweep below hands the caller's looks.
    const auto showLooks = [&](Chunk& in) {
        if (block.looks != nullptr) {
            const Looks& looks = *block.looks;
            in.looks = &looks;
            in.marks = marks_.data();
            in.markCount = static_cast<int>(marks_.size());
            in.firstMark = block.firstMark;
            in.rowLength = looks.rowLength();
            in.rows =
                looks.counts + static_cast<std::size_t>(worker) * looks.after.size() * in.rowLength;
            in.seen = scratch.seen.data();
            in.bins = scratch.bins.data();
            in.prior = scratch.prior.data();
            in.moved = scratch.moved.data();
            std::fill(scratch.total.begin(), scratch.total.end(), 0);
            in.total = scratch.total.data();
            // Asked on the worker, whose rounding is the one its sweeps use.
            in.fast = fastBins(looks.bins);
        }
    };
    // A block of a few ticks (snapshots close together) is swept in place: copying would cost
    // more than the aliasing it avoids.
    if (ticks < scratchTicks) {
        Chunk in{{state[0] + lo, state[1] + lo, state[2] + lo, state[3] + lo, state[4] + lo,
                  state[5] + lo, state[6] + lo},
                 rsatSum != nullptr ? rsatSum + lo : nullptr,
                 count,
                 count,
                 nullptr,
                 nullptr};
        if (watched) {
            in.w = watchOf(state[8] + lo, state[9] + lo, state[10] + lo);
        }
        showLooks(in);
        sweepOn(layout_.vectors, pullers_.data(), ticks, c, in, stepped);
        closeLooks(in);
        return;
    }

    // In the scratch the asteroids in play come first, in their order, the lost ones at the end:
    // the sweep then takes only the first ones, and what it leaves goes back to its place.
    const Watch rules = watchOf(nullptr, nullptr, nullptr);
    auto inPlayNow = [&](int i) {
        return !gone(s_.rsat[i], watched ? tracks_->closest[i] : 0.0, rules);
    };
    int* const slot = scratch.slot.data();
    int* const from = scratch.from.data();
    int inPlay = 0;
    for (int j = 0; j < count; ++j) {
        if (inPlayNow(lo + j)) {
            slot[inPlay++] = j;
        }
    }
    // Room for a whole vector of copies between the two, however many are lost in the block.
    const int end = padded(count, widestLanes) + widestLanes;
    int lostAt = end - (count - inPlay);
    for (int j = 0, back = lostAt; j < count; ++j) {
        if (!inPlayNow(lo + j)) {
            from[back] = 0;
            slot[back++] = j;
        }
    }
    Chunk in{{scratch.array(0), scratch.array(1), scratch.array(2), scratch.array(3),
              scratch.array(4), scratch.array(5), scratch.array(6)},
             rsatSum != nullptr ? scratch.array(7) : nullptr,
             count,
             inPlay,
             from,
             slot};
    in.lostAt = lostAt;
    in.end = end;
    in.lanes = layout_.vectors == Vectors::avx512 ? 8 : layout_.vectors == Vectors::avx2 ? 4 : 2;
    if (watched) {
        in.w = watchOf(scratch.array(8), scratch.array(9), scratch.array(10));
    }
    showLooks(in);
    // The places that hold an asteroid: those in play and the lost ones.
    const auto eachPlace = [&](auto&& f) {
        for (int j = 0; j < in.inPlay; ++j) {
            f(j);
        }
        for (int j = in.lostAt; j < in.end; ++j) {
            f(j);
        }
    };
    const auto copyIn = [&] {
        for (int a = 0; a < arrays; ++a) {
            if (state[a] != nullptr) {
                const double* src = state[a] + lo;
                double* dst = scratch.array(a);
                eachPlace([&](int j) { dst[j] = src[slot[j]]; });
            }
        }
    };
    copyIn();
    pad(in);
    if (sweepOn(layout_.vectors, pullers_.data(), ticks, c, in, nullptr)) {
        // In play at the start of the block's last tick: not lost before it.
        eachPlace([&](int j) { stepped[slot[j]] = j < in.inPlay || from[j] >= ticks; });
        if (watched) {
            // The last tick that advanced each one: the block's last for those still in play,
            // the tick before the one it was found lost in for those lost during it.
            double* lastTick = in.w.lastTick;
            eachPlace([&](int j) {
                lastTick[j] = j < in.inPlay ? tick0 + ticks
                              : from[j] > 0 ? tick0 + from[j]
                                            : lastTick[j];
            });
        }
    } else {
        // A zero distance, which is left to the guarded step: the whole block again from the
        // state, which still holds its start, every place in its order.
        in.inPlay = count;
        in.lostAt = in.end = count;
        std::iota(slot, slot + count, 0);
        copyIn();
        sweepOn(layout_.vectors, pullers_.data(), ticks, c, in, stepped);
    }
    for (int a = 0; a < arrays; ++a) {
        if (state[a] != nullptr) {
            const double* src = scratch.array(a);
            double* dst = state[a] + lo;
            eachPlace([&](int j) { dst[slot[j]] = src[j]; });
        }
    }
    closeLooks(in);
}

void Engine::work(std::stop_token stop, int worker, int processor) {
    if (processor >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(processor, &set);
        // Where the system refuses, the worker runs wherever it is put.
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    }
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        lock.unlock();
        const Clock::time_point until = Clock::now() + spinFor;
        while (published_.load(std::memory_order_acquire) == seen && !stop.stop_requested() &&
               Clock::now() < until) {
#if defined(__x86_64__)
            __builtin_ia32_pause();
#endif
        }
        lock.lock();
        if (!wake_.wait(lock, stop, [&] { return generation_ != seen; })) {
            return;  // asked to stop
        }
        seen = generation_;
        const Block block = block_;
        const StepConstants c = stepConstants(s_);
        lock.unlock();
        const std::uint64_t mine = seen << 32;
        std::uint64_t ticket = ticket_.load();
        while ((ticket >> 32) == (seen & 0xffffffff) &&
               (ticket & 0xffffffff) < static_cast<std::uint64_t>(chunks_)) {
            if (!ticket_.compare_exchange_weak(ticket, ticket + 1)) {
                continue;  // another worker took it; `ticket` is now the next
            }
            runPiece(static_cast<int>(ticket - mine), block, c, worker);
            if (finishedChunks_.fetch_add(1) + 1 == chunks_) {
                // Under the lock, so that the caller cannot miss it between its test and its wait.
                std::lock_guard done(mutex_);
                done_.notify_one();
            }
            ticket = ticket_.load();
        }
        lock.lock();
    }
}

}  // namespace sim
