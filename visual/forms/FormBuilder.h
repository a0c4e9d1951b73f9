// Small makers of the controls the editor forms are built from, named as the forms name them.
#pragma once

#include <initializer_list>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace kalvo {

class TKalFloatEdit;

/// The settings of a numeric edit box on a form.
struct TFloatEditSpec {
  const char* Name;
  const char* MinValue = "0";
  const char* MaxValue = "0";
  const char* Value = "0";
  const char* Increment = "1";
  bool IntegerIncrement = false;
  bool Scientific = false;
  const char* ReFormat = "0.00#;-0.00#";
  const char* ImFormat = "+0.00#i;-0.00#i";
};

/// Key under which the programs' forms keep their numeric edits' settings.
inline constexpr const char* FormsRegistryPath = "\\Software\\VeltarResearch\\Kalvo";

/// A numeric edit box set up as Spec says (limits before the value, so the value is kept).
TKalFloatEdit* MakeFloatEdit(const TFloatEditSpec& Spec);
/// A drop-down list (no typing) with Items.
QComboBox* MakeCombo(const char* Name, std::initializer_list<const char*> Items);
QCheckBox* MakeCheck(const char* Name, const char* Caption, const char* Hint = nullptr);
QLabel* MakeLabel(const char* Name, const std::string& Text);
/// A new page named Name of Pages, a tab widget or a stacked widget: a tab captioned Caption, or a
/// page whose "Caption" property holds the title its dialog shows.
QWidget* NewPage(QWidget* Pages, const char* Name, const char* Caption);
/// Field := the number Edit holds, unless Edit shows Field itself: showing a stored value must not
/// round it to the edit's digits. False (Field unchanged) when the text is not a number.
bool StoreShown(const TKalFloatEdit& Edit, double& Field);

}  // namespace kalvo
