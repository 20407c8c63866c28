#include "reportlib/ui/SaveFileDialog.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace orvo::report {
namespace {

// Icons and type names from a file's kind and name alone. The standard
// provider reads a file whose name says nothing to learn its type; opening
// and closing a file releases every POSIX lock this process holds on it, and
// the program's database (or its write-ahead index) may lie in the folder
// shown: another program could then take the database from under this one.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
 public:
  // The icons are made here, in the interface's thread; the dialog asks for
  // them from a thread of its own.
  NameOnlyIconProvider() {
    const QStyle* style = QApplication::style();
    folder_ = style->standardIcon(QStyle::SP_DirIcon);
    drive_ = style->standardIcon(QStyle::SP_DriveHDIcon);
    computer_ = style->standardIcon(QStyle::SP_ComputerIcon);
    file_ = style->standardIcon(QStyle::SP_FileIcon);
  }

  QIcon icon(IconType type) const override {
    switch (type) {
      case Folder:
        return folder_;
      case Drive:
        return drive_;
      case Computer:
        return computer_;
      default:
        return file_;
    }
  }

  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icon(Drive);
    if (info.isDir()) return icon(Folder);
    const QMimeType mime = ByName(info);
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), file_));
  }

  QString type(const QFileInfo& info) const override {
    if (info.isRoot() || info.isDir()) return QAbstractFileIconProvider::type(info);
    const QMimeType mime = ByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

 private:
  QIcon folder_, drive_, computer_, file_;

  static QMimeType ByName(const QFileInfo& info) {
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  }
};

}  // namespace

QString AskFileToSave(QWidget* parent, const QString& objectName, const QString& caption,
                      const QString& filter, const QString& suffix) {
  NameOnlyIconProvider icons;  // outlives the dialog
  QFileDialog dialog(parent, caption);
  dialog.setObjectName(objectName);
  // Qt's own dialog, so that this icon provider is the one that runs (a
  // desktop's native dialog reads files to type them as well).
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&icons);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  // Adds the suffix to a bare name before the dialog asks about replacing a file.
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  QString file = dialog.selectedFiles().first();
  if (!file.endsWith("." + suffix, Qt::CaseInsensitive)) file += "." + suffix;
  return file;
}

}  // namespace orvo::report
