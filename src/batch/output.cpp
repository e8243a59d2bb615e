// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshot rows, state files and the temporaries behind them.
#include "batch/output.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/numtext.h"
#include "simulation/run.h"

namespace batch {

namespace fs = std::filesystem;

// Rows are flushed at least every tenth of a second, so that an output that has gone (a full
// disk, a closed pipe) ends the run at once, not hours later, and a reader sees rows as they
// come; a flush per row would cost a system call per row, as much as a small run's ticks.
static bool put(std::FILE* out, const std::string& text) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point nextFlush;  // the first row is flushed
    if (std::fputs(text.c_str(), out) < 0) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (now < nextFlush) {
        return true;
    }
    nextFlush = now + std::chrono::milliseconds(100);
    return std::fflush(out) == 0;
}

Snapshot takeSnapshot(const sim::State& s, int n, Measure measure, const Bins& bins,
                      const MeanDistance* means) {
    Counted c = countAsteroids(s, n, measure, bins, means);
    return {s.nbtick, sim::revolutions(s), c.left, c.unbound, std::move(c.bins)};
}

std::vector<Column> snapshotColumns(const Rows& rows) {
    std::vector<Column> columns = {
        {"tick", "int64", "", "time steps of dt run since the set-up"},
        {"revolutions", "float64", "", "Jupiter's revolutions since the set-up, tick dt / period"},
        {"left", "int64", "ct",
         "asteroids still in play; one found 1500 or more from the Sun is lost"},
    };
    if (rows.measure == Measure::semiMajorAxis) {
        columns.push_back(
            {"unbound", "int64", "ct", "asteroids in play whose orbit about the Sun is not bound"});
    }
    const char* what = rows.measure == Measure::distance ? "distance from the Sun"
                       : rows.measure == Measure::meanDistance
                           ? "mean distance from the Sun over the mean-over ticks before"
                           : "osculating semi-major axis about the Sun";
    const Bins& b = rows.bins;
    for (int k = 0; k < b.count(); ++k) {
        columns.push_back({b.name(k), "int64", "ct",
                           std::string("asteroids whose ") + what +
                               ", rounded to the nearest whole number (halves to even), is " +
                               std::to_string(b.edge(k)) + " to " +
                               std::to_string(b.edge(k) + b.width - 1) + " pixels"});
    }
    return columns;
}

bool writeHeader(std::FILE* out, const Rows& rows, const RunInfo& run) {
    if (rows.format == Format::json) {
        return true;
    }
    const std::vector<Column> columns = snapshotColumns(rows);
    if (rows.format == Format::ecsv) {
        return put(out, ecsvHeader(columns, run));
    }
    std::string line;
    for (const Column& c : columns) {
        line += (line.empty() ? "" : ",") + c.name;
    }
    line += '\n';
    return put(out, line);
}

