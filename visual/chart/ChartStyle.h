// Pens, brushes and gradients of the chart layer: what series and tools stroke and fill with,
// saved with their owner. Widths are in screen pixels and scale with the target; transparency
// is a percentage (0 opaque, 100 invisible).
#pragma once

#include <memory>

#include <QBrush>
#include <QPen>

#include "numeric/storage/AbstractKalvo.h"
#include "platform/rtl/Classes.h"
#include "visual/chart/ChartColors.h"

class QPainter;

namespace kalvo {

KALVO_ENUM(TChartPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear)
KALVO_ENUM(TChartBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
           bsDiagCross)
KALVO_ENUM(TGradientDirection, gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft)

/// QColor of a chart colour with a transparency percentage.
QColor TransparentColor(TColor Color, int Transparency);

/// Line style. OnChange fires after every change.
class TChartPen : public TPersistent {
  KALVO_CLASS(TChartPen, TPersistent)

  TChartPen() = default;
  static void DeclareProperties(TPropertyBuilder<TChartPen>& P);
  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  /// Width in screen pixels (at least 1).
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TChartPenStyle Style() const { return FStyle; }
  void SetStyle(TChartPenStyle Value);
  /// An invisible pen draws nothing (as the style psClear).
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  /// 0 (opaque) .. 100 (invisible).
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value);

  /// The Qt pen for a target of Scale device pixels per screen pixel (NoPen when nothing is
  /// drawn; a one-pixel pen on the screen is cosmetic).
  QPen ToQPen(double Scale = 1) const;

  TNotifyEvent OnChange;

private:
  void Changed();
  TColor FColor = clBlack;
  int FWidth = 1;
  TChartPenStyle FStyle = psSolid;
  bool FVisible = true;
  int FTransparency = 0;
};

/// Colour gradient across a rectangle, from StartColor to EndColor.
class TChartGradient : public TPersistent {
  KALVO_CLASS(TChartGradient, TPersistent)

  TChartGradient() = default;
  static void DeclareProperties(TPropertyBuilder<TChartGradient>& P);
  void Assign(TPersistent* Source) override;

  /// A brush with a visible gradient fills with the gradient in place of its colour and style.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor Value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor Value);
  TGradientDirection Direction() const { return FDirection; }
  void SetDirection(TGradientDirection Value);

  /// The Qt brush that fills Rect with the gradient.
  QBrush ToQBrush(const QRectF& Rect, int Transparency = 0) const;

  TNotifyEvent OnChange;

private:
  void Changed();
  bool FVisible = false;
  TColor FStartColor = clWhite;
  TColor FEndColor = clSilver;
  TGradientDirection FDirection = gdTopBottom;
};

/// Fill style: a colour with a pattern, or a gradient; with transparency.
class TChartBrush : public TPersistent {
  KALVO_CLASS(TChartBrush, TPersistent)

  TChartBrush();
  static void DeclareProperties(TPropertyBuilder<TChartBrush>& P);
  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TChartBrushStyle Style() const { return FStyle; }
  void SetStyle(TChartBrushStyle Value);
  TChartGradient* Gradient() const { return FGradient.get(); }
  /// 0 (opaque) .. 100 (invisible).
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value);

  /// The Qt brush that fills Rect (the rectangle matters only for a gradient).
  QBrush ToQBrush(const QRectF& Rect) const;
  /// Fills Rect on Canvas (nothing for bsClear without a gradient).
  void Fill(QPainter& Canvas, const QRectF& Rect) const;

  TNotifyEvent OnChange;

private:
  void Changed();
  TColor FColor = clWhite;
  TChartBrushStyle FStyle = bsSolid;
  std::unique_ptr<TChartGradient> FGradient;
  int FTransparency = 0;
};

}  // namespace kalvo
