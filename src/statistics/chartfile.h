// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the chart to a bitmap file, apart from the dialog that names the file.
#pragma once

#include <QImage>
#include <QString>

namespace stats {

struct SaveResult {
    bool ok;
    QString reason;  // why the file could not be written; empty when ok
};

// Writes the whole image to `path` as a Windows bitmap, whatever the name's extension. The data
// goes to a temporary file beside the target, renamed over it only once complete: a failure
// leaves neither a truncated file nor a damaged earlier one.
SaveResult saveBitmap(const QImage& image, const QString& path);

}  // namespace stats
