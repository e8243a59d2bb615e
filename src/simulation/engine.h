// SPDX-License-Identifier: GPL-3.0-or-later
// The batch program's way through many ticks: every core, and each asteroid kept in the cache
// for many ticks at a time. Gives the same state, to the bit, as that many calls of tick.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "simulation/bins.h"
#include "simulation/state.h"
#include "simulation/step.h"
#include "simulation/tracks.h"

namespace sim {

// The vectors the asteroid sweeps run on: the processor's widest, or one width asked for (to
// check or time each one on a processor that has several).
enum class Vectors { widest, avx512, avx2, baseline };

// Whether this processor, and this build, can run sweeps on `v`.
bool hasVectors(Vectors v);

// How the work is cut up. None of it changes the results.
struct EngineLayout {
    int threads = 1;  // workers, 1 or more
    // Asteroids a worker takes through a block at a time; 0: 512, whose 7 arrays fit in the
    // first-level cache, or fewer (64 at least) so that every worker gets four chunks.
    int chunk = 0;
    // Most ticks whose Sun and Jupiter are computed ahead; 0: 2048, or more for few asteroids,
    // so that the workers' waits between blocks stay small beside the blocks.
    int block = 0;
    Vectors vectors = Vectors::widest;  // the widest where the processor lacks the one asked
};

// The histograms of the distances that a caller asks for at chosen ticks of a call of advance,
// counted while each chunk of the asteroids is still in a worker's cache: a snapshot's
// histogram at many ticks of a block without a pass of its own over the whole state for each.
// The bins are found in the tick's own sweep, and from one of those ticks to the next only the
// few asteroids whose bin changed are counted again.
struct Looks {
    // Ticks of the call, counted from 1, rising, none beyond the call's.
    std::vector<std::int64_t> after;
    Bins bins;
    // Rows of bins.count() + 2 ints, one for each worker (0..threads, as in forEachPiece) and
    // tick of `after`, at counts + (worker * after.size() + mark) * rowLength(), zero before
    // the call. Each row gains the changes since the tick before: summed over the workers and
    // over the marks up to one, the rows give the asteroids that tick advanced (those in play
    // at its start, as `stepped` marks them) in each bin, those in none, and all of them.
    int* counts = nullptr;
    int rowLength() const { return bins.count() + 2; }
};

// The processors this process may run on (all online ones unless it is pinned), at least 1.
int usableProcessors();
// The processors online, at least 1.
int onlineProcessors();

// A small pool of std::jthreads, rather than OpenMP, so that the calling thread stays free to
// draw the progress line while the workers run, and so that no runtime beyond the standard
// library is needed. The workers take chunks from a shared counter, so a busy core slows only
// the chunks it holds. Where the process may run on as many processors as there are workers,
// each worker keeps to one of them: left to itself the system was seen putting two on one
// processor after a block's wake-up while another stayed idle for tens of milliseconds.
class Engine {
  public:
    // For asteroids 1..n of `s`, which the engine reads and writes only inside advance().
    // With `tracks` (not empty), the sweep also keeps each asteroid's closest approach to
    // Jupiter and the last tick that advanced it, and removes by `rules` as well as at the
    // limit; without, the sweep is the same as before either existed, to the bit.
    Engine(State& s, int n, EngineLayout layout, Tracks* tracks = nullptr, RemovalRules rules = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs `ticks` ticks. Afterwards the Sun, Jupiter, the asteroids, nbtick and `stepped` are
    // as `ticks` calls of tick would leave them. Asteroids are massless, so the Sun and Jupiter
    // are stepped first for a block of ticks, then each chunk of asteroids goes through the
    // whole block while it is in the cache.
    //
    // If `rsatSum` is given, rsatSum[i] gains asteroid i's rsat after each of these ticks; a
    // caller that wants a sum over a window of ticks splits its calls at the window's start.
    // `progress`, if given, is called on the calling thread every few tenths of a second with
    // the ticks done so far in this call (an estimate inside a block). With `looks`, the caller
    // is shown the asteroids at its ticks as they are swept.
    //
    // With `interrupt`, a caller that must answer quickly can stop a long call: once it reads
    // true, the workers take no further chunk and the call returns false as soon as those under
    // way are done (a few milliseconds), without starting another block. The asteroids may
    // then stand partly through a block, the Sun, Jupiter and nbtick at its end: the state is
    // not to be read, nor forEachPiece called, until a call with the same `ticks`, `rsatSum`
    // and `looks` has returned true; that call goes on where this one stopped, so that the
    // state is the one an uninterrupted call leaves, to the bit. True once all `ticks` are run.
    bool advance(std::int64_t ticks, double* rsatSum = nullptr,
                 const std::function<void(std::int64_t)>& progress = {},
                 const Looks* looks = nullptr, const std::atomic<bool>* interrupt = nullptr);

    // Calls task(lo, hi, worker) for pieces lo..hi-1 that together cover asteroids 1..n, on the
    // workers, and returns when all are done: for work on the state between two calls of
    // advance, as counting a snapshot's histogram. `worker` is 0..threads (the calling thread
    // counts as the last), one piece at a time each, so that a task may keep counts of its own
    // for each worker and add them up afterwards.
    void forEachPiece(const std::function<void(int lo, int hi, int worker)>& task);

    // The layout in use: the sizes settled, the width one the processor has.
    const EngineLayout& layout() const { return layout_; }

  private:
    // What the workers are handed: a block of ticks, or a task over pieces of the asteroids.
    struct Block {
        int ticks = 0;
        double* rsatSum = nullptr;
        const std::function<void(int, int, int)>* task = nullptr;
        // The looks at ticks marks_ of the block, the first of them the call's firstMark.
        const Looks* looks = nullptr;
        int firstMark = 0;
        const std::atomic<bool>* interrupt = nullptr;
    };
    // The chunks through the block: all of them unless interrupted.
    int runBlock(const Block& block, const std::function<void(std::int64_t)>& progress,
                 std::int64_t doneBefore);
    // Hands `block` out to the workers from chunk `first` on and waits for them, running
    // `meanwhile` first if given. Returns the chunks done, all of them unless interrupted.
    int handOut(const Block& block, const std::function<void(std::int64_t)>& progress,
                std::int64_t doneBefore, const std::function<void()>& meanwhile = {},
                int first = 0);
    // What the Sun-Jupiter step reads and writes of the state.
    struct Bodies {
        static constexpr int written = 10;  // the first ones of `at`; the rest it only reads
        double at[13];
        int msun, mjup;
        bool operator==(const Bodies& o) const;
    };
    static Bodies bodiesOf(const State& s);
    static void setBodies(State& s, const Bodies& b, bool readToo);
    // The next block's Sun and Jupiter, stepped while the workers run this one.
    void stepAhead(int ticks);
    void runPiece(int k, const Block& block, const StepConstants& c, int worker);
    struct Scratch {
        explicit Scratch(int chunk);
        double* array(int k);  // k = 0..10: the step's seven arrays, the sums, the watch's three
        std::size_t stride;    // doubles from one array to the next
        std::vector<double> buffer;
        std::vector<int> slot;     // the asteroid at each place, counted from the chunk's first
        std::vector<int> from;     // the tick of the block from which the one there is lost
        std::vector<double> seen;  // the distances a look is shown, gathered
        // The bins of a look and of the one before, the chunk's counts, the places that
        // changed bin.
        std::vector<int> bins, prior, total, moved;
    };
    void runChunk(int k, const Block& block, const StepConstants& c, int worker);
    // Readies the workers' scratch for the histograms of `looks`.
    void lookWith(const Looks& looks);
    void work(std::stop_token stop, int worker, int processor);
    using Clock = std::chrono::steady_clock;

    State& s_;
    Tracks* tracks_;  // null: nothing watched
    RemovalRules rules_;
    int n_;
    EngineLayout layout_;           // with its sizes settled and `widest` made a width
    int chunks_;                    // pieces of 1..n of layout_.chunk asteroids
    std::vector<Pullers> pullers_;  // the Sun and Jupiter after each tick of the block
    std::vector<int> marks_;        // the block's ticks looked at, from 0
    // The Sun and Jupiter stepped ahead through a block as long as the last one, from
    // aheadFrom_ to aheadTo_, for the next block if it starts there and is as long; a block
    // of a few thousand ticks takes them about a tenth of a millisecond, which every worker
    // would otherwise wait for.
    std::vector<Pullers> ahead_;
    int aheadTicks_ = 0;  // 0: none
    Bodies aheadFrom_{}, aheadTo_{};
    State bodies_{0};               // where they are stepped
    std::vector<Scratch> scratch_;  // the chunk in the cache, for each worker then the caller

    std::mutex mutex_;
    std::condition_variable_any wake_;  // a new block for the workers, or a stop request
    std::condition_variable done_;      // a chunk finished, for the caller
    std::uint64_t generation_ = 0;      // blocks handed out so far
    // The same, read without the lock by workers that wait a little before they sleep.
    std::atomic<std::uint64_t> published_{0};
    Block block_;
    // The block's number (its low 32 bits) above the next chunk to take, taken without the lock
    // by a compare-and-swap that fails for a worker still on the block before: chunks of a tick
    // take microseconds, which a lock handed from worker to worker would mostly spend.
    std::atomic<std::uint64_t> ticket_{0};
    std::atomic<int> finishedChunks_{0};
    Clock::time_point nextReport_;  // of progress to the caller
    // Where an interrupted call stopped: the ticks of its blocks done, and the block under way
    // (with the chunks through it), if it stopped inside one; marks_ are still that block's.
    struct Unfinished {
        std::int64_t done = 0;
        std::size_t mark = 0;  // the call's first look after the block
        Block block;           // its ticks 0: stopped between two blocks
        int chunksDone = 0;
    };
    std::optional<Unfinished> unfinished_;
    std::vector<std::jthread> workers_;  // last, so that they stop before the rest goes
};

}  // namespace sim
