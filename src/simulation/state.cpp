// SPDX-License-Identifier: GPL-3.0-or-later
// Construction of the run's state.
#include "simulation/state.h"

namespace sim {

State::State(int capacity_)
    : capacity(capacity_ < 0 ? 0 : capacity_),
      axsat(capacity + 1),
      aysat(capacity + 1),
      vxsat(capacity + 1),
      vysat(capacity + 1),
      xsat(capacity + 1),
      ysat(capacity + 1),
      rsat(capacity + 1),
      angsat(capacity + 1),
      stepped(capacity + 1) {}

}  // namespace sim
