/*
 * Draws a matrix as a coloured image in which a palette turns each cell's value into a colour.
 * Painting finds the value range and the visible index window, rebuilds a cached bitmap only when
 * something it depends on has changed, and draws the visible part of it. When cells outnumber
 * pixels they are first combined, for long rows with the help of precomputed column levels.
 * Setters and data changes just drop caches or mark the bitmap stale. The const drawing methods
 * write these shared caches, so one series must not be painted from two threads at once.
 */
#include "visual/chart/series/GridSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <QPainter>

#include "numeric/scalar/KalMathText.h"
#include "numeric/scalar/RoundEven.h"
#include "visual/chart/Chart.h"

namespace kalvo {

namespace {

// Cell edges and index lookups are computed from offsets and steps, so one NaN there would spread
// to the whole geometry.
void CheckFinite(float Value, const char* Setter) {
  if (!std::isfinite(Value)) RaiseKalvoError(std::string("TKalGridSeries.") + Setter + ": IsNanInf(Value) = true!");
}

// The clamp is needed by the rainbow formulas, which add two colours: 200 + 100 in one channel
// becomes 255.
QRgb Pack(int R, int G, int B) { return qRgb(std::clamp(R, 0, 255), std::clamp(G, 0, 255), std::clamp(B, 0, 255)); }

QRgb EntryRgb(const TPaletteEntry& E) { return qRgb(E.R, E.G, E.B); }

// Largest matrix coloured whole into the cached image (64 MB of pixels).
constexpr int64_t kWholeImageCells = int64_t{16} << 20;

}  // namespace

TKalGridSeries::TKalGridSeries(TComponent* AOwner) : TChartSeries(AOwner), FPalette(std::make_unique<TColorPalette>()) {
  // The balance is set before the event is attached, so construction does not run PaletteChanged.
  FPalette->SetColorBalance(-0.5f);
  FPalette->OnUpdateColor = [this](TObject*) { PaletteChanged(); };
  // An owner that is a chart becomes the parent chart at once; with another owner the series stays
  // unattached here.
  if (auto* chart = dynamic_cast<TChart*>(AOwner)) SetParentChart(chart);
}

TKalGridSeries::~TKalGridSeries() = default;

void TKalGridSeries::DeclareProperties(TPropertyBuilder<TKalGridSeries>& P) {
  P.Single("XOffset", &TKalGridSeries::XOffset, &TKalGridSeries::SetXOffset);
  P.Single("XStep", &TKalGridSeries::XStep, &TKalGridSeries::SetXStep);
  P.Single("YOffset", &TKalGridSeries::YOffset, &TKalGridSeries::SetYOffset);
  P.Single("YStep", &TKalGridSeries::YStep, &TKalGridSeries::SetYStep);
  P.Bool("PixelResample", &TKalGridSeries::PixelResample, &TKalGridSeries::SetPixelResample);
  P.Enum("PixelResampleMethod", &TKalGridSeries::PixelResampleMethod, &TKalGridSeries::SetPixelResampleMethod);
  P.Int("LegendItemsCount", &TKalGridSeries::LegendItemsCount, &TKalGridSeries::SetLegendItemsCount);
  P.String("ValueFormat", &TKalGridSeries::ValueFormat, &TKalGridSeries::SetValueFormat);
  P.Object("ColorPalette", &TKalGridSeries::ColorPalette);
}

// Only the pointer is kept: the matrix must outlive its use here, and after its cells are changed
// in place DataChanged must be called. Null shows nothing.
void TKalGridSeries::SetMatrix(const TKal* Value) {
  FMatrix = Value;
  FColorBar = false;
  DataChanged();
}

void TKalGridSeries::AssignMatrix(const TKal& Value) {
  if (!FOwnMatrix) FOwnMatrix = std::make_unique<TKal>();
  // The argument may be the series' own matrix; the copy is then skipped, but the caches below are
  // still dropped, since its cells may have changed.
  if (&Value != FOwnMatrix.get()) FOwnMatrix->Copy(Value);
  FMatrix = FOwnMatrix.get();
  FColorBar = false;
  FDataRange.reset();
  FLevels.clear();
  Redraw();
}

// The cached range and levels go first, so that whatever the base class does in answer finds
// nothing stale.
void TKalGridSeries::DataChanged() {
  FDataRange.reset();
  FLevels.clear();
  FRebuild = true;
  TChartSeries::DataChanged();
}

// These setters store the value and do not ask for a repaint; the next paint computes the cell
// edges from the fields afresh.
#define KALVO_GRID_STEP_SETTER(Name, Field)  \
  void TKalGridSeries::Set##Name(float Value) { \
    CheckFinite(Value, "Set" #Name);          \
    Field = Value;                              \
  }
KALVO_GRID_STEP_SETTER(XOffset, FXOffset)
KALVO_GRID_STEP_SETTER(XStep, FXStep)
KALVO_GRID_STEP_SETTER(YOffset, FYOffset)
KALVO_GRID_STEP_SETTER(YStep, FYStep)
#undef KALVO_GRID_STEP_SETTER

void TKalGridSeries::SetPixelResample(bool Value) {
  if (FPixelResample == Value) return;
  // Switching resampling off again does not put the series back into the legend.
  FPixelResample = Value;
  // Resampled grids stay out of the legend.
  if (Value) SetShowInLegend(false);
  Redraw();
}

void TKalGridSeries::SetPixelResampleMethod(TPixelDownSample Value) {
  if (FPixelResampleMethod == Value) return;
  FPixelResampleMethod = Value;
  Redraw();
}

void TKalGridSeries::SetLegendItemsCount(int Value) {
  Value = std::clamp(Value, 1, 200);
  if (FLegendItemsCount == Value) return;
  FLegendItemsCount = Value;
  PaletteChanged();
}

void TKalGridSeries::SetValueFormat(const std::string& Value) {
  FValueFormat = Value;
  Repaint();
}

// Only the colouring is redone: the data range and the column levels do not depend on the
// palette's colours and are kept.
void TKalGridSeries::PaletteChanged() {
  FRebuild = true;
  Repaint();
}

// Calls the base DataChanged by its qualified name, so the data range and column levels survive
// unless the caller has cleared them. The window of -1 can match no real one, whose indices start
// at 0.
void TKalGridSeries::Redraw() {
  FCachedWindow = TRect{-1, -1, -1, -1};
  FCachedRect = QRectF();
  // The axis ranges follow the cell extents.
  TChartSeries::DataChanged();
  FRebuild = true;
}

// Turns this series into a colour bar for Source: orientation 0 makes a column of 2000 rows along
// Y, 1 a row of 2000 columns along X. With another orientation the matrix stays and only the
// palette settings are copied. A source with no cells changes nothing.
void TKalGridSeries::ShowColorBarOf(const TKalGridSeries& Source, int Orientation) {
  const TKal* src = Source.FMatrix;
  if (!src || src->Rows() * src->Cols() == 0) return;
  const TColorPalette& sp = *Source.FPalette;
  if (Orientation == 0 || Orientation == 1) {
    if (!FOwnMatrix) FOwnMatrix = std::make_unique<TKal>();
    FOwnMatrix->Size(Orientation == 0 ? 2000 : 1, Orientation == 0 ? 1 : 2000);
    // The cells hold a plain ramp from 0 to 1999, while offset and step below place them at the
    // source's values. For a source range of -1 to 1 the step is 0.001, so cell 1500 lies at 0.5
    // on the axis.
    for (int i = 0; i < 2000; ++i) FOwnMatrix->Values()[i] = static_cast<TSample>(i);
    FMatrix = FOwnMatrix.get();
    FColorBar = true;
    FDataRange.reset();
    FLevels.clear();
    const float step = (sp.MaxValue() - sp.MinValue()) / 2000;
    if (Orientation == 0) {
      FYOffset = sp.MinValue();
      FYStep = step;
    } else {
      FXOffset = sp.MinValue();
      FXStep = step;
    }
  }
  TColorPalette& p = *FPalette;
  // The event is held back while the settings are copied, so that they cause one Redraw at the end
  // and not one for each setter.
  TNotifyEvent keep = std::move(p.OnUpdateColor);
  p.OnUpdateColor = nullptr;
  p.SetPaletteStyle(sp.PaletteStyle());
  p.SetPaletteSteps(sp.PaletteSteps());
  p.SetTopColor(sp.TopColor());
  p.SetBottomColor(sp.BottomColor());
  p.SetMidColor(sp.MidColor());
  p.SetColorBalance(sp.ColorBalance());
  p.SetColorBalanceMid(sp.ColorBalanceMid());
  p.SetSharpContrast(sp.SharpContrast());
  p.Rainbow()->Assign(sp.Rainbow());
  p.SetUseMidColor(sp.UseMidColor());
  p.OnUpdateColor = std::move(keep);
  Redraw();
}

// Cells are centred on their index positions, so the extents reach half a step further at both
// ends. Four columns with offset 10 and step 2 span 9 to 17. With a negative step the minimum is
// the larger one; CalcDataRange swaps them.
double TKalGridSeries::MinXValue() const {
  return FMatrix && FMatrix->Cols() > 0 ? FXOffset - 0.5 * FXStep : FXOffset;
}
double TKalGridSeries::MaxXValue() const {
  return FMatrix && FMatrix->Cols() > 0 ? FXOffset + (FMatrix->Cols() - 0.5) * FXStep : FXOffset;
}
double TKalGridSeries::MinYValue() const {
  return FMatrix && FMatrix->Rows() > 0 ? FYOffset - 0.5 * FYStep : FYOffset;
}
double TKalGridSeries::MaxYValue() const {
  return FMatrix && FMatrix->Rows() > 0 ? FYOffset + (FMatrix->Rows() - 0.5) * FYStep : FYOffset;
}

bool TKalGridSeries::CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const {
  if (!FMatrix || FMatrix->Rows() * int64_t{FMatrix->Cols()} == 0) return false;
  Min = Horizontal ? MinXValue() : MinYValue();
  Max = Horizontal ? MaxXValue() : MaxYValue();
  if (Min > Max) std::swap(Min, Max);
  if (PositiveOnly && Max <= 0) return false;
  // A positive-only axis needs a lower end above zero: an extent of -0.5 to 99.5 becomes 0.0995 to
  // 99.5.
  if (PositiveOnly && Min <= 0) Min = Max / 1000;
  return true;
}

// Gives the range that values are clipped to before colouring; note that Max comes before Min.
// False means there is no usable range, and the outputs must then not be relied on.
bool TKalGridSeries::BalancedRange(float& Max, float& Min) const {
  if (!FMatrix) return false;
  // Scanned once per data change. A matrix without finite values is remembered as a pair of NANs,
  // so it is not scanned again at each paint.
  if (!FDataRange) {
    double lo = 0, hi = 0;
    if (FiniteMinMax(FMatrix->Values(), int64_t{FMatrix->Rows()} * FMatrix->Cols(), lo, hi))
      FDataRange = std::pair{static_cast<float>(hi), static_cast<float>(lo)};
    else
      FDataRange = std::pair{NAN, NAN};
  }
  if (FPalette->PaletteScale() == ppsNone) {
    Max = FPalette->MaxValue();
    Min = FPalette->MinValue();
    // With a fixed palette range the balance cuts off one end: for 0 to 10, a balance of -0.5
    // lowers Max to 5 and one of 0.25 raises Min to 2.5.
    const float r = Max - Min;
    if (FPalette->ColorBalance() > 0) Min += FPalette->ColorBalance() * r;
    else if (FPalette->ColorBalance() < 0) Max += FPalette->ColorBalance() * r;
    return std::isfinite(Max) && std::isfinite(Min);
  }
  Max = FDataRange->first;
  Min = FDataRange->second;
  // Testing one end is enough, because both come from the same scan and are NAN together.
  if (!std::isfinite(Max)) return false;
  FPalette->BalanceRange(Max, Min);
  return true;
}

// Turns a level T, 0 at the bottom of the palette range and 1 at the top, into a colour. Sums of
// two colours may pass 255 and rely on the clamp in Pack.
QRgb TKalGridSeries::LevelColor(double T) const {
  const TColorPalette& p = *FPalette;
  const TColorPalette::TChannels& c = p.Channels();
  int ch[3];
  if (p.UseMidColor()) {
    // The place of the middle colour: a setting of 0 puts it at 0.5, and one of 0.5 at 0.75.
    const double m = p.ColorBalanceMid() / 2 + 0.5;
    const TRainbowSettings& r = *p.Rainbow();
    if (T <= m) {
      if (r.BottomToMid()) {
        // Up to h the middle colour is added to a full bottom colour, then the bottom colour fades
        // out. With m = 0.5, bottom (0, 0, 200) and middle (0, 200, 0), T = 0.125 gives (0, 100,
        // 200), 0.25 gives (0, 200, 200) and 0.5 gives (0, 200, 0).
        const double h = m / 2;
        for (int i = 0; i < 3; ++i)
          ch[i] = T <= h ? c.Bottom[i] + int(T / h * c.Mid[i]) : c.Mid[i] + int((1 - (T - h) / (m - h)) * c.Bottom[i]);
      } else {
        // With sharp contrast T is not stretched over the lower half, so the ramp stops short of
        // the middle colour and the colour jumps there. For m = 0.5 and a channel going from 0 to
        // 200, it reaches 100 at the middle, and 200 without sharp contrast.
        const double s = p.SharpContrast() ? T : T / m;
        for (int i = 0; i < 3; ++i) ch[i] = c.Bottom[i] + int(s * (c.Mid[i] - c.Bottom[i]));
      }
    } else {
      // The upper part mirrors the lower one: the top colour is added up to u, then the middle
      // colour fades out.
      const double u = m + (1 - m) / 2;
      if (r.MidToTop()) {
        for (int i = 0; i < 3; ++i)
          ch[i] = T <= u ? c.Mid[i] + int((T - m) / (u - m) * c.Top[i]) : c.Top[i] + int((1 - (T - u) / (1 - u)) * c.Mid[i]);
      } else {
        const double s = p.SharpContrast() ? T : (T - m) / (1 - m);
        for (int i = 0; i < 3; ++i) ch[i] = c.Mid[i] + int(s * (c.Top[i] - c.Mid[i]));
      }
    }
  } else if (p.Rainbow()->BottomToTop()) {
    // The same two overlapping ramps, with the bottom and top colours and a alone as the turning
    // point.
    const double a = p.ColorBalanceMid() / 2 + 0.5;
    for (int i = 0; i < 3; ++i)
      ch[i] = T <= a ? c.Bottom[i] + int(T / a * c.Top[i]) : c.Top[i] + int((1 - (T - a) / (1 - a)) * c.Bottom[i]);
  } else {
    for (int i = 0; i < 3; ++i) ch[i] = int(T * (c.Top[i] - c.Bottom[i]) + c.Bottom[i]);
  }
  return Pack(ch[0], ch[1], ch[2]);
}

// Colours Count values Src[0], Src[Step], … into Dst; values are first clipped into the balanced
// range [Lo, Hi].
void TKalGridSeries::RenderRow(const float* Src, int Count, int Step, QRgb* Dst, float Lo, float Hi) const {
  // A Step of -1 reads backwards for mirrored images; Src must then point at the last cell of the
  // row.
  const TColorPalette& p = *FPalette;
  const TPaletteList& table = p.Table();
  const double min = p.MinValue(), range = p.Range();
  switch (p.PaletteStyle()) {
    case palRange: {
      const QRgb bottom = LevelColor(0);
      // A palette range of zero would divide by zero below, so the whole row takes the bottom
      // colour.
      if (range == 0) {
        std::fill(Dst, Dst + Count, bottom);
        break;
      }
      if (p.UseMidColor() || p.Rainbow()->BottomToTop()) {
        for (int i = 0; i < Count; ++i) {
          const float x = std::clamp(Src[int64_t{i} * Step], Lo, Hi);
          Dst[i] = std::isnan(x) ? bottom : LevelColor((x - min) / range);
        }
        break;
      }
      // Two colours: one linear formula per channel, without branches (NaN levels become 0).
      const auto& c = p.Channels();
      const double lr = c.Lower[0], lg = c.Lower[1], lb = c.Lower[2];
      const double br = c.Bottom[0], bg = c.Bottom[1], bb = c.Bottom[2];
      for (int i = 0; i < Count; ++i) {
        float x = Src[int64_t{i} * Step];
        x = x < Lo ? Lo : x;
        x = x > Hi ? Hi : x;
        double t = (x - min) / range;
        // Only NaN differs from itself, so this changes NaN alone, which could not be converted to
        // an integer.
        t = t == t ? t : 0.0;
        const auto r = static_cast<uint32_t>(static_cast<int>(t * lr + br));
        const auto g = static_cast<uint32_t>(static_cast<int>(t * lg + bg));
        const auto b = static_cast<uint32_t>(static_cast<int>(t * lb + bb));
        // The masks keep the low byte, where Pack would clamp, so the channel formulas must stay
        // within 0 to 255.
        Dst[i] = 0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
      }
      break;
    }
    case palRangeDiscrete: {
      const int n = static_cast<int>(table.size());
      for (int i = 0; i < Count; ++i) {
        if (n == 0) {
          Dst[i] = LevelColor(0);
          continue;
        }
        const float x = std::clamp(Src[int64_t{i} * Step], Lo, Hi);
        // The fraction is cut off, so the last entry is reached only at the very top. With 5
        // entries over 0 to 100, the value 60 gives 2.4 and entry 2, and 100 gives entry 4.
        const double k = range > 0 ? (x - min) * (n - 1) / range : 0;
        const int e = std::isnan(k) ? 0 : static_cast<int>(std::clamp(k, 0.0, double(n - 1)));
        Dst[i] = EntryRgb(table[static_cast<size_t>(e)]);
      }
      break;
    }
    case palCustom:
      for (int i = 0; i < Count; ++i) {
        const float x = Src[int64_t{i} * Step];
        // Each entry's value is the inclusive upper bound of its colour, so the table must be in
        // ascending order. With entries at 10, 20 and 30, both 15 and 20 take the second; 35
        // matches none and takes the last, as does NaN. Lo and Hi play no part in this style.
        auto it = std::find_if(table.begin(), table.end(), [&](const TPaletteEntry& e) { return e.Value >= x; });
        if (table.empty()) Dst[i] = qRgb(255, 255, 255);
        else {
          const TColor col = (it == table.end() ? table.back() : *it).Color;
          // A TColor is read with red in its lowest byte, the reverse of QRgb, so the channels are
          // taken apart and packed again.
          Dst[i] = qRgb(col & 0xFF, (col >> 8) & 0xFF, (col >> 16) & 0xFF);
        }
      }
      break;
  }
}

namespace {

// The first column level reduces runs of this many columns; windows of fewer columns per pixel
// are reduced from the matrix itself.
constexpr int kFirstLevelFactor = 8;

// Largest of Src[0 .. N-1], NaNs skipped (-inf when there is none).
float RunMax(const float* Src, int N) {
  float m = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < N; ++i) m = Src[i] > m ? Src[i] : m;
  return m;
}

// Sum and count of the finite-or-infinite (not NaN) values of Src[0 .. N-1].
void RunSum(const float* Src, int N, double& Sum, int& Count) {
  // Adds to Sum and Count without clearing them; the caller sets both to zero first.
  for (int i = 0; i < N; ++i)
    if (Src[i] == Src[i]) {
      Sum += Src[i];
      ++Count;
    }
}

}  // namespace

