// Buttons that edit the look of a chart part: TColorButton shows a colour and asks for a new one;
// TStyleButton opens a small window with a control for every published setting of a pen, brush
// or gradient (check boxes, lists, colour buttons, numbers, nested parts), each applied at once.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <functional>
#include <string>

#include "visual/chart/ChartColors.h"

namespace kalvo {

class TPersistent;

/// A push button with a swatch of its colour; a click asks for a colour (through ChooseColor) and
/// reports a choice through OnChange.
class TColorButton : public QPushButton {
public:
  explicit TColorButton(const QString& Caption, QWidget* Parent = nullptr);
  TColor Color() const { return FColor; }
  /// Shows Value (no OnChange).
  void SetColor(TColor Value);
  std::function<void(TColor)> OnChange;

private:
  void Pick();
  TColor FColor = clBlack;
};

/// The window a TStyleButton opens: the settings of one object, applied as they change. It
/// closes with the form it belongs to.
class TStyleEditor : public QWidget {
public:
  /// Controls for Object's published settings, each named after its property; nested parts get a
  /// group of their own. Changed runs after every change.
  TStyleEditor(QWidget* Parent, const QString& Caption, TPersistent& Object, std::function<void()> Changed);
};

/// A push button that opens the style window of the object Target gives (none: nothing opens).
class TStyleButton : public QPushButton {
public:
  explicit TStyleButton(const QString& Caption, QWidget* Parent = nullptr);
  std::function<TPersistent*()> Target;
  std::function<void()> OnChange;
  /// The window opened by the last click, while it is open.
  TStyleEditor* Editor() const { return FEditor; }
  /// Closes the window (the object it edits is going).
  void CloseEditor();

private:
  void Open();
  QPointer<TStyleEditor> FEditor;
};

}  // namespace kalvo
