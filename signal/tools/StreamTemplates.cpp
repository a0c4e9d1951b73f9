/*
 * Keeps named snapshots of a settings list and swaps them in and out of the live list. The
 * snapshots are memory streams that a string list owns as the objects of its names.
 * SetTemplateIndex is the hub: it writes the live settings back to the template being left, then
 * reads the chosen one. SetTemplates, deletion and loading therefore select -1 first, which saves
 * pending edits while the old indexes still hold. Loading builds a temporary list before it
 * replaces the present one.
 */
#include "signal/tools/StreamTemplates.h"

#include <algorithm>

#include "numeric/KalMath.h"
#include "platform/rtl/ComponentStream.h"

namespace kalvo {

namespace {

// Stored class names longer than this are cut.
constexpr int32_t kMaxStoredClassName = 254;

int32_t ReadInt32(TStream& Stream) {
  int32_t v = 0;
  Stream.ReadBuffer(&v, 4);
  return v;
}

void WriteInt32(TStream& Stream, int32_t Value) { Stream.WriteBuffer(&Value, 4); }

/// A 32-bit size followed by that many bytes; a size the stream cannot hold is damage.
int32_t ReadSize(TStream& Stream) {
  const int32_t n = ReadInt32(Stream);
  if (n < 0 || n > Stream.Size() - Stream.Position()) throw EReadError("Stream read error");
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStringStreamList

TStringStreamList::~TStringStreamList() { Clear(); }

// Takes ownership of AObject: it is stored, or deleted when the insertion throws or a duplicate is
// refused. Without an object the name gets an empty stream, which AddTemplate and AppendFrom rely
// on when they write to the entry just added.
int TStringStreamList::AddObject(const std::string& S, TObject* AObject) {
  TObject* stream = AObject ? AObject : new TMemoryStream();
  int index;
  try {
    index = TStringList::AddObject(S, stream);
  } catch (...) {
    delete stream;
    throw;
  }
  // A sorted list may refuse the duplicate: the stream then belongs to nobody.
  if (Objects(index) != stream) delete stream;
  return index;
}

void TStringStreamList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  TObject* stream = AObject ? AObject : new TMemoryStream();
  try {
    TStringList::InsertObject(Index, S, stream);
  } catch (...) {
    delete stream;
    throw;
  }
}

void TStringStreamList::Delete(int Index) {
  // The pointer is taken before the entry goes and freed after it, so the list does not refer to a
  // freed stream.
  TObject* stream = Objects(Index);
  TStringList::Delete(Index);
  delete stream;
}

void TStringStreamList::Clear() {
  for (int n = Count(); n > 0; --n) Delete(0);
}

TMemoryStream* TStringStreamList::GetStream(int Index) const { return dynamic_cast<TMemoryStream*>(Objects(Index)); }

// Moves the streams without copying. The slot in Other is emptied before the stream is added here,
// so Other.Clear cannot free it. The base-class AddObject is called because the override would
// create a stream for an empty slot. Other must be a different list, as this one is cleared first.
void TStringStreamList::TakeFrom(TStringStreamList& Other) {
  BeginUpdate();
  Clear();
  for (int i = 0; i < Other.Count(); ++i) {
    TObject* stream = Other.Objects(i);
    Other.TStringList::PutObject(i, nullptr);
    TStringList::AddObject(Other.Strings(i), stream);
  }
  Other.Clear();
  EndUpdate();
}

void TStringStreamList::DefineProperties(TFiler& Filer) {
  TStringList::DefineProperties(Filer);
  // "Strings" is left out of the stream for an empty list, so the names already here stay; an
  // empty "StreamBinaryData" is then the only sign that the stream held no entries. Any entry
  // writes at least its size, so a list that had entries reads as before.
  Filer.DefineBinaryProperty(
      "StreamBinaryData",
      [this](TStream& S) {
        if (S.Position() >= S.Size()) Clear();
        else ReadStreams(S);
      },
      [this](TStream& S) { WriteStreams(S); }, true);
}

// No count is written, so the names must be loaded before ReadStreams, which goes by Count.
// Contents of 3 and 0 bytes take 4 + 3 + 4 = 11 bytes. An entry without a memory stream is written
// as size 0.
void TStringStreamList::WriteStreams(TStream& Stream) const {
  for (int i = 0; i < Count(); ++i) {
    TMemoryStream* s = GetStream(i);
    const int64_t size = s ? s->Size() : 0;
    WriteInt32(Stream, static_cast<int32_t>(size));
    if (size > 0) Stream.WriteBuffer(s->Memory(), size);
  }
}

void TStringStreamList::ReadStreams(TStream& Stream) {
  // Everything is read before any entry changes.
  std::vector<std::vector<uint8_t>> contents(static_cast<size_t>(Count()));
  for (auto& c : contents) {
    c.resize(static_cast<size_t>(ReadSize(Stream)));
    if (!c.empty()) Stream.ReadBuffer(c.data(), static_cast<int64_t>(c.size()));
  }
  for (int i = 0; i < Count(); ++i) {
    TMemoryStream* s = GetStream(i);
    if (!s) continue;
    const auto& c = contents[static_cast<size_t>(i)];
    s->Clear();
    if (!c.empty()) s->WriteBuffer(c.data(), static_cast<int64_t>(c.size()));
    s->SetPosition(0);
  }
}

void TStringStreamList::SaveToStream(TStream& Stream) const {
  const std::string text = Text();
  WriteInt32(Stream, static_cast<int32_t>(text.size()));
  Stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  WriteStreams(Stream);
}

void TStringStreamList::LoadFromStream(TStream& Stream) {
  // Names and contents go into a temporary list, and TakeFrom replaces this one only once both
  // were read.
  TStringStreamList loaded;
  const int32_t n = ReadSize(Stream);
  std::string text(static_cast<size_t>(n), '\0');
  Stream.ReadBuffer(text.data(), n);
  loaded.SetText(text);
  loaded.ReadStreams(Stream);
  TakeFrom(loaded);
}

void TStringStreamList::AppendFrom(const TStringStreamList& Source) {
  // Adding to the list being looped over would raise Count as it goes, so a copy is appended
  // instead.
  if (&Source == this) {
    TStringStreamList copy;
    copy.AppendFrom(Source);
    AppendFrom(copy);
    return;
  }
  for (int i = 0; i < Source.Count(); ++i) {
    TMemoryStream* src = Source.GetStream(i);
    const int index = Add(Source.Strings(i));
    if (!src) continue;
    src->SetPosition(0);
    TMemoryStream* dst = GetStream(index);
    if (src->Size() > 0) dst->WriteBuffer(src->Memory(), src->Size());
    dst->SetPosition(0);
  }
}

void TStringStreamList::AppendFromStream(TStream& Stream) {
  TStringStreamList loaded;
  loaded.LoadFromStream(Stream);
  AppendFrom(loaded);
}

void TStringStreamList::Assign(TPersistent* Source) {
  // Tested first, because a TStringStreamList is also a TStringList and would otherwise lose its
  // contents. The round trip through a buffer gives this list streams of its own.
  if (auto* src = dynamic_cast<TStringStreamList*>(Source)) {
    if (src == this) return;
    TMemoryStream buffer;
    src->SaveToStream(buffer);
    buffer.SetPosition(0);
    LoadFromStream(buffer);
    return;
  }
  if (auto* names = dynamic_cast<TStringList*>(Source)) {
    // The names only: each gets a stream of its own, never the source's objects.
    BeginUpdate();
    Clear();
    for (int i = 0; i < names->Count(); ++i) Add(names->Strings(i));
    EndUpdate();
    return;
  }
  TStringList::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TStreamedList

void* TStreamedList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

int TStreamedList::Add(void* Item) {
  FItems.push_back(Item);
  return Count() - 1;
}

void TStreamedList::Clear() {
  for (int i = Count() - 1; i >= 0; --i) Delete(i);
  FItems.clear();
}

void TStreamedList::WriteToStream(TStream&) {}

void TStreamedList::ReadFromStream(TStream&) {}

void TStreamedList::Delete(int Index) {
  Items(Index);
  FItems.erase(FItems.begin() + Index);
}

void TStreamedList::ClearItems() { FItems.clear(); }

void TStreamedList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  void* item = Items(CurIndex);
  // Checks NewIndex before anything moves. In A B C D, Move(0, 2) removes A and inserts it at 2 of
  // B C D, giving B C A D, so NewIndex is the final position.
  Items(NewIndex);
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, item);
}

void TStreamedList::Update() {}

// ---------------------------------------------------------------------------------------------
// TStreamTemplates

TStreamTemplates::TStreamTemplates(TAnalysis* AOwner)
    : FOwner(AOwner), FTemplates(std::make_unique<TStringStreamList>()) {}

TStreamTemplates::~TStreamTemplates() = default;

void TStreamTemplates::DeclareProperties(TPropertyBuilder<TStreamTemplates>& P) {
  P.Object("Templates", &TStreamTemplates::Templates, &TStreamTemplates::SetTemplates);
  P.Int("TemplateIndex", &TStreamTemplates::TemplateIndex, &TStreamTemplates::SetTemplateIndex);
  P.String("TemplateName", &TStreamTemplates::TemplateName, &TStreamTemplates::SetTemplateName).Stored(false);
}

// Going from 1 to 2 writes the live settings into stream 1, then loads stream 2. The same index
// returns at once, with neither step. Without a settings list only the index changes.
void TStreamTemplates::SetTemplateIndex(int Value) {
  if (Value == FTemplateIndex) return;
  if (Valid(FTemplateIndex) && FSettingsList) {
    TMemoryStream* s = FTemplates->GetStream(FTemplateIndex);
    s->Clear();
    FSettingsList->WriteToStream(*s);
    s->SetPosition(0);
  }
  if (!Valid(Value)) {
    FTemplateIndex = -1;
    if (FSettingsList) FSettingsList->Clear();
    return;
  }
  if (FSettingsList) {
    TMemoryStream* s = FTemplates->GetStream(Value);
    s->SetPosition(0);
    FSettingsList->ReadFromStream(*s);
    s->SetPosition(0);
  }
  // Set after the read, so a read that throws leaves the old index selected.
  FTemplateIndex = Value;
}

std::string TStreamTemplates::TemplateName() const {
  return Valid(FTemplateIndex) ? FTemplates->Strings(FTemplateIndex) : std::string();
}

void TStreamTemplates::SetTemplateName(const std::string& Value) {
  const int i = FTemplates->IndexOf(Value);
  if (i >= 0) SetTemplateIndex(i);
}

// The new template starts as a copy of the live settings: they are written to its stream before
// SetTemplateIndex saves them to the old template and reads the new one.
void TStreamTemplates::AddTemplate(const std::string& Name) {
  const int i = FTemplates->Add(Name);
  if (FSettingsList) {
    TMemoryStream* s = FTemplates->GetStream(i);
    FSettingsList->WriteToStream(*s);
    s->SetPosition(0);
  }
  SetTemplateIndex(i);
}

void TStreamTemplates::NewTemplate(const std::string& Name) {
  const int i = FTemplates->Add(Name);
  // Saves the current template and empties the live settings, so the new template starts empty.
  // With nothing selected this returns at once, and the new template takes whatever the live list
  // holds.
  SetTemplateIndex(-1);
  if (FSettingsList) {
    TMemoryStream* s = FTemplates->GetStream(i);
    FSettingsList->WriteToStream(*s);
    s->SetPosition(0);
  }
  SetTemplateIndex(i);
}

void TStreamTemplates::ClearTemplates() {
  SetTemplateIndex(-1);
  FTemplates->Clear();
  // Needed when nothing was selected, because SetTemplateIndex(-1) then returns before clearing
  // the live settings.
  if (FSettingsList) FSettingsList->Clear();
}

void TStreamTemplates::DeleteTemplate(int Index) {
  SetTemplateIndex(-1);
  FTemplates->Delete(Index);
}

void TStreamTemplates::RefreshTemplate() {
  const int index = FTemplateIndex;
  // Passing through -1 forces the save and reload that setting the same index would skip.
  SetTemplateIndex(-1);
  SetTemplateIndex(index);
}

void TStreamTemplates::Update() {
  if (FSettingsList) FSettingsList->Update();
}

void TStreamTemplates::SetTemplates(TStringStreamList* Value) {
  if (!Value || Value == FTemplates.get()) return;
  // Deselecting first writes the live settings to the old templates, not into the new ones.
  // Template 0 is then selected; an empty list has none, so the live settings are cleared.
  SetTemplateIndex(-1);
  FTemplates->Assign(Value);
  SetTemplateIndex(0);
}

void TStreamTemplates::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TStreamTemplates*>(Source)) {
    if (src == this) return;
    SetTemplates(src->Templates());
    SetTemplateIndex(src->TemplateIndex());
    return;
  }
  TPersistent::Assign(Source);
}