// Turns the resampling method into two choices: how a cell is mapped before combining, and whether
// cells are averaged or the largest wins. The clipping range is part of the result, so a changed
// range also makes column levels built for the old one unusable.
TKalGridSeries::TReduction TKalGridSeries::ReductionOf(bool Resample, float Lo, float Hi) const {
  TReduction r;
  r.Lo = Lo;
  r.Hi = Hi;
  if (!Resample) return r;
  switch (FPixelResampleMethod) {
    // Cells become 0 or 1 and the largest wins, so one non-zero cell is enough to mark its pixel.
    case pdsPattern: r.Map = TReduction::cmNonZero; break;
    case pdsAverage: r.Average = true; break;
    case pdsAverageMagnitude: r.Map = TReduction::cmMagnitude; r.Average = true; break;
    case pdsPeak: break;
    case pdsPeakMagnitude: r.Map = TReduction::cmMagnitude; break;
  }
  return r;
}

// Clips first and maps afterwards, and the order matters: with a range of -3 to 5 the cell -10
// becomes -3 and then the magnitude 3, where the other order would give 5. NaN passes through each
// step unchanged. Dst needs room for N values.
void TKalGridSeries::MapCells(const float* Src, int N, const TReduction& R, float* Dst) {
  const float lo = R.Lo, hi = R.Hi;
  for (int i = 0; i < N; ++i) {
    float x = Src[i];
    x = x < lo ? lo : x;
    Dst[i] = x > hi ? hi : x;
  }
  if (R.Map == TReduction::cmMagnitude)
    for (int i = 0; i < N; ++i) Dst[i] = std::fabs(Dst[i]);
  else if (R.Map == TReduction::cmNonZero)
    for (int i = 0; i < N; ++i) Dst[i] = Dst[i] == Dst[i] ? (Dst[i] != 0 ? 1.0f : 0.0f) : NAN;
}

