// SPDX-License-Identifier: GPL-3.0-or-later
// Durable output: a file written so that whatever was at its name is never lost to a failed or
// interrupted write, each file complete or not at all.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace files {

// Why a file cannot be written: the system's error number, for a front end to word in its own
// language, and a short reason in English (strerror's text, or one of ours where the system's
// would mislead).
struct Failure {
    int error = 0;
    std::string reason;
};

// Whether two names given for outputs are one file, however they are spelt (relative or
// absolute, "..", symlinks, hard links, a descriptor's name such as /dev/stdout), whether or
// not it exists yet. Devices and FIFOs never count as one: both states may go to /dev/null. Two
// names of descriptors never do either: what goes to them is written in order.
bool sameFile(const std::string& a, const std::string& b);

// An output file, written so that no program loses what was at its name. The name is taken as
// the system would take it, with the rules a shell's redirection meets; then:
// - a new file, or a plain file with one name, is written under a temporary name beside it
//   (".asteroides-XXXXXX", short enough beside any name) and renamed into place once whole and
//   on the disk (fsync), keeping the old file's mode and, where the system allows, its owner;
//   until then the old file is untouched;
// - a plain file with other names (hard links) is written into once the new contents are whole
//   in the temporary, so that every name keeps reaching it: the space is reserved first, so that
//   a full disk fails before the old contents are touched, and the signals that end the program
//   wait until the copy is done. A copy-on-write or compressing file system may still run out of
//   space during the copy, and a crash or SIGKILL then leaves the file part old, part new;
// - a device or a FIFO is written into directly, from the start, as a shell's ">" would;
// - "-", /dev/stdout, /dev/fd/N, /proc/self/fd/N name the program's own descriptors, which are
//   written into where they stand (after what the program has written to them already), never
//   renamed over;
// - a symlink is followed to the file it names, and stays a symlink; one in a folder that anyone
//   may write and that is sticky (/tmp) is refused unless it belongs to the caller or to the
//   folder's owner, as the system refuses it to a shell that protects such links;
// - a read-only file and a folder are refused.
// The temporary and the target are opened when the object is made, so a name that cannot be
// written is found before any work is done; the temporary is removed if the object goes away
// uncommitted or the program is ended by a signal. Every write is checked: the first error (a
// full disk, a reader gone) fails the commit with its reason.
class PendingFile {
  public:
    // The file for `target`, or null with why in `failure`.
    static std::unique_ptr<PendingFile> create(const std::string& target, Failure& failure);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Where the contents go; buffered, and closed by the object.
    std::FILE* stream() { return stream_; }
    // Puts what was written in place; on failure the temporary is removed and whatever was at the
    // name before is kept.
    bool commit(Failure& failure);

    // The write's first error, kept by the stream for the commit.
    struct Sink {
        int fd = -1;
        int error = 0;
    };

  private:
    enum class Way { replace, copyInto, inPlace };
    PendingFile(Way way, std::string target, std::string temp, int fd, int into);
    void discard();
    void syncFolder() const;

    Way way_;
    std::string target_;  // symlinks followed
    std::string temp_;    // empty once renamed, and for a device, a FIFO or a descriptor
    Sink sink_;           // the temporary, or the device, FIFO or descriptor itself
    std::FILE* stream_;
    int into_;  // copyInto: the target, open for writing
    int slot_;  // in the list of temporaries that a signal removes
};

}  // namespace files
