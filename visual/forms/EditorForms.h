// The editor forms of this library, registered by class name so that editor dialogs can create
// them. Programs call RegisterEditorForms once at start (a registration inside a static library
// would not be linked in unless something named its unit).
#pragma once

namespace kalvo {

/// Registers every editor form class of the visual library; calling it again does no harm.
void RegisterEditorForms();
/// Undoes RegisterEditorForms.
void UnRegisterEditorForms();

}  // namespace kalvo
