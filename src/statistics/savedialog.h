// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that names the chart's file: Qt's save dialog, made safe to browse anywhere, with a
// preview of the picture files, and taking the typed name as it is typed.
#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QString>

#include "statistics/picturepreview.h"

namespace stats {

// Icons and type names from a file's name and kind alone. Qt's own provider reads a file's
// first bytes to guess its type, on the user-interface thread: a read that never returns
// (/proc/kmsg), or one from a slow network folder, would freeze the window and the run.
class NameIconProvider : public QFileIconProvider {
  public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// Always Qt's own dialog, never the platform's: it alone has the preview pane, and reads only
// what the icon provider and the pane allow.
class SaveDialog : public QFileDialog {
  public:
    SaveDialog(QWidget* parent, const QString& caption);

    // The preview pane beside the list of files.
    PicturePreview* preview() const { return preview_; }

    // Moves the dialog, about to open, out of a folder in which no file can be made (the program
    // started from the desktop's menu runs in its installed, read-only folder): to the user's
    // pictures folder, else the home folder. The working directory itself is left as it is.
    void startInWritableFolder();

    // The file the user chose, once the dialog was accepted.
    QString chosenFile() const;

    void accept() override;

  private:
    void addPreview();
    // The file of a row of the dialog's list, or empty.
    QString fileAt(const QModelIndex& index) const;

    QString typed_;  // the name as typed, where Qt would have read it otherwise
    PicturePreview* preview_ = nullptr;
    QString current_;  // the file selected in the list, which the pane shows when no other is
                       // pointed at
};

}  // namespace stats
