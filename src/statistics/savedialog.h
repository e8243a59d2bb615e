// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that names the chart's file: Qt's save dialog, made safe to browse anywhere and
// taking the typed name as it is typed.
#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QString>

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

// No Q_OBJECT: a subclass that declares one is never replaced by the platform's own dialog.
class SaveDialog : public QFileDialog {
  public:
    SaveDialog(QWidget* parent, const QString& caption);

    // Moves the dialog, about to open, out of a folder in which no file can be made (the program
    // started from the desktop's menu runs in its installed, read-only folder): to the user's
    // pictures folder, else the home folder. The working directory itself is left as it is.
    void startInWritableFolder();

    // The file the user chose, once the dialog was accepted.
    QString chosenFile() const;

    void accept() override;

  private:
    QString typed_;  // the name as typed, where Qt would have read it otherwise
};

}  // namespace stats
