// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back the ECSV snapshots of a run.
#include "batch/readrun.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "science/measure.h"

namespace batch {

namespace {

// Rebuilds a run from the ECSV text it left behind, either as its snapshot rows (readRun) or as
// its state at one tick (readResume). Both go through readHeader, which gathers the # lines into a
// flat map of keys and leaves the stream at the first row, and then optionsOf, which fills the
// run's options from that map. The options decide which columns are expected, so they are read
// before any row. A number counts only if it fills its whole field, and the first misfit ends the
// reading with false and a message.
template <class Number>
std::optional<Number> numberOf(std::string_view text) {
    Number v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return v;
}

// Strips quotes along with spaces, so that 'text' gives its content, and a final carriage return,
// so that CRLF lines parse. The result is a view into the caller's text.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\'')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\'' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits at every comma, quoted or not, into views of `line`, which has to outlive them. The
// result is never empty: an empty line gives one empty field, and "a," gives two.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t from = 0;;) {
        const std::size_t comma = line.find(',', from);
        // Without a further comma the count is huge, and substr cuts it to what is left of the
        // line.
        out.push_back(line.substr(from, comma - from));
        if (comma == std::string_view::npos) {
            return out;
        }
        from = comma + 1;
    }
}

// The header's "key: value" lines by their place: "seed", "options.mass"... The writer puts
// one key a line, two spaces deeper for each level.
std::map<std::string, std::string> metaOf(const std::vector<std::string>& header) {
    std::map<std::string, std::string> meta;
    // The levels now open, outermost first. After "options:" at indentation 2, "mass: 5" at 4 is
    // stored as "options.mass"; the next line at 2 closes that level.
    std::vector<std::pair<std::size_t, std::string>> parents;  // indentation, key
    bool inMeta = false;
    for (const std::string& line : header) {
        std::string_view text(line);
        text.remove_prefix(std::min<std::size_t>(2, text.size()));  // "# "
        const std::size_t indent = text.find_first_not_of(' ');
        if (indent == std::string_view::npos) {
            continue;
        }
        // Only what is indented under a top-level "meta:" is kept; any other unindented line ends
        // it.
        if (indent == 0) {
            inMeta = text.starts_with("meta:");
            parents.clear();
            continue;
        }
        const std::size_t colon = text.find(": ");
        const bool opens = text.ends_with(":");
        if (!inMeta || (colon == std::string_view::npos && !opens)) {
            continue;
        }
        while (!parents.empty() && parents.back().first >= indent) {
            parents.pop_back();
        }
        std::string key;
        for (const auto& p : parents) {
            key += p.second + ".";
        }
        // A line that only opens a level adds no entry of its own.
        if (colon == std::string_view::npos) {
            parents.emplace_back(
                indent, std::string(trimmed(text.substr(indent, text.size() - indent - 1))));
            continue;
        }
        key += trimmed(text.substr(indent, colon - indent));
        meta[key] = std::string(trimmed(text.substr(colon + 2)));
    }
    return meta;
}