// Returns the coarsest level that combines no more than Factor columns, building missing levels on
// the way. Factor must be at least kFirstLevelFactor, or the result is null. The pointer leads
// into FLevels and holds only until that list is next changed. For a Factor of 20 the levels 8, 16
// and 32 are built and 16 is returned.
const TKalGridSeries::TColumnLevel* TKalGridSeries::ColumnLevel(int Factor, const TReduction& R) const {
  if (!FLevels.empty() && !(FLevelsReduction == R)) FLevels.clear();
  FLevelsReduction = R;
  const int rows = FMatrix->Rows(), cols = FMatrix->Cols();
  // Built once per data change, each level from the one before; the first from the cells as
  // the reduction sees them (the levels hold reduced values already).
  while (FLevels.empty() || (FLevels.back().Factor < Factor && FLevels.back().Cols > 1)) {
    const bool firstLevel = FLevels.empty();
    const float* src = firstLevel ? FMatrix->Values() : FLevels.back().Values.data();
    const int srcCols = firstLevel ? cols : FLevels.back().Cols;
    const int run = firstLevel ? kFirstLevelFactor : 2;
    TColumnLevel level;
    level.Factor = firstLevel ? kFirstLevelFactor : FLevels.back().Factor * 2;
    // Rounded up, so the last column may stand for a shorter run: 100 columns by 8 give 13, the
    // last covering 4.
    level.Cols = (srcCols + run - 1) / run;
    level.Values.resize(static_cast<size_t>(int64_t{rows} * level.Cols));
    if (firstLevel) FMapped.resize(static_cast<size_t>(srcCols));
    for (int r = 0; r < rows; ++r) {
      const float* in = src + int64_t{r} * srcCols;
      if (firstLevel) {
        MapCells(in, srcCols, R, FMapped.data());
        in = FMapped.data();
      }
      float* out = level.Values.data() + int64_t{r} * level.Cols;
      for (int c = 0; c < level.Cols; ++c) {
        const int a = c * run, n = std::min(run, srcCols - a);
        if (R.Average) {
          double sum = 0;
          int count = 0;
          RunSum(in + a, n, sum, count);
          // From the second level on these are averages of averages, each counting alike. A run of
          // nothing but NaN stays NaN and is skipped by the next level.
          out[c] = count ? static_cast<float>(sum / count) : NAN;
        } else {
          out[c] = RunMax(in + a, n);
        }
      }
    }
    FLevels.push_back(std::move(level));
  }
  const TColumnLevel* best = nullptr;
  // The factors ascend, so the last one that fits is the largest.
  for (const TColumnLevel& l : FLevels)
    if (l.Factor <= Factor) best = &l;
  return best;
}

