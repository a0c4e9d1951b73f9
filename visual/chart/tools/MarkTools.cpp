/*
 * Lets the user mark spectrum peaks with the mouse, keeping each mark in the spectrum's own list
 * and copying that list into a chart series for display. A movement turns the mouse pixel into a
 * frequency, looks for a peak near it and fills the overlay preview together with FCurrent; a
 * click then commits from FCurrent, so a movement has to come before it. Before each layout the
 * spectrum's marks are compared with the last copy shown, and the series is refilled only when
 * they differ. FPending carries the first frequency of the two-click modes from one click to the
 * next, negative meaning none. The base class handles series links, axis settings and mouse
 * dispatch, while the derived class knows the spectrum.
 */
#include "visual/chart/tools/MarkTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <QPainter>

#include "numeric/KalMath.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/rtl/FloatFormat.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "signal/utils/FrequencyUtils.h"
#include "visual/chart/Chart.h"
#include "visual/chart/series/SignalSeries.h"

namespace kalvo {

// ---------------------------------------------------------------- TCursorMarkTool

TCursorMarkTool::TCursorMarkTool(TComponent* AOwner) : TChartTool(AOwner) { FShownMarks.SetSortOrder(0); }

// The mark series goes first because its text callback captures this tool and must not outlive it.
// The order also matters when both pointers name the same series: the first call then leaves the
// shared free notification in place and the second removes it.
TCursorMarkTool::~TCursorMarkTool() {
  SetMarkSeries(nullptr);
  SetSeries(nullptr);
}

void TCursorMarkTool::DeclareProperties(TPropertyBuilder<TCursorMarkTool>& P) {
  P.Bool("CursorActive", &TCursorMarkTool::CursorActive, &TCursorMarkTool::SetCursorActive);
  P.Component("MarkSeries", &TCursorMarkTool::MarkSeries,
              [](TCursorMarkTool& T, TChartSeries* V) { T.SetMarkSeries(V); });
  P.Bool("DoubleClickClear", &TCursorMarkTool::DoubleClickClear, &TCursorMarkTool::SetDoubleClickClear);
  P.Component("Series", &TCursorMarkTool::Series, &TCursorMarkTool::SetSeries);
}

// The free notification is kept when the old series also serves as the mark series, because one
// registration covers both roles and the tool must still hear of its removal.
void TCursorMarkTool::SetSeries(TChartSeries* Value) {
  if (Value == FSeries) return;
  if (FSeries && FSeries != FMarkSeries) FSeries->RemoveFreeNotification(this);
  FSeries = Value;
  if (FSeries) FSeries->FreeNotification(this);
  if (ParentChart()) ParentChart()->Invalidate();
}

// Detaches the callback from the old series before connecting the new one, so at most one series
// asks this tool for texts. A null Value just disconnects.
void TCursorMarkTool::SetMarkSeries(TChartSeries* Value) {
  if (Value == FMarkSeries) return;
  if (FMarkSeries) {
    FMarkSeries->OnGetMarkText = nullptr;
    if (FMarkSeries != FSeries) FMarkSeries->RemoveFreeNotification(this);
  }
  FMarkSeries = Value;
  // The new series does not hold the marks yet; without this, AlreadyShown could report them as
  // present and the series would stay empty.
  FShownValid = false;
  if (FMarkSeries) {
    FMarkSeries->OnGetMarkText = [this](int ValueIndex, std::string& Text) { GetMarkText(ValueIndex, Text); };
    FMarkSeries->FreeNotification(this);
  }
}

// Clears whichever pointers name the departing component. The two tests are independent because
// one series may fill both roles. The preview goes too, since its points are placed with the axes
// of the marked series.
void TCursorMarkTool::Notification(TComponent* AComponent, TOperation Operation) {
  TChartTool::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The series is going: forget it without touching it further.
  if (AComponent == FMarkSeries) {
    FMarkSeries = nullptr;
    SetPreview({});
  }
  if (AComponent == FSeries) {
    FSeries = nullptr;
    SetPreview({});
  }
}

// Remembers the axis settings that cursor mode overrides. The flags are stored as integers so that
// -1 can stand for "never saved".
void TCursorMarkTool::SaveAxes() {
  TChart* chart = ParentChart();
  if (!chart) return;
  FSavedSeparation = chart->BottomAxis().LabelsSeparation();
  FSavedBottomGrid = chart->BottomAxis().GridVisible();
  FSavedLeftGrid = chart->LeftAxis().GridVisible();
  FSavedMinorTicks = chart->BottomAxis().MinorTickVisible();
}

// Does nothing while the component still has marks, so their labels and grid lines keep the
// cursor-mode look. Settings never saved fall back to a separation of 10 and to visible grids and
// ticks, because -1 differs from 0.
void TCursorMarkTool::RestoreAxes() {
  TChart* chart = ParentChart();
  if (!chart || MarkCount() != 0) return;
  chart->BottomAxis().SetLabelsSeparation(FSavedSeparation >= 0 ? FSavedSeparation : 10);
  chart->BottomAxis().SetGridVisible(FSavedBottomGrid != 0);
  chart->LeftAxis().SetGridVisible(FSavedLeftGrid != 0);
  chart->BottomAxis().SetMinorTickVisible(FSavedMinorTicks != 0);
}

// Switching on saves the axis settings and overrides them; switching off puts them back if no
// marks remain. The axis part needs both a marked series and a chart, otherwise only the flag
// changes.
void TCursorMarkTool::SetCursorActive(bool Value) {
  if (Value != FCursorActive) {
    FCursorActive = Value;
    if (ParentChart()) ParentChart()->Invalidate();
    if (FSeries && ParentChart()) {
      if (Value) {
        // With marks already shown the axes may still carry the cursor-mode settings, and saving
        // those would lose the ones to return to.
        if (FShownMarks.Count() == 0) SaveAxes();
        // Cursor mode: every mark label shown, a grid line at each, none across.
        ParentChart()->BottomAxis().SetLabelsSeparation(0);
        ParentChart()->BottomAxis().SetGridVisible(true);
        ParentChart()->LeftAxis().SetGridVisible(false);
        ParentChart()->BottomAxis().SetMinorTickVisible(false);
        if (FMarkSeries) FMarkSeries->SetActive(true);
      } else {
        RestoreAxes();
      }
    }
  }
  // Stands outside the change test, so a call with false empties the mark series even when the
  // cursor was already off. Only the shown copies go; the component's own list is left alone, and
  // the cleared flag makes the next ShowMarks copy it again.
  if (FMarkSeries && !FCursorActive) {
    FShownValid = false;
    FMarkSeries->Clear();
    FShownMarks.Clear();
    SetPreview({});
    RestoreAxes();
  }
}

// Touches only what is displayed. A derived tool empties its component's list first and then calls
// this, as TSpectrumMarkTool does.
void TCursorMarkTool::ClearMarks() {
  FShownValid = false;
  if (FMarkSeries) FMarkSeries->Clear();
  FShownMarks.Clear();
  SetPreview({});
  ApplyTitlePrefix(false);
}

// Alternating lines keep neighbouring labels from running into each other: index 0 with "10.00"
// stays as it is, index 1 with "20.00" becomes "\r20.00".
std::string TCursorMarkTool::TwoLineLabel(int Index, const std::string& Text) {
  return Index % 2 == 1 ? "\r" + Text : Text;
}

// Can be called repeatedly: the leading break is added only when absent and removed only when
// present, so the title never collects several. Axes without a title, or with a label style other
// than talAuto, are left as they are.
void TCursorMarkTool::ApplyTitlePrefix(bool Marks) {
  TChartAxis* axis = FSeries ? FSeries->GetHorizAxis() : nullptr;
  if (!axis || axis->Title().empty() || axis->LabelStyle() != talAuto) return;
  const std::string& t = axis->Title();
  const bool has = t.front() == '\r';
  if (Marks && !has) axis->SetTitle("\r" + t);
  if (!Marks && has) axis->SetTitle(t.substr(1));
}

// Appends straight to the value lists of the series, so every parallel list must grow to the same
// length before DataChanged is called. With Count at 2, the point goes to index 2 and both counts
// become 3. On false nothing was added, which ShowMarks detects through the series' count.
bool TCursorMarkTool::AddMarkPoint(double X, double Y, const std::string& Label) {
  ClearFPUExceptions();
  if (!FMarkSeries || !std::isfinite(X) || !std::isfinite(Y)) return false;
  if (auto* stems = dynamic_cast<TSignalDiscreteSeries*>(FMarkSeries)) stems->SetForcedDepth(0);
  TChartValueList& xs = FMarkSeries->XValues();
  TChartValueList& ys = FMarkSeries->YValues();
  const auto n = static_cast<size_t>(std::max(xs.Count, 0));
  xs.Value.resize(n + 1);
  ys.Value.resize(n + 1);
  xs.Value[n] = X;
  ys.Value[n] = Y;
  xs.Count = ys.Count = static_cast<int>(n + 1);
  FMarkSeries->Labels().resize(n + 1);
  FMarkSeries->Labels()[n] = Label;
  // An empty colour list means no point has its own colour, so it stays empty; a list in use must
  // gain an entry to stay aligned with the points.
  if (!FMarkSeries->ValueColor().empty()) {
    FMarkSeries->ValueColor().resize(n + 1, clDefault);
    FMarkSeries->ValueColor()[n] = clDefault;
  }
  FMarkSeries->DataChanged();
  return true;
}

// Half a pixel is added to read the axis at the middle of the pixel rather than at its left edge.
// X may have been overwritten even when the result is false, so callers must test the result.
bool TCursorMarkTool::MouseValue(double& X) const {
  if (!FHasMouse || !ParentChart() || !FSeries) return false;
  X = FSeries->HorizMap(ParentChart()->Geometry()).ToValue(FMouseAt.x() + 0.5);
  return std::isfinite(X);
}

QRect TCursorMarkTool::PreviewRect() const {
  if (!ParentChart()) return {};
  // Stems reach from the bottom of the plot, labels stand beside the markers: the plot and a
  // margin around it.
  return ParentChart()->ChartRect().adjusted(-8, -24, 64, 8);
}

// An empty list erases the preview. Only a change from empty to empty skips the repaint. The
// repainted area does not depend on the points, so one request covers both the old preview and the
// new one.
void TCursorMarkTool::SetPreview(std::vector<TPreviewPoint> Points) {
  if (Points.empty() && FPreview.empty()) return;
  FPreview = std::move(Points);
  if (ParentChart()) ParentChart()->InvalidateOverlay(PreviewRect());
}

// The mark series follows the axes of the marked series, so a mark lands on the data it belongs
// to. BeforeDraw comes last because it fills the series, and doing that before layout lets the
// layout take the new points into account.
void TCursorMarkTool::ChartBeforeLayout() {
  TChart* chart = ParentChart();
  if (!chart || !FMarkSeries || !FSeries) return;
  FMarkSeries->SetHorizAxis(FSeries->HorizAxis());
  FMarkSeries->SetVertAxis(FSeries->VertAxis());
  // Drawn last, on top of the data.
  if (FMarkSeries->ParentChart() == chart && chart->Series(chart->SeriesCount() - 1) != FMarkSeries) {
    chart->RemoveSeries(FMarkSeries);
    chart->AddSeries(FMarkSeries);
  }
  BeforeDraw();
}

// Draws a dotted stem from the plot's bottom edge, a square marker and the text for each point.
// The marker is 6 units wide times the geometry's scale. The painter's state is saved and restored
// so that the clip, pen and brush do not reach whatever is drawn next.
void TCursorMarkTool::ChartDrawOverlay(QPainter& Canvas, const TChartGeometry& Geometry) {
  if (FPreview.empty() || !FSeries) return;
  const TAxisMap& h = FSeries->HorizMap(Geometry);
  const TAxisMap& v = FSeries->VertMap(Geometry);
  const QRectF clip = Geometry.ClipRect();
  const QColor color = FMarkSeries ? ToQColor(FMarkSeries->SeriesColor()) : QColor(Qt::red);
  Canvas.save();
  Canvas.setClipRect(clip);
  const double r = 3 * Geometry.Scale;
  for (const TPreviewPoint& p : FPreview) {
    const QPointF at(h.ToPixel(p.X), v.ToPixel(p.Y));
    // A value the axis cannot map gives a pixel that is not finite; that point is skipped and the
    // rest are still drawn.
    if (!std::isfinite(at.x()) || !std::isfinite(at.y())) continue;
    Canvas.setPen(QPen(color, Geometry.PenWidth(), Qt::DotLine));
    Canvas.drawLine(QPointF(at.x(), Geometry.Plot.bottom() + 0.5), at);
    Canvas.setPen(QPen(Qt::black, Geometry.PenWidth()));
    Canvas.setBrush(color);
    Canvas.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
    if (!p.Text.empty()) Canvas.drawText(at + QPointF(r + 2, -r - 2), QString::fromStdString(p.Text));
  }
  Canvas.restore();
}

void TCursorMarkTool::MouseDown(const TChartMouse& Mouse) { FPressAt = QPoint(Mouse.X, Mouse.Y); }

// Needs both series and a chart; without them no event reaches the handlers, and not even the
// press position is recorded.
bool TCursorMarkTool::ChartMouse(const TChartMouse& Mouse) {
  if (!FMarkSeries || !FSeries || !ParentChart()) return false;
  switch (Mouse.Event) {
    case cmeDown: MouseDown(Mouse); break;
    case cmeMove:
      // Held buttons zoom or pan: no preview then.
      if (Mouse.Buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) break;
      if (!FCursorActive) break;
      // Must precede MouseMove, whose preview reads this stored position through MouseValue.
      SetMouseAt(Mouse.X, Mouse.Y);
      if (ParentChart()->ChartRect().contains(Mouse.X, Mouse.Y)) ParentChart()->SetToolCursor(Qt::CrossCursor);
      MouseMove(Mouse);
      break;
    case cmeUp:
      // A release even one pixel away from the press counts as a drag and marks nothing.
      if (QPoint(Mouse.X, Mouse.Y) == FPressAt) MouseUp(Mouse);
      break;
    default: break;
  }
  // The chart still zooms and pans with drags.
  return false;
}

// ---------------------------------------------------------------- TSpectrumMarkTool

TSpectrumMarkTool::TSpectrumMarkTool(TComponent* AOwner) : TCursorMarkTool(AOwner) {}

// Removes this tool's free notifications from the limit series; the base destructor then releases
// the marked series and the mark series.
TSpectrumMarkTool::~TSpectrumMarkTool() {
  SetUpperLimitSeries(nullptr);
  SetLowerLimitSeries(nullptr);
}

void TSpectrumMarkTool::DeclareProperties(TPropertyBuilder<TSpectrumMarkTool>& P) {
  P.Bool("PeakFilterMode", &TSpectrumMarkTool::PeakFilterMode, &TSpectrumMarkTool::SetPeakFilterMode);
  P.Enum("MarkMode", &TSpectrumMarkTool::MarkMode, &TSpectrumMarkTool::SetMarkMode);
  P.Enum("MarkType", &TSpectrumMarkTool::MarkType, &TSpectrumMarkTool::SetMarkType);
  P.String("AmpltFormat", &TSpectrumMarkTool::AmpltFormat, &TSpectrumMarkTool::SetAmpltFormat);
  P.String("PhaseFormat", &TSpectrumMarkTool::PhaseFormat, &TSpectrumMarkTool::SetPhaseFormat);
  P.String("FreqFormat", &TSpectrumMarkTool::FreqFormat, &TSpectrumMarkTool::SetFreqFormat);
  P.Bool("LabelHeaders", &TSpectrumMarkTool::LabelHeaders, &TSpectrumMarkTool::SetLabelHeaders);
  P.Bool("PeakZoomBand", &TSpectrumMarkTool::PeakZoomBand, &TSpectrumMarkTool::SetPeakZoomBand);
  P.Component("LowerLimitSeries", &TSpectrumMarkTool::LowerLimitSeries, &TSpectrumMarkTool::SetLowerLimitSeries);
  P.Component("UpperLimitSeries", &TSpectrumMarkTool::UpperLimitSeries, &TSpectrumMarkTool::SetUpperLimitSeries);
  P.Bool("ConfMarksOnly", &TSpectrumMarkTool::ConfMarksOnly, &TSpectrumMarkTool::SetConfMarksOnly, false);
}

// A chart of the wrong kind first detaches the tool and then throws, so after the exception it
// belongs to no chart rather than to its previous one. Null is accepted and passed on.
void TSpectrumMarkTool::SetParentComponent(TComponent* Value) {
  if (Value && !dynamic_cast<TSpectrumChart*>(Value)) {
    SetParentChart(nullptr);
    throw Exception("TSpectrumChart type required!");
  }
  TCursorMarkTool::SetParentComponent(Value);
}

namespace {

void RepaintChart(TChartTool& Tool) {
  if (Tool.ParentChart()) Tool.ParentChart()->Invalidate();
}

// An equal value causes no repaint. A repaint is enough for the texts built by MarkText, since the
// mark series asks for them through GetMarkText.
template <class T> void StoreAndRepaint(TChartTool& Tool, T& Field, const T& Value) {
  if (Field == Value) return;
  Field = Value;
  RepaintChart(Tool);
}

}  // namespace

void TSpectrumMarkTool::SetMarkMode(TSpectrumMarkMode Value) { StoreAndRepaint(*this, FMarkMode, Value); }
void TSpectrumMarkTool::SetMarkType(TSpectrumMarkType Value) { StoreAndRepaint(*this, FMarkType, Value); }
void TSpectrumMarkTool::SetAmpltFormat(const std::string& Value) { StoreAndRepaint(*this, FAmpltFormat, Value); }
void TSpectrumMarkTool::SetPhaseFormat(const std::string& Value) { StoreAndRepaint(*this, FPhaseFormat, Value); }
void TSpectrumMarkTool::SetFreqFormat(const std::string& Value) { StoreAndRepaint(*this, FFreqFormat, Value); }
void TSpectrumMarkTool::SetLabelHeaders(bool Value) { StoreAndRepaint(*this, FLabelHeaders, Value); }

// The free notification lets Notification null the pointer when the series is destroyed elsewhere.
void TSpectrumMarkTool::SetUpperLimitSeries(TChartSeries* Value) {
  if (FUpperLimit == Value) return;
  if (FUpperLimit) FUpperLimit->RemoveFreeNotification(this);
  FUpperLimit = Value;
  if (Value) Value->FreeNotification(this);
}

void TSpectrumMarkTool::SetLowerLimitSeries(TChartSeries* Value) {
  if (FLowerLimit == Value) return;
  if (FLowerLimit) FLowerLimit->RemoveFreeNotification(this);
  FLowerLimit = Value;
  if (Value) Value->FreeNotification(this);
}

void TSpectrumMarkTool::Notification(TComponent* AComponent, TOperation Operation) {
  TCursorMarkTool::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FUpperLimit) FUpperLimit = nullptr;
  if (AComponent == FLowerLimit) FLowerLimit = nullptr;
}

