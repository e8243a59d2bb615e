// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's thread: drives the run between the window's commands and hands the window a
// finished frame about ten times a second. The window never waits on it: commands are queued
// and interrupt the cut under way, frames come back by queued signals. The engine waits only
// while the state is read for a frame: the frame is finished on a second thread while the next
// cuts run.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <variant>
#include <vector>

#include "lab/frame.h"
#include "lab/framebuilder.h"
#include "lab/settings.h"

namespace lab {

class Driver;

class Controller : public QObject {
    Q_OBJECT

  public:
    explicit Controller(QObject* parent = nullptr);
    // Stops the thread, interrupting its cut of ticks (a few milliseconds).
    ~Controller() override;

    // Ends the run under way, if any, and starts one from `settings` (already checked).
    void start(const Settings& settings);
    void pause();
    void resume();
    // Written on the controller's thread; saved() tells how it went.
    void saveData(const QString& path);
    void saveImage(const QString& path);

  signals:
    void frameReady(lab::FramePtr frame);
    // The run could not be set up (memory, threads); a French message.
    void failed(const QString& message);
    void saved(bool ok, const QString& message);

  private:
    struct Start {
        Settings settings;
    };
    struct Pause {};
    struct Resume {};
    struct SaveData {
        std::string path;
    };
    struct SaveImage {
        std::string path;
    };
    using Command = std::variant<Start, Pause, Resume, SaveData, SaveImage>;

    void post(Command command);
    void reportSave(const Driver* run, const std::string& path,
                    bool (Driver::*save)(const std::string&, std::string&) const,
                    const QString& done);
    void loop(std::stop_token stop);

    // Whether the painter has nothing to do and the window has taken every frame sent: only
    // then is the state read for a frame that the pace alone asks for.
    bool painterFree();
    using Clock = std::chrono::steady_clock;
    // A capture to be finished and sent at a given time.
    struct Paced {
        Clock::time_point due;
        std::unique_ptr<FrameBuilder::Capture> capture;
    };
    // Gives the painter `capture` of run `run` to send at once, in place of those it has not
    // started.
    void handOver(FrameBuilder::Capture capture, std::uint64_t run);
    // Gives it `frames` of run `run`, `spacing` apart, to send at their times after those it
    // already has; returns the last one's time.
    Clock::time_point handOverPaced(std::vector<Paced> frames, Clock::duration spacing,
                                    std::uint64_t run);
    // From now on, frames of earlier runs are not sent; returns the new run's number.
    std::uint64_t newRun();
    void paint(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Command> commands_;
    // Set with each command and at the close: the cut under way stops within a few milliseconds
    // and the controller takes its commands.
    std::atomic<bool> interrupt_{false};

    std::mutex paintMutex_;
    std::condition_variable_any paintWake_;
    std::deque<Paced> pending_;  // in the order of their times
    std::uint64_t pendingRun_ = 0;
    std::uint64_t handedOver_ = 0;  // hand-overs so far, which end the painter's wait
    bool painting_ = false;
    std::uint64_t run_ = 0;       // the run under way; frames of earlier ones are dropped
    std::atomic<int> unseen_{0};  // frames sent that the window's thread has not yet taken
    std::jthread painter_;
    std::jthread thread_;  // last: it stops first, before the painter and the queues go
};

}  // namespace lab
