// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshot rows, state files and the temporaries behind them.
#include "batch/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "platform/numtext.h"
#include "simulation/run.h"

namespace batch {

Snapshot takeSnapshot(const sim::State& s, int n) {
    Snapshot snap{s.nbtick, sim::revolutions(s), 0, stats::countDistances(s, n)};
    for (int i = 1; i <= n; ++i) {
        const bool inPlay = s.nbtick == 0 ? s.rsat[i] < sim::lostDistance : s.stepped[i] != 0;
        snap.left += inPlay ? 1 : 0;
    }
    return snap;
}

void writeHeader(std::FILE* out, Format format) {
    if (format != Format::csv) {
        return;
    }
    std::string line = "tick,revolutions,left";
    for (int k = 1; k <= stats::binCount; ++k) {
        line += ",b" + std::to_string(k);
    }
    line += '\n';
    std::fputs(line.c_str(), out);
}

void writeSnapshot(std::FILE* out, Format format, const Snapshot& snap) {
    const bool csv = format == Format::csv;
    std::string line = csv ? "" : "{\"tick\":";
    line += std::to_string(snap.tick);
    line += csv ? "," : ",\"revolutions\":";
    line += platform::formatFixed(snap.revolutions, 6, ".");
    line += csv ? "," : ",\"left\":";
    line += std::to_string(snap.left);
    line += csv ? "," : ",\"bins\":[";
    for (int k = 1; k <= stats::binCount; ++k) {
        if (k > 1) {
            line += ',';
        }
        line += std::to_string(snap.bins[k]);
    }
    line += csv ? "\n" : "]}\n";
    std::fputs(line.c_str(), out);
}

static void appendNumber(std::string& line, double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    line += ',';
    line.append(buf, res.ptr);
}

static void writeRow(std::FILE* out, const char* body, int i, double x, double y, double vx,
                     double vy, double r) {
    std::string line = body;
    line += ',' + std::to_string(i);
    for (double v : {x, y, vx, vy, r}) {
        appendNumber(line, v);
    }
    line += '\n';
    std::fputs(line.c_str(), out);
}

void writeState(std::FILE* out, const sim::State& s, int n) {
    std::fputs("body,i,x,y,vx,vy,r\n", out);
    writeRow(out, "sun", 0, s.xsun, s.ysun, s.vxsun, s.vysun, 0);
    writeRow(out, "jupiter", 0, s.xjup, s.yjup, s.vxjup, s.vyjup, 0);
    for (int i = 1; i <= n; ++i) {
        writeRow(out, "asteroid", i, s.xsat[i], s.ysat[i], s.vxsat[i], s.vysat[i], s.rsat[i]);
    }
}

// The temporaries that exist right now, for the signal handler to remove. Two are enough for
// the two state files; atomics of pointers are what a handler may safely read.
static std::atomic<const char*> temporaries[2];

extern "C" void removeTemporaries(int sig) {
    for (auto& t : temporaries) {
        if (const char* path = t.load()) {
            ::unlink(path);
        }
    }
    // The handler was reset to the default: the signal ends the program once this returns.
    std::raise(sig);
}

static void catchSignalsOnce() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    struct sigaction sa {};
    sa.sa_handler = removeTemporaries;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        sigaction(sig, &sa, nullptr);
    }
}

std::unique_ptr<PendingFile> PendingFile::create(const std::string& target, std::string& reason) {
    namespace fs = std::filesystem;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        reason = "it is a directory";
        return nullptr;
    }
    const fs::path path(target);
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string name = ".";
    name += path.filename().string();
    name += ".XXXXXX";
    std::string temp = (dir / name).string();

    catchSignalsOnce();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    // mkstemp makes the file private; give it the permissions a plain new file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    std::FILE* stream = ::fdopen(fd, "w");
    if (stream == nullptr) {
        reason = std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return nullptr;
    }
    return std::unique_ptr<PendingFile>(new PendingFile(target, std::move(temp), stream));
}

PendingFile::PendingFile(std::string target, std::string temp, std::FILE* stream)
    : target_(std::move(target)), temp_(std::move(temp)), stream_(stream), slot_(-1) {
    for (int k = 0; k < 2; ++k) {
        const char* expected = nullptr;
        if (temporaries[k].compare_exchange_strong(expected, temp_.c_str())) {
            slot_ = k;
            break;
        }
    }
}

PendingFile::~PendingFile() {
    discard();
}

void PendingFile::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
        ::unlink(temp_.c_str());
    }
    if (slot_ >= 0) {
        temporaries[slot_].store(nullptr);
        slot_ = -1;
    }
}

bool PendingFile::commit(std::string& reason) {
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const int error = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        reason = std::strerror(written ? errno : error);
        ::unlink(temp_.c_str());
        discard();
        return false;
    }
    discard();
    return true;
}

}  // namespace batch
