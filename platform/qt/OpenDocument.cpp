/*
 * Routes a document request to one process-wide handler slot shared by both functions, and turns
 * the name into a local file URL for the desktop while that slot is empty.
 */
#include "platform/qt/OpenDocument.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace kalvo {

namespace {

TDocumentOpener& Opener() {
  static TDocumentOpener opener;
  return opener;
}

}  // namespace

TDocumentOpener SetDocumentOpener(TDocumentOpener Value) {
  TDocumentOpener old = std::move(Opener());
  Opener() = std::move(Value);
  return old;
}

bool OpenDocument(const std::string& FileName) {
  if (Opener()) return Opener()(FileName);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(FileName)));
}

}  // namespace kalvo
