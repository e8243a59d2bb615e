// SPDX-License-Identifier: GPL-3.0-or-later
// The counts of the last "Statistique", kept by the main window's unit for the life of the
// program (only the histogram command writes them).
#pragma once

#include "statistics/histogram.h"

extern stats::Histo histo;