// Searches the chart's items on every call instead of caching, so the result follows changes to
// the items. The first item showing the series decides: if its source is not a spectrum, the
// result is null and later items are not tried.
TSpectrum* TSpectrumMarkTool::GetSpectrum() const {
  auto* chart = dynamic_cast<TSpectrumChart*>(ParentChart());
  if (!chart || !Series()) return nullptr;
  TSpectrumTeeCollection* items = chart->GetSpectrums();
  for (int i = 0; i < items->Count(); ++i) {
    TSpectrumTeeItem* item = items->GetItem(i);
    if (item->Series() == Series()) return dynamic_cast<TSpectrum*>(item->Source());
  }
  return nullptr;
}

// Counts the spectrum's own marks, not the shown ones. RestoreAxes relies on this to decide
// whether the axes may go back to their saved settings.
int TSpectrumMarkTool::MarkCount() const {
  const TSpectrum* s = GetSpectrum();
  return s ? s->Marks().Count() : 0;
}

// Also drops a half-finished two-click mark, so the next click starts a new pair.
void TSpectrumMarkTool::ClearMarks() {
  if (TSpectrum* s = GetSpectrum()) s->Marks().Clear();
  FPending = -1;
  TCursorMarkTool::ClearMarks();
}

namespace {

// Order matters, so both lists must be sorted alike. A difference in bytes that means nothing,
// such as 0 against -0, costs only an unneeded refill.
bool SameMarks(const TMarkList& A, const TMarkList& B) {
  if (A.Count() != B.Count()) return false;
  for (int i = 0; i < A.Count(); ++i) {
    // Bit for bit: a NaN amplitude equals itself here.
    if (std::memcmp(A.GetItems(i), B.GetItems(i), sizeof(TMarkRecord)) != 0) return false;
  }
  return true;
}

}  // namespace

