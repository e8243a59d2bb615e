// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's thread: commands, cuts of ticks timed so that a pause or a close is quick,
// and the pace of the frames.
#include "lab/controller.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <system_error>

#include "lab/driver.h"
#include "lab/framebuilder.h"
#include "simulation/run.h"

namespace lab {

namespace {

using Clock = std::chrono::steady_clock;

// A cut of ticks lasts about this long, so that a pause or a new command waits at most that.
constexpr std::chrono::milliseconds cutLength{40};
// Frames between snapshots: the pictures of the state as it stands, ten times a second.
constexpr std::chrono::milliseconds framePeriod{100};
// The revolutions per second are read over this much running.
constexpr std::chrono::milliseconds rateSpan{1000};

// The run under way and what its pace is measured by.
struct Running {
    std::unique_ptr<Driver> run;
    std::unique_ptr<FrameBuilder> builder;
    bool paused = false;
    std::int64_t cutTicks = 1;  // the next cut's length, from the speed of the last ones
    Clock::time_point lastFrame;
    std::deque<std::pair<Clock::time_point, double>> recent;  // (when, revolutions)

    bool going() const { return run && !paused && !run->over(); }

    double rate() const {
        if (recent.size() < 2) {
            return 0;
        }
        const double seconds =
            std::chrono::duration<double>(recent.back().first - recent.front().first).count();
        return seconds > 0 ? (recent.back().second - recent.front().second) / seconds : 0;
    }
};

std::string memoryMessage(int count) {
    return "Mémoire insuffisante pour " + std::to_string(count) +
           " astéroïdes : choisissez-en moins et démarrez de nouveau.";
}

}  // namespace

Controller::Controller(QObject* parent) : QObject(parent) {
    qRegisterMetaType<lab::FramePtr>();
    thread_ = std::jthread([this](std::stop_token stop) { loop(stop); });
}

Controller::~Controller() {
    thread_.request_stop();
    thread_.join();
}

void Controller::post(Command command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    wake_.notify_one();
}

void Controller::start(const Settings& settings) {
    post(Start{settings});
}
void Controller::pause() {
    post(Pause{});
}
void Controller::resume() {
    post(Resume{});
}
void Controller::saveData(const QString& path) {
    post(SaveData{path.toStdString()});
}
void Controller::saveImage(const QString& path) {
    post(SaveImage{path.toStdString()});
}

void Controller::reportSave(const Driver* run, const std::string& path,
                            bool (Driver::*save)(const std::string&, std::string&) const,
                            const QString& done) {
    if (!run) {
        emit saved(false, QStringLiteral("Rien à enregistrer : démarrez d'abord une simulation."));
        return;
    }
    std::string error;
    const bool ok = (run->*save)(path, error);
    emit saved(ok, ok ? done.arg(QString::fromStdString(path)) : QString::fromStdString(error));
}

void Controller::loop(std::stop_token stop) {
    Running r;
    auto sendFrame = [&] {
        r.lastFrame = Clock::now();
        emit frameReady(r.builder->build(*r.run, r.going(), r.going() ? r.rate() : 0));
    };
    auto noteRevolutions = [&] {
        const Clock::time_point now = Clock::now();
        r.recent.emplace_back(now, sim::revolutions(r.run->state()));
        while (r.recent.size() > 2 && now - r.recent[1].first > rateSpan) {
            r.recent.pop_front();
        }
    };

    while (!stop.stop_requested()) {
        std::deque<Command> todo;
        {
            std::unique_lock lock(mutex_);
            if (!r.going()) {
                wake_.wait(lock, stop, [&] { return !commands_.empty(); });
            }
            todo.swap(commands_);
        }
        for (Command& command : todo) {
            if (auto* start = std::get_if<Start>(&command)) {
                // The old run's memory is given back before the new one asks for its own.
                r = Running{};
                try {
                    r.run = std::make_unique<Driver>(start->settings);
                    r.builder = std::make_unique<FrameBuilder>(*r.run);
                } catch (const std::bad_alloc&) {
                    r = Running{};
                    emit failed(QString::fromStdString(memoryMessage(start->settings.count)));
                    continue;
                } catch (const std::system_error&) {
                    // Short of memory for their stacks, or of processes.
                    r = Running{};
                    emit failed(QStringLiteral(
                        "Le système refuse les fils de calcul de la simulation (mémoire ou "
                        "processus épuisés) : choisissez moins d'astéroïdes et démarrez de "
                        "nouveau."));
                    continue;
                }
                noteRevolutions();
                sendFrame();
            } else if (std::holds_alternative<Pause>(command)) {
                if (r.run && !r.paused) {
                    r.paused = true;
                    r.recent.clear();
                    sendFrame();
                }
            } else if (std::holds_alternative<Resume>(command)) {
                if (r.run && r.paused) {
                    r.paused = false;
                    noteRevolutions();
                    sendFrame();
                }
            } else if (auto* save = std::get_if<SaveData>(&command)) {
                reportSave(r.run.get(), save->path, &Driver::saveData,
                           QStringLiteral("Données enregistrées dans « %1 »."));
            } else if (auto* image = std::get_if<SaveImage>(&command)) {
                reportSave(r.run.get(), image->path, &Driver::saveFigure,
                           QStringLiteral("Image enregistrée dans « %1 »."));
            }
        }
        if (!r.going() || stop.stop_requested()) {
            continue;
        }

        const std::int64_t before = r.run->tick();
        const Clock::time_point began = Clock::now();
        bool snapshot = false;
        try {
            snapshot = r.run->advance(r.cutTicks);
        } catch (const std::bad_alloc&) {
            const int count = r.run->settings().count;
            r = Running{};
            emit failed(QString::fromStdString(memoryMessage(count)));
            continue;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        const auto done = static_cast<double>(r.run->tick() - before);
        // The next cut from this one's speed; at most doubled, so that one fast cut (a short
        // one before a snapshot) cannot make the next one long.
        const double fitting =
            seconds > 0 ? done / seconds * std::chrono::duration<double>(cutLength).count()
                        : 2.0 * r.cutTicks;
        r.cutTicks = std::clamp<std::int64_t>(static_cast<std::int64_t>(fitting), 1,
                                              std::max<std::int64_t>(2 * r.cutTicks, 2));
        noteRevolutions();
        if (snapshot || r.run->over() || Clock::now() - r.lastFrame >= framePeriod) {
            sendFrame();
        }
    }
}

}  // namespace lab
