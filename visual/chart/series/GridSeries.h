// A matrix drawn as a grid of coloured cells: the visible part rendered into an image through a
// colour palette (optionally reduced to one cell per screen pixel first), cached, and drawn into
// the plot. Cell (row r, column c) is centred at X = XOffset + c·XStep, Y = YOffset + r·YStep;
// row 0 lies at the low end of the vertical axis.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QRectF>

#include "numeric/Kalvo.h"
#include "visual/chart/ChartSeries.h"
#include "visual/chart/series/Palettes.h"

namespace kalvo {

class TKalGridSeries : public TChartSeries {
  KALVO_CLASS(TKalGridSeries, TChartSeries)

  /// When Owner is a chart the series is put into it.
  explicit TKalGridSeries(TComponent* AOwner);
  ~TKalGridSeries() override;
  static void DeclareProperties(TPropertyBuilder<TKalGridSeries>& P);
  static const char* EditorClassName() { return "TKalGridSeriesEditor"; }
  std::string GetEditorClassName() const override { return EditorClassName(); }

  /// The matrix shown, viewed (not copied): its owner keeps it alive and unchanged while the
  /// series shows it, and calls DataChanged after changing it. Nil: nothing drawn. Only the real
  /// values of a real matrix are drawn.
  void SetMatrix(const TKal* Value);
  const TKal* Matrix() const { return FMatrix; }
  /// Shows a copy of Value that the series keeps (its owner may free or change Value).
  void AssignMatrix(const TKal& Value);
  void DataChanged() override;

  float XOffset() const { return FXOffset; }
  void SetXOffset(float Value);
  float XStep() const { return FXStep; }
  void SetXStep(float Value);
  float YOffset() const { return FYOffset; }
  void SetYOffset(float Value);
  float YStep() const { return FYStep; }
  void SetYStep(float Value);
  /// Reduce the visible cells to one per screen pixel before colouring; the series then leaves
  /// the legend.
  bool PixelResample() const { return FPixelResample; }
  void SetPixelResample(bool Value);
  TPixelDownSample PixelResampleMethod() const { return FPixelResampleMethod; }
  void SetPixelResampleMethod(TPixelDownSample Value);
  /// Most legend entries of the range styles: 1 … 200.
  int LegendItemsCount() const { return FLegendItemsCount; }
  void SetLegendItemsCount(int Value);
  /// Format of the legend's values (empty: general format).
  const std::string& ValueFormat() const { return FValueFormat; }
  void SetValueFormat(const std::string& Value);
  TColorPalette* ColorPalette() const { return FPalette.get(); }

  /// Forgets the cached image and repaints.
  void Redraw();
  /// A colour bar of Source's palette: Orientation 0 vertical, 1 horizontal (other values keep
  /// the matrix and offsets). The bar's matrix is the series' own.
  void ShowColorBarOf(const TKalGridSeries& Source, int Orientation);

  /// Cell extents: the outer edges of the first and last column (row).
  double MinXValue() const;
  double MaxXValue() const;
  double MinYValue() const;
  double MaxYValue() const;
  bool CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const override;
  void DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const override;
  int LegendCount() const override;
  std::string LegendText(int Index) const override;
  void DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int Index, double Scale) const override;
  /// Colour of legend entry Index (0 when the table is empty).
  TColor LegendColor(int Index) const;
  /// Cell under pixel (X, Y) of the last layout as column + row·Cols; −1 outside the matrix.
  int Clicked(int X, int Y) const override;

  /// Column reductions built since the data last changed (for measurements and checks).
  int ColumnLevelCount() const;
  /// The cached image and how often it was built (for measurements and checks).
  const QImage& Bitmap() const { return FBitmap; }
  int BitmapBuilds() const { return FBuilds; }

private:
  void PaletteChanged();
  // Balanced range of the data (Max, Min); false without finite data.
  bool BalancedRange(float& Max, float& Min) const;
  void RenderRow(const float* Src, int Count, int Step, QRgb* Dst, float Lo, float Hi) const;
  QRgb LevelColor(double T) const;
  // How the cells that meet in one pixel become one value: each cell is clipped into the
  // balanced range [Lo, Hi], then taken as it is, as its magnitude, or as 1 when non-zero (0
  // else); of those the largest or the mean is kept.
  struct TReduction {
    enum TCellMap : uint8_t { cmValue, cmMagnitude, cmNonZero };
    TCellMap Map = cmValue;
    bool Average = false;
    float Lo = 0, Hi = 0;
    bool operator==(const TReduction&) const = default;
  };
  // The reduction of a resampling method (the largest value without resampling).
  TReduction ReductionOf(bool Resample, float Lo, float Hi) const;
  // Src[0 .. N-1] as reduction R sees them, into Dst (NaN stays NaN).
  static void MapCells(const float* Src, int N, const TReduction& R, float* Dst);
  // A column level of the matrix: each run of Factor columns reduced, row by row.
  struct TColumnLevel {
    int Factor = 1;
    int Cols = 0;
    std::vector<float> Values;
  };
  // The coarsest level whose factor does not exceed Factor; levels are built once per data
  // change (8, 16, 32, … columns per level column) for the reduction asked last.
  const TColumnLevel* ColumnLevel(int Factor, const TReduction& R) const;
  // The cells of Window reduced by R to W × H (enlarged axes repeat their cells) into
  // FReduced, row 0 first.
  void ReduceWindow(const TRect& Window, int W, int H, const TReduction& R) const;
  // The table entry legend item Index shows; −1 for none.
  int LegendEntry(int Index) const;

  const TKal* FMatrix = nullptr;
  std::unique_ptr<TKal> FOwnMatrix;  // a copy shown, or the colour bar's ramp
  float FXOffset = 0, FXStep = 1, FYOffset = 0, FYStep = 1;
  bool FPixelResample = false;
  bool FColorBar = false;  // the matrix is a colour bar's ramp
  TPixelDownSample FPixelResampleMethod = pdsPattern;
  int FLegendItemsCount = 11;
  std::string FValueFormat;
  std::unique_ptr<TColorPalette> FPalette;

  // Finite extremes of the data, found once per data change.
  mutable std::optional<std::pair<float, float>> FDataRange;
  // The image and what it was built for.
  mutable QImage FBitmap;
  mutable QRectF FCachedRect;
  mutable TRect FCachedWindow{-1, -1, -1, -1};
  mutable bool FCachedFlipX = false, FCachedFlipY = false;
  mutable float FCachedMin = 0, FCachedMax = 0;
  mutable bool FRebuild = true;
  mutable int FBuilds = 0;
  mutable std::vector<TColumnLevel> FLevels;
  mutable TReduction FLevelsReduction;
  mutable std::vector<float> FMapped;  // one row's cells as the reduction sees them
  mutable std::vector<float> FReduced;
  mutable std::vector<float> FEnlarged;
};

}  // namespace kalvo
