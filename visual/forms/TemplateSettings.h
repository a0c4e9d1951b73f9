// "Load settings..." of the forms whose component keeps named templates (filter bands, generator
// formulas): the templates held before the load can be kept after the loaded ones.
#pragma once

#include <string>

namespace kalvo {

class TKalComponent;
class TStreamTemplates;

/// Loads Component's settings from a ".cfg" file the user picks; when templates were held before
/// and the user answers Yes to Question, they are appended after the loaded ones. False when the
/// user cancelled the file choice (nothing changed).
bool LoadSettingsKeepingTemplates(TKalComponent* Component, TStreamTemplates& Templates, const std::string& Question);

}  // namespace kalvo