// Fills FReduced with H rows of W columns for the window, both sizes being at least 1. Cells are
// combined first down to at most one per pixel; an axis with fewer cells than pixels is enlarged
// at the end by repeating them.
void TKalGridSeries::ReduceWindow(const TRect& Window, int W, int H, const TReduction& R) const {
  const int n = Window.Bottom - Window.Top + 1;
  const float* src = FMatrix->Values();
  int64_t stride = FMatrix->Cols();
  int c0 = Window.Left, c1 = Window.Right;
  const bool Average = R.Average;
  // Zoomed out: the level whose columns are still narrower than a pixel.
  const int perPixel = (c1 - c0 + 1) / W;
  const bool fromLevel = perPixel >= kFirstLevelFactor;
  if (fromLevel) {
    const TColumnLevel* level = ColumnLevel(perPixel, R);
    src = level->Values.data();
    stride = level->Cols;
    c0 = Window.Left / level->Factor;
    c1 = std::min(Window.Right / level->Factor, level->Cols - 1);
  }
  const int m = c1 - c0 + 1;
  if (!fromLevel) FMapped.resize(static_cast<size_t>(m));
  const int rr = std::min(n, H), cc = std::min(m, W);
  // Column runs: destination column d takes source columns [start[d], start[d+1]).
  std::vector<int> start(static_cast<size_t>(cc) + 1);
  // Ten columns onto four give the starts 0, 2, 5, 7, 10, that is, runs of 2, 3, 2 and 3. No run
  // is empty, because cc never exceeds m.
  for (int d = 0; d <= cc; ++d) start[static_cast<size_t>(d)] = static_cast<int>(int64_t{d} * m / cc);
  // Each pixel starts from the neutral value of its operation: 0 for a sum, minus infinity for a
  // maximum.
  FReduced.assign(static_cast<size_t>(int64_t{rr} * cc), Average ? 0.0f : -std::numeric_limits<float>::infinity());
  std::vector<int> counts(Average ? FReduced.size() : 0, 0);
  for (int i = 0; i < n; ++i) {
    // Several matrix rows may fall on one result row: five rows onto two give 0, 0, 0, 1, 1.
    const int dr = static_cast<int>(int64_t{i} * rr / n);
    const float* in = src + int64_t{Window.Top + i} * stride + c0;
    if (!fromLevel) {
      MapCells(in, m, R, FMapped.data());
      in = FMapped.data();
    }
    float* out = FReduced.data() + int64_t{dr} * cc;
    for (int d = 0; d < cc; ++d) {
      const int a = start[static_cast<size_t>(d)], len = start[static_cast<size_t>(d) + 1] - a;
      if (Average) {
        double sum = 0;
        int count = 0;
        RunSum(in + a, len, sum, count);
        out[d] += static_cast<float>(sum);
        // Only cells that are numbers are counted, so NaN does not dilute the average.
        counts[static_cast<size_t>(int64_t{dr} * cc + d)] += count;
      } else {
        const float v = RunMax(in + a, len);
        out[d] = v > out[d] ? v : out[d];
      }
    }
  }
  // The division waits until all rows are added, and a pixel that received no number becomes NaN.
  if (Average)
    for (size_t k = 0; k < FReduced.size(); ++k) FReduced[k] = counts[k] ? FReduced[k] / counts[k] : NAN;
  if (rr == H && cc == W) return;
  // Enlarged axes repeat their cells (both buffers keep their memory from paint to paint).
  std::swap(FReduced, FEnlarged);
  const std::vector<float>& small = FEnlarged;
  FReduced.resize(static_cast<size_t>(int64_t{H} * W));
  for (int y = 0; y < H; ++y) {
    // Evaluated from left to right, so the division yields a whole source row before it is
    // multiplied by cc. Multiplying by cc first would land in the middle of a row.
    const float* in = small.data() + int64_t{y} * rr / H * cc;
    float* out = FReduced.data() + int64_t{y} * W;
    for (int x = 0; x < W; ++x) out[x] = in[int64_t{x} * cc / W];
  }
}

