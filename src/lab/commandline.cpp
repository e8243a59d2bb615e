// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the laboratory's command line.
#include "lab/commandline.h"

#include <charconv>
#include <functional>
#include <optional>

#include "simulation/engine.h"

namespace lab {

namespace {

// Turns the arguments into launch settings, or into one error message that begins with this name.
// The parser looks up each option in a table whose entries carry a name, a description of the
// accepted values and a function that checks the text and stores it in the launch. Reading stops
// at the first error, or at a request for help or the version. The bounds of the orbit zone are
// compared with each other only once all the arguments are read. The help and version texts are
// built separately and take nothing from the table.
constexpr const char* program = "asteroides-labo";

// The whole text must be the number, as the batch program reads it.
template <class T>
std::optional<T> number(std::string_view text) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars succeeds on a leading number and stops there, so "12x" is caught only by the test
    // on end; a value too large for T is caught by ec. It ignores the locale, so the decimal point
    // holds on a French system too.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return v;
}

// One row of the table. The store function returns false for text it refuses and then leaves the
// launch as it was; the accepts text completes the error messages, after "accepts" or "needs a
// value:".
struct Option {
    std::string_view name;
    std::string accepts;
    std::function<bool(Launch&, std::string_view)> store;
};

// Builds an option for a whole number, both bounds included. The same bounds serve the check and
// the message, so the two cannot disagree.
Option whole(std::string_view name, std::int64_t low, std::int64_t high,
             std::function<void(Launch&, std::int64_t)> store) {
    return {name, "a whole number from " + std::to_string(low) + " to " + std::to_string(high),
            [=](Launch& l, std::string_view text) {
                const auto v = number<std::int64_t>(text);
                // The range is tested on 64 bits, before the callers narrow the value to int or to
                // 32 bits, so a huge number is refused rather than wrapped.
                if (!v || *v < low || *v > high) {
                    return false;
                }
                store(l, *v);
                return true;
            }};
}

// The table that parseCommandLine searches. Each entry checks its own value alone; a rule between
// two options belongs after the parser's loop. A new option also needs its line in usage, which is
// written by hand.
std::vector<Option> options() {
    return {
        whole("--mass", 0, 1000, [](Launch& l, std::int64_t v) { l.settings.mass = int(v); }),
        {"--eccentricity", "a number from 0 to 0.5, with \".\" as decimal point",
         [](Launch& l, std::string_view text) {
             const auto v = number<double>(text);
             // The negated form refuses "nan", which from_chars reads as a number and which fails
             // every comparison.
             if (!v || !(*v >= 0 && *v <= 0.5)) {
                 return false;
             }
             l.settings.eccentricity = *v;
             return true;
         }},
        whole("--rmin", 10, 250, [](Launch& l, std::int64_t v) { l.settings.rmin = int(v); }),
        whole("--rmax", 10, 250, [](Launch& l, std::int64_t v) { l.settings.rmax = int(v); }),
        whole("--count", minCount, maxCount,
              [](Launch& l, std::int64_t v) { l.settings.count = int(v); }),
        {"--asteroids-about", "barycentre or sun",
         [](Launch& l, std::string_view text) {
             if (text != "barycentre" && text != "sun") {
                 return false;
             }
             l.settings.asteroidsAbout = text == "sun" ? sim::Centre::sun : sim::Centre::barycentre;
             return true;
         }},
        {"--measure", "distance, mean-distance or semi-major-axis",
         [](Launch& l, std::string_view text) {
             // The spellings come from nameOf, while the accepted values in the message above are
             // typed out, so a renamed measure has to be changed there as well.
             for (const science::Measure m : {science::Measure::distance, science::Measure::meanDistance,
                                            science::Measure::semiMajorAxis}) {
                 if (text == science::nameOf(m)) {
                     l.settings.measure = m;
                     return true;
                 }
             }
             return false;
         }},
        whole("--bin-width", 1, 100,
              [](Launch& l, std::int64_t v) { l.settings.binWidth = int(v); }),
        whole("--seed", 0, 4294967295,
              [](Launch& l, std::int64_t v) {
                  // The upper bound is the largest 32-bit unsigned value, so the cast loses
                  // nothing. The flag set next tells a seed of 0 that was typed from no seed at
                  // all.
                  l.settings.seed = static_cast<std::uint32_t>(v);
                  l.seedGiven = true;
              }),
        whole("--threads", 1, sim::onlineProcessors(),
              [](Launch& l, std::int64_t v) { l.settings.threads = int(v); }),
    };
}

// Quotes an argument for a message, with each control character shown as "?", so that a line break
// in it cannot split the message.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Without the cast, where char is signed, the bytes of an accented letter would be
        // negative, pass for control characters and turn into "?".
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    return out + "\"";
}

}  // namespace

