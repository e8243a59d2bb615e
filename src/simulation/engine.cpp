// SPDX-License-Identifier: GPL-3.0-or-later
// The blocked sweep and its pool of workers.
#include "simulation/engine.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "simulation/run.h"

namespace sim {

using namespace std::chrono_literals;
static constexpr auto reportEvery = 200ms;
// Asteroid-steps in a block below which the calling thread does it alone.
static constexpr std::int64_t inlineSteps = 1 << 14;
// Ticks in a block from which a chunk is worth copying into a worker's scratch.
static constexpr int scratchTicks = 8;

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

template <bool sum>
[[gnu::always_inline]] inline void sweepBlock(const Pullers* pullers, int len,
                                              const StepConstants c, int lo, int hi, Arrays a,
                                              std::uint8_t* __restrict stepped, double* rsatSum) {
    sweep<sum>(pullers, len - 1, c, lo, hi, a.ax, a.ay, a.vx, a.vy, a.x, a.y, a.r, rsatSum);
    // The tick's sweep marks which asteroids its step advanced. Only the block's last tick can
    // be seen from outside, and a loss is final, so one pass before that tick will do.
    for (int i = lo; i < hi; ++i) {
        stepped[i] = a.r[i] < lostDistance;
    }
    sweep<sum>(pullers + len - 1, 1, c, lo, hi, a.ax, a.ay, a.vx, a.vy, a.x, a.y, a.r, rsatSum);
}

// The clones are picked at load time; without FMA contraction they give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
[[gnu::target_clones("avx512f", "avx2", "default")]]
#endif
void advanceChunk(const Pullers* pullers, int len, const StepConstants c, int lo, int hi,
                  Arrays a, std::uint8_t* stepped, double* rsatSum) {
    if (rsatSum != nullptr) {
        sweepBlock<true>(pullers, len, c, lo, hi, a, stepped, rsatSum);
    } else {
        sweepBlock<false>(pullers, len, c, lo, hi, a, stepped, nullptr);
    }
}

}  // namespace

static int chunkFor(const EngineLayout& layout, int n) {
    if (layout.chunk > 0) {
        return layout.chunk;
    }
    const int threads = std::max(1, layout.threads);
    const int share = (n + 4 * threads - 1) / (4 * threads);
    return std::clamp((share + 7) / 8 * 8, 64, 512);
}

Engine::Engine(State& s, int n, EngineLayout layout)
    : s_(s),
      n_(std::clamp(n, 0, s.capacity)),
      layout_{std::max(1, layout.threads), chunkFor(layout, n_), std::max(1, layout.block)},
      chunks_((n_ + layout_.chunk - 1) / layout_.chunk),
      // One for each worker and one for the caller.
      scratch_(layout_.threads + 1, Scratch(std::min(layout_.chunk, std::max(n_, 1)))) {
    workers_.reserve(layout_.threads);
    for (int k = 0; k < layout_.threads; ++k) {
        workers_.emplace_back([this, k](std::stop_token stop) { work(stop, k); });
    }
}

// The jthreads are asked to stop and joined as workers_ goes, the first member to go; their
// wait on wake_ ends at the request. So also when a later thread cannot be started.
Engine::~Engine() = default;

void Engine::advance(std::int64_t ticks, double* rsatSum,
                     const std::function<void(std::int64_t)>& progress) {
    nextReport_ = Clock::now() + reportEvery;
    for (std::int64_t done = 0; done < ticks;) {
        const int len = static_cast<int>(std::min<std::int64_t>(ticks - done, layout_.block));
        runBlock(len, rsatSum, progress, done);
        done += len;
    }
}

