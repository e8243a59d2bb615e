// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and checking the batch program's options.
#include "batch/options.h"

#include <charconv>
#include <functional>
#include <optional>

#include "plot/plot.h"
#include "simulation/engine.h"

namespace batch {

namespace {

// One option that takes a value: its name, what it accepts (for the messages), and how its
// value is stored. `store` returns false for a value it refuses.
struct Option {
    // A view, not a copy: it must point to text that lasts as long as the table, such as a
    // literal.
    std::string_view name;
    // Follows "accepts" or "needs a value:" in the messages, so it has to read as a noun phrase.
    std::string accepts;
    // A refusal ends the reading with an error, so a store may have changed the options before it
    // returns false.
    std::function<bool(Options&, std::string_view)> store;
};

// The whole text must be the number: "12x", "1.5", " 3" and "+3" are refused.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t v = 0;
    // from_chars takes neither leading spaces nor "+", and reports a number too large for 64 bits
    // through `ec`. It does take "-", so that negative values are left to the callers' bounds.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // "12x" reads as 12 with `end` on the x, so the comparison with the end of the text is what
    // refuses it.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return v;
}

// A decimal number with "." whatever the locale; the whole text must be the number.
std::optional<double> realNumber(std::string_view text) {
    double v = 0;
    // This also reads "1e3", "inf" and "nan": callers have to refuse what they do not want.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return v;
}

// Makes an option for a whole number with inclusive bounds. `store` sees only values from `low` to
// `high`, which is why the table's lambdas can narrow them to int without loss.
template <class Store>
Option whole(std::string_view name, std::int64_t low, std::int64_t high, Store store) {
    // The same bounds make the message and the test. They are captured by copy, because the lambda
    // lives on in the table after this call.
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

// A distance above 0 and below the one at which every asteroid is lost, "." as decimal point.
template <class Store>
Option distance(std::string_view name, Store store) {
    // The limit is written out here, while the test uses sim::lostDistance: a change to one needs
    // the other.
    return {name, "a number above 0 and below 1500 (with \".\" as decimal point)",
            [store](Options& o, std::string_view text) {
                const auto v = realNumber(text);
                // Written as the negation of what is wanted so that "nan", for which every
                // comparison is false, is refused too.
                if (!v || !(*v > 0 && *v < sim::lostDistance)) {
                    return false;
                }
                store(o, *v);
                return true;
            }};
}

// A number of Jupiter's revolutions, as written before "rev": digits with at most one ".", so
// that "1e3", "+2", " 2" or "inf" are refused rather than guessed at.
std::optional<double> revolutionCount(std::string_view text) {
    // With no point at all, find and rfind both give npos and are equal; "1.2.3" gives two
    // different places and is refused.
    const bool digitsAndPoint =
        text.find_first_not_of("0123456789.") == text.npos && text.find('.') == text.rfind('.');
    // Refuses an empty text and a lone ".", while ".5" and "5." have a digit and go on.
    if (!digitsAndPoint || text.find_first_of("0123456789") == text.npos) {
        return std::nullopt;
    }
    return realNumber(text);
}

// A duration: ticks, or revolutions of Jupiter ("100rev") turned into ticks once the mass is
// known. Its ticks, when given in revolutions, are checked against the same bounds.
struct Duration {
    std::string_view name;
    // Both bounds are in ticks and inclusive; they apply to a plain count at once, and to
    // revolutions in resolveRevolutions.
    std::int64_t low;
    std::int64_t high;
    // Which field of Options holds the revolutions until they can be turned into ticks; empty when
    // the duration was given in ticks.
    std::optional<double> Options::*revolutions;
    std::function<void(Options&, std::int64_t)> setTicks;

    // Used by the option table and again by resolveRevolutions, so that a refusal reads the same
    // at either stage.
    std::string accepts() const {
        return "a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
               " (ticks), or Nrev (Jupiter's revolutions)";
    }
};

// The lambda keeps a reference to `d`, which must therefore live as long as the option table: the
// entries of `durations` do, a temporary would not.
Option duration(const Duration& d) {
    return {d.name, d.accepts(), [&d](Options& o, std::string_view text) {
                if (text.ends_with("rev")) {
                    // "100rev" loses its last three characters and leaves "100". Only the count is
                    // noted here, since --mass may still come later on the command line.
                    const auto revolutions = revolutionCount(text.substr(0, text.size() - 3));
                    // A count that cannot be read empties the field and is refused by the same
                    // value.
                    o.*d.revolutions = revolutions;
                    return revolutions.has_value();
                }
                const auto v = wholeNumber(text);
                if (!v || *v < d.low || *v > d.high) {
                    return false;
                }
                d.setTicks(o, *v);
                // Forgets an earlier count of revolutions, so that the last one given wins:
                // "--ticks 10rev --ticks 500" runs 500 ticks, where the 10 revolutions would
                // otherwise be resolved over them.
                o.*d.revolutions = std::nullopt;
                return true;
            }};
}

// options() takes these entries by index, 0 to 2, so the order matters: a new duration goes at the
// end, or the indices there change with it.
const Duration durations[] = {
    {"--ticks", 0, 1000000000, &Options::ticksInRevolutions,
     [](Options& o, std::int64_t v) { o.ticks = v; }},
    {"--every", 1, 1000000000, &Options::everyInRevolutions,
     [](Options& o, std::int64_t v) { o.every = v; }},
    {"--mean-over", 1, 1000000000, &Options::meanOverInRevolutions,
     [](Options& o, std::int64_t v) { o.meanOver = v; }},
};

// The shortest text without an exponent that reads back as `v`, for the messages.
std::string shortest(double v) {
    char text[400];  // the largest double has 309 digits
    // Fixed notation keeps exponents out, which revolutionCount would refuse. to_chars writes no
    // closing null, so the string has to be built up to `end`.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// The durations given in revolutions, in ticks at the run's mass.
std::string resolveRevolutions(Options& o) {
    for (const Duration& d : durations) {
        // Reads the field this duration points to; one that was given in ticks, or not at all, is
        // passed over.
        const std::optional<double> revolutions = o.*d.revolutions;
        if (!revolutions) {
            continue;
        }
        // A resumed run's mass is its state's, which is read only once the run starts.
        if (!o.resumePath.empty()) {
            return std::string(d.name) + " accepts a whole number of ticks with --resume, not " +
                   shortest(*revolutions) + "rev";
        }
        // Bounded before rounding, so that no count of revolutions can overflow the ticks.
        const double exact = *revolutions * science::jupiterPeriod(o.mass) / 0.1;
        // 10rev at mass 500 is about 17343.2 and gives 17343 ticks. The extra 0.5 lets through a
        // count just above the bound that still rounds down to it; anything larger becomes high +
        // 1, which only marks it as refused below.
        const std::int64_t ticks = exact <= static_cast<double>(d.high) + 0.5
                                       ? science::ticksOfRevolutions(*revolutions, o.mass)
                                       : d.high + 1;
        // A small count can round to nothing: 0.0001rev at mass 500 is 0.17 of a tick, so 0, which
        // --ticks takes and --every refuses.
        if (ticks < d.low || ticks > d.high) {
            return std::string(d.name) + " accepts " + d.accepts() + ", not " +
                   shortest(*revolutions) + "rev (" +
                   (ticks > d.high ? "over " + std::to_string(d.high) : std::to_string(ticks)) +
                   " ticks at mass " + std::to_string(o.mass) + ")";
        }
        // Replaces a plain count given earlier for the same option: "--ticks 500 --ticks 1rev"
        // ends with 1734 at mass 500.
        d.setTicks(o, ticks);
    }
    return "";
}

// "a or b", "a, b or c" for the messages.
template <class Value, std::size_t n>
std::string either(const science::Named<Value> (&choices)[n]) {
    std::string text;
    for (std::size_t k = 0; k < n; ++k) {
        // For three choices the separators are nothing, ", " and " or ", as in "csv, json or
        // ecsv".
        text += k == 0 ? "" : (k + 1 == n ? " or " : ", ");
        text += choices[k].text;
    }
    return text;
}

// Makes an option whose value is one of a fixed list of words. The words in the message and those
// compared come from the same array, so that they cannot differ.
template <class Value, std::size_t n, class Store>
Option oneOf(std::string_view name, const science::Named<Value> (&choices)[n], Store store) {
    // The array is captured by reference and has to outlive the table, as the arrays at namespace
    // scope do. The comparison is exact: "CSV" is not "csv".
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
    // Nothing is opened or tested here; only the name is stored.
    return {name, "the name of a file to write", [store](Options& o, std::string_view text) {
                if (text.empty()) {
                    return false;
                }
                store(o, text);
                return true;
            }};
}

// At namespace scope because oneOf keeps a reference to it.
const science::Named<plot::ColourScale> colourScales[] = {
    {"linear", plot::ColourScale::linear},
    {"log", plot::ColourScale::logarithmic},
    {"relative", plot::ColourScale::relative}};

// Serves both the test in storeRange and the text of --range in the table, so that the two agree.
constexpr int rangeLimit = 1500;  // the distance at which an asteroid is lost

// "A:B", two whole numbers with A below B.
bool storeRange(Options& o, std::string_view text) {
    // Splits at the first colon; in "10:20:30" the rest, "20:30", is no whole number and is
    // refused.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const auto low = wholeNumber(text.substr(0, colon));
    const auto high = wholeNumber(text.substr(colon + 1));
    // A must be strictly below B, so a range that is stored is never empty, and both ends fit an
    // int.
    if (!low || !high || *low < 0 || *low >= *high || *high > rangeLimit) {
        return false;
    }
    // Written only after every check, so that a refused range leaves the earlier one whole.
    o.rangeLow = static_cast<int>(*low);
    o.rangeHigh = static_cast<int>(*high);
    // Set even when the range equals the default: giving the option is what has the bins named by
    // their lower edge.
    o.binsGiven = true;
    return true;
}

// "start", "left" or both, joined by a comma.
bool storeShown(Options& o, std::string_view text) {
    // Both start false, so that each --plot-show replaces the one before it: "start" and then
    // "left" shows the curve alone.
    bool start = false, left = false;
    // The bound is <= so that an empty item is seen and refused, in an empty value as after the
    // comma of "start,". For "start,left", `from` goes 0, 6, 11, and 11 is past the length of 10.
    for (std::size_t from = 0; from <= text.size();) {
        // Without a further comma, find gives npos; the minimum turns that into the end of the
        // text, so that `from` cannot wrap around.
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string_view item = text.substr(from, comma - from);
        if (item == "start") {
            start = true;
        } else if (item == "left") {
            left = true;
        } else {
            return false;
        }
        from = comma + 1;
    }
    o.look.startBehind = start;
    o.look.leftCurve = left;
    return true;
}

// "WxH", two whole numbers within the page's limits.
bool storeSize(Options& o, std::string_view text) {
    // Only a small "x" separates the two, and only the first one: "800x600x2" leaves "600x2",
    // which is refused as a height.
    const auto x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    const auto w = wholeNumber(text.substr(0, x));
    const auto h = wholeNumber(text.substr(x + 1));
    // The page's limits are checked before the values are narrowed to int and before either is
    // stored, so width and height change together or not at all.
    if (!w || !h || *w < plot::minPage || *w > plot::maxPage || *h < plot::minPage ||
        *h > plot::maxPage) {
        return false;
    }
    o.look.width = static_cast<int>(*w);
    o.look.height = static_cast<int>(*h);
    return true;
}

// The one list of options that take a value, used for reading, for messages and for optionList. It
// is built at the first call, since some texts are only known at run time (the number of
// processors), and never changes after, so that pointers and names taken from it stay valid.
const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        whole("--mass", 0, 1000, [](Options& o, std::int64_t v) { o.mass = static_cast<int>(v); }),
        whole("--rmin", 10, 250, [](Options& o, std::int64_t v) { o.rmin = static_cast<int>(v); }),
        whole("--rmax", 10, 250, [](Options& o, std::int64_t v) { o.rmax = static_cast<int>(v); }),
        whole("--count", 1, 1000000,
              [](Options& o, std::int64_t v) { o.count = static_cast<int>(v); }),
        duration(durations[0]),
        duration(durations[1]),
        whole("--seed", 0, 4294967295,
              [](Options& o, std::int64_t v) { o.seed = static_cast<std::uint32_t>(v); }),
        whole("--threads", 1, sim::onlineProcessors(),
              [](Options& o, std::int64_t v) { o.threads = static_cast<int>(v); }),
        oneOf("--format", science::formatNames,
              [](Options& o, science::Format f) { o.format = f; }),
        {"--eccentricity", "a number from 0 to 0.5 (with \".\" as decimal point)",
         [](Options& o, std::string_view text) {
             const auto v = realNumber(text);
             // The negated form refuses "nan" as well as values out of bounds.
             if (!v || !(*v >= 0 && *v <= 0.5)) {
                 return false;
             }
             o.eccentricity = *v + 0.0;  // -0 is 0, and is written so in headers and titles
             return true;
         }},
        oneOf("--asteroids-about", science::centreNames,
              [](Options& o, sim::Centre c) { o.asteroidsAbout = c; }),
        oneOf("--measure", science::measureNames,
              [](Options& o, science::Measure m) { o.measure = m; }),
        duration(durations[2]),
        whole("--bin-width", 1, 100,
              [](Options& o, std::int64_t v) {
                  o.binWidth = static_cast<int>(v);
                  // As with --range, giving the option is enough to change how the bins are named,
                  // whatever the width.
                  o.binsGiven = true;
              }),
        {"--range", "A:B, two whole numbers with 0 <= A < B <= " + std::to_string(rangeLimit),
         storeRange},
        file("--state", [](Options& o, std::string_view v) { o.statePath = v; }),
        file("--initial-state", [](Options& o, std::string_view v) { o.initialStatePath = v; }),
        file("--plot", [](Options& o, std::string_view v) { o.plotPath = v; }),
        file("--asteroids", [](Options& o, std::string_view v) { o.asteroidsPath = v; }),
        distance("--lost-inside", [](Options& o, double r) { o.rules.inside = r; }),
        distance("--lost-near-jupiter", [](Options& o, double r) { o.rules.nearJupiter = r; }),
        {"--resume", "the name of a state file written with --state NAME.ecsv",
         [](Options& o, std::string_view v) {
             // Stored before it is tested; an empty name is refused by the return value, which
             // ends the reading.
             o.resumePath = v;
             return !v.empty();
         }},
        {"--from", "the name of a file of ECSV snapshots (--format ecsv)",
         [](Options& o, std::string_view v) {
             o.fromPath = v;
             return !v.empty();
         }},
        oneOf("--plot-colours", colourScales,
              [](Options& o, plot::ColourScale c) { o.look.colours = c; }),
        {"--plot-show", "start, left or start,left", storeShown},
        {"--plot-size",
         "WxH, two whole numbers from " + std::to_string(plot::minPage) + " to " +
             std::to_string(plot::maxPage),
         storeSize},
    };
    return table;
}

// The options that take no value: those that end the reading, and the others.
struct Action {
    std::string_view name;
    // The member of Options that the option sets to true; two names may share one, as --help and
    // -h do.
    bool Options::*flag;
};
// Each of these ends the reading at once; an option that sets a flag and lets the reading go on
// belongs in `switches`.
const Action actions[] = {
    {"--help", &Options::help}, {"-h", &Options::help}, {"--version", &Options::version}};
const Action switches[] = {{"--quiet", &Options::quiet}};

std::string optionList() {
    std::string list;
    // Every name is followed by ", ", so that the closing words can be added directly. Those words
    // are written by hand: a new entry in `actions` has to be added there too.
    for (const Option& option : options()) {
        list += std::string(option.name) + ", ";
    }
    for (const Action& a : switches) {
        list += std::string(a.name) + ", ";
    }
    return list + "--help (-h) and --version";
}

// The checks that join two options, made once all is read so that they may come in any order.
std::string crossCheck(const Options& o) {
    // Equal bounds are accepted.
    if (o.rmin > o.rmax) {
        return "--rmin accepts a whole number from 10 to --rmax (" + std::to_string(o.rmax) +
               "), not " + std::to_string(o.rmin);
    }
    // The width must divide the range exactly. The default 10:300 is 290 long, 29 bins of 10;
    // --bin-width 7 alone leaves 3 over and is refused. The width is at least 1, so the remainder
    // is always defined.
    const int span = o.rangeHigh - o.rangeLow;
    if (span % o.binWidth != 0) {
        return "--range accepts a length that is a multiple of --bin-width (" +
               std::to_string(o.binWidth) + "), not " + std::to_string(o.rangeLow) + ":" +
               std::to_string(o.rangeHigh) + " (" + std::to_string(span) + ")";
    }
    // The picture's format follows from the file name's ending, so an unknown ending is refused
    // before anything runs.
    if (!o.plotPath.empty() && !plot::plotFormatKnown(o.plotPath)) {
        return "--plot accepts the name of a file ending in " + std::string(plot::plotEndings) +
               ", not " + quoted(o.plotPath);
    }
    // Each snapshot whose window is still open keeps 8 bytes per asteroid: windows that reach
    // over many snapshots would take the memory of many states.
    constexpr std::int64_t overlap = 20;
    // With --every 100 the limit is 2000 ticks, and the default of five periods, about 8672 ticks
    // at mass 500, is over it. An `every` of 0 means a single snapshot, where no windows can
    // overlap. Durations must already be in ticks here.
    if (o.measure == science::Measure::meanDistance && o.every > 0 &&
        science::meanOverTicks(o) > overlap * o.every) {
        return "--mean-over accepts at most " + std::to_string(overlap) + " times --every (" +
               std::to_string(overlap * o.every) + " ticks), not " +
               std::to_string(science::meanOverTicks(o)) +
               (o.meanOver ? "" : " (5 periods, its default)");
    }
    return "";
}

// The options that shape the figure, and those that --from takes besides them.
bool figureOption(std::string_view name) {
    // The dash at the end of the prefix keeps --plot itself out.
    return name.starts_with("--plot-");
}
bool takenWithFrom(std::string_view name) {
    return figureOption(name) || name == "--plot" || name == "--from";
}
// A resumed run is the run of its state file: only what it writes, how long and on how many
// threads are new.
bool takenWithResume(std::string_view name) {
    // A list of what is allowed: a new option is refused with --resume until it is named here.
    // --from is not in it, so the two cannot be combined.
    return figureOption(name) || name == "--plot" || name == "--resume" || name == "--ticks" ||
           name == "--format" || name == "--state" || name == "--threads" || name == "--asteroids";
}

// What --from and the figure's options ask of the options given with them.
std::string givenCheck(const Options& o, const std::vector<std::string_view>& given) {
    // `given` is in command-line order, so the first option that does not fit is the one named.
    // Only options that take a value are in it, which is why --quiet goes with everything.
    for (const std::string_view name : given) {
        if (!o.resumePath.empty() && !takenWithResume(name)) {
            return "--resume goes on with the state's own run: " + std::string(name) +
                   " does not go with it";
        }
        if (!o.fromPath.empty() && !takenWithFrom(name)) {
            return "--from draws an earlier run without running one: " + std::string(name) +
                   " does not go with it";
        }
        // Looks at the final options, so that --plot may come after the option that needs it.
        if (figureOption(name) && o.plotPath.empty()) {
            return std::string(name) + " shapes the figure: it needs --plot";
        }
    }
    // Needed apart from the loop, because --from on its own is no figure option and would pass it.
    if (!o.fromPath.empty() && o.plotPath.empty()) {
        return "--from draws an earlier run's figure: it needs --plot";
    }
    return "";
}

}  // namespace