int TKalGridSeries::ColumnLevelCount() const { return static_cast<int>(FLevels.size()); }

// The order matters: the palette range is set before the cache is compared with it, and the window
// is known before the choice between reducing and drawing the cells as they are.
void TKalGridSeries::DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const {
  if (!FMatrix || FMatrix->Rows() == 0 || FMatrix->Cols() == 0) return;
  const int rows = FMatrix->Rows(), cols = FMatrix->Cols();
  // Range of the palette before drawing.
  float hi = 0, lo = 0;
  const bool anyRange = BalancedRange(hi, lo);
  if (anyRange) FPalette->UpdateRange(hi, lo);
  // Comparisons with NaN are false, so these limits leave the cells unclipped in MapCells.
  if (!anyRange) lo = hi = NAN;

  // Visible index window.
  const TAxisMap& h = HorizMap(Geometry);
  const TAxisMap& v = VertMap(Geometry);
  // Rounds to the nearest index because cells are centred on theirs. A step of 0 yields no finite
  // index and falls back to 0; the clamp keeps the later conversion to 32 bits within range.
  auto index = [](double Value, double Offset, double Step) {
    const double i = std::nearbyint((Value - Offset) / Step);
    return std::isfinite(i) ? std::clamp(i, -1e9, 1e9) : 0.0;
  };
  double c0 = index(h.Minimum(), FXOffset, FXStep), c1 = index(h.Maximum(), FXOffset, FXStep);
  double r0 = index(v.Minimum(), FYOffset, FYStep), r1 = index(v.Maximum(), FYOffset, FYStep);
  // A reversed axis or a negative step delivers the ends in the opposite order.
  if (c0 > c1) std::swap(c0, c1);
  if (r0 > r1) std::swap(r0, r1);
  if (c1 < 0 || r1 < 0 || c0 > cols - 1 || r0 > rows - 1) return;  // wholly outside the matrix
  const TRect win{static_cast<int32_t>(std::max(c0, 0.0)), static_cast<int32_t>(std::max(r0, 0.0)),
                  static_cast<int32_t>(std::min(c1, cols - 1.0)), static_cast<int32_t>(std::min(r1, rows - 1.0))};
  // Pixel edges of the window's cells.
  const double xa = h.ToPixel(std::max(MinXValue(), (win.Left - 0.5) * FXStep + FXOffset));
  const double xb = h.ToPixel(std::min(MaxXValue(), (win.Right + 0.5) * FXStep + FXOffset));
  const double ya = v.ToPixel(std::max(MinYValue(), (win.Top - 0.5) * FYStep + FYOffset));
  const double yb = v.ToPixel(std::min(MaxYValue(), (win.Bottom + 0.5) * FYStep + FYOffset));
  if (!std::isfinite(xa + xb + ya + yb)) return;
  // Image column 0 is the leftmost on the screen, image row 0 the topmost.
  const bool flipX = xb < xa, flipY = ya > yb;
  const QRectF target = QRectF(QPointF(xa, ya), QPointF(xb, yb)).normalized();

  // More cells than pixels along an axis are reduced to one per pixel (by the resampling
  // method; without resampling to the largest value, so that a one-cell-wide line stays
  // visible at any zoom). Otherwise the image holds the whole matrix when it is not too large, so that panning and
  // zooming only draw another part of it; reduced images depend on the view.
  const int pw = std::max(1, static_cast<int>(std::lround(target.width())));
  const int ph = std::max(1, static_cast<int>(std::lround(target.height())));
  // Each axis is judged by itself: 5000 columns by 20 rows on 800 by 600 pixels make an image of
  // 800 by 20 without resampling, and its rows are stretched when it is drawn.
  const int winCols = win.Right - win.Left + 1, winRows = win.Bottom - win.Top + 1;
  // A colour bar's smooth ramp is sampled instead.
  const bool reduce = FPixelResample || (!FColorBar && (winCols > pw || winRows > ph));
  const bool whole = !reduce && int64_t{rows} * cols <= kWholeImageCells;
  const TRect imgWin = whole ? TRect{0, 0, cols - 1, rows - 1} : win;
  // A reduced image fits just one target rectangle, so that becomes part of the key. An empty
  // rectangle marks an image of unreduced cells, which any zoom can use.
  const QRectF key = reduce ? target : QRectF();
  // Data, colours and method are not compared here; their changes arrive through FRebuild.
  const bool same = !FRebuild && key == FCachedRect && imgWin.Left == FCachedWindow.Left &&
                    imgWin.Right == FCachedWindow.Right && imgWin.Top == FCachedWindow.Top &&
                    imgWin.Bottom == FCachedWindow.Bottom && flipX == FCachedFlipX && flipY == FCachedFlipY &&
                    FPalette->MinValue() == FCachedMin && FPalette->MaxValue() == FCachedMax;
  if (!same) {
    FRebuild = false;
    FCachedRect = key;
    FCachedWindow = imgWin;
    FCachedFlipX = flipX;
    FCachedFlipY = flipY;
    // Taken before the resampled values may move the palette range below, since the next paint
    // compares just after setting the balanced range again.
    FCachedMin = FPalette->MinValue();
    FCachedMax = FPalette->MaxValue();
    ++FBuilds;
    const float* data = FMatrix->Values();
    int64_t stride = cols;
    int w = imgWin.Right - imgWin.Left + 1, hgt = imgWin.Bottom - imgWin.Top + 1;
    int64_t first = int64_t{imgWin.Top} * cols + imgWin.Left;
    // Reduced cells were clipped into the balanced range before they were combined.
    float renderLo = lo, renderHi = hi;
    if (reduce) {
      // Resampled: one cell per pixel (enlarged ones repeat); else reduced axes only.
      const int dw = FPixelResample ? pw : std::min(pw, winCols);
      const int dh = FPixelResample ? ph : std::min(ph, winRows);
      ReduceWindow(win, dw, dh, ReductionOf(FPixelResample, lo, hi));
      data = FReduced.data();
      stride = dw;
      first = 0;
      w = dw;
      hgt = dh;
      // Clipping again would spoil mapped values: with a range of -5 to -1 the magnitudes 1 to 5
      // would all be cut to -1.
      renderLo = -std::numeric_limits<float>::infinity();
      renderHi = std::numeric_limits<float>::infinity();
      double rlo, rhi;
      // The palette follows the resampled values.
      if (FPixelResample && anyRange && FiniteMinMax(data, int64_t{w} * hgt, rlo, rhi))
        FPalette->UpdateRange(static_cast<float>(rhi), static_cast<float>(rlo));
    }
    // Fresh pages cost more than the colouring: the image is kept while its size stays.
    if (FBitmap.size() != QSize(w, hgt)) FBitmap = QImage(w, hgt, QImage::Format_RGB32);
    for (int k = 0; k < hgt; ++k) {
      const int row = flipY ? hgt - 1 - k : k;
      const float* src = data + first + int64_t{row} * stride;
      QRgb* dst = reinterpret_cast<QRgb*>(FBitmap.scanLine(k));
      if (!flipX) RenderRow(src, w, 1, dst, renderLo, renderHi);
      else RenderRow(src + (w - 1), w, -1, dst, renderLo, renderHi);
    }
  }
  if (FBitmap.isNull()) return;
  Canvas.save();
  // Without smoothing, enlarged cells keep their sharp edges.
  Canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // A valid rectangle means the image was reduced for this very target and is drawn whole.
  if (FCachedRect.isValid()) {
    Canvas.drawImage(target, FBitmap);
  } else {
    // The visible window's part of the image.
    const int x0 = flipX ? imgWin.Right - win.Right : win.Left - imgWin.Left;
    const int y0 = flipY ? imgWin.Bottom - win.Bottom : win.Top - imgWin.Top;
    Canvas.drawImage(target, FBitmap, QRectF(x0, y0, win.Right - win.Left + 1, win.Bottom - win.Top + 1));
  }
  Canvas.restore();
}