// The options that decide the run's figure, from its meta; false with the key at fault.
bool optionsOf(const std::map<std::string, std::string>& meta, EarlierRun& run,
               std::string& missing) {
    // A missing key reads as empty text, which numberOf refuses, so absent and malformed numbers
    // fail alike.
    auto get = [&](const std::string& key) -> std::string_view {
        const auto at = meta.find(key);
        return at == meta.end() ? std::string_view() : std::string_view(at->second);
    };
    Options& o = run.options;
    // Like real below, leaves `into` untouched and names the key in `missing` when the value does
    // not parse.
    auto whole = [&](const std::string& key, auto& into) {
        const auto v = numberOf<std::int64_t>(get(key));
        if (!v) {
            missing = key;
            return false;
        }
        into = static_cast<std::remove_reference_t<decltype(into)>>(*v);
        return true;
    };
    auto real = [&](const std::string& key, double& into) {
        const auto v = numberOf<double>(get(key));
        if (!v) {
            missing = key;
            return false;
        }
        into = *v;
        return true;
    };
    // The chain stops at the first failure, so `missing` names that key.
    if (!whole("seed", run.seed) || !real("dt", run.dt) || !real("period", run.periode) ||
        !whole("options.mass", o.mass) || !whole("options.rmin", o.rmin) ||
        !whole("options.rmax", o.rmax) || !whole("options.count", o.count) ||
        !whole("options.ticks", o.ticks) || !real("options.eccentricity", o.eccentricity) ||
        !whole("options.mean-over", run.meanOver) || !whole("options.bin-width", o.binWidth)) {
        return false;
    }
    o.seed = run.seed;
    // The word null leaves o.every as it was. A missing key is refused, since its empty text goes
    // on to whole().
    if (get("options.every") != "null" && !whole("options.every", o.every)) {
        return false;
    }
    const std::string_view about = get("options.asteroids-about");
    const std::string_view measure = get("options.measure");
    bool known = false;
    // A centre added to the enum is accepted only once it is listed here too; the same goes for
    // the measures below.
    for (const sim::Centre c : {sim::Centre::barycentre, sim::Centre::sun}) {
        if (about == science::nameOf(c)) {
            o.asteroidsAbout = c;
            known = true;
        }
    }
    if (!known) {
        missing = "options.asteroids-about";
        return false;
    }
    known = false;
    for (const science::Measure m : {science::Measure::distance, science::Measure::meanDistance,
                                     science::Measure::semiMajorAxis}) {
        if (measure == science::nameOf(m)) {
            o.measure = m;
            known = true;
        }
    }
    if (!known) {
        missing = "options.measure";
        return false;
    }
    const std::string_view range = get("options.range");
    const std::size_t colon = range.find(':');
    // Without a colon this takes the whole text, and high stays unset, which the test below
    // refuses.
    const auto low = numberOf<int>(range.substr(0, colon));
    const auto high =
        colon == std::string_view::npos ? std::nullopt : numberOf<int>(range.substr(colon + 1));
    // The range must hold whole bins: 0:300 passes with a width of 10 (30 bins) and fails with 7
    // (300 % 7 = 6). The width is known to be at least 1 before it divides.
    if (!low || !high || *low >= *high || o.binWidth < 1 || (*high - *low) % o.binWidth != 0) {
        missing = "options.range";
        return false;
    }
    o.rangeLow = *low;
    o.rangeHigh = *high;
    o.meanOver = run.meanOver;
    o.format = science::Format::ecsv;
    // Written only when given.
    for (const auto& [key, into] : {std::pair{"options.lost-inside", &o.rules.inside},
                                    std::pair{"options.lost-near-jupiter", &o.rules.nearJupiter}}) {
        // An absent key leaves the rule as it stood; one that is present must be a number.
        if (meta.count(key) != 0 && !real(key, *into)) {
            return false;
        }
    }
    return true;
}

// The header of an ECSV file that asteroides-batch wrote, read up to its line of column names;
// `in` is then at the first row.
struct Header {
    std::ifstream in;
    std::map<std::string, std::string> meta;
    std::string names;       // the line of column names
    std::int64_t lines = 0;  // read so far
    bool ecsv = false;       // false: not ECSV at all (a csv or json output, a csv state)
};

bool readHeader(const std::string& path, Header& h, std::string& error) {
    h.in.open(path, std::ios::binary);
    if (!h.in) {
        error = "cannot read " + quoted(path) + " (" + std::strerror(errno) + ")";
        return false;
    }
    std::vector<std::string> header;
    std::string line;
    while (std::getline(h.in, line) && line.starts_with("#")) {
        header.push_back(line);
    }
    h.lines = static_cast<std::int64_t>(header.size()) + 1;
    h.names = line;
    h.meta = metaOf(header);
    const auto program = h.meta.find("program");
    // Other programs write ECSV too, so the mark on the first line is not enough without the
    // program's name.
    h.ecsv = !header.empty() && header.front().starts_with("# %ECSV") && program != h.meta.end() &&
             program->second == "asteroides-batch";
    return true;
}

}  // namespace

// The result is given the address of this object's options, so keep this object alive and in place
// while the result is in use.
science::RunInfo EarlierRun::info() const {
    // The set-up's Sun and separation do not change from run to run.
    return {&options, &options, seed, dt, periode, meanOver, 10000, options.mass, 200};
}