// A false result has already stored Marks as the new reference, so the caller must refill the
// series at once; otherwise the next call would claim they are shown.
bool TCursorMarkTool::AlreadyShown(const TMarkList& Marks) {
  if (FShownValid && SameMarks(Marks, FShownSource)) return true;
  FShownSource.CopyFrom(Marks);
  FShownValid = true;
  return false;
}

namespace {

bool PhaseShown(const TChart* Chart) {
  const auto* c = dynamic_cast<const TSpectrumChart*>(Chart);
  return c && c->SpectrumPart() == sppPhase;
}

}  // namespace

// Sorting comes first, so the comparison does not depend on the order in which marks were made. It
// reorders the spectrum's own list, and an index taken before this call may then name another
// mark.
void TSpectrumMarkTool::ShowMarks(TSpectrum& Spectrum) {
  if (!MarkSeries() || !Series()) return;
  Spectrum.Marks().SortByFreq();
  if (AlreadyShown(Spectrum.Marks())) return;
  MarkSeries()->Clear();
  FShownMarks.Clear();
  const bool phase = PhaseShown(ParentChart());
  for (int i = 0; i < Spectrum.Marks().Count(); ++i) {
    const TMarkRecord& m = *Spectrum.Marks().GetItems(i);
    AddMarkPoint(m.Freq, phase ? m.Phase : m.Amplt, TwoLineLabel(i, FormatFloat(FFreqFormat, m.Freq)));
    // The shown list follows the series point for point: a mark it refuses is not listed.
    if (MarkSeries()->Count() > FShownMarks.Count()) FShownMarks.Add(m);
  }
  ApplyTitlePrefix(FShownMarks.Count() > 0);
}

