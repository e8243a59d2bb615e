// SPDX-License-Identifier: GPL-3.0-or-later
// The four pictures of a run, each drawn from the frame alone: the histogram now over the
// starting one, the histogram over time, the a-e diagram and the belt turning with Jupiter.
#pragma once

#include "lab/chart.h"

namespace lab {

extern const Picture histogramPicture;
extern const Picture heatMapPicture;
extern const Picture elementsPicture;
extern const Picture beltPicture;

}  // namespace lab
