// The font of a control's text as its published state keeps it: family, size in points, colour
// and style.
#pragma once

#include <QFont>
#include <string>

#include "numeric/storage/AbstractKalvo.h"
#include "platform/rtl/Classes.h"
#include "visual/chart/ChartColors.h"

namespace kalvo {

KALVO_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;

/// Where a control places itself in its parent; kept with the control's state (Qt layouts place
/// the controls of this system).
KALVO_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)

/// Font of a control. OnChange fires after every change.
class TFont : public TPersistent {
  KALVO_CLASS(TFont, TPersistent)

  TFont() = default;
  static void DeclareProperties(TPropertyBuilder<TFont>& P);
  void Assign(TPersistent* Source) override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  /// Size in points (at least 1).
  int Size() const { return FSize; }
  void SetSize(int Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);

  QFont ToQFont() const;
  /// Takes family, size and style of Font (the colour stays).
  void SetQFont(const QFont& Font);

  TNotifyEvent OnChange;

private:
  void Changed();
  std::string FName = "DejaVu Sans";
  int FSize = 8;
  TColor FColor = clBlack;
  TFontStyles FStyle;
};

}  // namespace kalvo