// There can be one more row than table entries; in a custom palette that last row has no entry and
// stays blank.
int TKalGridSeries::LegendCount() const {
  if (FPixelResample) return 0;
  const int n = static_cast<int>(FPalette->Table().size());
  if (FPalette->PaletteStyle() == palCustom) return n + 1;
  return std::min(n + 1, FLegendItemsCount);
}

// Maps a legend row to a table index, highest value first, or to -1 for none. With 256 entries and
// 5 rows the indices are 255, 191, 127, 64 and 0.
int TKalGridSeries::LegendEntry(int Index) const {
  const int n = static_cast<int>(FPalette->Table().size()), L = LegendCount();
  if (n == 0 || Index < 0 || Index >= L) return -1;
  if (FPalette->PaletteStyle() == palCustom) return Index < n ? n - 1 - Index : -1;
  // The last row always shows the lowest entry; returning here also keeps a single-row legend from
  // dividing by zero below.
  if (Index == L - 1) return 0;
  return n - 1 - RoundEvenInt(Index * (double(n - 1) / (L - 1)));
}

TColor TKalGridSeries::LegendColor(int Index) const {
  const int e = LegendEntry(Index);
  return e < 0 ? 0 : FPalette->Table()[static_cast<size_t>(e)].Color;
}

std::string TKalGridSeries::LegendText(int Index) const {
  const int e = LegendEntry(Index);
  if (e < 0) return {};
  return FormatSample(FValueFormat, static_cast<TSample>(FPalette->Table()[static_cast<size_t>(e)].Value));
}

