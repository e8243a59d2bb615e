// SPDX-License-Identifier: GPL-3.0-or-later
// The laboratory against the batch program, side by side: each run in a process of its own,
// with the same settings, seed and threads, taken in turn; wall time to the same tick (the
// laboratory's window shown and redrawn at every frame meanwhile) and peak memory of each.
//
//   lab_bench [--count N]... [--ticks T] [--repetitions R] [--threads K]
//
// Prints every run and, per count, the medians, the speed ratio (batch time / laboratory time)
// and the memory ratios (laboratory peak / batch peak). The batch program is run twice: stopped
// at the tick, and with a state file to go on from (--state NAME.ecsv), which keeps the mean
// distance's windows of the snapshots to come as a laboratory run, which has no end, does.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lab/labwindow.h"

extern char** environ;

namespace {

struct Measured {
    double seconds;
    double peakMegabytes;
    double framesPerSecond;  // the laboratory's frames shown, 0 for the batch program
};

// The laboratory's side, in this process: the window shown, a run started, timed until the
// state was read for the first frame at or past tick `ticks`, that time scaled to `ticks` (a
// frame comes at the end of a cut, not at a given tick); prints "seconds frames-per-second".
int labSide(int count, std::int64_t ticks, int threads, int argc, char** argv) {
    QApplication app(argc, argv);
    lab::LabWindow window;
    lab::Settings s;
    s.count = count;
    s.seed = 1;
    s.threads = threads;
    window.preset(s, true);
    window.show();
    int frames = 0;
    std::chrono::steady_clock::time_point began;
    QObject::connect(&window, &lab::LabWindow::frameShown, [&] {
        ++frames;
        // Each frame is painted at once, as a window in front of a class is.
        window.repaint();
        const lab::Frame& f = *window.lastFrame();
        if (f.tick >= ticks) {
            const double seconds =
                std::chrono::duration<double>(f.taken - began).count() * ticks / f.tick;
            const double shown =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            std::printf("%.4f %.2f\n", seconds, frames / shown);
            app.quit();
        }
    });
    began = std::chrono::steady_clock::now();
    window.startRun();
    return app.exec();
}

Measured spawn(std::vector<std::string> args, bool lab) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, lab ? out[1] : ::open("/dev/null", O_WRONLY), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto began = std::chrono::steady_clock::now();
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    Measured m{wall, usage.ru_maxrss / 1024.0, 0};
    if (lab) {
        std::sscanf(text.c_str(), "%lf %lf", &m.seconds, &m.framesPerSecond);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "lab_bench: %s failed\n", argv[0]);
        std::exit(1);
    }
    return m;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--lab-side") {
        return labSide(std::stoi(argv[2]), std::stoll(argv[3]), std::stoi(argv[4]), 1, argv);
    }
    std::vector<int> counts;
    std::int64_t ticks = 3520;  // two revolutions at mass 200
    // For the state files of the batch runs that can be continued.
    std::string scratchName =
        (std::filesystem::temp_directory_path() / "lab_bench.XXXXXX").string();
    if (!mkdtemp(scratchName.data())) {
        std::perror("lab_bench: mkdtemp");
        return 1;
    }
    const std::filesystem::path scratch = scratchName;
    int repetitions = 3, threads = 0;
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string option = argv[k], value = argv[k + 1];
        if (option == "--count")
            counts.push_back(std::stoi(value));
        if (option == "--ticks")
            ticks = std::stoll(value);
        if (option == "--repetitions")
            repetitions = std::stoi(value);
        if (option == "--threads")
            threads = std::stoi(value);
    }
    if (counts.empty())
        counts = {100000, 1000000};

    std::printf("%-9s %-5s %10s %10s %10s\n", "count", "side", "seconds", "peak MB", "frames/s");
    for (const int count : counts) {
        std::vector<double> labTimes, batchTimes, labPeaks, batchPeaks, labFrames, goOnPeaks;
        for (int r = 0; r < repetitions; ++r) {
            std::vector<std::string> batchArgs = {ASTEROIDES_BATCH,
                                                  "--mass",
                                                  "200",
                                                  "--eccentricity",
                                                  "0.1",
                                                  "--rmin",
                                                  "60",
                                                  "--rmax",
                                                  "160",
                                                  "--count",
                                                  std::to_string(count),
                                                  "--measure",
                                                  "mean-distance",
                                                  "--bin-width",
                                                  "5",
                                                  "--range",
                                                  "60:160",
                                                  "--seed",
                                                  "1",
                                                  "--every",
                                                  "1760",
                                                  "--ticks",
                                                  std::to_string(ticks),
                                                  "--format",
                                                  "ecsv"};
            if (threads > 0) {
                batchArgs.push_back("--threads");
                batchArgs.push_back(std::to_string(threads));
            }
            const Measured b = spawn(batchArgs, false);
            std::vector<std::string> goOnArgs = batchArgs;
            goOnArgs.push_back("--state");
            goOnArgs.push_back((scratch / "state.ecsv").string());
            const Measured g = spawn(goOnArgs, false);
            std::filesystem::remove(scratch / "state.ecsv");
            const Measured l = spawn({argv[0], "--lab-side", std::to_string(count),
                                      std::to_string(ticks), std::to_string(threads)},
                                     true);
            std::printf("%-9d %-5s %10.3f %10.1f %10s\n", count, "batch", b.seconds,
                        b.peakMegabytes, "-");
            std::printf("%-9d %-5s %10s %10.1f %10s\n", count, "state", "-", g.peakMegabytes, "-");
            std::printf("%-9d %-5s %10.3f %10.1f %10.1f\n", count, "labo", l.seconds,
                        l.peakMegabytes, l.framesPerSecond);
            std::fflush(stdout);
            batchTimes.push_back(b.seconds);
            labTimes.push_back(l.seconds);
            batchPeaks.push_back(b.peakMegabytes);
            labPeaks.push_back(l.peakMegabytes);
            labFrames.push_back(l.framesPerSecond);
            goOnPeaks.push_back(g.peakMegabytes);
        }
        std::printf(
            "%d asteroids, %lld ticks, medians: batch %.3f s %.1f MB (with --state %.1f MB), "
            "labo %.3f s %.1f MB %.1f frames/s; speed labo/batch %.2f, memory labo/batch %.2f, "
            "labo/batch with --state %.2f\n",
            count, static_cast<long long>(ticks), median(batchTimes), median(batchPeaks),
            median(goOnPeaks), median(labTimes), median(labPeaks), median(labFrames),
            median(batchTimes) / median(labTimes), median(labPeaks) / median(batchPeaks),
            median(labPeaks) / median(goOnPeaks));
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