TStreamTemplates::TKept TStreamTemplates::Keep() {
  TKept kept;
  kept.Templates = std::make_unique<TStringStreamList>();
  kept.Templates->AppendFrom(*FTemplates);
  kept.Settings = std::make_unique<TMemoryStream>();
  // Live edits may not have reached their template's stream yet, so they are kept separately.
  if (FSettingsList) FSettingsList->WriteToStream(*kept.Settings);
  kept.Index = FTemplateIndex;
  return kept;
}

void TStreamTemplates::Restore(TKept& Kept) {
  // The index is set directly: SetTemplateIndex would write the live settings into a template
  // about to be dropped, and at the end would load a template's stream over the restored settings.
  FTemplateIndex = -1;
  FTemplates->Clear();
  FTemplates->AppendFrom(*Kept.Templates);
  if (FSettingsList) {
    Kept.Settings->SetPosition(0);
    FSettingsList->ReadFromStream(*Kept.Settings);
  }
  FTemplateIndex = Kept.Index;
}

void TStreamTemplates::SaveToStream(TStream& Stream) {
  // Brings live edits into the current template's stream before the templates are written.
  RefreshTemplate();
  const std::string name = FOwner ? FOwner->ClassName() : std::string();
  WriteInt32(Stream, static_cast<int32_t>(name.size()));
  Stream.WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
  WriteInt32(Stream, FTemplateIndex);
  FTemplates->SaveToStream(Stream);
}

