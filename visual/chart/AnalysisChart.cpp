/*
 * Draws analysis results into chart series: a signal's samples over time, or a spectrum's
 * amplitude or phase over frequency. Each concrete chart owns a collection whose items pair a
 * source with a series. A changed item reaches ItemChanged through the collection's notifier and
 * is redrawn by index through UpdateItem and DrawItem, on the chart's own thread. When a series is
 * removed, Notification clears it from the items so that none keeps a dead pointer.
 */
#include "visual/chart/AnalysisChart.h"

#include <QThread>
#include <QtDebug>
#include <atomic>

#include "signal/tools/FrequencyDomain.h"
#include "signal/tools/Signal.h"

namespace kalvo {

// ---------------------------------------------------------------------------------------------
// TAnalysisChart

TAnalysisChart::TAnalysisChart(TComponent* AOwner, QWidget* Parent) : TChart(AOwner, Parent) {
  SetView3D(false);
  SetBevelOuter(bvLowered);
  SetColor(clWhite);
}

void TAnalysisChart::DeclareProperties(TPropertyBuilder<TAnalysisChart>& P) {
  P.Bool("AutoAnalysisUpdate", &TAnalysisChart::AutoAnalysisUpdate, &TAnalysisChart::SetAutoAnalysisUpdate, true);
  P.Bool("PixelDownSample", &TAnalysisChart::PixelDownSample, &TAnalysisChart::SetPixelDownSample, false);
}

// The base class has no items of its own, so a call that reaches this body throws.
int TAnalysisChart::ItemCount() const { throw EAbstractError("Abstract Error"); }

void TAnalysisChart::UpdateItem(int Index) { DrawItem(Index); }

void TAnalysisChart::UpdateItems() {
  // The count is read on every step: a redraw may not change it, but a handler could.
  for (int i = 0; GetItems() && i < GetItems()->Count(); ++i) UpdateItem(i);
}

namespace {
// One counter for all charts in the process; atomic because several workers may add to it at once.
std::atomic<int> ForeignNotifications{0};
}  // namespace

int TAnalysisChart::ForeignThreadNotifications() { return ForeignNotifications.load(); }

// With automatic updates off, changes are ignored here and the chart stays as it is until
// UpdateItem or UpdateItems is called.
void TAnalysisChart::ItemChanged(TKalConnectItem* Item) {
  if (!FAutoAnalysisUpdate || !Item) return;
  // The index is passed on rather than the pointer, because the item may be gone when a queued
  // redraw runs. DrawItem in the derived charts ignores an index that is out of range by then.
  const int index = Item->Index();
  if (QThread::currentThread() != thread()) {
    // A component updated on a worker notified its chart: a programming fault. The series and
    // the widget are left alone here; the chart's own thread redraws the item later (the posted
    // call is dropped when the chart goes first).
    ++ForeignNotifications;
    qWarning("Chart %s notified from a worker thread; its redraw is queued to the GUI thread", Name().c_str());
    QMetaObject::invokeMethod(this, [this, index] { UpdateItem(index); }, Qt::QueuedConnection);
    return;
  }
  UpdateItem(index);
}

void TAnalysisChart::ForgetSeries(TConnectorsCollection* Items, TComponent* AComponent) {
  if (!Items || !AComponent || AComponent == this) return;
  // Runs through to the end without stopping at a match, as several items may share one series.
  // Items stay in the collection and lose only the series.
  for (int i = 0; i < Items->Count(); ++i) {
    auto* item = static_cast<TDSPTeeItem*>(Items->Items(i));
    if (item->Series() && static_cast<TComponent*>(item->Series()) == AComponent) item->SetSeries(nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// TSignalChart

TSignalChart::TSignalChart(TComponent* AOwner, QWidget* Parent)
    : TAnalysisChart(AOwner, Parent), FSignals(std::make_unique<TSignalTeeCollection>(this)) {
  // The callback captures this, which holds because the chart owns the collection.
  FSignals->SetNotifier([this](TKalConnectItem* Item) { ItemChanged(Item); }, this);
}

// reset() nulls the pointer before it deletes the collection, so a Notification arriving during
// the deletion finds no items to walk.
TSignalChart::~TSignalChart() { FSignals.reset(); }

void TSignalChart::DeclareProperties(TPropertyBuilder<TSignalChart>& P) {
  P.Object("Signals", &TSignalChart::GetSignals, &TSignalChart::SetSignals);
  P.Enum("ComplexSignalPart", &TSignalChart::ComplexSignalPart, &TSignalChart::SetComplexSignalPart);
}

void TSignalChart::SetSignals(TSignalTeeCollection* Value) {
  // The chart keeps its own collection and takes over the contents; Value still belongs to the
  // caller. Assigning the collection to itself does nothing.
  if (Value != FSignals.get()) FSignals->Assign(Value);
}

void TSignalChart::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && FSignals) ForgetSeries(FSignals.get(), AComponent);
  TAnalysisChart::Notification(AComponent, Operation);
}

void TSignalChart::DrawItem(int Index) {
  if (Index < 0 || Index > FSignals->Count() - 1) return;
  TSignalTeeItem* item = FSignals->GetItem(Index);
  if (!item->Series()) return;
  // The cast gives null both for a missing source and for one of another type; either way the
  // series keeps its present curve.
  if (auto* signal = dynamic_cast<TSignal*>(item->Source())) DrawSignalItem(*signal, *item);
}

void TSignalChart::DrawSignalItem(TSignal& Signal, TSignalTeeItem& Item) {
  // Holds the real vector derived from a complex signal. It must live until DrawVector is done,
  // since data may point into it; a real signal is drawn straight from its own data.
  TKalvoTemp<TVec> part;
  const TVec* data = Signal.Data();
  if (Signal.Complex()) {
    switch (FComplexSignalPart) {
      case cspImaginary: part->ImagPart(*data); break;
      case cspMagnitude: part->Mag(*data); break;
      // Also catches values outside the enumeration.
      default: part->RealPart(*data); break;
    }
    data = part.Get();
  }
  if (!Item.Caption().empty()) Item.Series()->SetTitle(Item.Caption());
  // Start and step place the samples in time: with a start of 1 and a step of 0.5, sample 2 lies
  // at 1 + 2 × 0.5 = 2.
  DrawVector(*data, *Item.Series(), PixelDownSample(), Signal.StartTime(), Signal.Dt());
}

bool TSignalChart::HasComplexInput() const {
  for (int i = 0; i < FSignals->Count(); ++i) {
    const TSignalTeeItem* item = FSignals->GetItem(i);
    // An item without a series isn't drawn, so its complex source doesn't count.
    if (!item->Series()) continue;
    if (auto* signal = dynamic_cast<TSignal*>(item->Source()); signal && signal->Complex()) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// TSpectrumChart

TSpectrumChart::TSpectrumChart(TComponent* AOwner, QWidget* Parent)
    : TAnalysisChart(AOwner, Parent), FSpectrums(std::make_unique<TSpectrumTeeCollection>(this)) {
  FSpectrums->SetNotifier([this](TKalConnectItem* Item) { ItemChanged(Item); }, this);
}

TSpectrumChart::~TSpectrumChart() { FSpectrums.reset(); }

void TSpectrumChart::DeclareProperties(TPropertyBuilder<TSpectrumChart>& P) {
  P.Int("Color", &TSpectrumChart::Color, &TSpectrumChart::SetColor, clWhite);
  P.Enum("SpectrumPart", &TSpectrumChart::SpectrumPart, &TSpectrumChart::SetSpectrumPart, sppAmplt);
  P.Object("Spectrums", &TSpectrumChart::GetSpectrums, &TSpectrumChart::SetSpectrums);
  P.Event("OnAfterMarkPeak");
  P.Event("OnSpectrumMode");
}

void TSpectrumChart::SetSpectrums(TSpectrumTeeCollection* Value) {
  if (Value != FSpectrums.get()) FSpectrums->Assign(Value);
}

void TSpectrumChart::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && FSpectrums) ForgetSeries(FSpectrums.get(), AComponent);
  TAnalysisChart::Notification(AComponent, Operation);
}

void TSpectrumChart::DrawItem(int Index) {
  if (Index < 0 || Index > FSpectrums->Count() - 1) return;
  TSpectrumTeeItem* item = FSpectrums->GetItem(Index);
  // Unlike the signal chart, an item without a series takes the chart's series at its own index.
  // With two series, item 1 gets Series(1), while item 2 gets none and stops at the check below.
  if (!item->Series() && Index < SeriesCount()) item->SetSeries(Series(Index));
  auto* spectrum = dynamic_cast<TSpectrum*>(item->Source());
  if (!spectrum) return;
  const TVec* vec = FSpectrumPart == sppPhase ? spectrum->Phase() : spectrum->Amplt();
  if (!item->Series()) return;
  DrawVector(*vec, *item->Series(), PixelDownSample(), spectrum->StartFrequency(), spectrum->HzRes());
  if (!item->Caption().empty()) item->Series()->SetTitle(item->Caption());
}

void TSpectrumChart::SetSpectrumPart(TSpectrumPart Value) {
  // A value outside the two known parts becomes amplitude before the comparison, so it causes no
  // redraw or event when amplitude is already shown.
  if (Value != sppAmplt && Value != sppPhase) Value = sppAmplt;
  if (Value == FSpectrumPart) return;
  // Stored before the loop because DrawItem reads it. The event comes last, so its handler finds
  // the curves redrawn.
  FSpectrumPart = Value;
  for (int i = 0; i < FSpectrums->Count(); ++i) DrawItem(i);
  if (OnSpectrumMode) OnSpectrumMode(this);
}

namespace {

// Saved charts and forms name these classes.
struct TAnalysisChartClasses {
  // Runs when the static object below is built, before any saved chart is read by class name in
  // main; the destructor takes the same two classes out again.
  TAnalysisChartClasses() { RegisterClasses({&TSpectrumChart::StaticClass(), &TSignalChart::StaticClass()}); }
  ~TAnalysisChartClasses() { UnRegisterClasses({&TSpectrumChart::StaticClass(), &TSignalChart::StaticClass()}); }
} AnalysisChartClasses;

}  // namespace

}  // namespace kalvo
