/*
 * Keeps a control's font as plain fields and converts it to and from a QFont. The setters return
 * early on an equal value, so OnChange fires only on a real change; Assign and SetQFont write
 * their fields directly and fire it once at the end, even when nothing differs.
 */
#include "visual/chart/ChartFont.h"

#include <algorithm>

namespace kalvo {

void TFont::DeclareProperties(TPropertyBuilder<TFont>& P) {
  P.String("Name", &TFont::Name, &TFont::SetName);
  P.Int("Size", &TFont::Size, &TFont::SetSize, 8);
  P.Int("Color", &TFont::Color, &TFont::SetColor, clBlack);
  P.Set("Style", &TFont::Style, &TFont::SetStyle, TFontStyles{});
}

void TFont::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TFont*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FName = s->FName;
  FSize = s->FSize;
  FColor = s->FColor;
  FStyle = s->FStyle;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::SetName(const std::string& Value) {
  if (FName == Value) return;
  FName = Value;
  Changed();
}

void TFont::SetSize(int Value) {
  // Clamped before the comparison: SetSize(0) on a font of size 1 counts as no change and stays
  // silent.
  Value = std::max(Value, 1);
  if (FSize == Value) return;
  FSize = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

QFont TFont::ToQFont() const {
  QFont f(QString::fromStdString(FName));
  f.setPointSize(FSize);
  f.setBold(FStyle.Contains(fsBold));
  f.setItalic(FStyle.Contains(fsItalic));
  f.setUnderline(FStyle.Contains(fsUnderline));
  f.setStrikeOut(FStyle.Contains(fsStrikeOut));
  return f;
}

void TFont::SetQFont(const QFont& Font) {
  FName = Font.family().toStdString();
  // A QFont sized in pixels reports a point size of -1, which becomes 1 here.
  FSize = std::max(Font.pointSize(), 1);
  TFontStyles s;
  if (Font.bold()) s.Include(fsBold);
  if (Font.italic()) s.Include(fsItalic);
  if (Font.underline()) s.Include(fsUnderline);
  if (Font.strikeOut()) s.Include(fsStrikeOut);
  FStyle = s;
  Changed();
}

}  // namespace kalvo
