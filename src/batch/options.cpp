// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and checking the batch program's options.
#include "batch/options.h"

#include <charconv>
#include <functional>
#include <optional>

#include "simulation/engine.h"

namespace batch {

namespace {

// One option that takes a value: its name, what it accepts (for the messages), and how its
// value is stored. `store` returns false for a value it refuses.
struct Option {
    std::string_view name;
    std::string accepts;
    std::function<bool(Options&, std::string_view)> store;
};

// The whole text must be the number: "12x", "1.5", " 3" and "+3" are refused.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return v;
}

template <class Store>
Option whole(std::string_view name, std::int64_t low, std::int64_t high, Store store) {
    return {name, "a whole number from " + std::to_string(low) + " to " + std::to_string(high),
            [=](Options& o, std::string_view text) {
                const auto v = wholeNumber(text);
                if (!v || *v < low || *v > high) {
                    return false;
                }
                store(o, *v);
                return true;
            }};
}

template <class Value>
struct Choice {
    std::string_view text;
    Value value;
};

// "a or b", "a, b or c" for the messages.
template <class Value, std::size_t n>
std::string either(const Choice<Value> (&choices)[n]) {
    std::string text;
    for (std::size_t k = 0; k < n; ++k) {
        text += k == 0 ? "" : (k + 1 == n ? " or " : ", ");
        text += choices[k].text;
    }
    return text;
}

template <class Value, std::size_t n, class Store>
Option oneOf(std::string_view name, const Choice<Value> (&choices)[n], Store store) {
    return {name, either(choices), [&choices, store](Options& o, std::string_view text) {
                for (const auto& c : choices) {
                    if (text == c.text) {
                        store(o, c.value);
                        return true;
                    }
                }
                return false;
            }};
}

// Any name but the empty one: a name that starts with "-" is a file like any other, as the
// value of an option always is the argument after it.
template <class Store>
Option file(std::string_view name, Store store) {
    return {name, "the name of a file to write", [store](Options& o, std::string_view text) {
                if (text.empty()) {
                    return false;
                }
                store(o, text);
                return true;
            }};
}

const Choice<Format> formats[] = {{"csv", Format::csv}, {"json", Format::json}};

const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        whole("--mass", 0, 1000, [](Options& o, std::int64_t v) { o.mass = static_cast<int>(v); }),
        whole("--rmin", 10, 250, [](Options& o, std::int64_t v) { o.rmin = static_cast<int>(v); }),
        whole("--rmax", 10, 250, [](Options& o, std::int64_t v) { o.rmax = static_cast<int>(v); }),
        whole("--count", 1, 1000000,
              [](Options& o, std::int64_t v) { o.count = static_cast<int>(v); }),
        whole("--ticks", 0, 1000000000, [](Options& o, std::int64_t v) { o.ticks = v; }),
        whole("--every", 1, 1000000000, [](Options& o, std::int64_t v) { o.every = v; }),
        whole("--seed", 0, 4294967295,
              [](Options& o, std::int64_t v) { o.seed = static_cast<std::uint32_t>(v); }),
        whole("--threads", 1, sim::onlineProcessors(),
              [](Options& o, std::int64_t v) { o.threads = static_cast<int>(v); }),
        oneOf("--format", formats, [](Options& o, Format f) { o.format = f; }),
        file("--state", [](Options& o, std::string_view v) { o.statePath = v; }),
        file("--initial-state", [](Options& o, std::string_view v) { o.initialStatePath = v; }),
    };
    return table;
}

// The options that take no value and end the reading.
struct Action {
    std::string_view name;
    bool Options::*flag;
};
const Action actions[] = {
    {"--help", &Options::help}, {"-h", &Options::help}, {"--version", &Options::version}};

std::string optionList() {
    std::string list;
    for (const Option& option : options()) {
        list += std::string(option.name) + ", ";
    }
    return list + "--help (-h) and --version";
}

// The checks that join two options, made once all is read so that they may come in any order.
std::string crossCheck(const Options& o) {
    if (o.rmin > o.rmax) {
        return "--rmin accepts a whole number from 10 to --rmax (" + std::to_string(o.rmax) +
               "), not " + std::to_string(o.rmin);
    }
    return "";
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
        // "--name=value" is "--name value" in one argument; the value may hold "=" itself.
        std::string_view name = args[k];
        std::optional<std::string_view> joined;
        if (const auto eq = name.find('='); name.starts_with("--") && eq != name.npos) {
            joined = name.substr(eq + 1);
            name = name.substr(0, eq);
        }

        const Action* action = nullptr;
        for (const Action& a : actions) {
            action = name == a.name ? &a : action;
        }
        if (action != nullptr) {
            if (joined) {
                return fail(std::string(name) + " takes no value, not " + quoted(*joined));
            }
            p.options.*action->flag = true;
            return p;
        }

        const Option* option = nullptr;
        for (const Option& o : options()) {
            option = name == o.name ? &o : option;
        }
        if (option == nullptr) {
            return fail("unknown option " + quoted(name) + "; the options are " + optionList());
        }
        // The argument after an option is its value whatever it looks like, so that a file
        // may be called "--x"; a forgotten value shows as the next argument refused.
        if (!joined && k + 1 == args.size()) {
            return fail(std::string(name) + " needs a value: " + option->accepts);
        }
        const std::string_view value = joined ? *joined : args[++k];
        if (!option->store(p.options, value)) {
            return fail(std::string(name) + " accepts " + option->accepts + ", not " +
                        quoted(value));
        }
    }

    if (std::string error = crossCheck(p.options); !error.empty()) {
        return fail(std::move(error));
    }
    return p;
}

std::string versionText() {
    return "asteroides-batch " ASTEROIDES_VERSION
           "\n"
           "License GPL-3.0-or-later: GNU GPL version 3 or later "
           "<https://www.gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string usage() {
    return R"(Usage: asteroides-batch [options]

Runs the Sun, Jupiter and the asteroids without a window and prints, for each snapshot, the tick,
Jupiter's revolutions, the asteroids left and the 29 counts of the distance histogram.

A value is written after its option (--mass 800) or joined to it with "=" (--mass=800). The
argument after an option is its value whatever it looks like: --state --x writes the file "--x".

Options:
  --mass M            Jupiter's mass, 0 to 1000 (default 500)
  --rmin R            lower bound of the orbit zone, 10 to 250 (default 10), at most --rmax
  --rmax R            upper bound of the orbit zone, 10 to 250 (default 200)
  --count N           number of asteroids, 1 to 1000000 (default 200)
  --ticks T           time steps to run, 0 to 1000000000 (default 1734, about one revolution)
  --every K           a snapshot at tick 0 and every K ticks, 1 to 1000000000
                      (default: one snapshot, after the last tick)
  --seed S            seed of the random draws, 0 to 4294967295 (default: from the clock)
  --threads T         threads that advance the asteroids, 1 to the number of online
                      processors (default: one per processor the program may run on);
                      the results are the same whatever T
  --format csv|json   form of the snapshots on standard output (default csv)
  --initial-state F   write the whole state to F right after the set-up
  --state F           write the whole state to F after the last tick
  -h, --help          print this text and stop
  --version           print the version and the licence and stop

The last tick always has a snapshot. The seed is printed to standard error as "seed S".
Exit status: 0 on success; 2 for a bad option or an output file that cannot be written, and
then nothing is run or written; 1 if the run cannot be completed (not enough memory, or an
output fails while it is written).
)";
}

}  // namespace batch