// Text from the user made fit for a one-line message: control characters become "?", so that a
// line break in an argument cannot split the line. Quotes and backslashes stay as they are: this
// is for reading, not for parsing back as with yamlString.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    }
    return out + "\"";
}

// Reads the arguments from left to right into the options, then makes the checks that need all of
// them. The first problem stops everything and is returned in `error`; an empty `error` means that
// the options can be used, or that --help or --version ended the reading.
Parsed parseOptions(const std::vector<std::string_view>& args) {
    Parsed p;
    std::vector<std::string_view> given;
    // Returns a copy of `p`, with the options read so far beside the message.
    auto fail = [&p](std::string message) {
        p.error = "asteroides-batch: " + std::move(message);
        return p;
    };

    for (std::size_t k = 0; k < args.size(); ++k) {
        // "--name=value" is "--name value" in one argument; the value may hold "=" itself.
        std::string_view name = args[k];
        // Optional, so that "--state=", joined to an empty value, differs from "--state" alone:
        // the first is refused as an empty name, the second takes the next argument.
        std::optional<std::string_view> joined;
        if (const auto eq = name.find('='); name.starts_with("--") && eq != name.npos) {
            // The value must be taken before `name` is cut, as both are views of the same
            // argument. In "--state=a=b" the name is "--state" and the value "a=b".
            joined = name.substr(eq + 1);
            name = name.substr(0, eq);
        }

        const Action* action = nullptr;
        bool ends = false;
        for (const Action& a : actions) {
            action = name == a.name ? &a : action;
            // Tells the options that end the reading from the switches, which set `action` as
            // well.
            ends = ends || name == a.name;
        }
        for (const Action& a : switches) {
            action = name == a.name ? &a : action;
        }
        if (action != nullptr) {
            // "--quiet=1" is refused rather than read as --quiet with its value dropped.
            if (joined) {
                return fail(std::string(name) + " takes no value, not " + quoted(*joined));
            }
            // `->` binds before `.*`: this sets the member of the options that action->flag points
            // to.
            p.options.*action->flag = true;
            if (ends) {
                // Leaves before the joint checks, so that --help works beside options that
                // contradict each other. What follows it is not read, but an error before it has
                // already been returned.
                return p;
            }
            continue;
        }

        const Option* option = nullptr;
        for (const Option& o : options()) {
            // Names are compared whole, so abbreviations are unknown options. The pointer stays
            // valid, as the table is static.
            option = name == o.name ? &o : option;
        }
        // An argument that belongs to no option ends here too: there are no positional arguments.
        if (option == nullptr) {
            return fail("unknown option " + quoted(name) + "; the options are " + optionList());
        }
        // The argument after an option is its value whatever it looks like, so that a file
        // may be called "--x"; a forgotten value shows as the next argument refused.
        if (!joined && k + 1 == args.size()) {
            return fail(std::string(name) + " needs a value: " + option->accepts);
        }
        // ++k steps over the value, so that the loop does not read it as an option.
        const std::string_view value = joined ? *joined : args[++k];
        if (!option->store(p.options, value)) {
            return fail(std::string(name) + " accepts " + option->accepts + ", not " +
                        quoted(value));
        }
        // Recorded once the value is accepted, for givenCheck. The name is the table's own,
        // without any "=value".
        given.push_back(option->name);
    }

    // Comes first, because the mass is now final and crossCheck compares durations in ticks:
    // before this, "--every 1rev" would still have its old value there.
    if (std::string error = resolveRevolutions(p.options); !error.empty()) {
        return fail(std::move(error));
    }
    // Before crossCheck, so that an option that does not belong with --from or --resume is named
    // as such rather than for its value.
    if (std::string error = givenCheck(p.options, given); !error.empty()) {
        return fail(std::move(error));
    }
    if (std::string error = crossCheck(p.options); !error.empty()) {
        return fail(std::move(error));
    }
    return p;
}

