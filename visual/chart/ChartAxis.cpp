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

// Minor ticks closer than this many pixels are left out.
constexpr int kMinorSpacing = 5;
// Labels of values at least this large, or when all are below kSmall, are scientific.
constexpr double kLarge = 1e9;
constexpr double kSmall = 1e-3;

// 1, 2 or 5 times a power of ten, the smallest not below Raw.
double NiceStep(double Raw) {
  const double p = std::pow(10.0, std::floor(std::log10(Raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= Raw) return m * p;
  return 10 * p;
}

// The nice step below Step (itself 1, 2 or 5 times a power of ten): 5 -> 2, 2 -> 1, 1 -> 0.5.
double SmallerNiceStep(double Step) {
  const double p = std::pow(10.0, std::floor(std::log10(Step) + 1e-9));
  const double m = std::round(Step / p);
  return m >= 5 ? 2 * p : m >= 2 ? p : p / 2;
}

// Decimal exponent of V (> 0), robust against values such as 0.001 stored just below 10^-3.
int Exponent(double V) { return static_cast<int>(std::floor(std::log10(V) * (1 + 1e-14) + 1e-12)); }

// Decimals that write Step exactly (0.0005: 4, 2.5: 1), at most three beyond its leading digit.
int DecimalsOf(double Step) {
  const int most = std::max(0, -Exponent(Step)) + 3;
  for (int d = 0; d < most; ++d) {
    const double s = Step * std::pow(10.0, d);
    if (std::abs(s - std::round(s)) <= 1e-6 * s) return d;
  }
  return most;
}

// Decimals of the mask's first section, -1 when it writes scientific notation.
int MaskDecimals(const std::string& Mask) {
  const std::string first = Mask.substr(0, Mask.find(';'));
  if (first.find_first_of("Ee") != std::string::npos) return -1;
  const size_t dot = first.find('.');
  if (dot == std::string::npos) return 0;
  int n = 0;
  for (size_t i = dot + 1; i < first.size() && (first[i] == '0' || first[i] == '#'); ++i) ++n;
  return n;
}

// Mask with exactly Decimals fixed decimals in place of those of Mask (whose integer part, with
// its thousands grouping, stays).
std::string WithDecimals(const std::string& Mask, int Decimals) {
  std::string first = Mask.substr(0, Mask.find(';'));
  const size_t dot = first.find('.');
  size_t end = dot == std::string::npos ? first.find_last_of("0#") + 1 : dot + 1;
  while (end < first.size() && (first[end] == '0' || first[end] == '#')) ++end;
  const std::string head = first.substr(0, dot == std::string::npos ? end : dot);
  const std::string tail = end < first.size() ? first.substr(end) : std::string();
  return head + (Decimals > 0 ? "." + std::string(static_cast<size_t>(Decimals), '0') : "") + tail;
}

// Scientific text of V with Decimals in the mantissa ("2E-5", "1.05E+12"); zero is "0".
std::string Scientific(double V, int Decimals) {
  if (V == 0) return "0";
  return FormatFloat((Decimals > 0 ? "0." + std::string(static_cast<size_t>(Decimals), '0') : "0") + "E+0", V);
}

// Evenly spaced ticks at multiples of a step over [Min, Max], and minor ticks between them.
void LinearTicks(double Min, double Max, double Increment, int Wanted, int Length, std::vector<double>& Major,
                 std::vector<double>& Minor, double& Step) {
  const double span = Max - Min;
  if (!std::isfinite(span) || span <= 0) return;  // a range wider than the doubles: no ticks
  // An increment is the smallest step: labels stay on its multiples, spread out where they would
  // crowd to the first multiple at or above the step that fits.
  double step = NiceStep(span / Wanted);
  if (Increment > 0) step = Increment * std::max(1.0, std::ceil(step / Increment - 1e-9));
  if (!(span / step <= kMaxTicks)) step = NiceStep(span / kMaxTicks);
  const auto place = [&] {
    Major.clear();
    const double first = std::ceil(Min / step);
    for (int i = 0; i <= kMaxTicks + 1; ++i) {
      double v = (first + i) * step;
      if (v > Max + step * 1e-9) break;
      if (std::abs(v) < step * 1e-9) v = 0;  // no "-0" or 1e-17 at the origin
      Major.push_back(v);
    }
  };
  place();
  // A short axis rounds its step up so far that one label (or none) is left, which tells nothing
  // of the scale: an automatic step comes down the 5-2-1 ladder until two ticks fall inside.
  for (int k = 0; Increment <= 0 && Major.size() < 2 && k < 3; ++k) {
    step = SmallerNiceStep(step);
    place();
  }
  Step = step;
  // Fifths of a step of 1 or 5 (times a power of ten), quarters of a step of 2.
  const double mantissa = step / std::pow(10.0, Exponent(step));
  const int parts = std::abs(mantissa - 2) < 1e-9 ? 4 : 5;
  const double minor = step / parts;
  if (Length * minor / span < kMinorSpacing || minor < Increment * (1 - 1e-9)) return;
  const double firstMinor = std::ceil(Min / minor);
  for (int i = 0; i <= parts * (kMaxTicks + 2); ++i) {
    const double k = firstMinor + i;
    const double v = k * minor;
    if (v > Max + minor * 1e-9) break;
    if (std::fmod(std::abs(k), parts) != 0) Minor.push_back(v);
  }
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
  P.Bool("MinorTickVisible", &TChartAxis::MinorTickVisible, &TChartAxis::SetMinorTickVisible, true);
  P.Double("MinimumMargin", &TChartAxis::MinimumMargin, &TChartAxis::SetMinimumMargin);
  P.Double("MaximumMargin", &TChartAxis::MaximumMargin, &TChartAxis::SetMaximumMargin);
  P.Enum("LabelStyle", &TChartAxis::LabelStyle, &TChartAxis::SetLabelStyle, talAuto);
  P.Int("LabelsSeparation", &TChartAxis::LabelsSeparation, &TChartAxis::SetLabelsSeparation, 10);
}

void TChartAxis::SetLabelStyle(TAxisLabelStyle Value) {
  if (Value == FLabelStyle) return;
  FLabelStyle = Value;
  Changed();
}

void TChartAxis::SetLabelsSeparation(int Value) {
  Value = std::max(Value, 0);
  if (Value == FLabelsSeparation) return;
  FLabelsSeparation = Value;
  Changed();
}

void TChartAxis::Changed() {
  if (FChart) FChart->Invalidate();
}

void TChartAxis::SetMinMax(double Min, double Max) {
  if (Min > Max) std::swap(Min, Max);
  // A tool that sets the range before every layout repaints nothing while it stays the same.
  if (Min == FMinimum && Max == FMaximum && !FAutomaticMinimum && !FAutomaticMaximum) return;
  FMinimum = Min;
  FMaximum = Max;
  FAutomaticMinimum = false;
  FAutomaticMaximum = false;
  EndsChanged();
}

void TChartAxis::SetMinimum(double Value) {
  FMinimum = Value;
  FAutomaticMinimum = false;
  EndsChanged();
}

void TChartAxis::SetMaximum(double Value) {
  FMaximum = Value;
  FAutomaticMaximum = false;
  EndsChanged();
}

void TChartAxis::EndsChanged() {
  ResolveRange(false, 0, 0, FDrawnMinimum, FDrawnMaximum);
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

void TChartAxis::SetMinorTickVisible(bool Value) {
  FMinorTickVisible = Value;
  Changed();
}

void TChartAxis::SetMinimumMargin(double Value) {
  FMinimumMargin = std::isfinite(Value) && Value > 0 ? Value : 0;
  Changed();
}

void TChartAxis::SetMaximumMargin(double Value) {
  FMaximumMargin = std::isfinite(Value) && Value > 0 ? Value : 0;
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
  Min = FMinimum;
  Max = FMaximum;
  if (HasData) {
    // The margins widen the data range, on a log axis in decades.
    const bool log = FLogarithmic && DataMin > 0;
    const double lo = log ? std::log10(DataMin) : DataMin;
    const double hi = log ? std::log10(DataMax) : DataMax;
    const double span = hi - lo;
    const auto end = [&](double Margin, double Data, double Widened) {
      if (Margin == 0) return Data;  // exactly the data
      return log ? std::pow(10.0, Widened) : Widened;
    };
    if (FAutomaticMinimum) Min = end(FMinimumMargin, DataMin, lo - span * FMinimumMargin / 100);
    if (FAutomaticMaximum) Max = end(FMaximumMargin, DataMax, hi + span * FMaximumMargin / 100);
  }
  Sanitize(FLogarithmic, Min, Max);
}

void TChartAxis::WidenByPixels(double& Min, double& Max, double Pixels, double Length) const {
  const int ends = int(FAutomaticMinimum) + int(FAutomaticMaximum);
  const double inner = Length - ends * Pixels;
  if (Pixels <= 0 || ends == 0 || inner < 1) return;
  const bool log = FLogarithmic && Min > 0 && Max > 0;
  double lo = log ? std::log10(Min) : Min, hi = log ? std::log10(Max) : Max;
  const double perPixel = (hi - lo) / inner;
  if (FAutomaticMinimum) lo -= Pixels * perPixel;
  if (FAutomaticMaximum) hi += Pixels * perPixel;
  Min = log ? std::pow(10.0, lo) : lo;
  Max = log ? std::pow(10.0, hi) : hi;
}

void TChartAxis::ShowRange(double Min, double Max) {
  FDrawnMinimum = Min;
  FDrawnMaximum = Max;
  if (FAutomaticMinimum) FMinimum = Min;
  if (FAutomaticMaximum) FMaximum = Max;
}

void TChartAxis::ApplyDataRange(bool HasData, double DataMin, double DataMax) {
  double min = 0, max = 0;
  ResolveRange(HasData, DataMin, DataMax, min, max);
  ShowRange(min, max);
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

const TChartAxis::TTickSet& TChartAxis::TickSet(const TAxisMap& Map, double Scale) const {
  TTickSet& t = FTickSet;
  const double min = Map.Minimum(), max = Map.Maximum();
  const int len = std::max(1, static_cast<int>(std::lround(Map.Length() / (Scale > 0 ? Scale : 1))));
  if (FTickSetValid && t.Minimum == min && t.Maximum == max && t.Increment == FIncrement && t.Length == len &&
      t.Logarithmic == FLogarithmic && t.Format == FValueFormat)
    return t;
  t = TTickSet();
  t.Minimum = min;
  t.Maximum = max;
  t.Increment = FIncrement;
  t.Length = len;
  t.Logarithmic = FLogarithmic;
  t.Format = FValueFormat;
  FTickSetValid = true;
  const int wanted = std::clamp(len / kTickSpacing, 2, kMaxTicks);
  if (FLogarithmic && min > 0 && max > min) {
    const double l0 = std::log10(min), l1 = std::log10(max);
    const double perDecade = len / (l1 - l0);  // pixels
    const auto in = [&](double v) { return v >= min * (1 - 1e-12) && v <= max * (1 + 1e-12); };
    const int e0 = static_cast<int>(std::floor(l0)), e1 = static_cast<int>(std::floor(l1));
    // Mantissa m times every decade in range.
    const auto multiples = [&](std::initializer_list<int> Ms, std::vector<double>& Out) {
      for (int e = e0; e <= e1; ++e)
        for (int m : Ms) {
          const double v = m * std::pow(10.0, e);
          if (in(v)) Out.push_back(v);
        }
    };
    t.PerValue = true;
    std::vector<double> decades, oneTwoFive, all;
    multiples({1}, decades);
    int every = FIncrement > 1 ? std::max(1, static_cast<int>(std::lround(std::log10(FIncrement)))) : 1;
    if (every > 1 || static_cast<int>(decades.size()) > wanted) {
      // Every n-th decade; the decades between are minor ticks.
      every = std::max(every, static_cast<int>(std::ceil((l1 - l0) / wanted)));
      for (double v : decades) {
        const int e = Exponent(v);
        ((e % every == 0) ? t.Major : t.Minor).push_back(v);
      }
      if (perDecade < kMinorSpacing) t.Minor.clear();
      if (t.Major.size() >= 2 || every == 1) return t;
      t.Major.clear();
      t.Minor.clear();
    }
    multiples({1, 2, 5}, oneTwoFive);
    multiples({1, 2, 3, 4, 5, 6, 7, 8, 9}, all);
    // The densest set that fits; its finer neighbour gives the minor ticks.
    if (decades.size() >= 2 && oneTwoFive.size() > static_cast<size_t>(wanted)) {
      t.Major = decades;
      if (perDecade * std::log10(10.0 / 9) >= kMinorSpacing) multiples({2, 3, 4, 5, 6, 7, 8, 9}, t.Minor);
      return t;
    }
    if (oneTwoFive.size() >= 2 && all.size() > static_cast<size_t>(wanted)) {
      t.Major = oneTwoFive;
      if (perDecade * std::log10(10.0 / 9) >= kMinorSpacing) multiples({3, 4, 6, 7, 8, 9}, t.Minor);
      return t;
    }
    if (all.size() >= 2) {
      t.Major = all;
      return t;
    }
    // Inside one step of the 1..9 series (200-290): evenly spaced values, labelled by the step.
    t.PerValue = false;
    LinearTicks(min, max, 0, wanted, len, t.Major, t.Minor, t.Step);
  } else if (!FLogarithmic) {
    LinearTicks(min, max, FIncrement, wanted, len, t.Major, t.Minor, t.Step);
  }
  // One format for all labels of a linear scale, from the step.
  double largest = 0;
  for (double v : t.Major) largest = std::max(largest, std::abs(v));
  t.Scientific = largest >= kLarge || (largest > 0 && largest < kSmall);
  const int decimals = DecimalsOf(t.Step);
  const int own = MaskDecimals(FValueFormat);
  if (FValueFormat.empty() || FValueFormat == "0.###")
    t.Mask = WithDecimals("0", decimals);
  else
    t.Mask = own >= 0 && own < decimals ? WithDecimals(FValueFormat, decimals) : FValueFormat;
  return t;
}

std::vector<TAxisTick> TChartAxis::Ticks(const TAxisMap& Map, double Scale) const {
  const TTickSet& set = TickSet(Map, Scale);
  std::vector<TAxisTick> ticks;
  ticks.reserve(set.Major.size() + set.Minor.size());
  for (double v : set.Major) ticks.push_back({v, Label(set, v), false});
  if (FMinorTickVisible) {
    for (double v : set.Minor) ticks.push_back({v, std::string(), true});
    std::sort(ticks.begin(), ticks.end(), [](const TAxisTick& A, const TAxisTick& B) { return A.Value < B.Value; });
  }
  return ticks;
}

std::vector<TAxisTick> TChartAxis::LabelTicks(const TAxisMap& Map, double Scale) const {
  if (FLabelStyle == talNone) return {};
  // Points are labelled by their X: the horizontal axes show series labels, the vertical ones
  // values.
  if (!Horizontal() && FLabelStyle == talText) return {};
  if (FLabelStyle == talValue || !FChart || !Horizontal()) return Ticks(Map, Scale);
  // The first active series on this axis with a label lends its labels.
  const TChartSeries* source = nullptr;
  for (int i = 0; i < FChart->SeriesCount() && !source; ++i) {
    const TChartSeries* s = FChart->Series(i);
    if (!s->Active() || s->GetHorizAxis() != this) continue;
    const auto& labels = s->Labels();
    const size_t n = std::min(labels.size(), static_cast<size_t>(std::max(s->Count(), 0)));
    if (std::any_of(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(n),
                    [](const std::string& L) { return !L.empty(); }))
      source = s;
  }
  if (!source) return FLabelStyle == talAuto ? Ticks(Map, Scale) : std::vector<TAxisTick>();
  const double lo = std::min(Map.Minimum(), Map.Maximum()), hi = std::max(Map.Minimum(), Map.Maximum());
  const TChartValueList& values = source->XValues();
  const size_t n = std::min({source->Labels().size(), static_cast<size_t>(std::max(source->Count(), 0)),
                             static_cast<size_t>(std::max(values.Count, 0))});
  std::vector<TAxisTick> ticks;
  for (size_t i = 0; i < n; ++i) {
    const double v = values.Value[i];
    const std::string& label = source->Labels()[i];
    if (label.empty() || !(v >= lo && v <= hi)) continue;
    ticks.push_back({v, label, false});
  }
  std::stable_sort(ticks.begin(), ticks.end(), [](const TAxisTick& A, const TAxisTick& B) { return A.Value < B.Value; });
  return ticks;
}

std::vector<double> TChartAxis::TickValues() const { return TickSet(Map()).Major; }

std::vector<double> TChartAxis::MinorTickValues() const { return TickSet(Map()).Minor; }

std::string TChartAxis::LabelText(double Value) const { return Label(TickSet(Map()), Value); }

std::string TChartAxis::Label(const TTickSet& t, double Value) const {
  if (!std::isfinite(Value)) return FormatFloat("0", Value);
  if (t.PerValue) {
    // m × 10^e: fixed with the decimals of its decade, scientific beyond.
    if (!(Value > 0)) return FormatFloat("0", Value);
    const int e = Exponent(Value);
    if (Value >= kLarge || Value < kSmall) return Scientific(Value, DecimalsOf(Value / std::pow(10.0, e)));
    return FormatFloat(WithDecimals("0", DecimalsOf(Value)), Value);
  }
  if (t.Scientific) {
    // The mantissa carries the digits down to the step's.
    if (std::abs(Value) < t.Step * 1e-9) return "0";
    const int digits = Exponent(std::abs(Value)) - Exponent(t.Step) + DecimalsOf(t.Step / std::pow(10.0, Exponent(t.Step)));
    return Scientific(Value, std::max(0, digits));
  }
  return FormatFloat(t.Mask, Value);
}

}  // namespace kalvo