// The stored frequency is held within the band: with a start of 0 and a bandwidth of 500, a
// request for 620 gives a mark at 500. An analyzer on a logarithmic scale is read through
// SpectrumValueAt, other spectra through AmpltAt.
TMarkRecord TSpectrumMarkTool::MarkAt(TSpectrum& Spectrum, double Freq) const {
  TMarkRecord m;
  const double lo = Spectrum.StartFrequency(), hi = lo + Spectrum.BandWidth();
  m.Freq = static_cast<TSample>(std::clamp(Freq, lo, hi));
  auto* analyzer = dynamic_cast<TSpectrumAnalyzer*>(&Spectrum);
  m.Amplt = analyzer && analyzer->Logarithmic() ? SpectrumValueAt(*analyzer, static_cast<TSample>(Freq))
                                                : Spectrum.AmpltAt(static_cast<TSample>(Freq));
  m.Phase = Spectrum.PhaseAt(static_cast<TSample>(Freq));
  return m;
}

// Starts from the bin under F and takes the highest bin of a window that widens as the view zooms
// out, so a peak can be hit although one pixel spans several bins. The spectrum must not be empty;
// callers return early when its length is 0.
int TSpectrumMarkTool::PeakNear(TSpectrum& Spectrum, double F) const {
  const TVec& amplt = *Spectrum.Amplt();
  const int len = amplt.Length();
  const double hz = Spectrum.HzRes();
  double kk = hz > 0 ? std::trunc((F - Spectrum.StartFrequency()) / hz) : 1;
  // An infinite or NaN quotient must be replaced before the conversion to an integer, which is
  // undefined for such values.
  if (!std::isfinite(kk)) kk = 1;
  int32_t k = static_cast<int32_t>(std::clamp(kk, 1.0, double(std::max(len - 1, 1))));
  // Applies to a spectrum of one bin: the clamp above yields 1, which is past the end, and this
  // brings it back to 0.
  if (k >= len) k = len - 1;
  // The search window: one and a half pixels' worth of bins on either side.
  const TAxisMap& h = Series()->HorizMap(ParentChart()->Geometry());
  // For an axis spanning 1000 with a bin width of 0.5 over 400 pixels, there are 2000 bins, 5 per
  // pixel, and 7.5 rounds to a half width of 8. From k = 300 the window covers bins 292 to 307.
  // Zoomed in to less than one bin per pixel, the half width is 0 and the window is not searched.
  const double bins = hz > 0 ? std::nearbyint(std::abs(h.Maximum() - h.Minimum()) / hz) : 0;
  const double perPixel = h.Length() > 0 ? std::trunc(bins / h.Length()) : 0;
  const int half = static_cast<int>(std::nearbyint(1.5 * perPixel));
  const int start = std::clamp(k - half, 0, len - 1);
  const int count = std::min(2 * half, len - start);
  LocalMaximumNear(amplt, k);
  if (count > 0) {
    const TSample* a = amplt.Values();
    const TSample* best = std::max_element(a + start, a + start + count);
    // The window's maximum replaces k only when strictly higher, so on equal heights the bin found
    // by LocalMaximumNear stays.
    if (a[k] < *best) k = static_cast<int32_t>(best - a);
  }
  return k;
}

