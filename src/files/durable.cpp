// SPDX-License-Identifier: GPL-3.0-or-later
// The ways of writing a durable file: replaced by rename, copied into, or written in place.
#include "files/durable.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "files/cleanup.h"

namespace files {

namespace fs = std::filesystem;

namespace {

Failure failure(int error, std::string reason = {}) {
    if (error == 0) {
        error = EIO;
    }
    return {error, reason.empty() ? std::strerror(error) : std::move(reason)};
}

// Where a name really goes: symlinks followed to the file they name, and what is there.
struct Target {
    std::string path;     // the given name with every symlink followed
    bool exists = false;  // something other than a symlink is at `path`
    struct stat file {};  // what is there, if it exists
    int descriptor = -1;  // the program's own descriptor that the name stands for
    bool magic = false;   // a link of the system's (/proc) to another program's open file
    Failure refused;      // why it cannot be reached; error 0 if it can
    fs::path folder;      // the folder of `path`
    std::string name;     // the last part of `path`
};

fs::path folderOf(const std::string& path) {
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

bool sameNode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptor whose entry `link` is, if it lies in this program's own list of descriptors
// (what /dev/stdout and /dev/fd/N lead to); -1 if not.
int ownDescriptor(const std::string& link, const struct stat& folder) {
    struct stat own {};
    const bool ours = (::stat("/proc/self/fd", &own) == 0 && sameNode(own, folder)) ||
                      (::stat("/proc/thread-self/fd", &own) == 0 && sameNode(own, folder));
    const std::string name = fs::path(link).filename().string();
    int fd = -1;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), fd);
    return ours && ec == std::errc() && end == name.data() + name.size() ? fd : -1;
}

// The system follows a symlink in a folder that anyone may write and that is sticky only for
// the link's owner or the folder's: another user's link there could lead anywhere.
bool mayFollow(const struct stat& link, const struct stat& folder) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

void takeDescriptor(Target& t, int fd) {
    t.descriptor = fd;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
        t.refused = failure(EBADF, "it is a descriptor that is not open for writing");
    } else if (::fstat(fd, &t.file) == 0) {
        t.exists = true;
    } else {
        t.refused = failure(errno);
    }
}

Target resolve(const std::string& given) {
    Target t;
    t.path = given;
    if (given == "-") {
        takeDescriptor(t, STDOUT_FILENO);
        return t;
    }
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
            t.refused = failure(ELOOP);
            break;
        }
        const std::string folder = folderOf(t.path).string();
        struct stat f {};
        struct statfs where {};
        if (::stat(folder.c_str(), &f) != 0) {
            t.refused = failure(errno);
            break;
        }
        if (!mayFollow(t.file, f)) {
            t.refused = failure(EACCES,
                                "it is a symlink in a shared sticky folder, owned by neither you "
                                "nor the folder's owner");
            break;
        }
        // A link of /proc is no name: it stands for an open file, which the system reaches.
        if (::statfs(folder.c_str(), &where) == 0 && where.f_type == PROC_SUPER_MAGIC) {
            if (const int fd = ownDescriptor(t.path, f); fd >= 0) {
                takeDescriptor(t, fd);
            } else {
                t.magic = true;
                t.exists = ::stat(t.path.c_str(), &t.file) == 0;
            }
            break;
        }
        std::error_code ec;
        const fs::path to = fs::read_symlink(t.path, ec);
        if (ec) {
            t.refused = failure(ec.value());
            break;
        }
        t.path = to.is_absolute() ? to.string() : (fs::path(t.path).parent_path() / to).string();
    }
    t.folder = folderOf(t.path);
    t.name = fs::path(t.path).filename().string();
    return t;
}

