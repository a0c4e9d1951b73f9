/*
 * Lets the user put marks on a signal in a signal chart and previews the mark a click would set.
 * The marks are stored in the signal itself; the tool mirrors them into its mark series and keeps
 * the records it drew in FShownMarks. Mouse moves and redraws compute FCurrent, the candidate
 * point under the cursor according to the mark mode, and a click then adds that point or removes
 * the mark already there.
 */
#include "visual/chart/tools/SignalMarkTool.h"

#include <algorithm>
#include <cmath>

#include "numeric/KalMath.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/rtl/FloatFormat.h"
#include "signal/utils/FrequencyUtils.h"
#include "visual/chart/Chart.h"

namespace kalvo {

void TSignalMarkTool::DeclareProperties(TPropertyBuilder<TSignalMarkTool>& P) {
  P.String("AmpltFormat", &TSignalMarkTool::AmpltFormat, &TSignalMarkTool::SetAmpltFormat);
  P.String("TimeFormat", &TSignalMarkTool::TimeFormat, &TSignalMarkTool::SetTimeFormat);
  P.Enum("MarkMode", &TSignalMarkTool::MarkMode, &TSignalMarkTool::SetMarkMode);
}

// The parent is cleared before the error is raised, so a refused chart does not leave the tool
// attached to its former one. A null Value passes through and detaches normally.
void TSignalMarkTool::SetParentComponent(TComponent* Value) {
  if (Value && !dynamic_cast<TSignalChart*>(Value)) {
    SetParentChart(nullptr);
    RaiseKalvoError("TSignalChart type required!");
  }
  TCursorMarkTool::SetParentComponent(Value);
}

void TSignalMarkTool::SetAmpltFormat(const std::string& Value) {
  if (Value == FAmpltFormat) return;
  FAmpltFormat = Value;
  if (ParentChart()) ParentChart()->Invalidate();
}

void TSignalMarkTool::SetTimeFormat(const std::string& Value) {
  if (Value == FTimeFormat) return;
  FTimeFormat = Value;
  if (ParentChart()) ParentChart()->Invalidate();
}

// Finds the chart item that draws the tool's series and returns its source. The result is null
// without a signal chart or series, when no item matches, or when the source is not a TSignal, so
// callers test it.
TSignal* TSignalMarkTool::GetSignal() const {
  auto* chart = dynamic_cast<TSignalChart*>(ParentChart());
  if (!chart || !Series()) return nullptr;
  TSignalTeeCollection* items = chart->GetSignals();
  for (int i = 0; i < items->Count(); ++i)
    if (items->GetItem(i)->Series() == Series()) return dynamic_cast<TSignal*>(items->GetItem(i)->Source());
  return nullptr;
}

// Counts the marks of the signal, which can exceed those drawn when AddMarkPoint turns some down.
int TSignalMarkTool::MarkCount() const {
  const TSignal* s = GetSignal();
  return s ? s->Marks().Count() : 0;
}

void TSignalMarkTool::ClearMarks() {
  if (TSignal* s = GetSignal()) s->Marks().Clear();
  TCursorMarkTool::ClearMarks();
}

// Rebuilds the mark series from the signal's marks, which are sorted in place first. The rebuild
// is skipped when these marks are already on show, as BeforeDraw calls this for each drawing.
void TSignalMarkTool::ShowMarks(TSignal& Signal) {
  if (!MarkSeries() || !Series()) return;
  Signal.Marks().SortByTime();
  if (AlreadyShown(Signal.Marks())) return;
  MarkSeries()->SetVertAxis(Series()->VertAxis());
  MarkSeries()->Clear();
  FShownMarks.Clear();
  for (int i = 0; i < Signal.Marks().Count(); ++i) {
    const TMarkRecord& m = *Signal.Marks().GetItems(i);
    // Recorded only when a point was really added, so that index i of FShownMarks stays the index
    // of the drawn point that GetMarkText is asked about.
    if (AddMarkPoint(m.Time, m.Amplt, TwoLineLabel(i, FormatFloat(FTimeFormat, m.Time)))) FShownMarks.Add(m);
  }
  ApplyTitlePrefix(FShownMarks.Count() > 0);
}

// Reduces a complex signal to the part the chart displays, so searches run on the curve the user
// sees. The choice of part must match ValueAt.
void TSignalMarkTool::RealData(const TSignal& Signal, TVec& Dst) const {
  const TVec& d = *Signal.Data();
  if (!d.Complex()) {
    Dst.Copy(d);
    return;
  }
  const auto* chart = dynamic_cast<const TSignalChart*>(ParentChart());
  switch (chart ? chart->ComplexSignalPart() : cspReal) {
    case cspImaginary: Dst.ImagPart(d); break;
    case cspMagnitude: Dst.Mag(d); break;
    default: Dst.RealPart(d); break;
  }
}

double TSignalMarkTool::ValueAt(const TSignal& Signal, int K) const {
  const TVec& d = *Signal.Data();
  if (!d.Complex()) return d.Values()[K];
  // Complex samples are stored as interleaved pairs: K = 3 reads elements 6 and 7. The magnitude
  // of 3 and 4 is 5.
  const TSample re = d.Values()[2 * K], im = d.Values()[2 * K + 1];
  const auto* chart = dynamic_cast<const TSignalChart*>(ParentChart());
  switch (chart ? chart->ComplexSignalPart() : cspReal) {
    case cspImaginary: return im;
    case cspMagnitude: return std::sqrt(double(re) * re + double(im) * im);
    default: return re;
  }
}

// Starts from the local extremum near K, then lets a better sample in a window of about three
// screen pixels replace it, because many samples can share a pixel. The signal must not be empty,
// or the clamp below would have its bounds reversed.
int TSignalMarkTool::FindExtremumNear(const TSignal& Signal, int K, bool Maximum) const {
  TKalvoTemp<TVec> data;
  RealData(Signal, *data);
  const int len = data->Length();
  const double dt = Signal.Dt();
  const TAxisMap& h = Series()->HorizMap(ParentChart()->Geometry());
  const double visible = dt > 0 ? std::nearbyint(std::abs(h.Maximum() - h.Minimum()) / dt) : 0;
  // With 10000 visible samples on 800 pixels this is 12, so half is 18 and the window holds 36
  // samples from K − 18. When zoomed in to less than one sample per pixel it is 0: a maximum then
  // relies on the local search alone, while a minimum still gets a small window.
  double perPixel = h.Length() > 0 ? std::trunc(visible / h.Length()) : 0;
  if (!Maximum) perPixel = std::max(perPixel, 1.0);
  const int half = static_cast<int>(std::nearbyint(1.5 * perPixel));
  const int start = std::clamp(K - half, 0, len - 1);
  const int count = std::min(2 * half, len - start);
  int32_t k = K;
  if (Maximum)
    LocalMaximumNear(*data, k);
  else
    LocalMinimumNear(*data, k);
  if (count > 0) {
    const TSample* a = data->Values();
    const TSample* best = Maximum ? std::max_element(a + start, a + start + count)
                                  : std::min_element(a + start, a + start + count);
    // The comparison is strict, so on a tie the locally found extremum is kept.
    if (Maximum ? a[k] < *best : a[k] > *best) k = static_cast<int32_t>(best - a);
  }
  return k;
}

int TSignalMarkTool::FindMaximumNear(const TSignal& Signal, int K) const { return FindExtremumNear(Signal, K, true); }
int TSignalMarkTool::FindMinimumNear(const TSignal& Signal, int K) const { return FindExtremumNear(Signal, K, false); }

void TSignalMarkTool::UpdatePreview(TSignal& Signal) {
  double t;
  if (!MouseValue(t)) t = Signal.StartTime();
  t = std::max(t, 0.0);
  const int len = Signal.Length();
  const double dt = Signal.Dt(), start = Signal.StartTime();
  // Nearest sample, clamped to the signal: start 2, dt 0.5 and t 3.3 give 2.6, hence sample 3 at
  // time 3.5. Length must be at least 1.
  int k = static_cast<int>(std::nearbyint(std::clamp(dt > 0 ? (t - start) / dt : 0.0, 0.0, double(len - 1))));
  switch (FMarkMode) {
    case tmMaximum: k = FindMaximumNear(Signal, k); break;
    case tmMinimum: k = FindMinimumNear(Signal, k); break;
    case tmZeroCrossing: {
      TKalvoTemp<TVec> data;
      RealData(Signal, *data);
      // x is a sample position rather than an index, so it may fall between samples: 2.25 with dt
      // 0.5 and start 2 is time 3.125. A single sample has no crossing, and the amplitude stays 0.
      TSample x = static_cast<TSample>(k), v = 0;
      if (len >= 2) FindZeroCrossing(*data, x, v, true);
      FCurrent.Time = static_cast<TSample>(x * dt + start);
      FCurrent.Amplt = v;
      break;
    }
    default: break;
  }
  if (FMarkMode != tmZeroCrossing) {
    FCurrent.Time = static_cast<TSample>(k * dt + start);
    FCurrent.Amplt = static_cast<TSample>(ValueAt(Signal, k));
  }
  std::vector<TPreviewPoint> points;
  bool marked = false;
  // No preview is drawn over an existing mark, but FCurrent keeps its time, which is how a click
  // finds the mark to remove.
  for (int i = 0; i < MarkSeries()->Count(); ++i) marked = marked || MarkSeries()->View().X(i) == FCurrent.Time;
  if (FCurrent.Time >= Signal.StartTime() && FCurrent.Time <= Signal.StopTime() && !marked &&
      std::isfinite(FCurrent.Amplt))
    points.push_back({FCurrent.Time, FCurrent.Amplt, FormatFloat(FTimeFormat, FCurrent.Time),
                      FormatSample(FAmpltFormat, FCurrent.Amplt)});
  SetPreview(std::move(points));
}

void TSignalMarkTool::MouseMove(const TChartMouse&) {
  TSignal* s = GetSignal();
  if (!s || s->Length() == 0) return;
  UpdatePreview(*s);
}

// Marks are shown before the preview is computed, since UpdatePreview looks for an existing mark
// in the mark series. The preview is recomputed here because the data or axis range may have
// changed while the mouse stood still.
void TSignalMarkTool::BeforeDraw() {
  TSignal* s = GetSignal();
  if (!s || s->Length() == 0) return;
  ShowMarks(*s);
  if (CursorActive() && HasMouse()) UpdatePreview(*s);
}

void TSignalMarkTool::MouseUp(const TChartMouse& Mouse) {
  if (Mouse.Button != Qt::LeftButton || !CursorActive()) return;
  if (Mouse.DoubleClick) {
    if (DoubleClickClear()) ClearMarks();
    return;
  }
  TSignal* s = GetSignal();
  if (!s || s->Length() == 0) return;
  // Uses the point from the last UpdatePreview, not the position of the release. Exact equality
  // works because a mark's time was stored from FCurrent, so pointing at the same sample yields
  // the same value.
  const TSample t = FCurrent.Time;
  int found = -1;
  for (int i = 0; i < s->Marks().Count(); ++i)
    if (s->Marks().GetItems(i)->Time == t) found = i;
  if (found >= 0)
    s->Marks().Delete(found);
  else if (t >= s->StartTime() && t <= s->StopTime())
    s->Marks().Add(FCurrent);
  ShowMarks(*s);
}

// Supplies the amplitude text for a drawn mark; the time was put into its label by ShowMarks. An
// index outside the drawn marks leaves Text unchanged.
void TSignalMarkTool::GetMarkText(int ValueIndex, std::string& Text) {
  if (ValueIndex >= 0 && ValueIndex < FShownMarks.Count())
    Text = FormatSample(FAmpltFormat, FShownMarks.GetItems(ValueIndex)->Amplt);
}

namespace {

struct TSignalMarkToolClasses {
  TSignalMarkToolClasses() { RegisterClasses({&TSignalMarkTool::StaticClass()}); }
  ~TSignalMarkToolClasses() { UnRegisterClasses({&TSignalMarkTool::StaticClass()}); }
} SignalMarkToolClasses;

}  // namespace

}  // namespace kalvo
