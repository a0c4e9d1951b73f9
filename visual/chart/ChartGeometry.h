// Where a chart is drawn: the plot rectangle, per axis the map between values and pixels (double
// precision) and the ticks the layout settled on. The layout computes one geometry per target
// (screen, image, printer, SVG, PDF) without touching the chart, and hands it to everything that
// draws: series, tools, axes and grid.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <QRect>
#include <QRectF>

namespace kalvo {

/// Which side of the plot rectangle an axis stands on.
enum TAxisSide { asLeft, asBottom, asRight, asTop };

/// Map between the values of one axis and pixel coordinates along it. Minimum maps to
/// MinimumPixel and Maximum to MaximumPixel (for a normal vertical axis MinimumPixel is the
/// bottom, the larger coordinate; an inverted axis swaps them). Pixel i covers the coordinates
/// [i, i+1), as the raster painter draws them: the layout puts the ends on the centres of the
/// plot's first and last pixel, so that lines along them stay sharp when anti-aliased.
class TAxisMap {
public:
  TAxisMap() { Set(0, 1, false, 0, 1); }
  TAxisMap(double Minimum, double Maximum, bool Logarithmic, double MinimumPixel, double MaximumPixel) {
    Set(Minimum, Maximum, Logarithmic, MinimumPixel, MaximumPixel);
  }

  double Minimum() const { return FMinimum; }
  double Maximum() const { return FMaximum; }
  bool Logarithmic() const { return FLog; }
  double MinimumPixel() const { return FMinPixel; }
  double MaximumPixel() const { return FMaxPixel; }
  /// Smaller and larger end pixel.
  double LowPixel() const { return std::min(FMinPixel, FMaxPixel); }
  double HighPixel() const { return std::max(FMinPixel, FMaxPixel); }
  /// Pixels from one end to the other (>= 0).
  double Length() const { return std::abs(FMaxPixel - FMinPixel); }

  /// Pixel of Value, neither rounded nor clamped; NaN for a value a log axis cannot show.
  double ToPixel(double Value) const {
    if (FLog) return Value > 0 ? FMinPixel + (std::log10(Value) - FT0) * FScale : std::nan("");
    // Halves: the difference of two values near the ends of the doubles stays finite.
    return FMinPixel + (0.5 * Value - FT0) * FScale;
  }
  /// The pixel (column or row) Value falls in; values far outside lie a few axis lengths beyond
  /// the ends, values a log axis cannot show beyond its maximum end.
  int ToPixelIndex(double Value) const {
    const double p = ToPixel(Value), len = Length();
    const double lo = LowPixel() - 4 * len - 16, hi = HighPixel() + 4 * len + 16;
    if (std::isnan(p)) return static_cast<int>(std::floor(FMaxPixel >= FMinPixel ? hi : lo));
    return static_cast<int>(std::floor(std::clamp(p, lo, hi)));
  }
  /// Value at Pixel (the inverse of ToPixel).
  double ToValue(double Pixel) const {
    const double t = FT0 + (Pixel - FMinPixel) / FScale;
    return FLog ? std::pow(10.0, t) : 2 * t;
  }

  bool operator==(const TAxisMap& O) const {
    return FMinimum == O.FMinimum && FMaximum == O.FMaximum && FLog == O.FLog && FMinPixel == O.FMinPixel &&
           FMaxPixel == O.FMaxPixel;
  }

private:
  void Set(double Minimum, double Maximum, bool Logarithmic, double MinimumPixel, double MaximumPixel) {
    FMinimum = Minimum;
    FMaximum = Maximum;
    FLog = Logarithmic;
    FMinPixel = MinimumPixel;
    FMaxPixel = MaximumPixel;
    FT0 = FLog ? std::log10(Minimum) : 0.5 * Minimum;
    const double t1 = FLog ? std::log10(Maximum) : 0.5 * Maximum;
    FScale = (MaximumPixel - MinimumPixel) / (t1 - FT0);
    if (!std::isfinite(FScale) || FScale == 0) FScale = MaximumPixel >= MinimumPixel ? 1 : -1;
  }

  double FMinimum, FMaximum;
  bool FLog;
  double FMinPixel, FMaxPixel;
  // Pixel = FMinPixel + (t(Value) − FT0)·FScale, t = log10 or half the value.
  double FT0, FScale;
};

/// One tick of an axis: its value and label (empty for an unlabelled tick).
struct TAxisTick {
  double Value = 0;
  std::string Label;
  /// A minor tick: a short mark, no label, no grid line unless the axis asks for minor grid.
  bool Minor = false;
  bool operator==(const TAxisTick&) const = default;
};

/// Where one repaint of the screen drew its content inside the plot, so that the next repaint
/// of new data restores the background there only: rectangles covering every pixel drawn, or
/// not Known (something drew without saying where).
struct TDrawnArea {
  std::vector<QRect> Rects;
  bool Known = true;
};

/// The layout of a chart in one target rectangle.
struct TChartGeometry {
  /// The rectangle the chart was laid out in.
  QRect Bounds;
  /// The plot rectangle: series are drawn inside it (pixel columns Plot.left() .. Plot.right()).
  QRect Plot;
  /// The legend's rectangle (null when no legend is shown).
  QRect Legend;
  /// Device pixels per screen pixel of the target (1 on the screen, dpi / 96 elsewhere): pens,
  /// gaps and marks are scaled by it.
  double Scale = 1;
  /// Value↔pixel map of each axis (indexed by TAxisSide).
  std::array<TAxisMap, 4> Maps;
  /// Ticks of each visible axis, in increasing value.
  std::array<std::vector<TAxisTick>, 4> Ticks;

  /// Room behind the plot for series drawn one behind another (a waterfall): the back plane is
  /// the plot moved by Depth (right and up); null for a flat chart.
  QPoint Depth;

  /// Set on the screen's repaints only: what series draw, they add here (TClippedLine does);
  /// a series or tool that cannot say leaves it unknown (see TChartSeries::ReportsDrawnArea).
  TDrawnArea* Drawn = nullptr;

  const TAxisMap& Map(TAxisSide Side) const { return Maps[Side]; }
  /// The area the series are drawn in: the plot, widened to the back plane.
  QRect SeriesArea() const { return Depth.isNull() ? Plot : Plot.adjusted(0, Depth.y(), Depth.x(), 0); }
  /// Offset of series Index of Count in depth (0 the front one).
  QPointF DepthOffset(int Index, int Count) const {
    if (Depth.isNull() || Count <= 1) return {};
    const double f = static_cast<double>(Index) / (Count - 1);
    return {Depth.x() * f, Depth.y() * f};
  }
  /// Pen width of a line Pixels screen pixels wide on the target (on the screen a one-pixel
  /// line is cosmetic, so that it stays one pixel under any transformation).
  double PenWidth(double Pixels = 1) const { return Scale == 1 && Pixels <= 1 ? 0 : Pixels * Scale; }
  /// The area series are clipped to, in floating point: the plot's pixels, the right and bottom
  /// edge a sixty-fourth inside (the painter's resolution), so that nothing reaches the pixel
  /// beyond.
  QRectF ClipRect() const { return QRectF(Plot).adjusted(0, 0, -1.0 / 64, -1.0 / 64); }

  bool operator==(const TChartGeometry& O) const = default;
};

}  // namespace kalvo