// A chart showing phase overrides the mark type and gives the bare phase. With headers on,
// mtAmpltPhase gives an "A=" line above a "P=" line, while amplitude alone carries no header.
std::string TSpectrumMarkTool::MarkText(const TMarkRecord& Mark) const {
  if (PhaseShown(ParentChart())) return FormatFloat(FPhaseFormat, Mark.Phase);
  const std::string a = FLabelHeaders ? "A=" : "", p = FLabelHeaders ? "P=" : "";
  switch (FMarkType) {
    case mtPhase: return p + FormatFloat(FPhaseFormat, Mark.Phase);
    case mtAmpltPhase:
      return a + FormatSample(FAmpltFormat, Mark.Amplt) + "\n" + p + FormatFloat(FPhaseFormat, Mark.Phase);
    default: return FormatSample(FAmpltFormat, Mark.Amplt);
  }
}

// An index outside the shown marks leaves Text untouched, so the series' own label is displayed.
void TSpectrumMarkTool::GetMarkText(int ValueIndex, std::string& Text) {
  if (ValueIndex >= 0 && ValueIndex < FShownMarks.Count()) Text = MarkText(*FShownMarks.GetItems(ValueIndex));
}

// Computes the points a click would mark in the current mode, and FCurrent, which MouseUp starts
// from. Without a usable mouse position the start of the band is taken. Modes that need one click
// reset FPending, so a pair left unfinished in another mode is dropped here.
void TSpectrumMarkTool::UpdatePreview(TSpectrum& Spectrum) {
  double mouse;
  if (!MouseValue(mouse)) mouse = Spectrum.StartFrequency();
  const double start = Spectrum.StartFrequency(), hz = Spectrum.HzRes();
  const double fc = PeakNear(Spectrum, mouse) * hz + start;
  const bool phase = PhaseShown(ParentChart());
  std::vector<TPreviewPoint> points;
  auto add = [&](double F) {
    const TMarkRecord m = MarkAt(Spectrum, F);
    const double y = phase ? m.Phase : m.Amplt;
    if (!std::isfinite(m.Freq) || !std::isfinite(y)) return;
    points.push_back({m.Freq, y, FormatFloat(FFreqFormat, m.Freq), MarkText(m)});
  };
  auto refine = [&](double F) { return static_cast<double>(Spectrum.RefinePeakFrequency(static_cast<TSample>(F))); };
  double current = fc;
  switch (FMarkMode) {
    case mmHarmonic: {
      FPending = -1;
      // The multiples start from the refined frequency because an error in the fundamental grows
      // with the order: 0.2 off at the first harmonic is 2 off at the tenth.
      const double f0 = refine(fc);
      for (int j = 1; j <= Spectrum.Harmonics(); ++j) add(j * f0);
      current = f0;
      break;
    }
    case mmSideBand:
    case mmModes:
      if (FPending < 0) {
        current = refine(fc);
        add(current);
      } else if (FMarkMode == mmSideBand) {
        // With the carrier pending at 100 and the mouse at a peak of 110, the preview shows 110,
        // its mirror image 90 and the distance 10.
        const double f = refine(fc);
        add(f);
        add(2 * FPending - f);
        add(std::abs(FPending - f));
      } else {
        // With 100 pending and a second mode at 130, the preview shows 130, the difference 30 and
        // the sum 230.
        const double f = refine(fc);
        add(f);
        const double m = refine(f);
        add(m - FPending);
        add(m + FPending);
      }
      break;
    case mmFreeStyle:
      FPending = -1;
      // Snaps to the bin at or below the mouse without looking for a peak: with a start of 0 and a
      // bin width of 0.5, a mouse at 12.3 gives bin 24, hence 12.0.
      current = (hz > 0 ? std::trunc((mouse - start) / hz) : 0) * hz + start;
      add(current);
      break;
    default:
      FPending = -1;
      current = refine(fc);
      add(current);
      break;
  }
  FCurrent = MarkAt(Spectrum, current);
  // Puts back the frequency that MarkAt may have clamped, so that ToggleMark can test the real
  // value against the band. On the second click of a pair this is still the unrefined peak, which
  // MouseUp refines itself.
  FCurrent.Freq = static_cast<TSample>(current);
  SetPreview(std::move(points));
}

