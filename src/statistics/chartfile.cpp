// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's bitmap file.
#include "statistics/chartfile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace stats {

namespace {

SaveResult failed(const QString& qtReason) {
    return {false, reasonInFrench(qtReason)};
}

// Whether Qt's text for a failure is the system's text for one of these errors.
bool isOneOf(const QString& qtReason, std::initializer_list<int> codes) {
    return std::any_of(codes.begin(), codes.end(),
                       [&](int code) { return qtReason == qt_error_string(code); });
}

// QSaveFile names its temporary after the file, seven characters longer ("name.XXXXXX"), and
// makes it beside the file.
bool temporaryNameFits(const QFileInfo& target) {
    qsizetype longest = 255;
#ifdef Q_OS_UNIX
    const long limit = pathconf(QFile::encodeName(target.absolutePath()).constData(), _PC_NAME_MAX);
    if (limit > 0) {
        longest = limit;
    }
#endif
    return QFile::encodeName(target.fileName()).size() + 7 <= longest;
}

// Over the file itself. An interruption may then leave a partial file: used only where a
// temporary-and-rename cannot be had.
SaveResult writeInPlace(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
        return failed(file.errorString());
    }
    file.close();
    return {true, {}};
}

}  // namespace

SaveResult saveBitmap(const QImage& image, const QString& path) {
    // Encoded first, so that a file is opened only with the whole of its contents at hand.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    if (!writer.write(image)) {
        return {false, writer.errorString()};
    }

    const QFileInfo target(path);
    // A device or a pipe is written into: a rename would put a plain file in its place. A file
    // that may not be written is opened as it is, so that the system says why.
    if (target.exists() && ((!target.isFile() && !target.isDir()) || !target.isWritable())) {
        return writeInPlace(path, data);
    }
    if (!temporaryNameFits(target)) {
        return writeInPlace(path, data);
    }
    QSaveFile file(path);
    // Qt's own fallback takes only a refused permission, not a folder made immutable nor a name
    // too long for the temporary's: decided here instead.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        const QString reason = file.errorString();
        // No temporary can be made beside the file: the folder takes no new file.
        if (isOneOf(reason, {EACCES, EPERM})) {
            return writeInPlace(path, data);
        }
        return failed(reason);
    }
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(reason);
    }
    if (!file.commit()) {
        return failed(file.errorString());
    }
    return {true, {}};
}

QString reasonInFrench(const QString& qtReason) {
    static const std::pair<int, const char*> causes[] = {
        {EACCES, "Permission refusée."},
        {EPERM, "Permission refusée."},
        {ENOSPC, "Plus de place sur le disque."},
#ifdef EDQUOT
        {EDQUOT, "Plus de place sur le disque."},
#endif
        {ENOENT, "Le dossier n'existe pas."},
        {ENOTDIR, "Le dossier n'existe pas."},
        {EROFS, "Système de fichiers en lecture seule."},
        {ENAMETOOLONG, "Nom de fichier trop long."},
    };
    for (const auto& [code, french] : causes) {
        if (qtReason == qt_error_string(code)) {
            return QString::fromUtf8(french);
        }
    }
    return qtReason;
}

}  // namespace stats
