#include "numeric/component/KalBaseComp.h"

#include <algorithm>

#include "platform/rtl/ScopeGuards.h"

namespace kalvo {

namespace {

// Stored class names longer than this are cut; the rest of the name then reads as part of the
// component stream, which fails as a format error.
constexpr int32_t kMaxStoredClassName = 254;

// Loads running inside another load on this thread (the items of a list, sub-objects). The
// outermost load keeps the copy that puts everything back when a stream turns out damaged, so the
// inner ones need none.
thread_local int t_LoadDepth = 0;
// Set while the outermost load reads a template.
thread_local bool t_TemplateLoad = false;

// The component whose stream this thread reads (the innermost load) and whether its
// "KalDataValues" came by.
struct TLoadWatch {
  const TKalComponent* Component = nullptr;
  bool DataValuesRead = false;
};
thread_local TLoadWatch t_Load;

class TLoadDepth {
public:
  TLoadDepth() { ++t_LoadDepth; }
  ~TLoadDepth() { --t_LoadDepth; }
  TLoadDepth(const TLoadDepth&) = delete;
  TLoadDepth& operator=(const TLoadDepth&) = delete;
};

std::string ReadStoredClassName(TStream& Stream) {
  int32_t n = 0;
  Stream.ReadBuffer(&n, 4);
  n = std::clamp(n, 0, kMaxStoredClassName);
  std::string s(static_cast<size_t>(n), '\0');
  Stream.ReadBuffer(s.data(), n);
  return s;
}

/// Runs Operation, then Cleanup, also when Operation raises.
template <class F, class G> void RunThenAlways(F&& Operation, G&& Cleanup) {
  try {
    Operation();
  } catch (...) {
    Cleanup();
    throw;
  }
  Cleanup();
}

void WriteClassName(TStream& Stream, const std::string& Name) {
  const int32_t n = static_cast<int32_t>(Name.size());
  Stream.WriteBuffer(&n, 4);
  Stream.WriteBuffer(Name.data(), n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TReferenceList

TReferenceList::TReferenceList(TPersistent* AOwner) : FOwner(AOwner) {}

TReferenceList::~TReferenceList() { DestroyLinks(); }

int TReferenceList::IndexOf(const TReferenceList* AList) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->List == AList) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<TReferenceListItem> TReferenceList::Take(int Index) {
  auto item = std::move(FItems[static_cast<size_t>(Index)]);
  FItems.erase(FItems.begin() + Index);
  return item;
}

const TReferenceListItem* TReferenceList::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FItems[static_cast<size_t>(Index)].get();
}

void TReferenceList::AddReference(TKalComponent* AComponent) {
  if (!AComponent) return;
  AddLink(AComponent->ReferenceList(), AComponent,
          [AComponent](TObject* Destroyed) { AComponent->ReferenceDestroyed(dynamic_cast<TComponent*>(Destroyed)); });
}

int TReferenceList::AddLink(TReferenceList* AList, TObject* AObject, TReferenceCallback Callback) {
  if (!AList) return -1;
  const int existing = IndexOf(AList);
  if (existing >= 0) return existing;
  // A list that is going away takes no new links: they would outlive it.
  if (FDestroying || AList->FDestroying) return -1;
  auto item = std::make_unique<TReferenceListItem>();
  item->Owner = FOwner;
  item->List = AList;
  item->Callback = std::move(Callback);
  item->Reference = AObject;
  FItems.push_back(std::move(item));
  const int index = GetCount() - 1;
  AList->AddLink(this, FOwner, FCallback);
  return index;
}

void TReferenceList::RemoveReference(TKalComponent* AComponent) {
  if (AComponent) RemoveLink(AComponent->ReferenceList());
}

void TReferenceList::RemoveLink(TReferenceList* AList) {
  if (!AList) return;
  // Taken out of both lists before anything else happens, so no callback of theirs can run.
  const int i = IndexOf(AList);
  if (i >= 0) Take(i);
  const int j = AList->IndexOf(this);
  if (j >= 0) AList->Take(j);
}

void TReferenceList::DestroyLinks() {
  FDestroying = true;
  // Each link leaves both lists before its callbacks run: a callback that unlinks or frees
  // further objects finds a consistent state, and none can reach a link twice.
  while (!FItems.empty()) {
    std::unique_ptr<TReferenceListItem> own = Take(GetCount() - 1);
    if (TReferenceList* other = own->List) {
      const int j = other->IndexOf(this);
      if (j >= 0) {
        std::unique_ptr<TReferenceListItem> back = other->Take(j);
        if (back->Callback) back->Callback(back->Owner);
      }
    }
    if (own->Callback) own->Callback(own->Owner);
  }
}

// ---------------------------------------------------------------------------------------------
// TKalComponent

TKalComponent::TKalComponent(TComponent* AOwner)
    : TComponent(AOwner), FReferenceList(std::make_unique<TReferenceList>(this)) {}

TKalComponent::~TKalComponent() {
  // The list stays reachable while linked components are told, so that their handlers may
  // still unlink through it.
  FReferenceList->DestroyLinks();
  FReferenceList.reset();
}

void TKalComponent::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "KalDataValues",
      [this](TStream& S) {
        if (t_Load.Component == this) t_Load.DataValuesRead = true;
        ReadData(S);
      },
      [this](TStream& S) { WriteData(S); }, true);
}

void TKalComponent::SetTemplateMode(bool Value) { FTemplateMode = Value; }