void TSpectrumMarkTool::MouseMove(const TChartMouse&) {
  TSpectrum* s = GetSpectrum();
  if (!s || s->Length() == 0) return;
  UpdatePreview(*s);
}

// Only amplitudes are read again; frequencies and phases stay. The changed records no longer match
// the stored copy, so BeforeDraw refills the mark series.
void TSpectrumMarkTool::RefreshMarks() {
  TSpectrum* s = GetSpectrum();
  if (!s || s->Length() == 0) return;
  for (int i = 0; i < s->Marks().Count(); ++i) {
    TMarkRecord& m = *s->Marks().GetItems(i);
    m.Amplt = MarkAt(*s, m.Freq).Amplt;
  }
  if (MarkSeries() && Series()) BeforeDraw();
}

// The preview is rebuilt as well because the data or the zoom may have changed under a mouse that
// did not move.
void TSpectrumMarkTool::BeforeDraw() {
  TSpectrum* s = GetSpectrum();
  if (!s || s->Length() == 0) return;
  ShowMarks(*s);
  if (CursorActive() && HasMouse()) UpdatePreview(*s);
}

// An existing mark is found by exact equality, so Freq is first converted to the type in which
// marks are stored. Without AllowRemove an existing mark is kept and no duplicate is added.
// Frequencies outside the band are ignored: in a band from 0 to 500 with a fundamental of 200, the
// mark at 400 is added and the one at 600 is not.
void TSpectrumMarkTool::ToggleMark(TSpectrum& Spectrum, double Freq, bool AllowRemove) {
  const auto f = static_cast<TSample>(Freq);
  int found = -1;
  for (int i = 0; i < Spectrum.Marks().Count(); ++i)
    if (Spectrum.Marks().GetItems(i)->Freq == f) found = i;
  if (found < 0) {
    const double lo = Spectrum.StartFrequency(), hi = lo + Spectrum.BandWidth();
    if (f >= lo && f <= hi) {
      const int index = Spectrum.Marks().Add(MarkAt(Spectrum, f));
      // The mark is added only to give PeakFilter an index to work on and is deleted afterwards.
      // This has to happen before ShowMarks sorts the list, which could move the mark to another
      // index.
      if (FPeakFilterMode) {
        Spectrum.PeakFilter(index);
        Spectrum.Marks().Delete(index);
        if (Spectrum.Input()) Spectrum.Input()->NotifyConsumers();
        Spectrum.Update();
      }
    }
  } else if (AllowRemove) {
    Spectrum.Marks().Delete(found);
  }
  ShowMarks(Spectrum);
}

