// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's bitmap file.
#include "statistics/chartfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <cerrno>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace stats {

namespace {

SaveResult failed(const QString& qtReason, const QString& path) {
    const int error = systemError(qtReason);
    return {false, error ? reasonInFrench(error, path) : qtReason};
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

// Writes the whole of the data into the open file; empty, or why not. On Unix through the
// system's own call, which says why it stopped: Qt's write takes a short write (the disk filled
// up, the file reached its size limit) for the end, with no error to tell.
QString writeAll(QFileDevice& file, const QByteArray& data, const QString& path) {
#ifdef Q_OS_UNIX
    const char* from = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(file.handle(), from, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return reasonInFrench(errno, path);
        }
        from += written;
        left -= written;
    }
    return {};
#else
    if (file.write(data) != data.size() || !file.flush()) {
        return failed(file.errorString(), path).reason;
    }
    return {};
#endif
}

// Over the file itself. An interruption may then leave a partial file: used only where a
// temporary-and-rename cannot be had.
SaveResult writeInPlace(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return failed(file.errorString(), path);
    }
    if (const QString reason = writeAll(file, data, path); !reason.isEmpty()) {
        return {false, reason};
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
    if (target.isDir()) {
        return {false, reasonInFrench(EISDIR, path)};
    }
    // A device or a pipe is written into: a rename would put a plain file in its place. A file
    // that may not be written is opened as it is, so that the system says why.
    if (target.exists() && (!target.isFile() || !target.isWritable())) {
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
        const int error = systemError(file.errorString());
        // No temporary can be made beside the file: the folder takes no new file.
        if (error == EACCES || error == EPERM) {
            return writeInPlace(path, data);
        }
        return failed(file.errorString(), path);
    }
    if (const QString reason = writeAll(file, data, path); !reason.isEmpty()) {
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit()) {
        return failed(file.errorString(), path);
    }
    return {true, {}};
}

int systemError(const QString& qtReason) {
    // Past the last error number Linux, the BSDs and Windows' C library know.
    constexpr int lastError = 200;
    for (int error = 1; error <= lastError; ++error) {
        if (qtReason == qt_error_string(error)) {
            return error;
        }
    }
    return 0;
}

QString reasonInFrench(int error, const QString& path) {
    if (error == ENOENT) {
        // A folder that exists and still refuses a new file (as /proc does) is not missing.
        return QFileInfo(QFileInfo(path).absolutePath()).isDir()
                   ? QStringLiteral("Le système refuse de créer un fichier dans ce dossier.")
                   : QStringLiteral("Le dossier n'existe pas.");
    }
    static const std::pair<int, const char*> causes[] = {
        {EACCES, "Permission refusée."},
        {EPERM, "Permission refusée."},
        {ENOSPC, "Plus de place sur le disque."},
#ifdef EDQUOT
        {EDQUOT, "Plus de place sur le disque."},
#endif
        {ENOTDIR, "Le dossier n'existe pas."},
        {EROFS, "Système de fichiers en lecture seule."},
        {ENAMETOOLONG, "Nom de fichier trop long."},
        {EISDIR, "Ce nom est celui d'un dossier."},
        {EFBIG, "Le fichier dépasserait la taille permise."},
        {EIO, "Erreur d'entrée-sortie sur le disque."},
        {EBUSY, "Le fichier est occupé."},
        {ETXTBSY, "Le fichier est occupé."},
        {EMFILE, "Trop de fichiers ouverts."},
        {ENFILE, "Trop de fichiers ouverts."},
        {ELOOP, "Trop de liens symboliques dans le chemin."},
        {EINVAL, "Nom de fichier refusé par le système."},
        {EEXIST, "Le fichier existe déjà."},
        {ENOMEM, "Mémoire insuffisante."},
        {EAGAIN, "Ressource momentanément indisponible."},
        {ENXIO, "Le périphérique n'est pas disponible."},
        {ENODEV, "Le périphérique n'est pas disponible."},
        {EPIPE, "Le tube n'a plus de lecteur."},
        {EOPNOTSUPP, "Opération non prise en charge par ce système de fichiers."},
    };
    for (const auto& [code, french] : causes) {
        if (error == code) {
            return QString::fromUtf8(french);
        }
    }
    // The system's own words, with its number, for the rarer causes.
    return QStringLiteral("Erreur du système n° %1 : %2.").arg(error).arg(qt_error_string(error));
}

}  // namespace stats
