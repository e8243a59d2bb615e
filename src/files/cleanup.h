// SPDX-License-Identifier: GPL-3.0-or-later
// The temporaries that a signal ending the program removes, so that no hidden half-written
// file is left behind beside an output.
#pragma once

#include <csignal>

namespace files {

// Installs, once, the handler that removes the listed temporaries and then lets the signal end
// the program. A signal that the caller ignores stays ignored.
void catchSignalsOnce();

// Puts `path` in the list (it must outlive its place there); the slot, or -1 if the list is full.
int listTemporary(const char* path);
// Takes the slot's temporary off the list.
void unlistTemporary(int slot);

// Holds the caught signals back while a temporary exists but is not yet in the list that the
// handler removes; one that comes meanwhile is handled once the list has it.
class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t old_;
};

}  // namespace files
