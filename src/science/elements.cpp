// SPDX-License-Identifier: GPL-3.0-or-later
// Osculating elements about the Sun.
#include "science/elements.h"

#include <cmath>

namespace science {

Elements elementsAboutSun(const sim::State& s, int i) {
    const double x = s.xsat[i] - s.xsun, y = s.ysat[i] - s.ysun;
    const double vx = s.vxsat[i] - s.vxsun, vy = s.vysat[i] - s.vysun;
    const double mu = s.msun;
    const double r = std::sqrt(x * x + y * y);
    const double v2 = vx * vx + vy * vy;
    // Vis-viva for a, the eccentricity vector for e: both hold for any conic.
    const double inverse = 2 / r - v2 / mu;
    const double radial = x * vx + y * vy;
    const double ex = ((v2 - mu / r) * x - radial * vx) / mu;
    const double ey = ((v2 - mu / r) * y - radial * vy) / mu;
    Elements el;
    if (inverse != 0 && std::isfinite(inverse)) {
        el.a = 1 / inverse;
    }
    el.e = std::sqrt(ex * ex + ey * ey);
    return el;
}

}  // namespace science
