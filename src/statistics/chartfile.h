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

// The system's error number behind a failure as Qt reports it (Qt passes the system's error on
// as its text only), or 0 where the text is Qt's own.
int systemError(const QString& qtReason);

// The system's error, met while writing the file at `path`, for the user in French.
QString reasonInFrench(int error, const QString& path);

}  // namespace stats
