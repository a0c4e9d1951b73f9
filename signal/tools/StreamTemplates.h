// Named templates of settings lists: every template is a name with a memory stream holding one
// saved copy of a settings list; selecting a template saves the current settings back into the
// template being left and loads the chosen one.
//
// List stream (TStringStreamList::SaveToStream), little-endian:
//   int32 n                 length of the names' text
//   n bytes                 the names, each followed by CR LF
//   per entry: int32 s, s bytes   the entry's stream
// "StreamBinaryData" holds only the per-entry part.
//
// Templates stream (TStreamTemplates::SaveToStream, also a template file):
//   int32 length + characters of the owner's class name, int32 TemplateIndex, the list stream.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"
#include "signal/tools/Analysis.h"

namespace kalvo {

/// String list whose every string (a template name) owns a memory stream.
class TStringStreamList : public TStringList {
  KALVO_CLASS(TStringStreamList, TStringList)

  TStringStreamList() = default;
  ~TStringStreamList() override;

  /// Adds S with a new empty stream; returns its index.
  int Add(const std::string& S) { return AddObject(S, nullptr); }
  /// A string added without an object gets a new empty stream; the list owns what it attaches.
  int AddObject(const std::string& S, TObject* AObject) override;
  void InsertObject(int Index, const std::string& S, TObject* AObject) override;
  /// Frees the stream and deletes the string.
  void Delete(int Index) override;
  /// Deletes string 0 as many times as there are strings.
  void Clear() override;
  /// The stream of string Index.
  TMemoryStream* GetStream(int Index) const;

  /// "Strings" (the names), then "StreamBinaryData" (the streams' contents, always written).
  void DefineProperties(TFiler& Filer) override;
  /// The whole list (names and contents).
  void SaveToStream(TStream& Stream) const;
  /// Replaces the list by the one in Stream; a damaged stream raises EReadError and changes
  /// nothing.
  void LoadFromStream(TStream& Stream);
  /// Appends copies of Source's entries.
  void AppendFrom(const TStringStreamList& Source);
  /// Appends the entries of a list stream.
  void AppendFromStream(TStream& Stream);
  /// From a TStringStreamList: names and contents; from another string list: the names only.
  void Assign(TPersistent* Source) override;

  /// The per-entry part: size and content of each stream, in list order.
  void WriteStreams(TStream& Stream) const;
  /// Fills the existing entries' streams from the per-entry part; nothing changes on damage.
  void ReadStreams(TStream& Stream);

private:
  /// Replaces the entries by Other's, which is left empty.
  void TakeFrom(TStringStreamList& Other);
};

/// Base of the settings lists that templates save and load: a list of pointers to records that
/// each subclass owns and streams.
class TStreamedList : public TObject {
  KALVO_CLASS(TStreamedList, TObject)

  TStreamedList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  void* Items(int Index) const;
  int Add(void* Item);

  /// Deletes every item from the last to the first, then empties the list.
  virtual void Clear();
  /// The records of the list; nothing in the base.
  virtual void WriteToStream(TStream& Stream);
  virtual void ReadFromStream(TStream& Stream);
  /// Removes entry Index.
  virtual void Delete(int Index);
  /// Moves entry CurIndex to NewIndex, the entries between shifting by one.
  void Move(int CurIndex, int NewIndex);
  /// Empties the list without deleting items one by one.
  virtual void ClearItems();
  /// Recomputes what depends on the records; nothing in the base.
  virtual void Update();

private:
  std::vector<void*> FItems;
};

/// Named templates of the settings list of an analysis component.
class TStreamTemplates : public TPersistent {
  KALVO_CLASS(TStreamTemplates, TPersistent)

  /// No settings list, no templates, none selected.
  explicit TStreamTemplates(TAnalysis* AOwner);
  ~TStreamTemplates() override;

  static void DeclareProperties(TPropertyBuilder<TStreamTemplates>& P);

  /// Appends Name, deselects (saving the current template), writes the empty settings into the
  /// new template and selects it.
  virtual void NewTemplate(const std::string& Name);
  /// Appends Name with a copy of the current settings and selects it.
  virtual void AddTemplate(const std::string& Name);
  /// Deselects, then empties Templates and the settings list.
  virtual void ClearTemplates();
  /// Deselects, then deletes entry Index.
  virtual void DeleteTemplate(int Index);
  /// The settings list's Update.
  virtual void Update();
  /// RefreshTemplate, then the owner's class name, TemplateIndex and Templates.
  virtual void SaveToStream(TStream& Stream);
  /// Exception "Data format type missmatch: A <> B" for another component class (the templates
  /// are then deselected); a damaged stream raises its read error and changes nothing.
  virtual void LoadFromStream(TStream& Stream);
  virtual void SaveToFile(const std::string& FileName);
  /// A missing file raises the file error.
  virtual void LoadFromFile(const std::string& FileName);
  /// From templates: a copy of Source's Templates, then Source's index.
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return FOwner; }

  /// Writes the current settings into the current template and reads them back.
  void RefreshTemplate();
  /// Runs Load (the owner's component load) with no template selected, so that the stream
  /// decides templates, selection and settings. A failed load puts templates, selection and
  /// settings back as they were, byte for byte: the owner's own rollback restores them through
  /// TemplateIndex, whose setter stores the settings read from the damaged stream into the
  /// template it leaves.
  template <class TLoad>
  void LoadDeselected(TLoad&& Load) {
    TKept kept = Keep();
    SetTemplateIndex(-1);
    try {
      Load();
    } catch (...) {
      Restore(kept);
      throw;
    }
  }
  /// The list the templates save and load (not owned).
  void SetSettingsList(TStreamedList* Value) { FSettingsList = Value; }
  TStreamedList* SettingsList() const { return FSettingsList; }

  TStringStreamList* Templates() const { return FTemplates.get(); }
  /// Deselects, copies Value and selects template 0 (nothing for nil or Templates itself).
  void SetTemplates(TStringStreamList* Value);
  int TemplateIndex() const { return FTemplateIndex; }
  /// Saves the settings into the template being left, then loads template Value (outside the
  /// templates: none selected, settings cleared).
  void SetTemplateIndex(int Value);
  /// Name of the selected template, empty when none.
  std::string TemplateName() const;
  /// Selects the template of that name (letter case ignored); an unknown name does nothing.
  void SetTemplateName(const std::string& Value);

private:
  /// Copies of the templates, the selection and the settings list.
  struct TKept {
    std::unique_ptr<TStringStreamList> Templates;
    std::unique_ptr<TMemoryStream> Settings;
    int Index = -1;
  };
  TKept Keep();
  /// Makes templates, selection and settings Kept's again, writing nothing into a template.
  void Restore(TKept& Kept);

  bool Valid(int Index) const { return Index >= 0 && Index < FTemplates->Count(); }

  TAnalysis* FOwner;
  TStreamedList* FSettingsList = nullptr;
  std::unique_ptr<TStringStreamList> FTemplates;
  int FTemplateIndex = -1;
};

}  // namespace kalvo
