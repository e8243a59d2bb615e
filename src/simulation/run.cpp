// SPDX-License-Identifier: GPL-3.0-or-later
// The run: set-up at START and the integration step of every tick.
#include "simulation/run.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numbers/numtext.h"
#include "numbers/rounding.h"
#include "simulation/random.h"
#include "simulation/step.h"

namespace sim {

static int asteroidCount(const State& s, const Controls& ui) {
    return std::clamp(ui.position(Bar::nbastero), 0, s.capacity);
}

void startRun(State& s, Controls& ui, std::uint32_t seed) {
    ui.lockInputs();

    s.rmax = ui.position(Bar::trakmax);
    s.rmin = ui.position(Bar::trakmin);
    s.dt = 0.1;
    s.msun = 10000;
    s.mjup = ui.position(Bar::massejup);
    s.djup = 200;

    const int m = s.msun + s.mjup;
    const double sq = std::sqrt(static_cast<double>(s.djup * m));
    s.xjup = 0;
    s.rjup = static_cast<double>(s.djup * s.msun) / m;
    s.yjup = s.rjup;
    s.vxjup = s.msun / sq;
    s.vyjup = 0;
    s.vysun = 0;
    s.xsun = 0;
    s.ysun = -static_cast<double>(s.djup * s.mjup) / m;
    s.vxsun = -s.mjup / sq;

    const OuterSize outer = ui.outerSize();
    s.cx = numbers::nearest(outer.width / 2.0);
    s.cy = numbers::nearest(outer.height / 2.0);

    s.vdrift = (s.msun * s.vxsun + s.mjup * s.vxjup) / m;
    s.periode = 2 * std::numbers::pi * std::sqrt(std::pow(s.djup, 3) / m);

    Random draws(seed);
    const int n = asteroidCount(s, ui);
    for (int i = 1; i <= n; ++i) {
        s.rsat[i] = s.rmin + draws.below(s.rmax - s.rmin);
        s.angsat[i] = draws.below(6000) / 1000.0;
        const double sine = std::sin(s.angsat[i]);
        const double cosine = std::cos(s.angsat[i]);
        ui.createMarker(i);
        s.xsat[i] = cosine * s.rsat[i];
        s.ysat[i] = sine * s.rsat[i];
        // Circular speed about the whole mass at the origin, a quarter turn from the position
        // vector, so that every asteroid turns the same way as Jupiter.
        const double v = std::sqrt(m / s.rsat[i]);
        s.vxsat[i] = v * sine;
        s.vysat[i] = -v * cosine;
    }

    ui.fitPaintBox();
    ui.enableTimer();
}

void mvtjup(State& s) {
    const double dx = s.xjup - s.xsun;
    const double dy = s.yjup - s.ysun;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double inv = inverseCube(d);

    const double ax = -dx * s.msun * inv;
    const double ay = -dy * s.msun * inv;
    s.vxjup += ax * s.dt;
    s.vyjup += ay * s.dt;
    s.xjup = (s.xjup + s.vxjup * s.dt) - s.vdrift * s.dt;
    s.yjup = s.yjup + s.vyjup * s.dt;
    s.sinjup = s.yjup / s.rjup;
    s.cosjup = s.xjup / s.rjup;

    // The Sun feels Jupiter across the separation taken before Jupiter moved.
    const double bx = s.mjup * dx * inv;
    const double by = s.mjup * dy * inv;
    s.vxsun += bx * s.dt;
    s.vysun += by * s.dt;
    s.xsun = (s.xsun + s.vxsun * s.dt) - s.vdrift * s.dt;
    s.ysun = s.ysun + s.vysun * s.dt;
}

namespace {

// The tick's sweep of every asteroid. The AVX-512 or AVX2 clone is picked at load time where
// the processor has it (512-bit vectors: 3.1-3.3 ns per asteroid here against 4.2-4.5).
ASTEROIDES_CLONES int stepAll(const Pullers b, const StepConstants c, int n,
                              double* __restrict axsat, double* __restrict aysat,
                              double* __restrict vxsat, double* __restrict vysat,
                              double* __restrict xsat, double* __restrict ysat,
                              double* __restrict rsat, std::uint8_t* __restrict stepped) {
    // Which asteroids are in play, in a loop of its own: bytes in the same loop as the doubles
    // make GCC take 32 asteroids at a time, which runs out of registers. The step below reads
    // the same rsat, untouched until then, so both loops agree.
    int lost = 0;
    for (int i = 1; i <= n; ++i) {
        const bool live = rsat[i] < lostDistance;
        stepped[i] = live;
        lost += live ? 0 : 1;
    }
    sweep<false>(&b, 1, c, 1, n + 1, axsat, aysat, vxsat, vysat, xsat, ysat, rsat, nullptr);
    return lost;
}

}  // namespace

int mvtsat(State& s, int n) {
    n = std::clamp(n, 0, s.capacity);
    return stepAll(pullers(s), stepConstants(s), n, s.axsat.data(), s.aysat.data(), s.vxsat.data(),
                   s.vysat.data(), s.xsat.data(), s.ysat.data(), s.rsat.data(), s.stepped.data());
}

double revolutions(const State& s) {
    return revolutions(s, s.nbtick);
}

double revolutions(const State& s, std::int64_t tick) {
    return static_cast<double>(tick) * s.dt / s.periode;
}

std::string revolutionsText(const State& s, const std::string& separator) {
    const float turns = static_cast<float>(revolutions(s));
    std::string text = " ";
    text += numbers::formatFixed(turns, 1, separator);
    text += " Tour(s)";
    return text;
}

std::string asteroidsLeftText(int left) {
    std::string text = std::to_string(left);
    text += " Astéroïdes ";
    return text;
}

void tick(State& s, Controls& ui) {
    mvtjup(s);
    // Nothing can press "Affichage" during a tick: it never yields to the event loop.
    const bool shown = ui.affichage();
    if (shown) {
        ui.placeBodies();
    }
    ++s.nbtick;
    ui.writePanel(1, revolutionsText(s, ui.decimalSeparator()));

    const int n = asteroidCount(s, ui);
    const int lost = mvtsat(s, n);
    // The physics does not depend on the display, so the markers can follow in one pass, in
    // the same order 1..n as if each were placed right after its own step.
    if (shown || lost > 0) {
        for (int i = 1; i <= n; ++i) {
            if (!s.stepped[i]) {
                ui.hideMarker(i);
            } else if (shown) {
                ui.placeAsteroid(i);
            }
        }
    }
    ui.writePanel(3, asteroidsLeftText(asteroidCount(s, ui) - lost));
}

}  // namespace sim
