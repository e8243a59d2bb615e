// SPDX-License-Identifier: GPL-3.0-or-later
// The folder a save dialog opens on, shared by the window's and the laboratory's.
#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include "files/folders.h"

namespace platform {

// `current` where its files can be written, else the pictures folder as the desktop names it
// (xdg-user-dirs, used only where it exists), else home; `current` where none can be written.
inline QString writableSaveFolder(const QString& current) {
    for (const QString& folder :
         {current, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
          QDir::homePath()}) {
        if (files::canCreateIn(QFile::encodeName(folder).toStdString())) {
            return folder;
        }
    }
    return current;
}

}  // namespace platform