// Expects the arguments without the program's own name, as the first is read as an option like the
// others. A repeated option overwrites the earlier value. Help or version returns at once, so
// later arguments are not examined, but an error before it is still reported.
ParsedLaunch parseCommandLine(const std::vector<std::string_view>& args) {
    ParsedLaunch p;
    const std::vector<Option> table = options();
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string_view arg = args[k];
        if (arg == "-h" || arg == "--help") {
            p.launch.help = true;
            return p;
        }
        if (arg == "--version") {
            p.launch.version = true;
            return p;
        }
        if (arg == "--start") {
            p.launch.start = true;
            continue;
        }
        // Only the first "=" separates. Without one, equals is npos and substr gives the whole
        // argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const Option* option = nullptr;
        for (const Option& o : table) {
            if (o.name == name) {
                option = &o;
            }
        }
        if (option == nullptr) {
            p.error = std::string(program) + ": unknown option " + quoted(arg);
            return p;
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            // "--mass=" gives an empty value, which goes to the store function and is refused
            // there, rather than taking the next argument.
            value = arg.substr(equals + 1);
        } else if (k + 1 < args.size()) {
            // Takes the next argument whatever it looks like and moves past it: in "--mass
            // --start", "--start" is the value, and is refused as a number.
            value = args[++k];
        } else {
            p.error = std::string(program) + ": " + std::string(name) +
                      " needs a value: " + option->accepts;
            return p;
        }
        if (!option->store(p.launch, value)) {
            p.error = std::string(program) + ": " + std::string(name) + " accepts " +
                      option->accepts + ", not " + quoted(value);
            return p;
        }
    }
    // Done after the loop because the two bounds may come in either order. A bound not given keeps
    // its default, so with the upper default of 160, "--rmin 200" alone is refused; equal bounds
    // pass.
    if (p.launch.settings.rmin > p.launch.settings.rmax) {
        p.error = std::string(program) + ": --rmin accepts at most --rmax (" +
                  std::to_string(p.launch.settings.rmax) + "), not " +
                  std::to_string(p.launch.settings.rmin);
    }
    return p;
}

// Ranges and defaults are typed out here, so a change to the table or to the default settings must
// be repeated in this text.
std::string usage() {
    return R"(Usage: asteroides-labo [options]

Opens the Kirkwood laboratory: a window (in French) that runs the Sun, an eccentric Jupiter and
up to a million asteroids on every processor and draws, while the run goes on, the histogram of
the asteroids' distances with the resonances marked, the histogram over time, the diagram of
their semi-major axes and eccentricities, and the belt in the frame that turns with Jupiter.

The options preset the window's settings, with the batch program's names and values; a value
is written after its option (--mass 800) or joined to it with "=" (--mass=800).

Options:
  --mass M            Jupiter's mass, 0 to 1000 (default 200)
  --eccentricity E    of Jupiter's orbit about the Sun, 0 to 0.5 (default 0.1)
  --rmin R            lower bound of the orbit zone, 10 to 250 (default 60), at most --rmax
  --rmax R            upper bound of the orbit zone, 10 to 250 (default 160)
  --count N           number of asteroids, 1000 to 1000000 (default 100000)
  --asteroids-about C
                      barycentre or sun: the centre of the asteroids' circular starting
                      orbits (default barycentre)
  --measure Q         what the histogram counts: distance, mean-distance (over the last five
                      revolutions, the default) or semi-major-axis
  --bin-width W       width of the bins, 1 to 100 (default 5)
  --seed S            seed of the random draws, 0 to 4294967295 (default: drawn, and shown)
  --threads T         threads that advance the asteroids, 1 to the number of online
                      processors (default: one per processor the program may run on)
  --start             start the run as the window opens
  -h, --help          print this text and stop
  --version           print the version and the licence and stop

The window saves the run's snapshots as ECSV, with the same rows as asteroides-batch gives for
the same settings, and its figure as PNG, SVG or PDF. It needs a display (X11 or Wayland).
Exit status: 0 on success; 2 for a bad option; 1 without a display.
)";
}

// ASTEROIDES_VERSION must be a string literal, as it is joined to the literals around it at
// compile time.
std::string versionText() {
    return std::string(program) + " " ASTEROIDES_VERSION
                                  "\n"
                                  "Copyright (C) 2026 The Astéroïdes developers.\n"
                                  "License GPL-3.0-or-later: GNU GPL version 3 or later "
                                  "<https://www.gnu.org/licenses/gpl.html>.\n"
                                  "This is free software: you are free to change and "
                                  "redistribute it.\n"
                                  "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace lab
