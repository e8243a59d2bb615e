// SPDX-License-Identifier: GPL-3.0-or-later
// The ECSV header.
#include "science/ecsv.h"

#include <utility>

#include "numbers/numtext.h"
#include "simulation/setup.h"

namespace science {

namespace {

std::string fileOrNull(const std::string& path) {
    return path.empty() ? "null" : yamlString(path);
}

// The character that valid UTF-8 starts at the front of `text` and its length in bytes; length
// 0 if the first byte starts none (overlong forms and surrogates are not valid).
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) {
        return {0, 0};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xc0) != 0x80) {
            return {0, 0};
        }
        code = (code << 6) | (byte(k) & 0x3f);
    }
    return {code, length};
}

}  // namespace

RunInfo runInfoOf(const Settings& o, const Outputs& out, std::uint32_t seed, const sim::State& s) {
    return {&o, &out, seed, s.dt, s.periode, meanOverTicks(o), s.msun, s.mjup, s.djup};
}

std::string yamlString(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    auto escape = [&](std::string& out, char32_t code) {
        const int digits = code <= 0xff ? 2 : 4;
        out += digits == 2 ? "\\x" : "\\u";
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
            out += hex[(code >> shift) & 15];
        }
    };
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) {
                escape(out, c);
            } else {
                out += static_cast<char>(c);
            }
            ++at;
            continue;
        }
        const auto [code, length] = decodeUtf8(text.substr(at));
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is no part of a character
            ++at;
            continue;
        }
        // YAML reads U+0085, U+2028 and U+2029 as line breaks, and allows no C1 control, no
        // U+FFFE or U+FFFF, and a byte order mark only at the start.
        if (code <= 0x9f || code == 0x2028 || code == 0x2029 || code == 0xfeff || code == 0xfffe ||
            code == 0xffff) {
            escape(out, code);
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out + "\"";
}

std::string ecsvHeader(const std::vector<Column>& columns, const RunInfo& run,
                       const Moment* state) {
    const Settings& o = *run.settings;
    const Outputs& out = *run.outputs;
    std::string h = "# %ECSV 1.0\n# ---\n# delimiter: ','\n# datatype:\n";
    for (const Column& c : columns) {
        h += "# - {name: " + c.name + ", datatype: " + c.datatype;
        if (c.hasUnit) {
            h += ", unit: '" + c.unit + "'";
        }
        h += ", description: " + yamlString(c.description) + "}\n";
    }

    h += "# meta:\n";
    h += "#   program: " + run.program + "\n";
    h += "#   version: " + yamlString(ASTEROIDES_VERSION) + "\n";
    if (!run.command.empty()) {
        h += "#   command: " + yamlString(run.command) + "\n";
    }
    h += "#   seed: " + std::to_string(run.seed) + "\n";
    h += "#   dt: " + numbers::formatShortest(run.dt) + "\n";
    h += "#   period: " + numbers::formatShortest(run.periode) + "\n";
    h += "#   period_ticks: " + numbers::formatShortest(run.periode / run.dt) + "\n";
    if (state != nullptr) {
        h += "#   tick: " + std::to_string(state->tick) + "\n";
        h += "#   revolutions: " + numbers::formatShortest(state->revolutions) + "\n";
        if (state->meanHeld) {
            std::string ends;
            for (const std::int64_t end : state->meanWindows) {
                ends += (ends.empty() ? "" : ", ") + std::to_string(end);
            }
            h += "#   mean_windows: [" + ends + "]\n";
            h += std::string("#   mean_exact: ") + (state->meanExact ? "true" : "false") + "\n";
        }
    }
    // Every option that shapes the results; --threads does not, and is left out so that a
    // file is the same whatever the threads.
    h += "#   options:\n";
    h += "#     mass: " + std::to_string(o.mass) + "\n";
    h += "#     rmin: " + std::to_string(o.rmin) + "\n";
    h += "#     rmax: " + std::to_string(o.rmax) + "\n";
    h += "#     count: " + std::to_string(o.count) + "\n";
    h += "#     ticks: " + std::to_string(o.ticks) + "\n";
    h += "#     every: " + (o.every > 0 ? std::to_string(o.every) : std::string("null")) + "\n";
    h += "#     seed: " + std::to_string(run.seed) + "\n";
    h += "#     format: " + std::string(nameOf(out.format)) + "\n";
    h += "#     eccentricity: " + numbers::formatShortest(o.eccentricity) + "\n";
    h += "#     asteroids-about: " + std::string(nameOf(o.asteroidsAbout)) + "\n";
    h += "#     measure: " + std::string(nameOf(o.measure)) + "\n";
    h += "#     mean-over: " + std::to_string(run.meanOver) + "\n";
    h += "#     bin-width: " + std::to_string(o.binWidth) + "\n";
    h += "#     range: '" + std::to_string(o.rangeLow) + ":" + std::to_string(o.rangeHigh) + "'\n";
    h += "#     initial-state: " + fileOrNull(out.initialStatePath) + "\n";
    h += "#     state: " + fileOrNull(out.statePath) + "\n";
    h += "#     plot: " + fileOrNull(out.plotPath) + "\n";
    // Given only: a run without them is written as before they existed.
    if (!out.asteroidsPath.empty()) {
        h += "#     asteroids: " + yamlString(out.asteroidsPath) + "\n";
    }
    if (o.rules.inside > 0) {
        h += "#     lost-inside: " + numbers::formatShortest(o.rules.inside) + "\n";
    }
    if (o.rules.nearJupiter > 0) {
        h += "#     lost-near-jupiter: " + numbers::formatShortest(o.rules.nearJupiter) + "\n";
    }
    // Where Kepler's third law about the Sun puts the asteroids whose periods are q/p of
    // Jupiter's, for this run's masses.
    h += "#   resonances:\n";
    for (const sim::Resonance r : sim::mainResonances) {
        h += "#     '" + std::to_string(r.p) + ":" + std::to_string(r.q) + "': " +
             numbers::formatShortest(sim::resonanceRadius(r.p, r.q, run.msun, run.mjup, run.djup)) +
             "\n";
    }
    h += "# schema: astropy-2.0\n";

    for (std::size_t k = 0; k < columns.size(); ++k) {
        h += (k == 0 ? "" : ",") + columns[k].name;
    }
    return h + "\n";
}

}  // namespace science
