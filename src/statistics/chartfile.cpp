// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's bitmap file.
#include "statistics/chartfile.h"

#include <QImageWriter>
#include <QSaveFile>

namespace stats {

SaveResult saveBitmap(const QImage& image, const QString& path) {
    QSaveFile file(path);
    // Never fall back to writing over the target in place when no temporary file can be made
    // beside it: that is the case that would leave a truncated file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return {false, file.errorString()};
    }
    QImageWriter writer(&file, "BMP");
    if (!writer.write(image)) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit()) {
        return {false, file.errorString()};
    }
    return {true, {}};
}

}  // namespace stats