bool TKalComponent::GetTemplateMode() const { return FTemplateMode; }

bool TKalComponent::GetEditable() const { return true; }

std::string TKalComponent::GetEditorFormClassName() const { return std::string(); }

void TKalComponent::ReferenceDestroyed(TComponent*) {}

void TKalComponent::ReadData(TStream&) {}

void TKalComponent::WriteData(TStream&) {}

void TKalComponent::Reset() {}

bool TKalComponent::StoreDataValues() const {
  return !GetTemplateMode() && !ComponentState().Contains(csDesigning);
}

void TKalComponent::WriteState(TStream& Stream) {
  // The name stays out of the stream: a loaded component keeps its own. It changes without the
  // renaming checks, since nobody sees it in between.
  const std::string name = Name();
  RunThenAlways(
      [&] {
        ChangeName(std::string());
        WriteComponent(Stream, this);
      },
      [&] { ChangeName(name); });
}

void TKalComponent::ReadState(TStream& Stream) {
  const std::string name = Name();
  RunThenAlways(
      [&] {
        ResetPropertiesToDefaults(*this);
        const TRestoreGuard<TLoadWatch> watch(t_Load, {this, false});
        ReadComponent(Stream, this);
        // Every save writes them, also of a component whose properties all hold their defaults:
        // a stream without them was not written by a save, and what it leaves is no state the
        // component can be in.
        if (!t_Load.DataValuesRead)
          throw EReadError("Invalid stream format: the stream of " + ClassName() + " lacks its data values");
      },
      [&] { ChangeName(name); });
  Reset();
}

void TKalComponent::SaveToStream(TStream& Stream) {
  WriteClassName(Stream, ClassName());
  WriteState(Stream);
}

void TKalComponent::LoadFromStream(TStream& Stream) {
  const std::string stored = ReadStoredClassName(Stream);
  if (stored != ClassName()) {
    const TClassInfo* cls = GetClass(stored);
    if (!cls || !InheritsFrom(*cls)) throw Exception("Data format type missmatch: " + stored + " <> " + ClassName());
  }
  // Loading resets and then fills the component property by property; a stream that breaks off
  // half-way would leave it neither old nor new. The outermost load keeps a copy of the current
  // state and puts it back when reading fails. A component whose state cannot be written loads
  // without that copy.
  // The copy is a whole one also when a template is read: the template leaves the data out, but
  // reading it resets and sets lengths, which resizes the data a failed read must give back.
  // A list keeps no template flag of its own (its items carry it): a template load says so here.
  const bool templateMode = GetTemplateMode() || t_TemplateLoad;
  const auto whole = [&](auto&& Work) {
    SetTemplateMode(false);
    RunThenAlways(Work, [&] { SetTemplateMode(templateMode); });
  };
  std::unique_ptr<TMemoryStream> backup;
  if (t_LoadDepth == 0) {
    try {
      backup = std::make_unique<TMemoryStream>();
      whole([&] { WriteState(*backup); });
    } catch (const Exception&) {
      backup.reset();
    }
  }
  TLoadDepth depth;
  try {
    ReadState(Stream);
  } catch (...) {
    if (backup) {
      try {
        backup->SetPosition(0);
        whole([&] { ReadState(*backup); });
      } catch (...) {
        // The reading error is the one to report; the copy is our own stream.
      }
    }
    throw;
  }
}

void TKalComponent::SaveToFile(const std::string& FileName) {
  TMemoryStream buffer;
  SaveToStream(buffer);
  TFileStream file(FileName, fmCreate);
  file.WriteBuffer(buffer.Memory(), buffer.Size());
}

void TKalComponent::LoadFromFile(const std::string& FileName) {
  if (!FileExists(FileName)) return;
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TKalComponent::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TKalComponent*>(Source);
  if (src && InheritsFrom(src->ClassType())) {
    TMemoryStream stream;
    src->SaveToStream(stream);
    stream.SetPosition(0);
    LoadFromStream(stream);
    return;
  }
  TComponent::Assign(Source);
}

void TKalComponent::AssignTemplate(TKalComponent* Source) {
  SetTemplateMode(true);
  if (Source) Source->SetTemplateMode(true);
  RunThenAlways([&] { Assign(Source); },
                [&] {
                  SetTemplateMode(false);
                  if (Source) Source->SetTemplateMode(false);
                });
}

void TKalComponent::LoadTemplateFromStream(TStream& Stream) {
  SetTemplateMode(true);
  const TRestoreGuard<bool> templateLoad(t_TemplateLoad, t_LoadDepth == 0 || t_TemplateLoad);
  RunThenAlways([&] { LoadFromStream(Stream); }, [&] { SetTemplateMode(false); });
}

void TKalComponent::SaveTemplateToStream(TStream& Stream) {
  SetTemplateMode(true);
  RunThenAlways([&] { SaveToStream(Stream); }, [&] { SetTemplateMode(false); });
}

void TKalComponent::LoadTemplateFromFile(const std::string& FileName) {
  SetTemplateMode(true);
  RunThenAlways([&] { LoadFromFile(FileName); }, [&] { SetTemplateMode(false); });
}

void TKalComponent::SaveTemplateToFile(const std::string& FileName) {
  SetTemplateMode(true);
  RunThenAlways([&] { SaveToFile(FileName); }, [&] { SetTemplateMode(false); });
}

}  // namespace kalvo
