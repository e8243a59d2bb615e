// SPDX-License-Identifier: GPL-3.0-or-later
// Limits and refusals of the laboratory's settings; the run they make.
#include "lab/settings.h"

#include <charconv>
#include <cmath>

#include "plot/plot.h"
#include "simulation/engine.h"

namespace lab {

// Checks the laboratory's settings and turns them into what the science library runs. refusal
// tests one rule after another and returns the first message that applies, or an empty string.
// readSeed does the same for the seed's text, which arrives apart from the numbers. runSettings
// copies the settings without checking them, so they should have passed refusal first: rangeHigh
// divides by the bin width.
std::string refusal(const Settings& s) {
    // `agreed` is "compris" as the subject's gender asks.
    auto between = [](const char* what, const char* agreed, int v, int low,
                      int high) -> std::string {
        if (v >= low && v <= high) {
            return {};
        }
        return std::string(what) + " doit être " + agreed + " entre " + std::to_string(low) +
               " et " + std::to_string(high) + " (et non " + std::to_string(v) + ").";
    };
    // All five texts are built before the loop; the first that is not empty wins, in the order
    // listed.
    for (const std::string& m :
         {between("La masse de Jupiter", "comprise", s.mass, 0, 1000),
          between("La borne basse de la zone", "comprise", s.rmin, 10, 250),
          between("La borne haute de la zone", "comprise", s.rmax, 10, 250),
          between("Le nombre d'astéroïdes", "compris", s.count, minCount, maxCount),
          between("La largeur des classes", "comprise", s.binWidth, 1, 100)}) {
        if (!m.empty()) {
            return m;
        }
    }
    // Written as a negation so that a NaN, which fails both comparisons, is refused too.
    if (!(s.eccentricity >= 0 && s.eccentricity <= 0.5)) {
        return "L'excentricité de Jupiter doit être comprise entre 0 et 0,5.";
    }
    if (s.rmin > s.rmax) {
        return "La borne basse de la zone (" + std::to_string(s.rmin) +
               ") dépasse la borne haute (" + std::to_string(s.rmax) + ").";
    }
    // 0 passes as well: it is the default, which names no number of workers.
    if (s.threads < 0 || s.threads > sim::onlineProcessors()) {
        return "Le nombre de fils de calcul doit être compris entre 1 et " +
               std::to_string(sim::onlineProcessors()) + ".";
    }
    return {};
}

// Only spaces are trimmed, and `seed` is left untouched on failure.
bool readSeed(const std::string& text, std::uint32_t& seed, std::string& error) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    const std::string_view digits = first == std::string::npos
                                        ? std::string_view()
                                        : std::string_view(text).substr(first, last - first + 1);
    // Wider than the seed, so that 4294967296 is parsed and then refused by the comparison instead
    // of wrapping to 0.
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // `end` must reach the last character: "12a" parses as 12 but stops before the "a", and is
    // refused.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        v > 4294967295ull) {
        error = "La graine doit être un nombre entier de 0 à 4294967295.";
        return false;
    }
    seed = static_cast<std::uint32_t>(v);
    return true;
}

int rangeLow(const Settings& s) {
    return s.rmin;
}

int rangeHigh(const Settings& s) {
    // Rounds up to whole bins: 60 to 163 by 5 gives (103 + 4) / 5 = 21 bins, so the range ends at
    // 165. With rmin equal to rmax the division can give 0, hence at least one bin.
    const int bins = std::max(1, (s.rmax - s.rmin + s.binWidth - 1) / s.binWidth);
    return s.rmin + bins * s.binWidth;
}

science::Settings runSettings(const Settings& s, std::int64_t ticks, std::int64_t every) {
    science::Settings o;
    o.mass = s.mass;
    o.rmin = s.rmin;
    o.rmax = s.rmax;
    o.count = s.count;
    o.ticks = ticks;
    o.every = every;
    o.seed = s.seed;
    o.threads = s.threads;
    o.eccentricity = s.eccentricity;
    o.asteroidsAbout = s.asteroidsAbout;
    o.measure = s.measure;
    o.binWidth = s.binWidth;
    o.rangeLow = rangeLow(s);
    o.rangeHigh = rangeHigh(s);
    o.binsGiven = true;
    return o;
}

science::Outputs runOutputs() {
    science::Outputs out;
    out.format = science::Format::ecsv;
    // The saved figure speaks the window's language and keeps the starting histogram behind
    // the last one, as the window's own histogram does; none of it reaches the rows.
    out.look.language = plot::Language::french;
    out.look.startBehind = true;
    return out;
}

}  // namespace lab