std::string versionText() {
    // ASTEROIDES_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    return "asteroides-batch " ASTEROIDES_VERSION
           "\n"
           "Copyright (C) 2026 The Astéroïdes developers.\n"
           "License GPL-3.0-or-later: GNU GPL version 3 or later "
           "<https://www.gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string usage() {
    // A raw string, printed as it stands. Its bounds and defaults are written by hand, so a change
    // to the table, to `durations` or to a default has to be made here as well. A closing
    // parenthesis right before a double quote would end the text.
    return R"(Usage: asteroides-batch [options]

Runs the Sun, Jupiter and the asteroids without a window and prints, for each snapshot, the tick,
Jupiter's revolutions, the asteroids left and the counts of the histogram.

A value is written after its option (--mass 800) or joined to it with "=" (--mass=800). The
argument after an option is its value whatever it looks like: --state --x writes the file "--x".

Set-up:
  --mass M            Jupiter's mass, 0 to 1000 (default 500; the Sun's is 10000)
  --rmin R            lower bound of the orbit zone, 10 to 250 (default 10), at most --rmax
  --rmax R            upper bound of the orbit zone, 10 to 250 (default 200)
  --count N           number of asteroids, 1 to 1000000 (default 200)
  --seed S            seed of the random draws, 0 to 4294967295 (default: from the clock)
  --eccentricity E    of Jupiter's orbit about the Sun, 0 to 0.5 (default 0); the run starts
                      at perihelion, 200 (1 - E) from the Sun, with the same period
  --asteroids-about C
                      barycentre or sun: the centre of the asteroids' circular starting
                      orbits (default barycentre, as the window)

