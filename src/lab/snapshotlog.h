// SPDX-License-Identifier: GPL-3.0-or-later
// Every snapshot of a laboratory run, for its saves and its heat map, in what a saved row
// needs: the tick, the revolutions, and the counts in two bytes each where the run has too few
// asteroids to need four. A run that goes on for hours takes hundreds of thousands of
// snapshots, which as the science library's snapshots (each with its own vector) took four
// times as much.
//
// One thread adds snapshots while others read those already added: the snapshots are kept in
// blocks that never move, and a snapshot is counted in size() only once it is whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "science/output.h"

namespace lab {

class SnapshotLog {
  public:
    // For up to `most` snapshots of `bins` bins, of a run of `count` asteroids.
    SnapshotLog(int bins, int count, std::size_t most);

    // The bytes the log takes once it holds `snapshots` of them, for the memory reckoning.
    static std::uint64_t bytesFor(int bins, int count, std::int64_t snapshots);

    // On the run's thread only. Past `most` snapshots, or with a snapshot of other bins, throws
    // std::length_error; std::bad_alloc when a new block cannot be had.
    void add(const science::Snapshot& snap);

    // The snapshots whole so far, those that any thread may read.
    std::size_t size() const { return size_.load(std::memory_order_acquire); }
    int bins() const { return bins_; }

    std::int64_t tick(std::size_t k) const;
    double revolutions(std::size_t k) const;
    // Bin b of snapshot k.
    int count(std::size_t k, int b) const { return read(row(k) + headBytes, 2 + b); }
    // Snapshot k as the science library writes its row.
    science::Snapshot at(std::size_t k) const;

  private:
    // A row: the tick and the revolutions, then the asteroids left and unbound and the bins.
    static constexpr std::size_t headBytes = sizeof(std::int64_t) + sizeof(double);
    static constexpr std::size_t rowsPerBlock = 4096;

    const std::byte* row(std::size_t k) const {
        return blocks_[k / rowsPerBlock].get() + (k % rowsPerBlock) * rowBytes_;
    }
    int read(const std::byte* counts, int i) const;

    int bins_;
    std::size_t most_;
    std::size_t countBytes_;  // 2 or 4
    std::size_t rowBytes_;
    // As many as `most` snapshots need, made null: a block is allocated once its first row is
    // added, so that the vector never grows under a reader.
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::atomic<std::size_t> size_{0};
};

}  // namespace lab