void TKalGridSeries::DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int Index, double Scale) const {
  if (LegendEntry(Index) < 0) return;
  // A width of 0 is Qt's cosmetic pen, one pixel wide under any transformation; other scales widen
  // the frame to match.
  Canvas.setPen(QPen(Qt::black, Scale == 1 ? 0 : Scale));
  Canvas.setBrush(ToQColor(LegendColor(Index)));
  Canvas.drawRect(Rect);
}

// Returns the cell under the pixel as row times columns plus column, so row 2, column 3 of a
// matrix with 10 columns is 23. Outside the matrix, without one, or without a chart it is -1.
int TKalGridSeries::Clicked(int X, int Y) const {
  if (!FMatrix || !ParentChart()) return -1;
  const TChartGeometry& g = ParentChart()->Geometry();
  // The value at the centre of the pixel.
  const double col = std::nearbyint((HorizMap(g).ToValue(X + 0.5) - FXOffset) / FXStep);
  const double row = std::nearbyint((VertMap(g).ToValue(Y + 0.5) - FYOffset) / FYStep);
  // Written as a negated test so that NaN, for which each comparison fails, is refused too.
  if (!(col >= 0 && col < FMatrix->Cols() && row >= 0 && row < FMatrix->Rows())) return -1;
  return static_cast<int>(col) + static_cast<int>(row) * FMatrix->Cols();
}

namespace {

// Saved charts name their series classes.
struct TGridSeriesClasses {
  // The class stays registered from the construction of the static object below until its
  // destruction at exit.
  TGridSeriesClasses() { RegisterClasses({&TKalGridSeries::StaticClass()}); }
  ~TGridSeriesClasses() { UnRegisterClasses({&TKalGridSeries::StaticClass()}); }
} GridSeriesClasses;

}  // namespace

}  // namespace kalvo