Run:
  --ticks T           time steps of 0.1 to run, 0 to 1000000000, or Nrev (default 1734,
                      one revolution at mass 500)
  --every K           a snapshot at tick 0 and every K ticks, 1 to 1000000000, or Nrev
                      (default: one snapshot, after the last tick)
  --threads T         threads that advance the asteroids, 1 to the number of online
                      processors (default: one per processor the program may run on);
                      the results are the same whatever T
  --lost-inside R     an asteroid is lost once its distance from the Sun falls below R
                      (an inner planet's orbit; Mars's is 58.6), above 0 and below 1500
  --lost-near-jupiter R
                      an asteroid is lost once it comes within R of Jupiter (its Hill
                      radius, say), above 0 and below 1500
  --resume F          go on with the run of the state F (written with --state NAME.ecsv) for
                      --ticks more ticks, with its options, seed and tick: the same final
                      state and snapshot rows as the run left unbroken; with --ticks,
                      --format, --state, --asteroids, --plot, the --plot- options and
                      --threads only

Measure:
  --measure Q         what the histogram counts: distance (from the Sun now, the default),
                      mean-distance (over the --mean-over ticks up to the snapshot) or
                      semi-major-axis (osculating, about the Sun; unbound ones in a column)
  --mean-over T       ticks of the mean distance, 1 to 1000000000, or Nrev, at most 20
                      times --every (default 5rev)
  --bin-width W       width of the bins, 1 to 100 (default 10)
  --range A:B         the bins cover A to B - 1, 0 <= A < B <= 1500, B - A a multiple of the
                      width (default 10:300); with this or --bin-width the bins are named by
                      their lower edge (r10, r15...) instead of b1..b29