// All marks are filtered before the list is cleared, because PeakFilter takes them by index.
// Consumers of the input are notified and the spectrum updated once at the end, not once per mark.
void TSpectrumMarkTool::FilterMarkedPeaks() {
  TSpectrum* s = GetSpectrum();
  if (!s) return;
  for (int i = 0; i < s->Marks().Count(); ++i) s->PeakFilter(i);
  ClearMarks();
  if (s->Input()) s->Input()->NotifyConsumers();
  s->Update();
}

// Commits what the last movement previewed. A double click never adds a mark: it clears them all
// or, with DoubleClickClear off, does nothing.
void TSpectrumMarkTool::MouseUp(const TChartMouse& Mouse) {
  if (Mouse.Button != Qt::LeftButton || !CursorActive()) return;
  auto* chart = dynamic_cast<TSpectrumChart*>(ParentChart());
  if (Mouse.DoubleClick) {
    if (!DoubleClickClear()) return;
    ClearMarks();
    if (chart && chart->OnAfterMarkPeak) chart->OnAfterMarkPeak(this);
    return;
  }
  TSpectrum* s = GetSpectrum();
  if (!s || s->Length() == 0) return;
  auto refine = [&](double F) { return static_cast<double>(s->RefinePeakFrequency(static_cast<TSample>(F))); };
  double c = FCurrent.Freq;
  switch (FMarkMode) {
    case mmHarmonic: {
      const double f0 = refine(c);
      for (int j = 1; j <= s->Harmonics(); ++j) ToggleMark(*s, j * f0, false);
      break;
    }
    case mmSideBand:
    case mmModes:
      // The first click marks the refined peak and keeps its frequency; the second adds the
      // related frequencies and ends the pair. None of these calls removes an existing mark.
      if (FPending < 0) {
        c = refine(c);
        FPending = c;
        ToggleMark(*s, c, false);
      } else {
        const double p = FPending;
        const double f = refine(c);
        ToggleMark(*s, f, false);
        if (FMarkMode == mmSideBand) {
          ToggleMark(*s, p + (p - f), false);
          ToggleMark(*s, std::abs(p - f), false);
        } else {
          const double m = refine(f);
          ToggleMark(*s, m - p, false);
          ToggleMark(*s, p + m, false);
        }
        FPending = -1;
      }
      break;
    // Single and free-style clicks are the only ones that toggle, so clicking a marked frequency
    // again removes its mark.
    default: ToggleMark(*s, c, true); break;
  }
  // Held back after the first click of a pair, so handlers hear of the pair once, when it is
  // complete.
  if (FPending < 0 && chart && chart->OnAfterMarkPeak) chart->OnAfterMarkPeak(this);
}