// A stdio stream's writes into a descriptor, all of them or the first error kept.
ssize_t sinkWrite(void* cookie, const char* data, std::size_t size) {
    auto& sink = *static_cast<PendingFile::Sink*>(cookie);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(sink.fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (sink.error == 0) {
                sink.error = n < 0 ? errno : EIO;
            }
            return 0;  // stdio's sign of a failed write
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

std::FILE* streamInto(PendingFile::Sink& sink) {
    cookie_io_functions_t io{};
    io.write = sinkWrite;
    return ::fopencookie(&sink, "w", io);
}

// The temporary's bytes over the file's own, from its start. The space is reserved first, so
// that a full disk is found before a byte of the old contents changes; the signals that end the
// program wait until the copy is whole. 0, or the error.
int copyOver(int from, int to) {
    struct stat st {};
    if (::fstat(from, &st) != 0) {
        return errno;
    }
    const off_t size = st.st_size;
    if (size > 0) {
        if (const int e = ::posix_fallocate(to, 0, size); e != 0) {
            return e;
        }
    }
    const HeldSignals held;
    char buffer[1 << 16];
    for (off_t at = 0; at < size;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w =
                ::pwrite(to, buffer + done, static_cast<std::size_t>(n - done), at + done);
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            done += w;
        }
        at += n;
    }
    return ::ftruncate(to, size) == 0 ? 0 : errno;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
    const Target ta = resolve(a), tb = resolve(b);
    if (ta.descriptor >= 0 && tb.descriptor >= 0) {
        return false;  // written one after the other, where each stands
    }
    if (ta.exists || tb.exists) {
        // A device or a FIFO may take both: both states can go to /dev/null.
        return ta.exists && tb.exists && S_ISREG(ta.file.st_mode) && sameNode(ta.file, tb.file);
    }
    // Neither is there yet: the same name in the same folder, however the folder is reached.
    struct stat fa {};
    struct stat fb {};
    if (::stat(ta.folder.c_str(), &fa) != 0 || ::stat(tb.folder.c_str(), &fb) != 0) {
        return ta.path == tb.path;  // no folder to make them in: both are refused anyway
    }
    return sameNode(fa, fb) && ta.name == tb.name;
}

std::unique_ptr<PendingFile> PendingFile::create(const std::string& given, Failure& why) {
    const Target t = resolve(given);
    if (t.refused.error != 0) {
        why = t.refused;
        return nullptr;
    }
    if ((t.exists && S_ISDIR(t.file.st_mode)) || (t.descriptor < 0 && t.name.empty())) {
        why = failure(EISDIR, "it is a directory");
        return nullptr;
    }
    if (!t.exists && !t.magic) {
        // The temporary's name is short: a name too long must be found now, not at the rename.
        const long longest = ::pathconf(t.folder.c_str(), _PC_NAME_MAX);
        if (longest > 0 && t.name.size() > static_cast<std::size_t>(longest)) {
            why = failure(ENAMETOOLONG);
            return nullptr;
        }
    }
    catchSignalsOnce();

    if (t.descriptor >= 0 || t.magic || (t.exists && !S_ISREG(t.file.st_mode))) {
        // Written into, as a shell's redirection would: a file renamed over a device would put a
        // plain file where the device was, for every program; one renamed over the file behind
        // a descriptor would take it from under what was written there already. Another
        // program's descriptor is appended to, so that nothing it holds is overwritten.
        const int fd = t.descriptor >= 0 ? ::fcntl(t.descriptor, F_DUPFD_CLOEXEC, 3)
                                         : ::open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC |
                                                                      (t.magic ? O_APPEND : 0));
        if (fd < 0) {
            why = failure(errno);
            return nullptr;
        }
        return std::unique_ptr<PendingFile>(new PendingFile(Way::inPlace, t.path, "", fd, -1));
    }

    // A file that its owner made read-only is not replaced behind their back.
    if (t.exists && ::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) {
        why = failure(errno);
        return nullptr;
    }
    // A file with other names (hard links) would lose them to a rename: it is written into,
    // once the new contents are whole in the temporary. Read access lets the space be reserved
    // where the file system can only do it by hand; a file that cannot be read is still written.
    int into = -1;
    if (t.exists && t.file.st_nlink > 1) {
        into = ::open(t.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (into < 0) {
            into = ::open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        }
        if (into < 0) {
            why = failure(errno);
            return nullptr;
        }
    }

    // A short name of our own, so that a target's name of up to 255 bytes leaves room for it.
    std::string temp = (t.folder / ".asteroides-XXXXXX").string();
    const HeldSignals held;  // until the new object has put the temporary in the list
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = failure(errno);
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
    return std::unique_ptr<PendingFile>(new PendingFile(into < 0 ? Way::replace : Way::copyInto,
                                                        t.path, std::move(temp), fd, into));
}

PendingFile::PendingFile(Way way, std::string target, std::string temp, int fd, int into)
    : way_(way),
      target_(std::move(target)),
      temp_(std::move(temp)),
      sink_{fd, 0},
      stream_(streamInto(sink_)),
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
    for (int* fd : {&sink_.fd, &into_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
    }
    unlistTemporary(slot_);
    slot_ = -1;
    temp_.clear();
}

bool PendingFile::commit(Failure& why) {
    if (stream_ == nullptr) {
        why = failure(ENOMEM);  // the stream could not be made
        discard();
        return false;
    }
    errno = 0;
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_) && sink_.error == 0;
    int error = sink_.error != 0 ? sink_.error : errno;
    std::fclose(stream_);  // the descriptor stays open: closing it is ours
    stream_ = nullptr;
    struct stat st {};
    if (ok && way_ == Way::replace) {
        // On the disk before the name moves: a crash then leaves the old file or the new one.
        ok = ::fsync(sink_.fd) == 0;
    } else if (ok && way_ == Way::copyInto) {
        error = copyOver(sink_.fd, into_);
        ok = error == 0 && ::fsync(into_) == 0;
    } else if (ok && ::fstat(sink_.fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ok = ::fsync(sink_.fd) == 0;  // a file behind a descriptor: on the disk as well
    }
    if (!ok && error == 0) {
        error = errno;
    }
    if (ok && ::close(sink_.fd) != 0) {
        ok = false;
        error = errno;
    }
    sink_.fd = -1;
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
        why = failure(error);
    }
    return ok;
}

void PendingFile::syncFolder() const {
    const int fd = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace files