Output:
  --format F          csv, json or ecsv: form of the snapshots on standard output (default csv);
                      ecsv is csv after a header that names and describes every column and
                      holds every option's value, the seed and the resonance radii
  --initial-state F   write the whole state to F right after the set-up
  --state F           write the whole state to F after the last tick
                      (a name ending in .ecsv gets the ecsv header)
  --asteroids F       write each asteroid's story to F after the last tick (csv, or ECSV for
                      a name ending in .ecsv): its starting radius, its elements about the Sun
                      at the start and the end, its mean distance (with mean-distance), the
                      tick it was lost and why, its closest approach to Jupiter and its tick
  --plot F            draw the run to F, a name ending in .svg, .png or .pdf; without
                      --every, the last histogram alone; words in French under a French locale
  --plot-colours S    linear, log or relative: the heat map's colours by count, by its
                      logarithm, or by its share of the bin's first count (default linear)
  --plot-show L       start, left or start,left: the first histogram drawn behind the last,
                      a curve of the asteroids in play over time
  --plot-size WxH     the picture's size, 300 to 8000 each way (default 1100x1000), in pixels
                      for .png and points for .svg and .pdf
  --from F            draw the figure of an earlier run from its snapshots F (--format ecsv),
                      without running: with --plot and the --plot- options only
  --quiet             no seed line and no progress on standard error, only errors
  -h, --help          print this text and stop
  --version           print the version and the licence and stop

