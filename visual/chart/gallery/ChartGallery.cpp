/*
 * Keeps one process-wide list of series and tool classes behind a mutex and answers lookups by
 * kind, by name or by object. Registration checks a class first, then replaces its entry or
 * appends one; lookups search under the lock and return copies, so no caller holds a pointer into
 * the list. Creating a component and naming an editor build on those lookups and go on after the
 * lock is released. RegisterChartGallery lists nine classes, and UnRegisterChartGallery removes
 * the same nine.
 */
#include "visual/chart/gallery/ChartGallery.h"

#include <algorithm>
#include <mutex>

#include "visual/chart/ChartSeries.h"
#include "visual/chart/ChartTool.h"
#include "visual/chart/series/FastLineSeries.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/MarkTools.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/chart/tools/SignalMarkTool.h"

namespace kalvo {

namespace {

// The page of the system's own series.
constexpr const char* kOwnPage = "Veltar Research";

// Entries stay in registration order with at most one per class; Lock must be held for every
// access to them.
struct TGallery {
  std::mutex Lock;
  std::vector<TGalleryEntry> Entries;
};

TGallery& Gallery() {
  static TGallery* g = new TGallery;  // outlives every static that unregisters at exit
  return *g;
}

// Both checks run before the lock is taken, so a refused class leaves the list untouched.
// Entry.Class is dereferenced at once and must not be null.
void Register(TGalleryEntry Entry, const TClassInfo& Base, const char* What) {
  if (!Entry.Class->InheritsFrom(Base)) throw Exception("Not a " + std::string(What) + " class: " + Entry.Class->ClassName());
  if (!Entry.Class->CanCreateComponent()) throw Exception("Class " + Entry.Class->ClassName() + " cannot be created");
  TGallery& g = Gallery();
  std::lock_guard lock(g.Lock);
  auto same = [&](const TGalleryEntry& E) { return E.Class == Entry.Class; };
  // Replacing in place keeps the class at its old position, so a second registration neither
  // duplicates it nor moves it to the end.
  if (auto it = std::find_if(g.Entries.begin(), g.Entries.end(), same); it != g.Entries.end())
    *it = std::move(Entry);
  else
    g.Entries.push_back(std::move(Entry));
}

// Callers get copies: a later registration may move the entries.
std::optional<TGalleryEntry> Find(const std::vector<TGalleryEntry>& Entries, const auto& Match) {
  // The caller must already hold the gallery lock, as this does not take it. The first match in
  // registration order wins.
  auto it = std::find_if(Entries.begin(), Entries.end(), Match);
  if (it == Entries.end()) return std::nullopt;
  return *it;
}

}  // namespace

void RegisterGallerySeries(const TClassInfo& Class, const std::string& Description, const std::string& Page,
                           const std::string& EditorClassName, int Samples) {
  // A sample count below 1 is raised to 1.
  Register({&Class, gkSeries, Description, Page, EditorClassName, std::max(Samples, 1)}, TChartSeries::StaticClass(),
           "series");
}

void RegisterGalleryTool(const TClassInfo& Class, const std::string& Description, const std::string& EditorClassName) {
  Register({&Class, gkTool, Description, "", EditorClassName, 1}, TChartTool::StaticClass(), "tool");
}

void UnRegisterGalleryClass(const TClassInfo& Class) {
  TGallery& g = Gallery();
  std::lock_guard lock(g.Lock);
  // A class that is not listed erases nothing, so removing it twice does no harm.
  std::erase_if(g.Entries, [&](const TGalleryEntry& E) { return E.Class == &Class; });
}

std::vector<TGalleryEntry> GalleryEntries(TGalleryKind Kind) {
  TGallery& g = Gallery();
  std::lock_guard lock(g.Lock);
  std::vector<TGalleryEntry> out;
  for (const TGalleryEntry& e : g.Entries)
    if (e.Kind == Kind) out.push_back(e);
  return out;
}

std::optional<TGalleryEntry> FindGalleryEntry(const std::string& Name) {
  TGallery& g = Gallery();
  std::lock_guard lock(g.Lock);
  // Class names first: a gallery name that happens to be another class's name does not hide it.
  if (auto e = Find(g.Entries, [&](const TGalleryEntry& E) { return SameText(E.Class->ClassName(), Name); })) return e;
  return Find(g.Entries, [&](const TGalleryEntry& E) { return SameText(E.Description, Name); });
}

std::optional<TGalleryEntry> GalleryEntryOf(const TObject& Object) {
  TGallery& g = Gallery();
  std::lock_guard lock(g.Lock);
  // The walk starts at the object's own class and climbs, so a listed class wins over its listed
  // ancestors.
  for (const TClassInfo* c = &Object.ClassType(); c; c = c->ClassParent())
    if (auto e = Find(g.Entries, [&](const TGalleryEntry& E) { return E.Class == c; })) return e;
  return std::nullopt;
}

std::string GalleryEditorOf(const TObject& Object) {
  // A listed class without an editor page ends the search too: its empty name is returned, not the
  // page of a further ancestor.
  const auto e = GalleryEntryOf(Object);
  return e ? e->EditorClassName : std::string();
}

TComponent* CreateFromGallery(const std::string& Name, TComponent* Owner) {
  // The lock is free again once the copy is returned, so a constructor run by CreateComponent may
  // itself use the gallery without deadlocking.
  const auto e = FindGalleryEntry(Name);
  if (!e) throw Exception("No series or tool named " + Name);
  return e->Class->CreateComponent(Owner);
}

void RegisterChartGallery() {
  RegisterGallerySeries(TLineSeries::StaticClass(), "Line", "Standard");
  RegisterGallerySeries(TSignalDiscreteSeries::StaticClass(), "Signal Point", kOwnPage,
                        TSignalDiscreteSeries::EditorClassName(), 2);
  RegisterGallerySeries(TSignalHighLowSeries::StaticClass(), "Signal High-Low", kOwnPage, "", 2);
  RegisterGallerySeries(TKalGridSeries::StaticClass(), "Kal Grid", kOwnPage);
  RegisterGallerySeries(TKalFastLineSeries::StaticClass(), "Kal Fast Line", kOwnPage);
  RegisterGalleryTool(TSpectrumMarkTool::StaticClass(), TSpectrumMarkTool::Description(),
                      TSpectrumMarkTool::EditorClassName());
  RegisterGalleryTool(TSignalMarkTool::StaticClass(), TSignalMarkTool::Description(), TSignalMarkTool::EditorClassName());
  RegisterGalleryTool(TAxisScaleTool::StaticClass(), TAxisScaleTool::Description(), TAxisScaleTool::EditorClassName());
  RegisterGalleryTool(TSignalColorBandTool::StaticClass(), TSignalColorBandTool::Description(),
                      TSignalColorBandTool::EditorClassName());
}

void UnRegisterChartGallery() {
  // Each removal takes the lock by itself, so another thread can see the gallery partly emptied in
  // between.
  for (const TClassInfo* c :
       {&TLineSeries::StaticClass(), &TSignalDiscreteSeries::StaticClass(), &TSignalHighLowSeries::StaticClass(),
        &TKalGridSeries::StaticClass(), &TKalFastLineSeries::StaticClass(), &TSpectrumMarkTool::StaticClass(),
        &TSignalMarkTool::StaticClass(), &TAxisScaleTool::StaticClass(), &TSignalColorBandTool::StaticClass()})
    UnRegisterGalleryClass(*c);
}

}  // namespace kalvo
