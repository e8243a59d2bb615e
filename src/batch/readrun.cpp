// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back the ECSV snapshots of a run.
#include "batch/readrun.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "batch/measure.h"

namespace batch {

namespace {

template <class Number>
std::optional<Number> numberOf(std::string_view text) {
    Number v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return v;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\'')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\'' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t from = 0;;) {
        const std::size_t comma = line.find(',', from);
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
    std::vector<std::pair<std::size_t, std::string>> parents;  // indentation, key
    bool inMeta = false;
    for (const std::string& line : header) {
        std::string_view text(line);
        text.remove_prefix(std::min<std::size_t>(2, text.size()));  // "# "
        const std::size_t indent = text.find_first_not_of(' ');
        if (indent == std::string_view::npos) {
            continue;
        }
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
    auto get = [&](const std::string& key) -> std::string_view {
        const auto at = meta.find(key);
        return at == meta.end() ? std::string_view() : std::string_view(at->second);
    };
    Options& o = run.options;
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
    if (!whole("seed", run.seed) || !real("dt", run.dt) || !real("period", run.periode) ||
        !whole("options.mass", o.mass) || !whole("options.rmin", o.rmin) ||
        !whole("options.rmax", o.rmax) || !whole("options.count", o.count) ||
        !whole("options.ticks", o.ticks) || !real("options.eccentricity", o.eccentricity) ||
        !whole("options.mean-over", run.meanOver) || !whole("options.bin-width", o.binWidth)) {
        return false;
    }
    o.seed = run.seed;
    if (get("options.every") != "null" && !whole("options.every", o.every)) {
        return false;
    }
    const std::string_view about = get("options.asteroids-about");
    const std::string_view measure = get("options.measure");
    bool known = false;
    for (const sim::Centre c : {sim::Centre::barycentre, sim::Centre::sun}) {
        if (about == nameOf(c)) {
            o.asteroidsAbout = c;
            known = true;
        }
    }
    if (!known) {
        missing = "options.asteroids-about";
        return false;
    }
    known = false;
    for (const Measure m : {Measure::distance, Measure::meanDistance, Measure::semiMajorAxis}) {
        if (measure == nameOf(m)) {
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
    const auto low = numberOf<int>(range.substr(0, colon));
    const auto high =
        colon == std::string_view::npos ? std::nullopt : numberOf<int>(range.substr(colon + 1));
    if (!low || !high || *low >= *high || o.binWidth < 1 || (*high - *low) % o.binWidth != 0) {
        missing = "options.range";
        return false;
    }
    o.rangeLow = *low;
    o.rangeHigh = *high;
    o.meanOver = run.meanOver;
    o.format = Format::ecsv;
    return true;
}

}  // namespace

RunInfo EarlierRun::info() const {
    // The set-up's Sun and separation do not change from run to run.
    return {&options, seed, dt, periode, meanOver, 10000, options.mass, 200};
}

bool readRun(const std::string& path, EarlierRun& run, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + quoted(path) + " (" + std::strerror(errno) + ")";
        return false;
    }
    std::vector<std::string> header;
    std::string line;
    while (std::getline(in, line) && line.starts_with("#")) {
        header.push_back(line);
    }
    const std::string notOurs =
        quoted(path) + " is not the ECSV snapshots of a run (asteroides-batch --format ecsv)";
    if (header.empty() || !header.front().starts_with("# %ECSV")) {
        error = notOurs;
        return false;
    }
    const std::map<std::string, std::string> meta = metaOf(header);
    if (const auto p = meta.find("program"); p == meta.end() || p->second != "asteroides-batch") {
        error = notOurs;
        return false;
    }
    // The line after the header names the columns.
    const std::vector<std::string_view> names = fields(line);
    if (!names.empty() && names.front() == "body") {
        error = quoted(path) + " holds a state (--state), not the snapshots of a run";
        return false;
    }
    std::string missing;
    if (!optionsOf(meta, run, missing)) {
        error = quoted(path) + " does not give its run's " + missing;
        return false;
    }
    const Bins bins = binsOf(run.options);
    const bool unbound = run.options.measure == Measure::semiMajorAxis;
    const std::size_t first = unbound ? 4 : 3;  // tick, revolutions, left[, unbound], the bins
    if (names.size() != first + static_cast<std::size_t>(bins.count()) || names[0] != "tick" ||
        names[1] != "revolutions" || names[2] != "left") {
        error = quoted(path) + " does not have the columns of its run's snapshots";
        return false;
    }

    run.snapshots.clear();
    std::int64_t lineNumber = static_cast<std::int64_t>(header.size()) + 1;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::vector<std::string_view> values = fields(trimmed(line));
        Snapshot snap{};
        bool good = values.size() == names.size();
        std::optional<std::int64_t> tick = good ? numberOf<std::int64_t>(values[0]) : std::nullopt;
        std::optional<int> left = good ? numberOf<int>(values[2]) : std::nullopt;
        std::optional<int> lost = unbound && good ? numberOf<int>(values[3]) : 0;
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
