// SPDX-License-Identifier: GPL-3.0-or-later
// The asteroids' osculating elements about the Sun alone (mu = msun, 10000 from the set-up),
// from each one's position and velocity relative to the Sun's: the orbit it would keep if
// Jupiter vanished now. The laboratory's a-e diagram and the batch program's stories read them.
#pragma once

#include <cmath>
#include <optional>

#include "simulation/state.h"

namespace science {

struct Elements {
    // Semi-major axis, in pixels: positive for an ellipse, negative for a hyperbola (an orbit
    // that is not bound); none for a parabola.
    std::optional<double> a;
    double e = 0;  // eccentricity: 0 for a circle, below 1 for every bound orbit
};

// 1 / a and e of the osculating orbit of a body at (x, y), moving at (vx, vy), relative to the
// Sun: the arithmetic of elementsAboutSun, without a branch, so that a loop over many asteroids
// (the laboratory's a-e diagram) is vectorised.
struct Orbit {
    double inverseA;  // vis-viva, 2 / r - v^2 / mu: zero or negative for an orbit not bound
    double e;
};
inline Orbit orbitAboutSun(double x, double y, double vx, double vy, double mu) {
    const double r = std::sqrt(x * x + y * y);
    const double v2 = vx * vx + vy * vy;
    // Vis-viva for a, the eccentricity vector for e: both hold for any conic.
    const double inverse = 2 / r - v2 / mu;
    const double radial = x * vx + y * vy;
    const double ex = ((v2 - mu / r) * x - radial * vx) / mu;
    const double ey = ((v2 - mu / r) * y - radial * vy) / mu;
    return {inverse, std::sqrt(ex * ex + ey * ey)};
}

// Asteroid i's, lost or not.
Elements elementsAboutSun(const sim::State& s, int i);

}  // namespace science
