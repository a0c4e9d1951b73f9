/*
 * Turns a file request into an answer, given by the installed handler or by a Qt dialog.
 * FileDialogNameFilters converts the '|' separated pairs into Qt name filters; ShowQtFileDialog
 * maps the 1-based filter index onto that list before the dialog and back afterwards.
 */
#include "platform/qt/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>
#include <utility>

namespace kalvo {

namespace {

TFileDialogHandler& Handler() {
  static TFileDialogHandler h;
  return h;
}

QStringList NameFilters(const std::string& Filter) {
  QStringList result;
  for (const std::string& f : FileDialogNameFilters(Filter)) result << QString::fromStdString(f);
  return result;
}

}  // namespace

std::vector<std::string> FileDialogNameFilters(const std::string& Filter) {
  const QStringList parts = QString::fromStdString(Filter).split('|');
  std::vector<std::string> result;
  // Takes two parts at a time; a last description without patterns is dropped, so "A|*.a|B" gives
  // one entry.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString text = parts[i].trimmed();
    const QStringList given = parts[i + 1].split(';', Qt::SkipEmptyParts);
    // "Config files (*.cfg)": the text already names the patterns.
    if (text.endsWith(')') && text.contains('(')) {
      const qsizetype open = text.lastIndexOf('(');
      QStringList named = text.mid(open + 1, text.size() - open - 2).split(QRegularExpression("[ ;,]+"), Qt::SkipEmptyParts);
      QStringList patterns = given;
      for (QString& p : named) p = p.toLower();
      for (QString& p : patterns) p = p.trimmed().toLower();
      // The bracketed part goes only when it lists the same patterns in the same order. "Config
      // files (*.cfg)" with "*.cfg" is cut to "Config files" and ends as "Config files (*.cfg
      // *.CFG)".
      if (named == patterns) text = text.left(open).trimmed();
    }
    QStringList patterns;
    for (const QString& p : given) patterns << p.trimmed().toLower();
    for (const QString& p : given) patterns << p.trimmed().toUpper();
    // Patterns without letters, such as "*.*", are the same in both cases and stay once.
    patterns.removeDuplicates();
    result.push_back((text + " (" + patterns.join(' ') + ")").toStdString());
  }
  return result;
}

namespace {

TFileDialogAnswer ShowQtFileDialog(const TFileDialogRequest& r) {
  TFileDialogAnswer a;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return a;  // nobody to ask
  QFileDialog d(nullptr, QString::fromStdString(r.Title.empty() ? (r.Save ? "Save As" : "Open") : r.Title));
  d.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save dialog must accept a name that does not exist yet, so Save is tested first; MultiSelect
  // counts only for an open dialog with MustExist.
  d.setFileMode(r.Save || !r.MustExist ? QFileDialog::AnyFile
                 : r.MultiSelect       ? QFileDialog::ExistingFiles
                                       : QFileDialog::ExistingFile);
  const QStringList filters = NameFilters(r.Filter);
  d.setNameFilters(filters);
  // Index 2 selects filters[1]; an index outside the list leaves the dialog's own selection.
  if (r.FilterIndex >= 1 && r.FilterIndex <= filters.size()) d.selectNameFilter(filters[r.FilterIndex - 1]);
  if (!r.InitialDir.empty()) d.setDirectory(QString::fromStdString(r.InitialDir));
  if (!r.DefaultExt.empty()) d.setDefaultSuffix(QString::fromStdString(r.DefaultExt));
  if (!r.FileName.empty()) d.selectFile(QString::fromStdString(r.FileName));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return a;
  a.Accepted = true;
  a.FileName = d.selectedFiles().front().toStdString();
  for (const QString& f : d.selectedFiles()) a.FileNames.push_back(f.toStdString());
  // indexOf gives -1 for a filter that is not in the list, for instance when the list is empty,
  // and the answer then holds 0.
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
