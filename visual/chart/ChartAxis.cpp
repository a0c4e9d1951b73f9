#include "visual/chart/ChartAxis.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/FloatFormat.h"
#include "visual/chart/Chart.h"

namespace kalvo {

namespace {

// Labelled ticks on one axis at most; an increment that would give more is widened.
constexpr int kMaxTicks = 200;
// Pixels wanted between labelled ticks when the increment is chosen automatically.
constexpr int kTickSpacing = 60;

// 1, 2 or 5 times a power of ten, the smallest not below Raw.
double NiceStep(double Raw) {
  const double p = std::pow(10.0, std::floor(std::log10(Raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= Raw) return m * p;
  return 10 * p;
}

}  // namespace

TChartAxis::TChartAxis(TChart* Chart, TAxisSide Side) : FChart(Chart), FSide(Side) {
  // The right and top axes only show when the application asks for them.
  FVisible = Side == asLeft || Side == asBottom;
  FGridVisible = FVisible;
}

void TChartAxis::DeclareProperties(TPropertyBuilder<TChartAxis>& P) {
  // The ends first: setting them turns the automatic flags off, which are read after them (and
  // always written, so that a reset to the defaults cannot leave them off).
  P.Double("Minimum", &TChartAxis::Minimum, &TChartAxis::SetMinimum);
  P.Double("Maximum", &TChartAxis::Maximum, &TChartAxis::SetMaximum);
  P.Bool("AutomaticMinimum", &TChartAxis::AutomaticMinimum, &TChartAxis::SetAutomaticMinimum);
  P.Bool("AutomaticMaximum", &TChartAxis::AutomaticMaximum, &TChartAxis::SetAutomaticMaximum);
  P.Double("Increment", &TChartAxis::Increment, &TChartAxis::SetIncrement);
  P.Bool("Inverted", &TChartAxis::Inverted, &TChartAxis::SetInverted, false);
  P.Bool("Logarithmic", &TChartAxis::Logarithmic, &TChartAxis::SetLogarithmic, false);
  P.Bool("Visible", &TChartAxis::Visible, &TChartAxis::SetVisible);
  P.Bool("GridVisible", &TChartAxis::GridVisible, &TChartAxis::SetGridVisible);
  P.String("Title", &TChartAxis::Title, &TChartAxis::SetTitle);
  P.String("ValueFormat", &TChartAxis::ValueFormat, &TChartAxis::SetValueFormat);
}

void TChartAxis::Changed() {
  if (FChart) FChart->Invalidate();
}

void TChartAxis::SetMinMax(double Min, double Max) {
  if (Min > Max) std::swap(Min, Max);
  FMinimum = Min;
  FMaximum = Max;
  FAutomaticMinimum = false;
  FAutomaticMaximum = false;
  Changed();
}

void TChartAxis::SetMinimum(double Value) {
  FMinimum = Value;
  FAutomaticMinimum = false;
  Changed();
}

void TChartAxis::SetMaximum(double Value) {
  FMaximum = Value;
  FAutomaticMaximum = false;
  Changed();
}

void TChartAxis::SetAutomatic(bool Value) {
  FAutomaticMinimum = Value;
  FAutomaticMaximum = Value;
  Changed();
}

void TChartAxis::SetAutomaticMinimum(bool Value) {
  FAutomaticMinimum = Value;
  Changed();
}

void TChartAxis::SetAutomaticMaximum(bool Value) {
  FAutomaticMaximum = Value;
  Changed();
}

void TChartAxis::SetIncrement(double Value) {
  FIncrement = std::isfinite(Value) && Value > 0 ? Value : 0;
  Changed();
}

void TChartAxis::SetInverted(bool Value) {
  FInverted = Value;
  Changed();
}

void TChartAxis::SetLogarithmic(bool Value) {
  FLogarithmic = Value;
  Changed();
}

void TChartAxis::SetVisible(bool Value) {
  FVisible = Value;
  Changed();
}

void TChartAxis::SetGridVisible(bool Value) {
  FGridVisible = Value;
  Changed();
}

void TChartAxis::SetTitle(const std::string& Value) {
  FTitle = Value;
  Changed();
}

void TChartAxis::SetValueFormat(const std::string& Value) {
  FValueFormat = Value;
  Changed();
}

namespace {

// The range made drawable: finite, non-empty, positive on a log axis.
void Sanitize(bool Logarithmic, double& Min, double& Max) {
  // Whatever the series or the application gave, the mapping needs a finite range of non-zero
  // width (one sample or all-equal samples give a zero-width data range).
  if (!std::isfinite(Min)) Min = std::isfinite(Max) ? Max - 1 : 0;
  if (!std::isfinite(Max)) Max = Min + 1;
  if (Logarithmic) {
    if (Max <= 0) Max = 10;
    if (Min <= 0 || Min >= Max) Min = Max / 1000;
    if (Min == Max) {
      Min /= 10;
      Max *= 10;
    }
    return;
  }
  if (Min > Max) std::swap(Min, Max);
  if (Max - Min <= std::abs(Max) * 1e-12 || Max == Min) {
    const double mid = Min / 2 + Max / 2;
    const double half = std::abs(mid) < 1 ? 1 : std::abs(mid) * 0.1;
    Min = mid - half;
    Max = mid + half;
  }
}

}  // namespace

void TChartAxis::ResolveRange(bool HasData, double DataMin, double DataMax, double& Min, double& Max) const {
  Min = HasData && FAutomaticMinimum ? DataMin : FMinimum;
  Max = HasData && FAutomaticMaximum ? DataMax : FMaximum;
  Sanitize(FLogarithmic, Min, Max);
}

void TChartAxis::ApplyDataRange(bool HasData, double DataMin, double DataMax) {
  ResolveRange(HasData, DataMin, DataMax, FMinimum, FMaximum);
}

void TChartAxis::SetPixels(int Start, int End) {
  FStartPos = Start;
  FEndPos = std::max(End, Start + 1);
}

TAxisMap TChartAxis::MakeMap(double Min, double Max, double Start, double End) const {
  // Pixels grow rightwards and downwards; values grow rightwards and upwards unless inverted.
  const bool fromEnd = Horizontal() ? FInverted : !FInverted;
  const double a = Start + 0.5, b = End + 0.5;
  return fromEnd ? TAxisMap(Min, Max, FLogarithmic, b, a) : TAxisMap(Min, Max, FLogarithmic, a, b);
}

double TChartAxis::CalcPosValueF(double Value) const { return Map().ToPixel(Value); }

int TChartAxis::CalcPosValue(double Value) const { return Map().ToPixelIndex(Value); }

double TChartAxis::CalcPosPoint(int Pixel) const { return Map().ToValue(Pixel + 0.5); }

std::vector<double> TChartAxis::TickValues() const {
  std::vector<double> values;
  for (const TAxisTick& t : Ticks(Map())) values.push_back(t.Value);
  return values;
}

std::vector<TAxisTick> TChartAxis::Ticks(const TAxisMap& Map) const {
  std::vector<TAxisTick> ticks;
  const double min = Map.Minimum(), max = Map.Maximum();
  const int len = std::max(1, static_cast<int>(std::lround(Map.Length())));
  const int wanted = std::clamp(len / kTickSpacing, 2, kMaxTicks);
  auto add = [&](double V) { ticks.push_back({V, LabelText(V), false}); };
  if (FLogarithmic) {
    const double l0 = std::log10(min), l1 = std::log10(max);
    // Decades, or every n-th decade when the increment (a factor) or the length asks for it.
    double step = FIncrement > 1 ? std::max(1.0, std::round(std::log10(FIncrement))) : 1.0;
    step = std::max(step, std::ceil((l1 - l0) / wanted));
    for (double e = std::ceil(l0 / step) * step; e <= l1 + 1e-9; e += step) add(std::pow(10.0, e));
    return ticks;
  }
  const double span = max - min;
  if (!std::isfinite(span)) return ticks;  // a range wider than the doubles: no ticks
  double step = FIncrement > 0 ? FIncrement : NiceStep(span / wanted);
  if (!(span / step <= kMaxTicks)) step = NiceStep(span / kMaxTicks);
  const double first = std::ceil(min / step);
  for (int i = 0; i <= kMaxTicks + 1; ++i) {
    double v = (first + i) * step;
    if (v > max + step * 1e-9) break;
    if (std::abs(v) < step * 1e-9) v = 0;  // no "-0" or 1e-17 at the origin
    add(v);
  }
  return ticks;
}

std::string TChartAxis::LabelText(double Value) const {
  const double a = std::abs(Value);
  // Values the mask would write as long digit strings or as zero go to scientific notation.
  if (a != 0 && (a >= 1e9 || a < 1e-4)) return FormatFloat("0.###E+0", Value);
  return FormatFloat(FValueFormat, Value);
}

}  // namespace kalvo
