// SPDX-License-Identifier: GPL-3.0-or-later
// A folder, or a file, that the test process may not write, for as long as the object lives.
//
// Ordinary users are stopped by the permissions (mode 555 or 444). Root writes whatever the
// permissions say, so as root the immutable attribute is set instead, which stops root too; it
// takes CAP_LINUX_IMMUTABLE and a file system that keeps the attribute (ext4, xfs, btrfs), so it
// can fail in a container: then locked() is false and why() says so, for the test to skip.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace stattest {

class Locked {
  public:
    explicit Locked(const QString& path) : path_(path) {
        if (geteuid() != 0) {
            const bool folder = QFileInfo(path).isDir();
            saved_ = QFile::permissions(path);
            locked_ = QFile::setPermissions(
                path, folder ? QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
                             : QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            why_ = QStringLiteral("its permissions could not be changed");
            return;
        }
        locked_ = setImmutable(true);
        why_ = QStringLiteral(
            "running as root, whom permissions do not stop, and the immutable attribute could "
            "not be set here (it takes CAP_LINUX_IMMUTABLE and a file system that keeps it)");
    }
    ~Locked() {
        if (!locked_) {
            return;
        }
        if (geteuid() != 0) {
            QFile::setPermissions(path_, saved_);
        } else {
            setImmutable(false);
        }
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    bool locked() const { return locked_; }
    const QString& why() const { return why_; }

  private:
    bool setImmutable(bool on) {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString path_;
    QFile::Permissions saved_;
    bool locked_ = false;
    QString why_;
};

}  // namespace stattest
