// SPDX-License-Identifier: GPL-3.0-or-later
// The asteroids' osculating elements about the Sun alone (mu = msun, 10000 from the set-up),
// from each one's position and velocity relative to the Sun's: the orbit it would keep if
// Jupiter vanished now. The laboratory's a-e diagram and the batch program's stories read them.
#pragma once

#include <optional>

#include "simulation/state.h"

namespace science {

struct Elements {
    // Semi-major axis, in pixels: positive for an ellipse, negative for a hyperbola (an orbit
    // that is not bound); none for a parabola.
    std::optional<double> a;
    double e = 0;  // eccentricity: 0 for a circle, below 1 for every bound orbit
};

// Asteroid i's, lost or not.
Elements elementsAboutSun(const sim::State& s, int i);

}  // namespace science
