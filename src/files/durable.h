// SPDX-License-Identifier: GPL-3.0-or-later
// Durable output: a file written so that whatever was at its name is never lost to a failed or
// interrupted write, each file complete or not at all.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace files {

// Whether two names given for state files are one file, however they are spelt (relative or
// absolute, "..", symlinks, hard links), whether or not it exists yet. Devices and FIFOs never
// count as one: both states may go to /dev/null.
bool sameFile(const std::string& a, const std::string& b);

// A state file, written so that no program loses what was at its name:
// - a new file, or a plain file with one name, is written under a temporary name beside it and
//   renamed into place once whole (after fsync), keeping the old file's mode and, where the
//   system allows, its owner;
// - a plain file with other names (hard links) is written into once the state is whole in the
//   temporary, so that every name keeps it;
// - a device or a FIFO is written into directly, from the start;
// - a symlink is followed to the file it names, and stays a symlink.
// The temporary and the target are opened when the object is made, so a name that cannot be
// written is found before the run starts; the temporary is removed if the object goes away
// uncommitted or the program is ended by a signal.
class PendingFile {
  public:
    // The file for `target`, or null with the reason in `reason`.
    static std::unique_ptr<PendingFile> create(const std::string& target, std::string& reason);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    std::FILE* stream() { return stream_; }
    // Puts what was written in place; on failure the temporary is removed.
    bool commit(std::string& reason);

  private:
    enum class Way { replace, copyInto, inPlace };
    PendingFile(Way way, std::string target, std::string temp, std::FILE* stream, int into);
    void discard();
    void syncFolder() const;

    Way way_;
    std::string target_;  // symlinks followed
    std::string temp_;    // empty once renamed, and for a device or FIFO
    std::FILE* stream_;
    int into_;  // copyInto: the target, open for writing
    int slot_;  // in the list of temporaries that a signal removes
};

}  // namespace files
