// SPDX-License-Identifier: GPL-3.0-or-later
// The ways of writing a durable file: replaced by rename, copied into, or written in place.
#include "files/durable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "files/cleanup.h"

namespace files {

namespace fs = std::filesystem;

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
    if (!temp_.empty()) {
        slot_ = listTemporary(temp_.c_str());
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
    unlistTemporary(slot_);
    slot_ = -1;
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

}  // namespace files
