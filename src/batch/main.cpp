// SPDX-License-Identifier: GPL-3.0-or-later
// asteroides-batch: one run of the simulation without a window, for reproducible lab work.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "batch/headless.h"
#include "batch/options.h"
#include "batch/output.h"
#include "batch/progress.h"
#include "simulation/engine.h"
#include "simulation/random.h"
#include "simulation/run.h"

namespace {

constexpr int badInput = 2;   // nothing was run, nothing written
constexpr int runFailed = 1;  // the run could not be completed: memory, or writing an output

void complain(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Makes the temporary for one state file, so that a name that cannot be written is refused
// before anything reaches standard output.
bool prepare(const char* option, const std::string& path,
             std::unique_ptr<batch::PendingFile>& file) {
    if (path.empty()) {
        return true;
    }
    std::string reason;
    file = batch::PendingFile::create(path, reason);
    if (!file) {
        complain(std::string("asteroides-batch: ") + option +
                 " accepts the name of a file that can be written, not " + batch::quoted(path) +
                 " (" + reason + ")");
        return false;
    }
    return true;
}

// The progress line is wiped first, so that the message starts a line of its own.
int outputFailed(batch::Progress& progress) {
    const int error = errno != 0 ? errno : EIO;
    progress.finish();
    complain(std::string("asteroides-batch: writing to standard output failed (") +
             std::strerror(error) + ")");
    return runFailed;
}

bool finishState(batch::PendingFile& file, const sim::State& s, int n, const char* option) {
    batch::writeState(file.stream(), s, n);
    std::string reason;
    if (!file.commit(reason)) {
        complain(std::string("asteroides-batch: ") + option + ": writing failed (" + reason + ")");
        return false;
    }
    return true;
}

int run(const batch::Options& o) {
    std::unique_ptr<batch::PendingFile> initialFile, finalFile;
    if (!o.statePath.empty() && !o.initialStatePath.empty() &&
        batch::sameFile(o.statePath, o.initialStatePath)) {
        complain("asteroides-batch: --initial-state and --state accept two different files, not " +
                 batch::quoted(o.statePath) + " for both");
        return badInput;
    }
    if (!prepare("--initial-state", o.initialStatePath, initialFile) ||
        !prepare("--state", o.statePath, finalFile)) {
        return badInput;
    }

    const std::uint32_t seed = o.seed.value_or(sim::clockSeed());
    std::fprintf(stderr, "seed %u\n", static_cast<unsigned>(seed));

    batch::Progress progress(o.ticks);
    sim::State s(o.count);
    batch::HeadlessControls ui(o.rmin, o.rmax, o.mass, o.count);
    sim::startRun(s, ui, seed);
    if (initialFile && !finishState(*initialFile, s, o.count, "--initial-state")) {
        return runFailed;
    }

    // With --every, the series starts from the set-up (tick 0); the last tick always has its
    // row, so --ticks 0 prints the set-up alone.
    if (!batch::writeHeader(stdout, o.format) ||
        ((o.every > 0 || o.ticks == 0) &&
         !batch::writeSnapshot(stdout, o.format, batch::takeSnapshot(s, o.count)))) {
        return outputFailed(progress);
    }
    // The engine gives the state of the window's tick-by-tick run; it is looked at only at the
    // snapshots, so the run goes from one snapshot to the next in one call.
    sim::Engine engine(s, o.count,
                       {.threads = o.threads > 0 ? o.threads : sim::usableProcessors()});
    for (std::int64_t t = 0; t < o.ticks;) {
        const std::int64_t next =
            o.every > 0 ? std::min(o.ticks, (t / o.every + 1) * o.every) : o.ticks;
        engine.advance(next - t, nullptr, [&](std::int64_t done) { progress.update(t + done); });
        t = next;
        if (!batch::writeSnapshot(stdout, o.format, batch::takeSnapshot(s, o.count))) {
            return outputFailed(progress);
        }
        progress.update(t);
    }
    progress.finish();

    if (finalFile && !finishState(*finalFile, s, o.count, "--state")) {
        return runFailed;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return outputFailed(progress);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const batch::Parsed parsed = batch::parseOptions(args);
    if (!parsed.error.empty()) {
        complain(parsed.error);
        complain("Try 'asteroides-batch --help'.");
        return badInput;
    }
    if (parsed.options.help || parsed.options.version) {
        const std::string text = parsed.options.help ? batch::usage() : batch::versionText();
        return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : runFailed;
    }
    try {
        return run(parsed.options);
    } catch (const std::bad_alloc&) {
        complain("asteroides-batch: not enough memory for " + std::to_string(parsed.options.count) +
                 " asteroids");
        return runFailed;
    }
}
