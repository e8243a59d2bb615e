// SPDX-License-Identifier: GPL-3.0-or-later
// A laboratory run's snapshots, kept compact.
#include "lab/snapshotlog.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace lab {

namespace {

// Packs each snapshot into a row of fixed size inside blocks allocated as they are needed. The
// asteroid count sets the width of the stored counts, and so the row size that add, the readers
// and bytesFor share. add fills a row first and raises size_ afterwards, so a reader must take its
// k below a size() it has seen; the readers do not check it.
std::size_t countBytesFor(int count) {
    return count <= std::numeric_limits<std::uint16_t>::max() ? sizeof(std::uint16_t)
                                                              : sizeof(std::uint32_t);
}

// The 2 is for the left and unbound counts. With 20 bins, 50000 asteroids take 16 + 22 * 2 = 60
// bytes a row, and 100000 take 16 + 22 * 4 = 104.
std::size_t rowBytesFor(int bins, int count, std::size_t head) {
    return head + (2 + static_cast<std::size_t>(bins)) * countBytesFor(count);
}

}  // namespace

SnapshotLog::SnapshotLog(int bins, int count, std::size_t most)
    : bins_(bins),
      most_(most),
      countBytes_(countBytesFor(count)),
      rowBytes_(rowBytesFor(bins, count, headBytes)),
      blocks_((most + rowsPerBlock - 1) / rowsPerBlock) {}

std::uint64_t SnapshotLog::bytesFor(int bins, int count, std::int64_t snapshots) {
    // A negative number of snapshots counts as none. 5000 snapshots are reckoned as two blocks,
    // 8192 rows.
    const auto rows = static_cast<std::uint64_t>(std::max<std::int64_t>(snapshots, 0));
    const std::uint64_t blocks = (rows + rowsPerBlock - 1) / rowsPerBlock;
    // Whole blocks, and the table of them.
    return blocks * rowsPerBlock * rowBytesFor(bins, count, headBytes) +
           blocks * sizeof(std::unique_ptr<std::byte[]>);
}

void SnapshotLog::add(const science::Snapshot& snap) {
    // Relaxed is enough: the adding thread is the only one that writes size_.
    const std::size_t k = size_.load(std::memory_order_relaxed);
    // Checked before anything is written, since a snapshot with more bins would run into the next
    // row.
    if (k >= most_ || snap.bins.size() != static_cast<std::size_t>(bins_)) {
        throw std::length_error("a snapshot beyond the log's room or of other bins");
    }
    std::unique_ptr<std::byte[]>& block = blocks_[k / rowsPerBlock];
    if (!block) {
        // Left uninitialised: the pages of rows not yet added are not touched.
        block = std::make_unique_for_overwrite<std::byte[]>(rowsPerBlock * rowBytes_);
    }
    std::byte* at = block.get() + (k % rowsPerBlock) * rowBytes_;
    // Copied bytewise because rows are packed: at 60 bytes a row, the second one's tick is not
    // aligned for a 64-bit access.
    std::memcpy(at, &snap.tick, sizeof snap.tick);
    std::memcpy(at + sizeof snap.tick, &snap.revolutions, sizeof snap.revolutions);
    at += headBytes;
    auto put = [&](int value) {
        // Every count is one of the run's asteroids, which the width was chosen to hold.
        if (countBytes_ == sizeof(std::uint16_t)) {
            const auto v = static_cast<std::uint16_t>(value);
            std::memcpy(at, &v, sizeof v);
        } else {
            const auto v = static_cast<std::uint32_t>(value);
            std::memcpy(at, &v, sizeof v);
        }
        at += countBytes_;
    };
    // This order is the one the readers index by: 0 for left, 1 for unbound, 2 + b for bin b.
    put(snap.left);
    put(snap.unbound);
    for (const int n : snap.bins) {
        put(n);
    }
    // Pairs with the acquire in size(): a reader that sees k + 1 also sees the row and its block's
    // pointer. If the allocation throws, this is not reached and the log keeps its former size.
    size_.store(k + 1, std::memory_order_release);
}

// `counts` points past the row's head, and `i` counts stored values, not bytes.
int SnapshotLog::read(const std::byte* counts, int i) const {
    const std::byte* at = counts + static_cast<std::size_t>(i) * countBytes_;
    if (countBytes_ == sizeof(std::uint16_t)) {
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return static_cast<int>(v);
}

std::int64_t SnapshotLog::tick(std::size_t k) const {
    std::int64_t t;
    std::memcpy(&t, row(k), sizeof t);
    return t;
}

double SnapshotLog::revolutions(std::size_t k) const {
    double r;
    std::memcpy(&r, row(k) + sizeof(std::int64_t), sizeof r);
    return r;
}

// Rebuilds the vector of bins at each call; count() reads a single bin without that allocation.
science::Snapshot SnapshotLog::at(std::size_t k) const {
    const std::byte* counts = row(k) + headBytes;
    science::Snapshot snap{tick(k), revolutions(k), read(counts, 0), read(counts, 1), {}};
    snap.bins.resize(static_cast<std::size_t>(bins_));
    for (int b = 0; b < bins_; ++b) {
        snap.bins[static_cast<std::size_t>(b)] = read(counts, 2 + b);
    }
    return snap;
}

}  // namespace lab
