// SPDX-License-Identifier: GPL-3.0-or-later
// The asteroids' stories: elements, losses and closest approaches, one row each.
#include "batch/stories.h"

#include <charconv>
#include <cmath>
#include <string>

namespace batch {

// Turns a finished run into one table row per asteroid. The starting radii and elements are
// captured before the first tick, since ticking overwrites the state they come from; the writer
// later sets them beside the final state and the tracks. An asteroid's fate is not stored as such:
// a last tick behind the run's tick means lost, and the frozen radius then gives the reason, with
// nearness to Jupiter concluded only when neither radius limit fits. That one answer decides which
// cells of the row stay empty.
Loss lossOf(const sim::State& s, const sim::Tracks& tracks, const sim::RemovalRules& rules, int i) {
    // In play as the status bar counts it: advanced by the last tick (one that crossed a limit
    // in it is lost from the next). Its frozen state then tells which limit it crossed.
    if (s.nbtick == 0 || tracks.lastTick[i] == static_cast<double>(s.nbtick)) {
        return Loss::none;
    }
    if (s.rsat[i] >= sim::lostDistance) {
        return Loss::beyond;
    }
    if (s.rsat[i] < rules.inside) {
        return Loss::inside;
    }
    return Loss::nearJupiter;
}

// These words are the cells of lost_why, so they must match the column's description; the empty
// name leaves the cell blank for an asteroid in play.
std::string_view nameOf(Loss why) {
    switch (why) {
        case Loss::none:
            return "";
        case Loss::beyond:
            return "beyond";
        case Loss::inside:
            return "inside";
        case Loss::nearJupiter:
            return "near-jupiter";
    }
    return "";
}

// Both vectors get n + 1 entries so that asteroid i sits at index i; entry 0 is only filler.
Starts startsOf(const sim::State& s, int n) {
    Starts st;
    st.radius.assign(n + 1, 0.0);
    st.elements.assign(n + 1, {});
    for (int i = 1; i <= n; ++i) {
        st.radius[i] = s.rsat[i];
        st.elements[i] = science::elementsAboutSun(s, i);
    }
    return st;
}

namespace {

// 17 significant digits let any finite double be read back exactly, and to_chars ignores the
// locale, so no decimal comma can split a cell. The longest result, such as
// -1.2345678901234567e-300, takes 24 characters and fits the buffer.
void number(std::string& line, double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    line.append(buf, res.ptr);
}

// A missing value adds nothing; the caller writes the commas, so the cell stays but is empty.
void maybe(std::string& line, const std::optional<double>& v) {
    if (v) {
        number(line, *v);
    }
}

}  // namespace

bool writeStories(std::FILE* out, const sim::State& s, int n, const Starts& starts,
                  const sim::Tracks& tracks, const sim::RemovalRules& rules,
                  const std::vector<double>& means, const science::RunInfo* ecsv) {
    // Decides both the extra column and its cell in each row, which must agree. When not empty,
    // means is indexed by asteroid number and so needs n + 1 entries.
    const bool withMeans = !means.empty();
    // The order here is the order in which the loop below appends its cells; a column added or
    // moved must be changed in both places.
    std::vector<science::Column> columns = {
        {"i", "int64", "", "the asteroid's number, from 1"},
        {"r0", "float64", "pix", "its orbit radius at the set-up"},
        {"a0", "float64", "pix",
         "osculating semi-major axis about the Sun alone at the set-up (negative: not bound)"},
        {"e0", "float64", "", "osculating eccentricity about the Sun alone at the set-up"},
        {"a", "float64", "pix",
         "osculating semi-major axis about the Sun after the last tick; empty for a lost one"},
        {"e", "float64", "", "osculating eccentricity after the last tick; empty for a lost one"},
    };
    if (withMeans) {
        columns.push_back({"mean_distance", "float64", "pix",
                           "mean distance from the Sun over the mean-over ticks before the last "
                           "snapshot; empty for a lost one"});
    }
    columns.push_back({"lost_tick", "int64", "",
                       "the tick from which it was lost, the first that did not advance it; "
                       "empty if in play"});
    columns.push_back({"lost_why", "string", "",
                       "beyond (1500 from the Sun), inside (--lost-inside) or near-jupiter "
                       "(--lost-near-jupiter); empty if in play",
                       false});
    columns.push_back({"closest", "float64", "pix",
                       "least distance from Jupiter at which a tick found it; empty before the "
                       "first tick"});
    columns.push_back({"closest_tick", "int64", "", "the tick of that distance"});

    std::string head;
    if (ecsv != nullptr) {
        head = science::ecsvHeader(columns, *ecsv);
    } else {
        for (const science::Column& c : columns) {
            head += (head.empty() ? "" : ",") + c.name;
        }
        head += '\n';
    }
    if (std::fputs(head.c_str(), out) < 0) {
        return false;
    }
    std::string line;
    for (int i = 1; i <= n; ++i) {
        const Loss why = lossOf(s, tracks, rules, i);
        const bool lost = why != Loss::none;
        line = std::to_string(i) + ",";
        number(line, starts.radius[i]);
        line += ',';
        maybe(line, starts.elements[i].a);
        line += ',';
        number(line, starts.elements[i].e);
        line += ',';
        if (!lost) {
            const science::Elements now = science::elementsAboutSun(s, i);
            maybe(line, now.a);
            line += ',';
            number(line, now.e);
        } else {
            // With the comma already written after e0 and the one that opens the next cell, this
            // leaves a and e both empty: e0,,,
            line += ',';
        }
        if (withMeans) {
            line += ',';
            if (!lost) {
                number(line, means[i]);
            }
        }
        line += ',';
        if (lost) {
            // The last tick that advanced it plus one: last advanced by tick 41, it is lost from
            // 42. The cast keeps decimals out of an int64 column.
            line += std::to_string(static_cast<std::int64_t>(tracks.lastTick[i]) + 1);
        }
        line += ',';
        line += nameOf(why);
        line += ',';
        // A distance that is not finite means no tick has measured one, so its tick is meaningless
        // too and both cells stay empty.
        if (std::isfinite(tracks.closest[i])) {
            number(line, tracks.closest[i]);
            line += ',';
            line += std::to_string(static_cast<std::int64_t>(tracks.closestTick[i]));
        } else {
            line += ',';
        }
        line += '\n';
        if (std::fputs(line.c_str(), out) < 0) {
            return false;
        }
    }
    // The stream may still hold buffered rows, so a full disk can show only when the caller
    // flushes it.
    return true;
}

}  // namespace batch
