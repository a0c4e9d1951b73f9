/*
 * Maps registry-style key paths, sections and value names onto QSettings entries in an INI file.
 * The constructor picks the file and the group within it, and the reads, writes and removals then
 * build their full entry name through TImpl::Key. Values are stored as text and parsed on reading,
 * so text that does not parse falls back to the caller's default for numbers. Writes may stay in
 * memory until QSettings syncs, which UpdateFile and the destructor force.
 */
#include "platform/qt/Settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include "platform/rtl/SysUtils.h"

namespace kalvo {

struct TRegistryIniFile::TImpl {
  std::unique_ptr<QSettings> Store;
  QString Group;  // the key below the application, '/'-separated

  // Joins group, section and value name with single slashes. Group "C/D", section "\E\F" and name
  // "G" give "C/D/E/F/G"; an empty section gives "C/D/G". Only the section has its backslashes
  // turned into slashes.
  QString Key(const std::string& Section, const std::string& Ident) const {
    QString k = Group;
    QString s = QString::fromStdString(Section);
    s.replace('\\', '/');
    for (const QString& part : s.split('/', Qt::SkipEmptyParts)) k += (k.isEmpty() ? "" : "/") + part;
    return k + (k.isEmpty() ? "" : "/") + QString::fromStdString(Ident);
  }
};

// Empty parts are skipped, so leading or doubled backslashes do not matter. A path with just one
// name, "\Software\A", uses it for both organisation and application, with an empty group;
// "\Software" alone throws.
TRegistryIniFile::TRegistryIniFile(const std::string& KeyPath) : FImpl(std::make_unique<TImpl>()) {
  QStringList parts = QString::fromStdString(KeyPath).split('\\', Qt::SkipEmptyParts);
  if (!parts.isEmpty() && parts.front().compare("Software", Qt::CaseInsensitive) == 0) parts.pop_front();
  if (parts.isEmpty()) throw Exception("Registry key without organisation: \"" + KeyPath + "\"");
  QString organisation = parts.takeFirst();
  QString application = parts.isEmpty() ? organisation : parts.takeFirst();
  FImpl->Store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organisation,
                                             application);
  FImpl->Group = parts.join('/');
}

// Defined here because deleting FImpl needs the complete TImpl. The sync's status is not looked
// at, so a caller that must learn of a failed write calls UpdateFile first.
TRegistryIniFile::~TRegistryIniFile() { FImpl->Store->sync(); }

// QSettings takes its path at construction: call this before creating the stores it should affect.
void TRegistryIniFile::SetRootFolder(const std::string& Folder) {
  QString path = QString::fromStdString(Folder);
  if (path.isEmpty()) {
    QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    path = xdg.isEmpty() ? QString::fromLocal8Bit(qgetenv("HOME")) + "/.config" : QString::fromLocal8Bit(xdg);
  }
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

std::string TRegistryIniFile::FileName() const { return FImpl->Store->fileName().toStdString(); }

std::string TRegistryIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                         const std::string& Default) const {
  QVariant v = FImpl->Store->value(FImpl->Key(Section, Ident));
  return v.isValid() ? v.toString().toStdString() : Default;
}

int TRegistryIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) const {
  bool ok = false;
  // Surrounding blanks are accepted, but "12.5" or a number outside the int range clears ok and
  // yields Default.
  int r = FImpl->Store->value(FImpl->Key(Section, Ident)).toString().trimmed().toInt(&ok);
  return ok ? r : Default;
}

double TRegistryIniFile::ReadFloat(const std::string& Section, const std::string& Ident, double Default) const {
  bool ok = false;
  double r = FImpl->Store->value(FImpl->Key(Section, Ident)).toString().trimmed().toDouble(&ok);
  return ok ? r : Default;
}

bool TRegistryIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  QVariant v = FImpl->Store->value(FImpl->Key(Section, Ident));
  if (!v.isValid()) return Default;
  QString s = v.toString().trimmed();
  return s.compare("true", Qt::CaseInsensitive) == 0 || s == "1";
}

void TRegistryIniFile::WriteString(const std::string& Section, const std::string& Ident,
                                   const std::string& Value) {
  FImpl->Store->setValue(FImpl->Key(Section, Ident), QString::fromStdString(Value));
}

void TRegistryIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  FImpl->Store->setValue(FImpl->Key(Section, Ident), QString::number(Value));
}

void TRegistryIniFile::WriteFloat(const std::string& Section, const std::string& Ident, double Value) {
  // 17 significant digits: a value read back is the value written.
  FImpl->Store->setValue(FImpl->Key(Section, Ident), QString::number(Value, 'g', 17));
}

void TRegistryIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  FImpl->Store->setValue(FImpl->Key(Section, Ident), Value ? "true" : "false");
}

bool TRegistryIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
  return FImpl->Store->contains(FImpl->Key(Section, Ident));
}

void TRegistryIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  FImpl->Store->remove(FImpl->Key(Section, Ident));
}

// An empty Section erases the key path's whole group. With no group either, the key is empty,
// which QSettings::remove takes as every entry.
void TRegistryIniFile::EraseSection(const std::string& Section) {
  QString k = FImpl->Key(Section, "");
  k.chop(1);  // the trailing '/' of the empty value name
  FImpl->Store->remove(k);
}

void TRegistryIniFile::UpdateFile() {
  FImpl->Store->sync();
  if (FImpl->Store->status() != QSettings::NoError)
    throw Exception("Error writing settings file " + FileName());
}

}  // namespace kalvo
