#include "platform/qt/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>
#include <utility>

namespace kalvo {

namespace {

TFileDialogHandler& Handler() {
  static TFileDialogHandler h;
  return h;
}

// "Text|*.a;*.b|..." as Qt's name filters "Text (*.a *.b)".
QStringList NameFilters(const std::string& Filter) {
  const QStringList parts = QString::fromStdString(Filter).split('|');
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    result << parts[i] + " (" + patterns + ")";
  }
  return result;
}

TFileDialogAnswer ShowQtFileDialog(const TFileDialogRequest& r) {
  TFileDialogAnswer a;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return a;  // nobody to ask
  QFileDialog d(nullptr, QString::fromStdString(r.Title.empty() ? (r.Save ? "Save As" : "Open") : r.Title));
  d.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d.setFileMode(r.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = NameFilters(r.Filter);
  d.setNameFilters(filters);
  if (r.FilterIndex >= 1 && r.FilterIndex <= filters.size()) d.selectNameFilter(filters[r.FilterIndex - 1]);
  if (!r.InitialDir.empty()) d.setDirectory(QString::fromStdString(r.InitialDir));
  if (!r.DefaultExt.empty()) d.setDefaultSuffix(QString::fromStdString(r.DefaultExt));
  if (!r.FileName.empty()) d.selectFile(QString::fromStdString(r.FileName));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return a;
  a.Accepted = true;
  a.FileName = d.selectedFiles().front().toStdString();
  a.FilterIndex = static_cast<int>(filters.indexOf(d.selectedNameFilter())) + 1;
  return a;
}

}  // namespace

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler NewHandler) {
  return std::exchange(Handler(), std::move(NewHandler));
}

TFileDialogAnswer RunFileDialog(const TFileDialogRequest& Request) {
  return Handler() ? Handler()(Request) : ShowQtFileDialog(Request);
}

}  // namespace kalvo
