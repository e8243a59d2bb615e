// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog's preview pane.
#include "statistics/picturepreview.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>

namespace stats {

namespace {

// The pane's side, in pixels: the chart (300 x 295) shows at about half its size.
constexpr int side = 160;
// Larger files are not previewed: decoding one would hold up the window and the run.
constexpr qint64 largestFile = 32 * 1024 * 1024;

// The reader's name for the picture type that the file's name gives; empty for none it reads.
QByteArray formatByName(const QFileInfo& info) {
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    if (!QImageReader::supportedMimeTypes().contains(mime.name().toLatin1())) {
        return {};
    }
    return QImageReader::imageFormatsForMimeType(mime.name().toLatin1()).value(0);
}

}  // namespace

PicturePreview::PicturePreview(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("preview"));
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
}

bool PicturePreview::isPictureByName(const QFileInfo& info) {
    return info.isFile() && info.size() > 0 && info.size() <= largestFile &&
           !formatByName(info).isEmpty();
}

void PicturePreview::showFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !isPictureByName(info)) {
        shown_.clear();
        clear();
        return;
    }
    if (path == shown_) {
        return;
    }
    QImageReader reader(path, formatByName(info));
    // The type its name gives, never one guessed from its contents.
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > side || size.height() > side)) {
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        shown_.clear();
        clear();
        return;
    }
    shown_ = path;
    setPixmap(QPixmap::fromImage(image));
}

}  // namespace stats