// After false, `run` may already hold the options and the rows before the bad one, so use it only
// after true.
bool readRun(const std::string& path, EarlierRun& run, std::string& error) {
    Header h;
    if (!readHeader(path, h, error)) {
        return false;
    }
    if (!h.ecsv) {
        error =
            quoted(path) + " is not the ECSV snapshots of a run (asteroides-batch --format ecsv)";
        return false;
    }
    const std::map<std::string, std::string>& meta = h.meta;
    std::ifstream& in = h.in;
    std::string line;
    const std::vector<std::string_view> names = fields(h.names);
    if (!names.empty() && names.front() == "body") {
        error = quoted(path) + " holds a state (--state), not the snapshots of a run";
        return false;
    }
    std::string missing;
    if (!optionsOf(meta, run, missing)) {
        error = quoted(path) + " does not give its run's " + missing;
        return false;
    }
    const science::Bins bins = science::binsOf(run.options);
    const bool unbound = run.options.measure == science::Measure::semiMajorAxis;
    // The semi-major axis adds a column at index 3 and moves the bins up by one: 30 bins make rows
    // of 34 fields instead of 33.
    const std::size_t first = unbound ? 4 : 3;  // tick, revolutions, left[, unbound], the bins
    // The count is compared first, so that names[0] to names[2] exist when they are read.
    if (names.size() != first + static_cast<std::size_t>(bins.count()) || names[0] != "tick" ||
        names[1] != "revolutions" || names[2] != "left") {
        error = quoted(path) + " does not have the columns of its run's snapshots";
        return false;
    }

    run.snapshots.clear();
    std::int64_t lineNumber = h.lines;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::vector<std::string_view> values = fields(trimmed(line));
        science::Snapshot snap{};
        // Fields are read only while `good` holds, so a short row is never indexed past its end. A
        // blank line, being one empty field, is refused too.
        bool good = values.size() == names.size();
        std::optional<std::int64_t> tick = good ? numberOf<std::int64_t>(values[0]) : std::nullopt;
        std::optional<int> left = good ? numberOf<int>(values[2]) : std::nullopt;
        // Without the extra column the 0 counts as present and does not fail the row.
        std::optional<int> lost = unbound && good ? numberOf<int>(values[3]) : 0;
        // Ticks must rise strictly: a repeated one is refused like an earlier one.
        good = good && tick && left && lost &&
               (run.snapshots.empty() || *tick > run.snapshots.back().tick);
        for (std::size_t k = first; good && k < values.size(); ++k) {
            const auto count = numberOf<int>(values[k]);
            good = count.has_value();
            snap.bins.push_back(count.value_or(0));
        }
        if (!good) {
            error = quoted(path) + ", line " + std::to_string(lineNumber) +
                    ": not a snapshot row of its columns, in order of ticks";
            return false;
        }
        // The printed revolutions, values[1], are not parsed. Tick 1000 with a dt of 0.5 and a
        // period of 250 gives 1000 * 0.5 / 250 = 2.
        snap.tick = *tick;
        // As the run computed them; the file's six decimals are for its readers.
        snap.revolutions = static_cast<double>(snap.tick) * run.dt / run.periode;
        snap.left = *left;
        snap.unbound = *lost;
        run.snapshots.push_back(std::move(snap));
    }
    if (run.snapshots.empty()) {
        error = quoted(path) + " has no snapshot row";
        return false;
    }
    return true;
}

}  // namespace batch

