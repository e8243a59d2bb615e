// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshot rows and the state files' contents.
#include "science/output.h"

#include <charconv>
#include <chrono>
#include <vector>

#include "numbers/numtext.h"
#include "simulation/run.h"

namespace science {

// Rows are flushed at least every tenth of a second, so that an output that has gone (a full
// disk, a closed pipe) ends the run at once, not hours later, and a reader sees rows as they
// come; a flush per row would cost a system call per row, as much as a small run's ticks.
static bool put(std::FILE* out, const std::string& text) {
    using Clock = std::chrono::steady_clock;
    // One deadline serves every call, whatever stream `out` is. Its default value is the clock's
    // epoch, which lets the first call through to the flush.
    static Clock::time_point nextFlush;  // the first row is flushed
    if (std::fputs(text.c_str(), out) < 0) {
        return false;
    }
    // The clock is read only once the text has gone into the stream's buffer, so a call that fails
    // at once never moves the deadline.
    const Clock::time_point now = Clock::now();
    // True here means only that the stream took the text: a write error on buffered rows may show
    // up only at a later call, when the buffer is flushed.
    if (now < nextFlush) {
        return true;
    }
    // Counted from this flush rather than from the old deadline, so a long pause between rows is
    // followed by one flush, not by several to catch up.
    nextFlush = now + std::chrono::milliseconds(100);
    return std::fflush(out) == 0;
}

// The tick and the revolutions come from the state, the other numbers from a single count of
// asteroids 1..n, whose bins are moved into the snapshot rather than copied.
Snapshot takeSnapshot(const sim::State& s, int n, Measure measure, const Bins& bins,
                      const MeanDistance* means, sim::Engine* engine) {
    Counted c = countAsteroids(s, n, measure, bins, means, engine);
    return {s.nbtick, sim::revolutions(s), c.left, c.unbound, std::move(c.bins)};
}

// The order here, and the condition for `unbound`, must stay in step with rowText, which writes
// the values without looking at these columns. With 4 bins there are 7 columns, or 8 for the
// semi-major axis.
std::vector<Column> snapshotColumns(const Rows& rows) {
    std::vector<Column> columns = {
        {"tick", "int64", "", "time steps of dt run since the set-up"},
        {"revolutions", "float64", "", "Jupiter's revolutions since the set-up, tick dt / period"},
        {"left", "int64", "ct",
         "asteroids still in play; one found 1500 or more from the Sun is lost"},
    };
    if (rows.measure == Measure::semiMajorAxis) {
        columns.push_back(
            {"unbound", "int64", "ct", "asteroids in play whose orbit about the Sun is not bound"});
    }
    // Only the descriptions depend on this choice; the bins' names come from `Bins` whatever the
    // measure.
    const char* what = rows.measure == Measure::distance ? "distance from the Sun"
                       : rows.measure == Measure::meanDistance
                           ? "mean distance from the Sun over the mean-over ticks before"
                           : "osculating semi-major axis about the Sun";
    const Bins& b = rows.bins;
    for (int k = 0; k < b.count(); ++k) {
        // Both ends named in the description belong to the bin, hence the - 1: an edge of 100 with
        // a width of 50 reads "100 to 149". The std::string around the first literal is needed
        // because two character pointers cannot be added.
        columns.push_back({b.name(k), "int64", "ct",
                           std::string("asteroids whose ") + what +
                               ", rounded to the nearest whole number (halves to even), is " +
                               std::to_string(b.edge(k)) + " to " +
                               std::to_string(b.edge(k) + b.width - 1) + " pixels"});
    }
    return columns;
}

// The empty text for json is what writeHeader takes as nothing to write.
std::string headerText(const Rows& rows, const RunInfo& run) {
    if (rows.format == Format::json) {
        return "";
    }
    const std::vector<Column> columns = snapshotColumns(rows);
    if (rows.format == Format::ecsv) {
        return ecsvHeader(columns, run);
    }
    std::string line;
    for (const Column& c : columns) {
        // An empty line marks the first column, which works because that column's name, "tick", is
        // not empty.
        line += (line.empty() ? "" : ",") + c.name;
    }
    return line + '\n';
}

// For json this succeeds without touching the stream, so a stream that has failed is first noticed
// at a row.
bool writeHeader(std::FILE* out, const Rows& rows, const RunInfo& run) {
    const std::string text = headerText(rows, run);
    return text.empty() || put(out, text);
}

// Builds both layouts in one pass, each separator being either a comma or the next json key. Tick
// 100, 0.5 revolutions, 9 left and bins 4 and 5 give 100,0.500000,9,4,5 in csv and ecsv, and
// {"tick":100,"revolutions":0.500000,"left":9,"bins":[4,5]} in json.
std::string rowText(const Rows& rows, const Snapshot& snap) {
    const bool csv = rows.format != Format::json;
    std::string line = csv ? "" : "{\"tick\":";
    line += std::to_string(snap.tick);
    line += csv ? "," : ",\"revolutions\":";
    line += numbers::formatFixed(snap.revolutions, 6, ".");
    line += csv ? "," : ",\"left\":";
    line += std::to_string(snap.left);
    // The same test as in snapshotColumns; if only one of them changed, every bin would stand
    // under the wrong name.
    if (rows.measure == Measure::semiMajorAxis) {
        line += csv ? "," : ",\"unbound\":";
        line += std::to_string(snap.unbound);
    }
    // This already separates the first bin from what precedes it, so the loop adds commas from the
    // second bin on.
    line += csv ? "," : ",\"bins\":[";
    for (std::size_t k = 0; k < snap.bins.size(); ++k) {
        if (k > 0) {
            line += ',';
        }
        line += std::to_string(snap.bins[k]);
    }
    line += csv ? "\n" : "]}\n";
    return line;
}

bool writeSnapshot(std::FILE* out, const Rows& rows, const Snapshot& snap) {
    return put(out, rowText(rows, snap));
}

// Puts the comma before the number, so it can only follow a field already written. std::to_chars
// ignores the locale, so the decimal mark is a point, and it adds no terminating zero, hence the
// append up to res.ptr. The longest result, such as -1.7976931348623157e+308, has 24 characters
// and fits the buffer.
static void appendNumber(std::string& line, double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    line += ',';
    line.append(buf, res.ptr);
}

// Writes one line whose fields must follow the order of the columns that writeState declares. The
// two bodies pass i = 0, the asteroids their own number, which is also their index in the arrays.
static void writeRow(std::FILE* out, const char* body, int i, double x, double y, double vx,
                     double vy, double r, const MeanDistance::Held* means = nullptr,
                     const sim::Tracks* tracks = nullptr) {
    std::string line = body;
    line += ',' + std::to_string(i);
    for (double v : {x, y, vx, vy, r}) {
        appendNumber(line, v);
    }
    if (means != nullptr) {
        appendNumber(line, means->sum[i]);
        for (const MeanDistance::Window& w : means->open) {
            // The same test as for the columns in writeState. With open windows ending at ticks
            // 200 and 300, of which only the second has a base, a row gets the sum and one base,
            // under mean_sum and mean_base_300.
            if (!w.base.empty()) {
                appendNumber(line, w.base[i]);
            }
        }
    }
    if (tracks != nullptr) {
        // The two bodies (i = 0) have none.
        for (const std::vector<double>* v :
             {&tracks->closest, &tracks->closestTick, &tracks->lastTick}) {
            // Element 0 of the tracks is not read: the zeros only keep the bodies' rows as long as
            // the others.
            appendNumber(line, i == 0 ? 0.0 : (*v)[i]);
        }
    }
    line += '\n';
    // No result is passed on from here or from writeState; a failed write leaves the stream's
    // error indicator set, which ferror reads.
    std::fputs(line.c_str(), out);
}

void writeState(std::FILE* out, const sim::State& s, int n, const RunInfo* ecsv,
                const MeanDistance::Held* means, const sim::Tracks* tracks) {
    // The optional parts are settled before anything is written, so that the header and every row
    // test the same pointers and agree on the columns.
    if (ecsv == nullptr) {
        means = nullptr;
    }
    // Tracks that were not kept come as an empty object rather than a null pointer; writeRow would
    // index their empty arrays.
    if (ecsv == nullptr || (tracks != nullptr && tracks->empty())) {
        tracks = nullptr;
    }
    if (ecsv != nullptr) {
        std::vector<Column> columns = {
            {"body", "string", "", "sun, jupiter or asteroid", false},
            {"i", "int64", "", "the asteroid's number, from 1; 0 for the two bodies"},
            {"x", "float64", "pix", "position, to the right, about the barycentre"},
            {"y", "float64", "pix", "position, downwards, about the barycentre"},
            {"vx", "float64", "", "velocity along x, in pixels per unit of time (10 ticks)", false},
            {"vy", "float64", "", "velocity along y, in pixels per unit of time (10 ticks)", false},
            {"r", "float64", "pix",
             "the asteroid's orbit radius at the set-up, then its distance from the Sun at its "
             "last step; 0 for the two bodies"},
        };
        // Filled in alongside the columns, since both come from the same windows, and complete
        // before ecsvHeader reads it.
        Moment held;
        held.tick = s.nbtick;
        held.revolutions = sim::revolutions(s);
        if (means != nullptr) {
            held.meanHeld = true;
            held.meanExact = means->exact;
            columns.push_back({"mean_sum", "float64", "pix",
                               "the running sum of the asteroid's distances for the mean "
                               "distance's open windows; 0 for the two bodies"});
            for (const MeanDistance::Window& w : means->open) {
                // Every open window's end is recorded here, even where the window has no base and
                // so gets no column below.
                held.meanWindows.push_back(w.end);
                if (!w.base.empty()) {
                    columns.push_back({"mean_base_" + std::to_string(w.end), "float64", "pix",
                                       "the running sum before the first tick of the window "
                                       "that ends at tick " +
                                           std::to_string(w.end)});
                }
            }
        }
        if (tracks != nullptr) {
            columns.push_back({"closest", "float64", "pix",
                               "the least distance from Jupiter at which a tick found the asteroid "
                               "(inf before the first tick); 0 for the two bodies"});
            columns.push_back({"closest_tick", "float64", "", "the tick of that distance"});
            columns.push_back({"last_tick", "float64", "", "the last tick that advanced it"});
        }
        // Unlike the header of the snapshot rows, this one is also given the moment the state
        // stands at.
        std::fputs(ecsvHeader(columns, *ecsv, &held).c_str(), out);
    } else {
        // These seven names match what writeRow puts out when `means` and `tracks` are null, as
        // they are here.
        std::fputs("body,i,x,y,vx,vy,r\n", out);
    }
    // The two bodies have no sums: element 0 of each array, never used, is 0.
    writeRow(out, "sun", 0, s.xsun, s.ysun, s.vxsun, s.vysun, 0, means, tracks);
    writeRow(out, "jupiter", 0, s.xjup, s.yjup, s.vxjup, s.vyjup, 0, means, tracks);
    // Asteroids are numbered from 1, so the loop includes n; with n = 0 the file holds the two
    // bodies alone.
    for (int i = 1; i <= n; ++i) {
        writeRow(out, "asteroid", i, s.xsat[i], s.ysat[i], s.vxsat[i], s.vysat[i], s.rsat[i], means,
                 tracks);
    }
}

}  // namespace science
