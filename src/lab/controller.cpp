// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's thread: commands, cuts of ticks timed so that a pause or a close is quick,
// and the pace of the frames; and the painter's, which finishes them.
#include "lab/controller.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <system_error>

#include "lab/driver.h"
#include "lab/framebuilder.h"
#include "lab/memorycheck.h"
#include "simulation/run.h"

namespace lab {

namespace {

using Clock = std::chrono::steady_clock;

// A cut of ticks lasts about this long, so that a pause or a new command waits at most that.
// Each cut takes the whole state through the memory once more, which at a million asteroids
// costs a good part of a cut of a few tens of milliseconds: as long as a pause allows.
constexpr std::chrono::milliseconds cutLength{60};
// The pictures of the state as it stands, a little more than ten times a second; no faster, as
// at a few thousand asteroids snapshots come hundreds of times a second.
constexpr std::chrono::milliseconds framePeriod{80};
// The revolutions per second are read over this much running.
constexpr std::chrono::milliseconds rateSpan{1000};
// The density pictures read every asteroid, which the engine waits for: at a million that is a
// pass over 32 MB, so they are counted again at most so often that it takes this share of the
// time, and the frames between show the last ones.
constexpr double pictureShare = 1.0 / 30;

// The run under way and what its pace is measured by.
struct Running {
    std::unique_ptr<Driver> run;
    std::unique_ptr<FrameBuilder> builder;
    bool paused = false;
    std::int64_t cutTicks = 1;  // the next cut's length, from the speed of the last ones
    // Ticks and seconds of the last cuts, the older ones fading: a short cut (before a snapshot)
    // weighs little, so that its start-up cost does not make the next ones short too.
    double recentTicks = 0, recentSeconds = 0;
    Clock::time_point nextFrame;  // kept in step with the period, late cuts or not
    Clock::time_point nextPictures;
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
    // Made before the window's own connection, so run first when a frame arrives.
    connect(this, &Controller::frameReady, this, [this] { --unseen_; });
    painter_ = std::jthread([this](std::stop_token stop) { paint(stop); });
    thread_ = std::jthread([this](std::stop_token stop) { loop(stop); });
}

Controller::~Controller() {
    thread_.request_stop();
    thread_.join();
    painter_.request_stop();
    painter_.join();
}

bool Controller::painterFree() {
    std::lock_guard lock(paintMutex_);
    return !pending_ && !painting_ && unseen_ == 0;
}

void Controller::handOver(FrameBuilder::Capture capture, std::uint64_t run) {
    {
        std::lock_guard lock(paintMutex_);
        pending_ = std::make_unique<FrameBuilder::Capture>(std::move(capture));
        pendingRun_ = run;
    }
    paintWake_.notify_one();
}

std::uint64_t Controller::newRun() {
    std::lock_guard lock(paintMutex_);
    pending_.reset();
    return ++run_;
}

void Controller::paint(std::stop_token stop) {
    while (true) {
        std::unique_ptr<FrameBuilder::Capture> capture;
        std::uint64_t run = 0;
        {
            std::unique_lock lock(paintMutex_);
            if (!paintWake_.wait(lock, stop, [&] { return pending_ != nullptr; })) {
                return;
            }
            capture = std::move(pending_);
            run = pendingRun_;
            painting_ = true;
        }
        const FramePtr frame = FrameBuilder::finish(std::move(*capture));
        std::lock_guard lock(paintMutex_);
        painting_ = false;
        // Under the lock, so that a frame of a run given up cannot follow the message that
        // says so.
        if (run == run_) {
            ++unseen_;
            emit frameReady(frame);
        }
    }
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
    std::uint64_t run = 0;
    // `always` for the frames that show what a command did, which are not left out.
    auto sendFrame = [&](bool always) {
        if (!always && !painterFree()) {
            return;  // the next cut tries again
        }
        const Clock::time_point now = Clock::now();
        r.nextFrame = std::max(r.nextFrame + framePeriod, now + framePeriod / 2);
        const bool pictures = always || now >= r.nextPictures;
        FrameBuilder::Capture capture =
            r.builder->capture(*r.run, r.going(), r.going() ? r.rate() : 0, pictures);
        if (pictures) {
            const auto took = Clock::now() - now;
            r.nextPictures = now + std::chrono::duration_cast<Clock::duration>(took / pictureShare);
        }
        handOver(std::move(capture), run);
    };
    auto giveUp = [&](const QString& message) {
        r = Running{};
        run = newRun();
        emit failed(message);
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
                run = newRun();
                if (const std::string why = memoryRefusal(start->settings); !why.empty()) {
                    giveUp(QString::fromStdString(why));
                    continue;
                }
                // The reckoning can be short of the truth: running out is caught all the same.
                try {
                    r.run = std::make_unique<Driver>(start->settings);
                    r.builder = std::make_unique<FrameBuilder>(*r.run);
                } catch (const std::bad_alloc&) {
                    giveUp(QString::fromStdString(memoryMessage(start->settings.count)));
                    continue;
                } catch (const std::system_error&) {
                    // Short of memory for their stacks, or of processes.
                    giveUp(QStringLiteral(
                        "Le système refuse les fils de calcul de la simulation (mémoire ou "
                        "processus épuisés) : choisissez moins d'astéroïdes et démarrez de "
                        "nouveau."));
                    continue;
                }
                noteRevolutions();
                sendFrame(true);
            } else if (std::holds_alternative<Pause>(command)) {
                if (r.run && !r.paused) {
                    r.paused = true;
                    r.recent.clear();
                    sendFrame(true);
                }
            } else if (std::holds_alternative<Resume>(command)) {
                if (r.run && r.paused) {
                    r.paused = false;
                    noteRevolutions();
                    sendFrame(true);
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
        try {
            r.run->advance(r.cutTicks);
        } catch (const std::bad_alloc&) {
            giveUp(QString::fromStdString(memoryMessage(r.run->settings().count)));
            continue;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        r.recentTicks = r.recentTicks / 2 + static_cast<double>(r.run->tick() - before);
        r.recentSeconds = r.recentSeconds / 2 + seconds;
        const double fitting =
            r.recentSeconds > 0
                ? r.recentTicks / r.recentSeconds * std::chrono::duration<double>(cutLength).count()
                : 2.0 * r.cutTicks;
        // At most doubled, from one tick at the start: the first cuts tell the speed.
        r.cutTicks = std::clamp<std::int64_t>(static_cast<std::int64_t>(fitting), 1,
                                              std::max<std::int64_t>(2 * r.cutTicks, 2));
        noteRevolutions();
        if (r.run->over()) {
            sendFrame(true);
        } else if (Clock::now() >= r.nextFrame) {
            sendFrame(false);
        }
    }
}

}  // namespace lab
