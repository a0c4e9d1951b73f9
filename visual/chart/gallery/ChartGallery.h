// The gallery of series and tool classes: each class under its gallery name, with the page it is
// listed on and the editor page that sets it up. The chart editor lists the gallery, creates a
// series or tool from an entry, and finds the editor page of an object it edits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Components.h"

namespace kalvo {

enum TGalleryKind { gkSeries, gkTool };

struct TGalleryEntry {
  const TClassInfo* Class = nullptr;
  TGalleryKind Kind = gkSeries;
  /// The gallery name ("Signal Point", "Spectrum mark cursor").
  std::string Description;
  /// Gallery page of a series ("Veltar Research"); tools have none.
  std::string Page;
  /// Registered form class of the editor page; empty when the class has none.
  std::string EditorClassName;
  /// Sample series the gallery draws for a series entry.
  int Samples = 1;
};

/// Lists a series class (a later registration of the same class replaces the entry). Exception
/// "Not a series class: X" when Class does not derive from TChartSeries, "Class X cannot be
/// created" when it cannot be created by name.
void RegisterGallerySeries(const TClassInfo& Class, const std::string& Description, const std::string& Page,
                           const std::string& EditorClassName = "", int Samples = 1);
/// Lists a tool class; the same checks against TChartTool.
void RegisterGalleryTool(const TClassInfo& Class, const std::string& Description,
                         const std::string& EditorClassName = "");
void UnRegisterGalleryClass(const TClassInfo& Class);

/// Entries of one kind, in the order they were registered.
std::vector<TGalleryEntry> GalleryEntries(TGalleryKind Kind);
/// The entry whose class name or gallery name is Name (either without regard to case); none
/// when there is none.
std::optional<TGalleryEntry> FindGalleryEntry(const std::string& Name);
/// The entry of Object's class, or of its nearest listed ancestor; none when none is listed.
std::optional<TGalleryEntry> GalleryEntryOf(const TObject& Object);
/// The name of the form class that edits Object; empty when none.
std::string GalleryEditorOf(const TObject& Object);
/// A new series or tool of the class that Name finds, owned by Owner. Exception "No series or
/// tool named X" when the gallery has none of that name.
TComponent* CreateFromGallery(const std::string& Name, TComponent* Owner);

/// Lists the chart layer's own series and tools; calling it again does no harm. Programs call it
/// once at start.
void RegisterChartGallery();
void UnRegisterChartGallery();

}  // namespace kalvo
