// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the chart to a bitmap file, apart from the dialog that names the file.
#pragma once

#include <QImage>
#include <QString>

namespace stats {

struct SaveResult {
    bool ok;
    QString reason;  // why the file could not be written, for the user; empty when ok
};

// Writes the whole image to `path` as a Windows bitmap, whatever the name's extension.
//
// The data goes to a temporary file beside the target, renamed over it only once complete: a
// failure leaves neither a truncated file nor a damaged earlier one. Where no temporary file can
// be made beside it (a folder the user may not write in, holding a file they may), the file is
// written in place, as it is when it is a device or a pipe, which a rename would replace.
SaveResult saveBitmap(const QImage& image, const QString& path);

// The reason for the user: the common causes in French, from the system's text for them as Qt
// gives it (Qt passes on the system's error as text only), and Qt's own text for the rest.
QString reasonInFrench(const QString& qtReason);

}  // namespace stats