bool writeSnapshot(std::FILE* out, const Rows& rows, const Snapshot& snap) {
    const bool csv = rows.format != Format::json;
    std::string line = csv ? "" : "{\"tick\":";
    line += std::to_string(snap.tick);
    line += csv ? "," : ",\"revolutions\":";
    line += platform::formatFixed(snap.revolutions, 6, ".");
    line += csv ? "," : ",\"left\":";
    line += std::to_string(snap.left);
    if (rows.measure == Measure::semiMajorAxis) {
        line += csv ? "," : ",\"unbound\":";
        line += std::to_string(snap.unbound);
    }
    line += csv ? "," : ",\"bins\":[";
    for (std::size_t k = 0; k < snap.bins.size(); ++k) {
        if (k > 0) {
            line += ',';
        }
        line += std::to_string(snap.bins[k]);
    }
    line += csv ? "\n" : "]}\n";
    return put(out, line);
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

void writeState(std::FILE* out, const sim::State& s, int n, const RunInfo* ecsv) {
    if (ecsv != nullptr) {
        const std::vector<Column> columns = {
            {"body", "string", "", "sun, jupiter or asteroid", false},
            {"i", "int64", "", "the asteroid's number, from 1; 0 for the two bodies"},
            {"x", "float64", "pix", "position, to the right, about the barycentre"},
            {"y", "float64", "pix", "position, downwards, about the barycentre"},
            {"vx", "float64", "", "velocity along x, in pixels per unit of time (10 ticks)", false},
            {"vy", "float64", "", "velocity along y, in pixels per unit of time (10 ticks)", false},
            {"r", "float64", "pix",
             "the asteroid's orbit radius at the set-up, then its distance from the Sun at its "
             "last step; 0 for the two bodies"},
        };
        std::fputs(ecsvHeader(columns, *ecsv).c_str(), out);
    } else {
        std::fputs("body,i,x,y,vx,vy,r\n", out);
    }
    writeRow(out, "sun", 0, s.xsun, s.ysun, s.vxsun, s.vysun, 0);
    writeRow(out, "jupiter", 0, s.xjup, s.yjup, s.vxjup, s.vyjup, 0);
    for (int i = 1; i <= n; ++i) {
        writeRow(out, "asteroid", i, s.xsat[i], s.ysat[i], s.vxsat[i], s.vysat[i], s.rsat[i]);
    }
}

// Where a state file really goes: symlinks followed to the file they name, and what is there.
struct Target {
    std::string path;     // the given name with every symlink followed
    bool exists = false;  // something other than a symlink is at `path`
    struct stat file {};  // what is there, if it exists
    int error = 0;        // why it cannot be reached, 0 if it can
    fs::path folder;      // the folder of `path`
    std::string name;     // the last part of `path`
};

static Target resolve(const std::string& given) {
    Target t;
    t.path = given;
    // As the system counts them: past 40 links a name fails with ELOOP.
    for (int links = 0;; ++links) {
        if (::lstat(t.path.c_str(), &t.file) != 0) {
            break;  // nothing there yet, or a folder on the way is missing
        }
        if (!S_ISLNK(t.file.st_mode)) {
            t.exists = true;
            break;
        }
        if (links == 40) {
            t.error = ELOOP;
            break;
        }
        std::error_code ec;
        const fs::path to = fs::read_symlink(t.path, ec);
        if (ec) {
            t.error = ec.value();
            break;
        }
        t.path = to.is_absolute() ? to.string() : (fs::path(t.path).parent_path() / to).string();
    }
    const fs::path path(t.path);
    t.folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    t.name = path.filename().string();
    return t;
}

bool sameFile(const std::string& a, const std::string& b) {
    const Target ta = resolve(a), tb = resolve(b);
    if (ta.exists || tb.exists) {
        // A device or a FIFO may take both: both states can go to /dev/null.
        return ta.exists && tb.exists && S_ISREG(ta.file.st_mode) &&
               ta.file.st_dev == tb.file.st_dev && ta.file.st_ino == tb.file.st_ino;
    }
    // Neither is there yet: the same name in the same folder, however the folder is reached.
    struct stat fa {};
    struct stat fb {};
    if (::stat(ta.folder.c_str(), &fa) != 0 || ::stat(tb.folder.c_str(), &fb) != 0) {
        return ta.path == tb.path;  // no folder to make them in: both are refused anyway
    }
    return fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino && ta.name == tb.name;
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

// The signals whose handler removes the temporaries.
static sigset_t caught;

// Holds the caught signals back while a temporary exists but is not yet in the list that the
// handler removes; one that comes meanwhile is handled once the list has it.
class HeldSignals {
  public:
    HeldSignals() { pthread_sigmask(SIG_BLOCK, &caught, &old_); }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t old_;
};

// Every signal that ends the process by default and can be caught, except the faults (SEGV,
// BUS, FPE, ILL, TRAP, SYS), which are left to a debugger or the sanitizers. A signal that the
// caller ignores stays ignored: nohup's hang-up must not end the run.
static void catchSignalsOnce() {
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

static std::string failure(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

std::unique_ptr<PendingFile> PendingFile::create(const std::string& given, std::string& reason) {
    const Target t = resolve(given);
    if (t.error != 0) {
        reason = failure(t.error);
        return nullptr;
    }
    if ((t.exists && S_ISDIR(t.file.st_mode)) || t.name.empty()) {
        reason = "it is a directory";
        return nullptr;
    }
    if (!t.exists) {
        // The temporary's name is short: a name too long must be found now, not at the rename.
        const long longest = ::pathconf(t.folder.c_str(), _PC_NAME_MAX);
        if (longest > 0 && t.name.size() > static_cast<std::size_t>(longest)) {
            reason = failure(ENAMETOOLONG);
            return nullptr;
        }
    }
    catchSignalsOnce();

    if (t.exists && !S_ISREG(t.file.st_mode)) {
        // A device or a FIFO is written into, as a shell's redirection would: a file renamed
        // over it would put a plain file where the device was, for every program.
        const int fd = ::open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        std::FILE* stream = fd < 0 ? nullptr : ::fdopen(fd, "w");
        if (stream == nullptr) {
            reason = failure(errno);
            if (fd >= 0) {
                ::close(fd);
            }
            return nullptr;
        }
        return std::unique_ptr<PendingFile>(new PendingFile(Way::inPlace, t.path, "", stream, -1));
    }

    // A file that its owner made read-only is not replaced behind their back.
    if (t.exists && ::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) {
        reason = failure(errno);
        return nullptr;
    }
    // A file with other names (hard links) would lose them to a rename: it is written into,
    // once the state is whole in the temporary.
    int into = -1;
    if (t.exists && t.file.st_nlink > 1) {
        into = ::open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (into < 0) {
            reason = failure(errno);
            return nullptr;
        }
    }

    // A short name of our own, so that a target's name of up to 255 bytes leaves room for it.
    std::string temp = (t.folder / ".asteroides-XXXXXX").string();
    const HeldSignals held;  // until the new object has put the temporary in the list
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = failure(errno);
        if (into >= 0) {
            ::close(into);
        }
        return nullptr;
    }
    if (into < 0) {
        if (t.exists) {
            // The replacement keeps the old file's owner where it can, and its mode.
            if (::fchown(fd, t.file.st_uid, t.file.st_gid) != 0) {
                [[maybe_unused]] const int kept =
                    ::fchown(fd, static_cast<uid_t>(-1), t.file.st_gid);
            }
            ::fchmod(fd, t.file.st_mode & 07777);
        } else {
            // mkstemp makes the file private; give it the permissions a plain new file would have.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
    }

    std::FILE* stream = ::fdopen(fd, "w");
    if (stream == nullptr) {
        reason = failure(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        if (into >= 0) {
            ::close(into);
        }
        return nullptr;
    }
    return std::unique_ptr<PendingFile>(new PendingFile(into < 0 ? Way::replace : Way::copyInto,
                                                        t.path, std::move(temp), stream, into));
}

PendingFile::PendingFile(Way way, std::string target, std::string temp, std::FILE* stream, int into)
    : way_(way),
      target_(std::move(target)),
      temp_(std::move(temp)),
      stream_(stream),
      into_(into),
      slot_(-1) {
    if (temp_.empty()) {
        return;
    }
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
    }
    if (into_ >= 0) {
        ::close(into_);
        into_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
    }
    if (slot_ >= 0) {
        temporaries[slot_].store(nullptr);
        slot_ = -1;
    }
    temp_.clear();
}

// The temporary's bytes into the file itself, from its start.
static bool copyAll(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) != 0 || ::ftruncate(to, 0) != 0) {
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0) {
            return n == 0;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                return false;
            }
            done += w;
        }
    }
}

bool PendingFile::commit(std::string& reason) {
    errno = 0;
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const int fd = ::fileno(stream_);
    if (ok && way_ == Way::replace) {
        // On the disk before the name moves: a crash then leaves the old file or the new one.
        ok = ::fsync(fd) == 0;
    } else if (ok && way_ == Way::copyInto) {
        ok = copyAll(fd, into_) && ::fsync(into_) == 0;
    }
    int error = ok ? 0 : errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (ok && !closed) {
        ok = false;
        error = errno;
    }
    if (ok && way_ == Way::replace) {
        if (::rename(temp_.c_str(), target_.c_str()) == 0) {
            temp_.clear();
            syncFolder();
        } else {
            ok = false;
            error = errno;
        }
    }
    discard();
    if (!ok) {
        reason = failure(error);
    }
    return ok;
}

void PendingFile::syncFolder() const {
    const fs::path path(target_);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace batch
