// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog of the statistics window.
#include "statistics/savedialog.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeDatabase>

#include "platform/savefolder.h"

namespace stats {

QIcon NameIconProvider::icon(const QFileInfo& info) const {
    // The platform's theme is not asked either: it may read the file to choose.
    if (info.isRoot()) {
        return icon(Drive);
    }
    return icon(info.isDir() ? Folder : File);
}

QString NameIconProvider::type(const QFileInfo& info) const {
    if (info.isFile()) {
        const QMimeType mime =
            QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
    // Folders, drives, links and the rest are named by their kind, which reads nothing.
    return QFileIconProvider::type(info);
}

SaveDialog::SaveDialog(QWidget* parent, const QString& caption) : QFileDialog(parent, caption) {
    // Shared by every dialog and never destroyed before them: the file model may still ask it
    // while the dialog goes.
    static NameIconProvider names;
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(&names);
    addPreview();
}

void SaveDialog::addPreview() {
    preview_ = new PicturePreview(this);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // Beside the list of files, the row of the folder's contents.
        grid->addWidget(preview_, 1, grid->columnCount(), Qt::AlignTop);
    }
    connect(this, &QFileDialog::currentChanged, preview_, [this](const QString& path) {
        current_ = path;
        preview_->showFile(path);
    });
    // The list and the detailed view: the file under the pointer, and the selected one again
    // once the pointer is over no file.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        if (!qobject_cast<QFileSystemModel*>(view->model()) || qobject_cast<QHeaderView*>(view)) {
            continue;  // the side bar of places, the detailed view's header
        }
        view->setMouseTracking(true);
        view->viewport()->setMouseTracking(true);
        connect(view, &QAbstractItemView::entered, preview_,
                [this](const QModelIndex& index) { preview_->showFile(fileAt(index)); });
        connect(view, &QAbstractItemView::viewportEntered, preview_,
                [this] { preview_->showFile(current_); });
    }
}

QString SaveDialog::fileAt(const QModelIndex& index) const {
    const auto* model = qobject_cast<const QFileSystemModel*>(index.model());
    return model ? model->filePath(index) : QString();
}

void SaveDialog::startInWritableFolder() {
    const QString here = directory().absolutePath();
    if (const QString folder = platform::writableSaveFolder(here); folder != here) {
        setDirectory(folder);
    }
}

QString SaveDialog::chosenFile() const {
    return typed_.isEmpty() ? selectedFiles().value(0) : typed_;
}

namespace {

// A name has an extension when the text after its last dot holds no blank: "v1.2 chart" has
// none, where Qt would take any dot for the start of one and append no default suffix.
bool hasExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && !QStringView(name).mid(dot + 1).contains(u' ');
}

}  // namespace

void SaveDialog::accept() {
    typed_.clear();
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Qt's own dialog (not the platform's, which has no such field) reads a '"' in the name as
    // the start of one of several quoted names: `saves/with"quote.bmp` would name `quote.bmp`
    // here. A save takes one name, as typed.
    const QString typed = edit ? edit->text() : QString();
    const QString name = QFileInfo(typed).fileName();
    if (!typed.contains(u'"') && (hasExtension(name) == name.contains(u'.'))) {
        QFileDialog::accept();
        return;
    }
    QString path = typed;
    if (path.startsWith(QLatin1String("~/"))) {
        path = QDir::homePath() + path.mid(1);
    }
    path = QDir::cleanPath(directory().absoluteFilePath(path));
    const QFileInfo info(path);
    if (info.isDir()) {
        // As for any folder named there: the dialog goes into it.
        setDirectory(path);
        edit->clear();
        return;
    }
    if (!hasExtension(info.fileName()) && !defaultSuffix().isEmpty()) {
        path += u'.' + defaultSuffix();
    }
    typed_ = path;
    QDialog::accept();
}

}  // namespace stats