// Runs after drawing, and only for a TStaticSpectrumAnalyzer; any other source, or none, leaves
// the cast null and nothing is set.
void TSpectrumMarkTool::ChartAfterDraw(QPainter&, const TChartGeometry&) {
  // The peak analyzer's search band follows the visible frequencies.
  if (!FPeakZoomBand || !Series() || !ParentChart()) return;
  auto* analyzer = dynamic_cast<TStaticSpectrumAnalyzer*>(GetSpectrum());
  if (!analyzer) return;
  const TAxisMap& h = Series()->HorizMap(ParentChart()->Geometry());
  analyzer->Peaks()->SetBandwidthH(static_cast<TSample>(h.Maximum()));
  analyzer->Peaks()->SetBandwidthL(static_cast<TSample>(h.Minimum()));
}

// ---------------------------------------------------------------- cursor tools of a chart

void DeactivateCursorTools(TChart& Chart) {
  // Tools of other kinds are skipped. A mark tool whose cursor is already off still has its mark
  // series emptied, since SetCursorActive(false) does that regardless.
  for (int i = 0; i < Chart.ToolCount(); ++i)
    if (auto* t = dynamic_cast<TCursorMarkTool*>(Chart.Tools(i))) t->SetCursorActive(false);
}

// The call is virtual, so a spectrum tool also empties its spectrum's list, unlike deactivation,
// which clears only the display.
void ClearCursorToolMarks(TChart& Chart) {
  for (int i = 0; i < Chart.ToolCount(); ++i)
    if (auto* t = dynamic_cast<TCursorMarkTool*>(Chart.Tools(i))) t->ClearMarks();
}

namespace {

// A static object ties the class registration to the program's lifetime: made at start-up,
// withdrawn at exit. The base tool is not listed because it is abstract and cannot be created.
struct TMarkToolClasses {
  TMarkToolClasses() { RegisterClasses({&TSpectrumMarkTool::StaticClass()}); }
  ~TMarkToolClasses() { UnRegisterClasses({&TSpectrumMarkTool::StaticClass()}); }
} MarkToolClasses;

}  // namespace

}  // namespace kalvo
