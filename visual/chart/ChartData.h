// The data a series draws, read through a view: Y values as singles or doubles, X either implicit
// (X0 + i·Dx for equidistant samples) or a second array of the same length. A view copies
// nothing: whoever owns the arrays keeps them alive and unchanged while a series shows them, and
// tells the series when they change (its ranges are found once per change, never per paint).
#pragma once

#include <cstdint>
#include <span>

namespace kalvo {

/// Read-only view of the points of a series.
struct TChartDataView {
  const float* YF = nullptr;
  const double* YD = nullptr;
  const float* XF = nullptr;
  const double* XD = nullptr;
  int64_t Count = 0;
  /// X of point i when there is no X array.
  double X0 = 0, Dx = 1;

  bool ImplicitX() const { return !XF && !XD; }
  double X(int64_t I) const { return XD ? XD[I] : XF ? double(XF[I]) : X0 + double(I) * Dx; }
  double Y(int64_t I) const { return YD ? YD[I] : double(YF[I]); }

  /// Points First .. First+Count-1 of this view, as a view of their own.
  TChartDataView Part(int64_t First, int64_t Count) const;

  /// Y against X0 + i·Dx.
  static TChartDataView Equidistant(std::span<const float> Y, double X0, double Dx);
  static TChartDataView Equidistant(std::span<const double> Y, double X0, double Dx);
  /// Y against X; the shorter of the two sets the count.
  static TChartDataView XY(std::span<const float> X, std::span<const float> Y);
  static TChartDataView XY(std::span<const double> X, std::span<const double> Y);
};

/// Extent of the finite values of one direction, and of those above zero (for log axes).
struct TValueRange {
  bool Any = false;
  double Min = 0, Max = 0;
  bool AnyPositive = false;
  double PositiveMin = 0, PositiveMax = 0;

  void Add(double V);
  void Merge(const TValueRange& R);
  /// The range a linear (PositiveOnly false) or logarithmic axis can show; false when empty.
  bool Get(bool PositiveOnly, double& Lo, double& Hi) const;
};

/// What one scan of a view finds: both ranges, and whether X never decreases (the condition for
/// finding the visible points by binary search and reducing them per pixel column).
struct TDataExtent {
  TValueRange X, Y;
  bool Sorted = true;
};

/// Scans the view once.
TDataExtent ScanView(const TChartDataView& View);
/// Extent of View from the extent of its first First points and a scan of the rest.
TDataExtent ExtendScan(const TDataExtent& Head, const TChartDataView& View, int64_t First);

/// Lowest and highest finite value of Src[0 .. Count-1]; false when none is finite.
bool FiniteMinMax(const float* Src, int64_t Count, double& Lo, double& Hi);
bool FiniteMinMax(const double* Src, int64_t Count, double& Lo, double& Hi);

}  // namespace kalvo
