// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and checking the batch program's options.
#include "batch/options.h"

#include <charconv>
#include <functional>

namespace batch {

namespace {

struct Numeric {
    std::string_view name;
    std::int64_t low, high;
    std::function<void(Options&, std::int64_t)> store;
};

const Numeric numerics[] = {
    {"--mass", 0, 1000, [](Options& o, std::int64_t v) { o.mass = static_cast<int>(v); }},
    {"--rmin", 10, 250, [](Options& o, std::int64_t v) { o.rmin = static_cast<int>(v); }},
    {"--rmax", 10, 250, [](Options& o, std::int64_t v) { o.rmax = static_cast<int>(v); }},
    {"--count", 1, 1000000, [](Options& o, std::int64_t v) { o.count = static_cast<int>(v); }},
    {"--ticks", 0, 1000000000, [](Options& o, std::int64_t v) { o.ticks = v; }},
    {"--every", 1, 1000000000, [](Options& o, std::int64_t v) { o.every = v; }},
    {"--seed", 0, 4294967295,
     [](Options& o, std::int64_t v) { o.seed = static_cast<std::uint32_t>(v); }},
};

std::string accepts(const Numeric& n) {
    return "a whole number from " + std::to_string(n.low) + " to " + std::to_string(n.high);
}

// The whole text must be the number: "12x", "1.5", " 3" and "+3" are refused.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    }
    return out + "\"";
}

Parsed parseOptions(const std::vector<std::string_view>& args) {
    Parsed p;
    auto fail = [&p](std::string message) {
        p.error = "asteroides-batch: " + std::move(message);
        return p;
    };

    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string_view arg = args[k];
        if (arg == "--help") {
            p.options.help = true;
            return p;
        }
        const bool hasValue = k + 1 < args.size();
        const std::string_view value = hasValue ? args[k + 1] : std::string_view();

        const Numeric* numeric = nullptr;
        for (const Numeric& n : numerics) {
            if (arg == n.name) {
                numeric = &n;
            }
        }
        if (numeric != nullptr) {
            if (!hasValue) {
                return fail(std::string(arg) + " needs a value: " + accepts(*numeric));
            }
            const auto v = wholeNumber(value);
            if (!v || *v < numeric->low || *v > numeric->high) {
                return fail(std::string(arg) + " accepts " + accepts(*numeric) + ", not " +
                            quoted(value));
            }
            numeric->store(p.options, *v);
        } else if (arg == "--format") {
            if (!hasValue) {
                return fail("--format needs a value: csv or json");
            }
            if (value == "csv") {
                p.options.format = Format::csv;
            } else if (value == "json") {
                p.options.format = Format::json;
            } else {
                return fail("--format accepts csv or json, not " + quoted(value));
            }
        } else if (arg == "--state" || arg == "--initial-state") {
            // A value that looks like an option is a forgotten file name, not a file to make.
            if (!hasValue || value.empty() || value.starts_with("--")) {
                return fail(std::string(arg) + " needs a value: the name of a file to write");
            }
            (arg == "--state" ? p.options.statePath : p.options.initialStatePath) = value;
        } else {
            return fail("unknown option " + quoted(arg) +
                        "; the options are --mass, --rmin, --rmax, --count, --ticks, --every, "
                        "--seed, --format, --state, --initial-state and --help");
        }
        ++k;  // the value just read
    }

    // Checked once all is read, so that the two may come in either order.
    if (p.options.rmin > p.options.rmax) {
        return fail("--rmin accepts a whole number from 10 to --rmax (" +
                    std::to_string(p.options.rmax) + "), not " + std::to_string(p.options.rmin));
    }
    return p;
}

std::string usage() {
    return R"(Usage: asteroides-batch [options]

Runs the Sun, Jupiter and the asteroids without a window and prints, for each snapshot, the tick,
Jupiter's revolutions, the asteroids left and the 29 counts of the distance histogram.

Options (each takes one value, written after it):
  --mass M            Jupiter's mass, 0 to 1000 (default 500)
  --rmin R            lower bound of the orbit zone, 10 to 250 (default 10), at most --rmax
  --rmax R            upper bound of the orbit zone, 10 to 250 (default 200)
  --count N           number of asteroids, 1 to 1000000 (default 200)
  --ticks T           time steps to run, 0 to 1000000000 (default 1734, about one revolution)
  --every K           a snapshot at tick 0 and every K ticks, 1 to 1000000000
                      (default: one snapshot, after the last tick)
  --seed S            seed of the random draws, 0 to 4294967295 (default: from the clock)
  --format csv|json   form of the snapshots on standard output (default csv)
  --initial-state F   write the whole state to F right after the set-up
  --state F           write the whole state to F after the last tick
  --help              print this text and stop

The last tick always has a snapshot. The seed is printed to standard error as "seed S".
Exit status: 0 on success; 2 for a bad option or an output file that cannot be written, and
then nothing is run or written; 1 if the run cannot be completed (not enough memory, or an
output fails while it is written).
)";
}

}  // namespace batch
