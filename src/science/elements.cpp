// SPDX-License-Identifier: GPL-3.0-or-later
// Osculating elements about the Sun.
#include "science/elements.h"

#include <cmath>

namespace science {

// Takes asteroid i's position and velocity relative to the Sun and inverts the resulting 1/a,
// leaving a empty when that is zero or not finite.
Elements elementsAboutSun(const sim::State& s, int i) {
    const Orbit o = orbitAboutSun(s.xsat[i] - s.xsun, s.ysat[i] - s.ysun, s.vxsat[i] - s.vxsun,
                                  s.vysat[i] - s.vysun, s.msun);
    Elements el;
    if (o.inverseA != 0 && std::isfinite(o.inverseA)) {
        el.a = 1 / o.inverseA;
    }
    el.e = o.e;
    return el;
}

}  // namespace science
