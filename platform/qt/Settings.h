// The settings store: registry keys kept as INI files. A key path "\Software\A\B\C\D" lives in
// the file <root>/A/B.ini (organisation A, application B) under the group C/D; each section is a
// further group below it. The root is the user's configuration folder unless set otherwise.
#pragma once

#include <memory>
#include <string>

namespace kalvo {

/// Settings under one key path, read and written by section and value name.
class TRegistryIniFile {
public:
  /// KeyPath: backslash-separated, "\Software\" in front is optional; needs an organisation.
  explicit TRegistryIniFile(const std::string& KeyPath);
  ~TRegistryIniFile();
  TRegistryIniFile(const TRegistryIniFile&) = delete;
  TRegistryIniFile& operator=(const TRegistryIniFile&) = delete;

  /// Moves every store of the process to Folder (tests use a temporary folder); empty restores
  /// the user's configuration folder.
  static void SetRootFolder(const std::string& Folder);

  /// The INI file that holds this key.
  std::string FileName() const;

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) const;
  /// Default when the value is missing or is not an integer.
  int ReadInteger(const std::string& Section, const std::string& Ident, int Default) const;
  /// Default when the value is missing or is not a number.
  double ReadFloat(const std::string& Section, const std::string& Ident, double Default) const;
  /// Default when the value is missing; "true"/"1" read as true, anything else as false.
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
  void WriteFloat(const std::string& Section, const std::string& Ident, double Value);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  bool ValueExists(const std::string& Section, const std::string& Ident) const;
  void DeleteKey(const std::string& Section, const std::string& Ident);
  /// Removes a whole section with its values.
  void EraseSection(const std::string& Section);
  /// Writes pending changes to the file (also done on destruction); raises on a write failure.
  void UpdateFile();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace kalvo
