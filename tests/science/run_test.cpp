// SPDX-License-Identifier: GPL-3.0-or-later
// The run object: its snapshots come at the schedule's ticks, and cutting its blocks short or
// interrupting them, as a window that must answer quickly does, changes no result.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "science/run.h"

namespace {

struct Case {
    const char* name;
    science::Settings settings;
    std::vector<std::int64_t> ticks;  // of the snapshots, in order
};

science::Settings settingsOf(science::Measure measure, std::int64_t ticks, std::int64_t every) {
    science::Settings s;
    s.mass = 200;
    s.rmin = 60;
    s.rmax = 160;
    s.count = 700;
    s.ticks = ticks;
    s.every = every;
    s.threads = 2;
    s.eccentricity = 0.1;
    s.measure = measure;
    return s;
}

std::vector<Case> cases() {
    using science::Measure;
    Case meanOverlapping{"mean distance, windows longer than every",
                         settingsOf(Measure::meanDistance, 1900, 300),
                         {0, 300, 600, 900, 1200, 1500, 1800, 1900}};
    meanOverlapping.settings.meanOver = 500;
    Case aboutSun{"semi-major axis about the Sun, the last tick only",
                  settingsOf(Measure::semiMajorAxis, 1500, 0),
                  {1500}};
    aboutSun.settings.asteroidsAbout = sim::Centre::sun;
    aboutSun.settings.eccentricity = 0.3;
    // Snapshots of the distance close together are counted in the engine's sweep: asteroids
    // lost between them and inside the blocks, by the limit and by removal rules.
    Case everyTick{
        "distance at every tick, a close zone", settingsOf(Measure::distance, 300, 1), {}};
    everyTick.settings.mass = 1000;
    everyTick.settings.rmin = 10;
    everyTick.settings.rmax = 40;
    for (std::int64_t t = 0; t <= 300; ++t) {
        everyTick.ticks.push_back(t);
    }
    Case ruled{"distance every 7, removal rules", settingsOf(Measure::distance, 1000, 7), {}};
    ruled.settings.mass = 1000;
    ruled.settings.rmin = 20;
    ruled.settings.rmax = 240;
    ruled.settings.rules = {25, 15};
    for (std::int64_t t = 0; t <= 1000; t += 7) {
        ruled.ticks.push_back(t);
    }
    ruled.ticks.push_back(1000);
    return {
        {"distance, every 400",
         settingsOf(Measure::distance, 2000, 400),
         {0, 400, 800, 1200, 1600, 2000}},
        everyTick,
        ruled,
        meanOverlapping,
        aboutSun,
        {"no ticks: the set-up alone", settingsOf(Measure::meanDistance, 0, 0), {0}},
    };
}

struct Taken {
    std::vector<science::Snapshot> snapshots;
    std::vector<double> x, vy;  // the asteroids' at the end
};

// With `interrupted`, each cut is first asked for with its interrupt already set, as a pause
// does, then finished by a call that asks for a single tick.
Taken runThrough(const science::Settings& settings, std::int64_t cut, bool interrupted = false) {
    science::Run run(settings, 2024);
    Taken taken;
    if (auto snap = run.initialSnapshot()) {
        taken.snapshots.push_back(*snap);
    }
    const std::atomic<bool> stop = true;
    while (!run.finished()) {
        const std::int64_t before = run.tick();
        std::optional<science::Snapshot> snap = run.advance(cut, {}, interrupted ? &stop : nullptr);
        if (run.midCut()) {
            EXPECT_FALSE(snap);
            EXPECT_EQ(run.tick(), before);
            snap = run.advance(1);
            EXPECT_FALSE(run.midCut());
        }
        if (snap) {
            taken.snapshots.push_back(*snap);
            EXPECT_LE(snap->tick, run.tick());
        }
        EXPECT_LE(run.tick() - before, cut);
        // A call that runs no tick hands back a snapshot counted before.
        EXPECT_TRUE(run.tick() > before || snap);
    }
    EXPECT_FALSE(run.advance());  // nothing left to run
    taken.x = run.state().xsat;
    taken.vy = run.state().vysat;
    return taken;
}

void expectSameBits(const std::vector<double>& a, const std::vector<double>& b) {
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
}

TEST(ScienceRun, SnapshotsComeAtTheScheduleAndCutsChangeNoResult) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Taken whole = runThrough(c.settings, science::Run::noCut);
        std::vector<std::int64_t> ticks;
        for (const science::Snapshot& snap : whole.snapshots) {
            ticks.push_back(snap.tick);
        }
        EXPECT_EQ(ticks, c.ticks);
        // 7 ticks: blocks shorter than the engine's in-place limit and cuts that fall inside
        // the mean distance's windows. 1 tick: every snapshot counted on its own, after the
        // sweep, where the others count snapshots close together in it.
        for (const auto& [cut, interrupted] : {std::pair<std::int64_t, bool>{1, false},
                                               {7, false},
                                               {131, false},
                                               {science::Run::noCut, true}}) {
            SCOPED_TRACE(testing::Message() << cut << (interrupted ? ", interrupted" : ""));
            const Taken cutUp = runThrough(c.settings, cut, interrupted);
            ASSERT_EQ(cutUp.snapshots.size(), whole.snapshots.size());
            for (std::size_t k = 0; k < whole.snapshots.size(); ++k) {
                const science::Snapshot &a = whole.snapshots[k], &b = cutUp.snapshots[k];
                EXPECT_EQ(a.tick, b.tick);
                EXPECT_EQ(a.revolutions, b.revolutions);
                EXPECT_EQ(a.left, b.left);
                EXPECT_EQ(a.unbound, b.unbound);
                EXPECT_EQ(a.bins, b.bins) << "snapshot at tick " << a.tick;
            }
            expectSameBits(whole.x, cutUp.x);
            expectSameBits(whole.vy, cutUp.vy);
        }
    }
}

TEST(ScienceRun, TheSetUpIsTheSettingsAndTheSeeds) {
    science::Settings settings = settingsOf(science::Measure::distance, 100, 0);
    settings.seed = 1;  // not looked at: the seed given to the run is the one
    science::Run a(settings, 77), b(settings, 77), c(settings, 78);
    EXPECT_EQ(a.seed(), 77u);
    EXPECT_EQ(a.tick(), 0);
    EXPECT_FALSE(a.initialSnapshot()) << "no --every: no snapshot of the set-up";
    expectSameBits(a.state().rsat, b.state().rsat);
    EXPECT_NE(a.state().rsat, c.state().rsat);
    EXPECT_EQ(a.state().mjup, 200);
    EXPECT_EQ(a.bins().count(), 29);
}

}  // namespace
