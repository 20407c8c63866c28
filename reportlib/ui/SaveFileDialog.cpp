#include "reportlib/ui/SaveFileDialog.h"

#include <QFileDialog>

namespace orvo::report {

QString AskFileToSave(QWidget* parent, const QString& objectName, const QString& caption,
                      const QString& filter, const QString& suffix) {
  QFileDialog dialog(parent, caption);
  dialog.setObjectName(objectName);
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
