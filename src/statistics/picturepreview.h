// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog's preview pane: the picture file under the pointer or selected, drawn to fit.
#pragma once

#include <QFileInfo>
#include <QLabel>
#include <QString>

namespace stats {

class PicturePreview : public QLabel {
  public:
    explicit PicturePreview(QWidget* parent);

    // Shows the picture of the file, or nothing when the file is not a picture by its name.
    void showFile(const QString& path);
    // The file whose picture is shown; empty when none is.
    const QString& shownFile() const { return shown_; }

    // Whether the file may be read for a preview. Its name alone says whether it is a picture:
    // its contents are read only then, and only from a plain file that is not empty (a pipe, a
    // device or a file of /proc, which says it is empty, could block the window or never end).
    static bool isPictureByName(const QFileInfo& info);

  private:
    QString shown_;
};

}  // namespace stats