void TStreamTemplates::LoadFromStream(TStream& Stream) {
  // Everything is read before anything changes, so that a damaged stream loses nothing.
  const int32_t n = std::clamp(ReadInt32(Stream), 0, kMaxStoredClassName);
  std::string stored(static_cast<size_t>(n), '\0');
  Stream.ReadBuffer(stored.data(), n);
  const std::string own = FOwner ? FOwner->ClassName() : std::string();
  if (stored != own) {
    // On a mismatch the live settings are saved to their template and cleared; the templates
    // themselves stay.
    SetTemplateIndex(-1);
    RaiseKalvoError("Data format type missmatch: " + stored + " <> " + own);
  }
  const int32_t index = ReadInt32(Stream);
  TStringStreamList loaded;
  loaded.LoadFromStream(Stream);
  SetTemplateIndex(-1);
  FTemplates->Assign(&loaded);
  SetTemplateIndex(index);
}

void TStreamTemplates::SaveToFile(const std::string& FileName) {
  TMemoryStream buffer;
  // fmCreate empties an existing file, so the templates are first written to memory, where a
  // failure leaves the file untouched.
  SaveToStream(buffer);
  TFileStream file(FileName, fmCreate);
  file.WriteBuffer(buffer.Memory(), buffer.Size());
}

void TStreamTemplates::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

}  // namespace kalvo
