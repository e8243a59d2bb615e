// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's thread: commands, which interrupt the cut of ticks under way, cuts long
// enough that taking the state through the memory at each one costs little, and the pace of the
// frames; and the painter's, which finishes them and sends them at their times.
#include "lab/controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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

// A cut of ticks lasts at most about this long; a snapshot (a revolution) ends it sooner. A
// command interrupts it, so its length does not delay a pause; but each cut takes the whole state
// through the memory once more, which at a million asteroids costs a fifth of a cut of 60 ms or
// more.
constexpr std::chrono::milliseconds cutLength{500};
// The pictures of the state as it stands, a little more than ten times a second; no faster, as
// at a few thousand asteroids snapshots come hundreds of times a second.
constexpr std::chrono::milliseconds framePeriod{80};
// The revolutions per second are read over this much running.
constexpr std::chrono::milliseconds rateSpan{1000};
// The density pictures read every asteroid, which the engine waits for: at a million that is a
// pass over 32 MB, so they are counted again at most so often that it takes this share of the
// time, and the frames between show the last ones.
constexpr double pictureShare = 1.0 / 30;
constexpr double framePeriodSeconds = std::chrono::duration<double>(framePeriod).count();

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
    return pending_.empty() && !painting_ && unseen_ == 0;
}

void Controller::handOver(FrameBuilder::Capture capture, std::uint64_t run) {
    {
        std::lock_guard lock(paintMutex_);
        pending_.clear();
        pending_.push_back(
            {Clock::now(), std::make_unique<FrameBuilder::Capture>(std::move(capture))});
        pendingRun_ = run;
        ++handedOver_;
    }
    paintWake_.notify_one();
}

Controller::Clock::time_point Controller::handOverPaced(std::vector<Paced> frames,
                                                        Clock::duration spacing,
                                                        std::uint64_t run) {
    Clock::time_point last;
    {
        std::lock_guard lock(paintMutex_);
        // After those still to be sent, at the same spacing (by at most as long again), so that
        // a cut that ended a little early does not have its first frames left out as late.
        if (!pending_.empty() && !frames.empty()) {
            const Clock::duration shift = std::clamp<Clock::duration>(
                pending_.back().due + spacing - frames.front().due, Clock::duration::zero(),
                spacing * static_cast<int>(frames.size()));
            for (Paced& f : frames) {
                f.due += shift;
            }
        }
        for (Paced& f : frames) {
            pending_.push_back(std::move(f));
        }
        pendingRun_ = run;
        ++handedOver_;
        last = pending_.back().due;
    }
    paintWake_.notify_one();
    return last;
}

std::uint64_t Controller::newRun() {
    std::lock_guard lock(paintMutex_);
    pending_.clear();
    return ++run_;
}