Durations: Nrev is N of Jupiter's revolutions (N with digits and at most one ".", such as
100rev or 0.5rev), in ticks N x P / 0.1 rounded halves to even, where P = 2 pi sqrt(200^3 /
(10000 + M)) is Jupiter's period at the run's mass M: 1rev is 1734 ticks at mass 500, 1760 at
mass 200, 1777 at mass 0.

The last tick always has a snapshot. The seed is printed to standard error as "seed S" (not
with --quiet; the ecsv header holds it too).
Exit status: 0 on success; 2 for a bad option or an output file that cannot be written, and
then nothing is run or written; 1 if the run cannot be completed (not enough memory, or an
output fails while it is written).

Examples:
  asteroides-batch --seed 2024 --count 300 --ticks 10rev --every 1rev > belt.csv
                      300 asteroids for ten of Jupiter's revolutions, a snapshot at each
  asteroides-batch --mass 200 --eccentricity 0.1 --rmin 60 --rmax 160 \
      --count 100000 --ticks 100rev --every 1rev --measure mean-distance \
      --bin-width 5 --range 60:160 --seed 1 --format ecsv --plot gaps.svg > gaps.ecsv
                      the Kirkwood gaps 3:1, 5:2 and 7:3 opening around an eccentric
                      Jupiter, in the mean distance over five revolutions

The manual page asteroides-batch(1) describes the output formats and the state files.
)";
}

}  // namespace batch
