// SPDX-License-Identifier: GPL-3.0-or-later
// The list of temporaries and the signal handler that removes them.
#include "files/cleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <vector>

namespace files {

// The temporaries that exist right now, for the signal handler to remove: the batch program has
// four at most (two states, the asteroids' stories and a picture), the laboratory a few saves
// under way. Atomics of pointers are what a handler may safely read.
static std::atomic<const char*> temporaries[8];

extern "C" void removeTemporaries(int sig) {
    const int error = errno;  // the interrupted code may be about to read it
    for (auto& t : temporaries) {
        if (const char* path = t.load()) {
            ::unlink(path);
        }
    }
    // The handler was reset to the default: the signal ends the program once this returns.
    std::raise(sig);
    errno = error;
}

// The signals whose handler removes the temporaries.
static sigset_t caught;

HeldSignals::HeldSignals() {
    pthread_sigmask(SIG_BLOCK, &caught, &old_);
}

HeldSignals::~HeldSignals() {
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

// Every signal that ends the process by default and can be caught, except the faults (SEGV,
// BUS, FPE, ILL, TRAP, SYS), which are left to a debugger or the sanitizers. A signal that the
// caller ignores stays ignored: nohup's hang-up must not end the run.
void catchSignalsOnce() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
                                SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGABRT, SIGIO};
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        signals.push_back(sig);
    }
    struct sigaction sa {};
    sa.sa_handler = removeTemporaries;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigemptyset(&caught);
    for (int sig : signals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
            sigaction(sig, &sa, nullptr);
            sigaddset(&caught, sig);
        }
    }
}

int listTemporary(const char* path) {
    for (int k = 0; k < static_cast<int>(std::size(temporaries)); ++k) {
        const char* expected = nullptr;
        if (temporaries[k].compare_exchange_strong(expected, path)) {
            return k;
        }
    }
    return -1;
}

void unlistTemporary(int slot) {
    if (slot >= 0) {
        temporaries[slot].store(nullptr);
    }
}

}  // namespace files