void Controller::paint(std::stop_token stop) {
    std::unique_lock lock(paintMutex_);
    while (paintWake_.wait(lock, stop, [&] { return !pending_.empty(); }) &&
           !stop.stop_requested()) {
        const Clock::time_point due = pending_.front().due;
        if (Clock::now() < due) {
            const std::uint64_t handed = handedOver_;
            paintWake_.wait_until(lock, stop, due, [&] { return handedOver_ != handed; });
            continue;
        }
        // Of the frames due, the last: one left out hands its density pictures, if it has
        // them, to the next, so that none is lost.
        std::unique_ptr<FrameBuilder::Capture> capture = std::move(pending_.front().capture);
        pending_.pop_front();
        while (!pending_.empty() && pending_.front().due <= Clock::now()) {
            std::unique_ptr<FrameBuilder::Capture> next = std::move(pending_.front().capture);
            pending_.pop_front();
            if (capture->belt && !next->belt) {
                next->belt.swap(capture->belt);
                next->elements.swap(capture->elements);
                next->sun = capture->sun;
                next->jupiter = capture->jupiter;
            }
            capture = std::move(next);
        }
        const std::uint64_t run = pendingRun_;
        painting_ = true;
        lock.unlock();
        const FramePtr frame = FrameBuilder::finish(std::move(*capture));
        lock.lock();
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
        interrupt_ = true;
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
    // The close interrupts the cut under way.
    const std::stop_callback interruptAtClose(stop, [this] { interrupt_ = true; });
    Running r;
    std::uint64_t run = 0;
    // `always` for the frames that show what a command did, which read the density pictures
    // again.
    auto capture = [&](bool always) {
        const Clock::time_point now = Clock::now();
        r.nextFrame = std::max(r.nextFrame + framePeriod, now + framePeriod / 2);
        const bool pictures = always || now >= r.nextPictures;
        FrameBuilder::Capture c =
            r.builder->capture(*r.run, r.going(), r.going() ? r.rate() : 0, pictures);
        if (pictures) {
            const auto took = Clock::now() - now;
            r.nextPictures = now + std::chrono::duration_cast<Clock::duration>(took / pictureShare);
        }
        return c;
    };
    // `always` for the frames that show what a command did, which are not left out.
    auto sendFrame = [&](bool always) {
        if (!always && !painterFree()) {
            return;  // the next cut tries again
        }
        handOver(capture(always), run);
    };
    // A cut that lasted several frame periods, from tick `from`: its ticks between at their
    // pace over about as long again, each frame once every asteroid had passed its tick, so
    // the window is a cut behind; its end last. What they show that is counted (the asteroids
    // in play, the density pictures) stays as last counted until the end.
    auto sendCut = [&](std::int64_t from, int left, bool snapshot, Clock::time_point ended,
                       Clock::duration took, int frames) {
        FrameBuilder::Capture end = capture(false);
        const sim::State& s = r.run->state();
        const std::int64_t to = r.run->tick();
        const std::size_t snapshots = end.snapshots - (snapshot ? 1 : 0);
        std::vector<Paced> paced;
        for (int k = 1; k < frames; ++k) {
            const std::int64_t tick = from + (to - from) * k / frames;
            paced.push_back(
                {ended + took * k / frames,
                 std::make_unique<FrameBuilder::Capture>(FrameBuilder::between(
                     end, tick, static_cast<double>(tick) * s.dt / s.periode, left, snapshots))});
        }
        paced.push_back({ended + took, std::make_unique<FrameBuilder::Capture>(std::move(end))});
        r.nextFrame = handOverPaced(std::move(paced), took / frames, run);
    };
    auto giveUp = [&](const QString& message) {
        r = Running{};
        run = newRun();
        emit failed(message);
    };
    auto noteRevolutions = [&] {
        const Clock::time_point now = Clock::now();
        r.recent.emplace_back(now, r.run->revolutions());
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
            interrupt_ = false;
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
        // A cut interrupted before is finished now: its time does not tell the speed.
        const bool finishing = r.run->midCut();
        const int left = r.builder->left();
        const Clock::time_point began = Clock::now();
        bool snapshot = false;
        try {
            snapshot = r.run->advance(r.cutTicks, &interrupt_);
        } catch (const std::bad_alloc&) {
            giveUp(QString::fromStdString(memoryMessage(r.run->settings().count)));
            continue;
        }
        if (r.run->midCut()) {
            continue;  // a command came in
        }
        const Clock::time_point ended = Clock::now();
        const double seconds = std::chrono::duration<double>(ended - began).count();
        if (finishing) {
            noteRevolutions();
            sendFrame(r.run->over());
            continue;
        }
        r.recentTicks = r.recentTicks / 2 + static_cast<double>(r.run->tick() - before);
        r.recentSeconds = r.recentSeconds / 2 + seconds;
        const double fitting =
            r.recentSeconds > 0
                ? r.recentTicks / r.recentSeconds * std::chrono::duration<double>(cutLength).count()
                : 2.0 * r.cutTicks;
        // At most eight times as long, from one tick at the start: the first cuts tell the
        // speed, and each costs a pass over the state, which at a million asteroids is a few
        // hundredths of a second whatever its length.
        r.cutTicks =
            std::clamp<std::int64_t>(static_cast<std::int64_t>(fitting), 1, 8 * r.cutTicks);
        noteRevolutions();
        // A frame period apart at most, for a cut long enough to be shown in several.
        const int frames = seconds >= 1.5 * framePeriodSeconds
                               ? static_cast<int>(std::ceil(seconds / framePeriodSeconds))
                               : 1;
        if (r.run->over()) {
            sendFrame(true);
        } else if (frames >= 2 && unseen_ <= 1) {
            // (One frame not yet taken is the last cut's end, sent about now.)
            sendCut(before, left, snapshot, ended, ended - began, frames);
        } else if (Clock::now() >= r.nextFrame) {
            sendFrame(false);
        }
    }
}

}  // namespace lab
