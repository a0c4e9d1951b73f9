// The editor forms of this library, registered by class name so that editor dialogs can create
// them. Programs call RegisterEditorForms once at start (a registration inside a static library
// would not be linked in unless something named its unit).
#pragma once

namespace kalvo {

/// Registers every editor form class of the visual library; calling it again does no harm.
void RegisterEditorForms();
/// Undoes RegisterEditorForms.
void UnRegisterEditorForms();

/// What a program registers for its lifetime: the editor forms, the gallery of series and tools,
/// and the values editor's "Chart" menu items; the quick-look chart window is freed at the end.
struct TVisualRegistrations {
  TVisualRegistrations();
  ~TVisualRegistrations();
  TVisualRegistrations(const TVisualRegistrations&) = delete;
  TVisualRegistrations& operator=(const TVisualRegistrations&) = delete;
};

}  // namespace kalvo