namespace batch {

// Works in the order the layout depends on: options, open windows, column names, rows. `resumed`
// is filled on the way, so after false it may be partly written.
bool readResume(const std::string& path, ResumedRun& resumed, std::string& error) {
    Header h;
    if (!readHeader(path, h, error)) {
        return false;
    }
    const std::vector<std::string_view> names = fields(trimmed(h.names));
    // Judged before the test of h.ecsv, so that a plain csv state gets a message telling how to
    // write one that can be resumed.
    const bool state = names.size() >= 7 && names[0] == "body" && names[1] == "i";
    if (!h.ecsv) {
        error = quoted(path) + (state ? " is a csv state, which holds neither the run's options "
                                        "nor its tick: write the state to a name ending in .ecsv"
                                      : " is not a state file of asteroides-batch (--state)");
        return false;
    }
    if (!state) {
        error = quoted(path) + " holds the snapshots of a run, not its state (--state)";
        return false;
    }
    const auto tick = h.meta.find("tick");
    const std::optional<std::int64_t> at =
        tick == h.meta.end() ? std::nullopt : numberOf<std::int64_t>(tick->second);
    if (!at) {
        error = quoted(path) + " does not say which tick it holds (written by an older version)";
        return false;
    }
    EarlierRun& run = resumed.run;
    std::string missing;
    if (!optionsOf(h.meta, run, missing)) {
        error = quoted(path) + " does not give its run's " + missing;
        return false;
    }
    resumed.tick = *at;

    // The mean distance's open windows, with a column for each one that has a base.
    const bool meanDistance = run.options.measure == science::Measure::meanDistance;
    std::vector<std::int64_t> ends;
    if (meanDistance) {
        const auto windows = h.meta.find("mean_windows");
        if (windows == h.meta.end()) {
            error = quoted(path) +
                    " holds no running sums of the mean distance (written by an "
                    "older version)";
            return false;
        }
        // Only the literal true passes; a missing entry is refused like any other value.
        if (h.meta.count("mean_exact") == 0 || h.meta.at("mean_exact") != "true") {
            error = quoted(path) +
                    " holds running sums of the mean distance that a longer run would not have "
                    "(its last tick is not a multiple of --every): cut runs on a multiple of "
                    "--every";
            return false;
        }
        std::string_view list = trimmed(windows->second);
        if (list.starts_with("[")) {
            list.remove_prefix(1);
        }
        if (list.ends_with("]")) {
            list.remove_suffix(1);
        }
        // For "[500, 1000]" each item is trimmed again, since numberOf takes no leading space.
        // "[]" leaves one empty item, which is skipped.
        for (const std::string_view item : fields(list)) {
            if (trimmed(item).empty()) {
                continue;
            }
            const auto end = numberOf<std::int64_t>(trimmed(item));
            if (!end) {
                error = quoted(path) + " does not give its run's mean_windows";
                return false;
            }
            ends.push_back(*end);
        }
    }
    // The names in file order, compared whole because the rows are read by position. Windows 500
    // and 1000, with a base column for 500 alone, give 7 + 1 + 1 = 9 names, or 12 when watched.
    std::vector<std::string> expected = {"body", "i", "x", "y", "vx", "vy", "r"};
    std::vector<bool> withBase;
    if (meanDistance) {
        expected.push_back("mean_sum");
    }
    for (const std::int64_t end : ends) {
        const std::string name = "mean_base_" + std::to_string(end);
        const bool has = std::find(names.begin(), names.end(), name) != names.end();
        // Kept parallel to `ends`: a window without a column stays in the list, without a base.
        withBase.push_back(has);
        if (has) {
            expected.push_back(name);
        }
    }
    // What the sweep watched, at the end, for a run with --asteroids or a removal rule.
    const bool watched = names.size() == expected.size() + 3;
    if (watched) {
        expected.insert(expected.end(), {"closest", "closest_tick", "last_tick"});
    }
    // The size goes first because std::equal walks `expected` for as long as `names` lasts.
    if (names.size() != expected.size() ||
        !std::equal(names.begin(), names.end(), expected.begin())) {
        error = quoted(path) + " does not have the columns of its run's state";
        return false;
    }

    const int n = run.options.count;
    // Asteroids count from 1, so the arrays have n + 1 places and index 0 is not filled from the
    // file.
    resumed.x.assign(n + 1, 0.0);
    resumed.y = resumed.vx = resumed.vy = resumed.r = resumed.x;
    if (watched) {
        resumed.tracks = sim::Tracks(n);
    }
    science::MeanDistance::Held held;
    if (meanDistance) {
        held.sum.assign(n + 1, 0.0);
        // An empty base marks a window that has no column; the row loop relies on this.
        for (std::size_t k = 0; k < ends.size(); ++k) {
            held.open.push_back(
                {ends[k], withBase[k] ? std::vector<double>(n + 1, 0.0) : std::vector<double>{}});
        }
    }
    std::string line;
    std::int64_t lineNumber = h.lines;
    // Row -2 is the Sun and -1 Jupiter, both with i = 0; row 0 onwards is asteroid row + 1, so n =
    // 3 reads five lines in fixed order. A file that ends early fails through `got`.
    for (int row = -2; row < n; ++row) {
        ++lineNumber;
        const bool got = static_cast<bool>(std::getline(h.in, line));
        const std::vector<std::string_view> values = fields(trimmed(line));
        const char* body = row == -2 ? "sun" : row == -1 ? "jupiter" : "asteroid";
        const int i = row < 0 ? 0 : row + 1;
        bool good = got && values.size() == expected.size() && values[0] == body &&
                    numberOf<int>(values[1]) == i;
        std::vector<double> v;
        // Column k lands in v[k - 2], so x is v[0] and r is v[4].
        for (std::size_t k = 2; good && k < values.size(); ++k) {
            const auto d = numberOf<double>(values[k]);
            good = d.has_value();
            v.push_back(d.value_or(0));
        }
        if (!good) {
            error = quoted(path) + ", line " + std::to_string(lineNumber) + ": not the row of " +
                    body + (row < 0 ? "" : " " + std::to_string(i)) + " of its columns";
            return false;
        }
        if (row < 0) {
            // The Sun's x, y, vx, vy go to places 0 to 3 and Jupiter's to 4 to 7. Their remaining
            // columns must parse but are not kept.
            std::copy(v.begin(), v.begin() + 4, resumed.bodies.begin() + 4 * (row + 2));
            continue;
        }
        resumed.x[i] = v[0];
        resumed.y[i] = v[1];
        resumed.vx[i] = v[2];
        resumed.vy[i] = v[3];
        resumed.r[i] = v[4];
        // The first value after r. From here the reads must follow the order of `expected`: the
        // sum, a base for each window that has one, then the three watched values.
        std::size_t column = 5;
        if (meanDistance) {
            held.sum[i] = v[column++];
            for (science::MeanDistance::Window& w : held.open) {
                if (!w.base.empty()) {
                    w.base[i] = v[column++];
                }
            }
        }
        // The two ticks have passed through double, which is exact for whole numbers up to 2^53.
        if (watched) {
            resumed.tracks.closest[i] = v[column];
            resumed.tracks.closestTick[i] = v[column + 1];
            resumed.tracks.lastTick[i] = v[column + 2];
        }
    }
    // Handed over only when all rows have been accepted.
    if (meanDistance) {
        resumed.means = std::move(held);
    }
    return true;
}

}  // namespace batch