void Engine::runBlock(int ticks, double* rsatSum, const std::function<void(std::int64_t)>& progress,
                      std::int64_t doneBefore) {
    // The Sun and Jupiter feel no asteroid: their whole block can be stepped first.
    pullers_.resize(static_cast<std::size_t>(ticks));
    for (int t = 0; t < ticks; ++t) {
        mvtjup(s_);
        pullers_[t] = pullers(s_);
    }
    s_.nbtick += ticks;

    // Waking the workers costs tens of microseconds: a small block is quicker done here.
    if (chunks_ == 1 || static_cast<std::int64_t>(ticks) * n_ < inlineSteps) {
        const StepConstants c = stepConstants(s_);
        for (int k = 0; k < chunks_; ++k) {
            runChunk(k, ticks, c, rsatSum, scratch_.back());
        }
        return;
    }

    std::unique_lock lock(mutex_);
    block_ = {ticks, rsatSum};
    nextChunk_ = 0;
    finishedChunks_ = 0;
    ++generation_;
    wake_.notify_all();
    while (!done_.wait_until(lock, nextReport_, [this] { return finishedChunks_ == chunks_; })) {
        nextReport_ = Clock::now() + reportEvery;
        if (progress) {
            const std::int64_t estimate =
                doneBefore + static_cast<std::int64_t>(ticks) * finishedChunks_ / chunks_;
            lock.unlock();
            progress(estimate);
            lock.lock();
        }
    }
}

// Where a worker keeps its chunk during a block: the arrays of the state are each a block of
// pages of their own, so element i of every array sits at the same place in its page, and a
// load of one is then taken for a reload of a store just made to another (4K aliasing). Here
// they are 64-byte aligned and staggered by 256 bytes.
Engine::Scratch::Scratch(int chunk) : stride((chunk + 7) / 8 * 8 + 32), buffer(8 * stride + 8) {}

double* Engine::Scratch::array(int k) {
    const auto at = reinterpret_cast<std::uintptr_t>(buffer.data());
    return reinterpret_cast<double*>((at + 63) / 64 * 64) + static_cast<std::size_t>(k) * stride;
}

void Engine::runChunk(int k, int ticks, const StepConstants& c, double* rsatSum, Scratch& scratch) {
    const int lo = 1 + k * layout_.chunk;
    const int count = std::min(n_ + 1 - lo, layout_.chunk);
    double* const state[] = {s_.axsat.data(), s_.aysat.data(), s_.vxsat.data(), s_.vysat.data(),
                             s_.xsat.data(),  s_.ysat.data(),  s_.rsat.data(),  rsatSum};
    // A block of a few ticks (snapshots close together) is swept in place: copying would cost
    // more than the aliasing it avoids.
    if (ticks < scratchTicks) {
        advanceChunk(pullers_.data(), ticks, c, lo, lo + count,
                     {state[0], state[1], state[2], state[3], state[4], state[5], state[6]},
                     s_.stepped.data(), rsatSum);
        return;
    }
    const int arrays = rsatSum != nullptr ? 8 : 7;
    for (int a = 0; a < arrays; ++a) {
        std::copy_n(state[a] + lo, count, scratch.array(a));
    }
    advanceChunk(pullers_.data(), ticks, c, 0, count,
                 {scratch.array(0), scratch.array(1), scratch.array(2), scratch.array(3),
                  scratch.array(4), scratch.array(5), scratch.array(6)},
                 s_.stepped.data() + lo, rsatSum != nullptr ? scratch.array(7) : nullptr);
    for (int a = 0; a < arrays; ++a) {
        std::copy_n(scratch.array(a), count, state[a] + lo);
    }
}

void Engine::work(std::stop_token stop, int worker) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!wake_.wait(lock, stop, [&] { return generation_ != seen; })) {
            return;  // asked to stop
        }
        seen = generation_;
        const Block block = block_;
        const StepConstants c = stepConstants(s_);
        while (nextChunk_ < chunks_) {
            const int k = nextChunk_++;
            lock.unlock();
            runChunk(k, block.ticks, c, block.rsatSum, scratch_[worker]);
            lock.lock();
            if (++finishedChunks_ == chunks_) {
                done_.notify_one();
            }
        }
    }
}

}  // namespace sim
