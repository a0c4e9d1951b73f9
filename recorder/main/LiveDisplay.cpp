// The recorder's live display: which stream and view the charts show, the channel selector, the
// display timer that copies the newest raw blocks and computes their spectra, the overview of
// the whole recording, the status line, and the spectrum analyzer settings of the channels.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <cmath>

#include "platform/rtl/FloatFormat.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/main/SignalRecording.h"
#include "visual/chart/Chart.h"
#include "visual/chart/ChartColors.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/ColorLineTool.h"
#include "visual/dialogs/SignalDialogs.h"

namespace kalvo {

namespace {

constexpr double BytesPerMB = 1048576.0;

// Returns nullptr for an index outside the list, so callers can pass the selected slot straight
// in, even when it is -1. The return type follows GetItems, so one template serves signal and
// analyzer lists alike.
template <class List> auto ItemOrNil(const List& L, int Index) -> decltype(L.GetItems(0)) {
  return Index >= 0 && Index < L.GetCount() ? L.GetItems(Index) : nullptr;
}

// Pads to at least two digits and cuts nothing off: 7 gives "07", and 100 hours stay "100".
std::string TwoDigits(int64_t Value) {
  std::string s = std::to_string(Value);
  return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}

}  // namespace

// Whole hours come off first, then whole minutes, and fractions are dropped rather than rounded.
// 3725.9 s gives h = 1, then 125 / 60 = 2 minutes, then 5 seconds: "01:02:05". A size of 1572864
// bytes reads "1.500MB".
std::string FormatRecordingTime(int64_t Bytes, double Seconds) {
  const int64_t h = static_cast<int64_t>(std::trunc(Seconds / 3600));
  const int64_t m = static_cast<int64_t>(std::trunc(Seconds - 3600.0 * double(h))) / 60;
  const int64_t s = static_cast<int64_t>(std::trunc(Seconds - 3600.0 * double(h) - 60.0 * double(m)));
  return TwoDigits(h) + ":" + TwoDigits(m) + ":" + TwoDigits(s) + ", Size = " +
         FormatFloat("0.000", static_cast<double>(Bytes) / BytesPerMB) + "MB";
}

// ---- Streams and views ----

TSignal* TSignalRecordingForm::GetStreamSignal(int Index) const {
  const TRecordingGraph& g = *FGraph;
  switch (FStreamMode) {
    case 1: return ItemOrNil(*g.EnvBufferList, Index);
    case 2: return ItemOrNil(*g.EnergyBufferList, Index);
    default:
      if (!RecorderAppState->ZoomSpectrumEnabled()) return ItemOrNil(*g.RawSignalList, Index);
      if (RecorderAppState->ZoomSpectrumExtResolution()) return ItemOrNil(*g.ExtendedBufferList, Index);
      return ItemOrNil(*g.RawSignalDemodList, Index);
  }
}

TSpectrumAnalyzerList* TSignalRecordingForm::GetStreamSpectrumList() const {
  switch (FStreamMode) {
    case 1: return FGraph->EnvelopeSpcList.get();
    case 2: return FGraph->EnergySpcList.get();
    default: return FGraph->RawSpcList.get();
  }
}

TSpectrumAnalyzer* TSignalRecordingForm::GetStreamSpectrum(int Index) const {
  return ItemOrNil(*GetStreamSpectrumList(), Index);
}

// The charts ask for their data here. The answer depends on FStreamMode, so the same slot yields
// another object after a change of stream.
TAnalysis* TSignalRecordingForm::GetSlotAnalysis(int SlotIndex, bool Spectrum) {
  if (SlotIndex < 0) return nullptr;
  return Spectrum ? static_cast<TAnalysis*>(GetStreamSpectrum(SlotIndex)) : GetStreamSignal(SlotIndex);
}

// A panel is added to the stack once and after that only brought to the front. indexOf gives -1
// for a widget the stack does not hold yet.
void TSignalRecordingForm::DockViewPanel(QWidget* Panel) {
  if (FViewArea->indexOf(Panel) < 0) FViewArea->addWidget(Panel);
  FViewArea->setCurrentWidget(Panel);
}

void TSignalRecordingForm::ShowView(TViewMode View) {
  FViewMode = View;
  // The recorder shows the three views of the live stream's signal and spectrum.
  const bool shown = View == vmTimeSignal || View == vmFrequencySpectrum || View == vmSignalAndSpectrum;
  // The mode is stored even while there is no chart form, so a later ShowView(FViewMode) can still
  // apply it.
  if (FDualChChartsForm && shown) FDualChChartsForm->SetupView(View, *this);
}

void TSignalRecordingForm::SetViewMode(TViewMode View) {
  if (View == FViewMode) return;
  ShowView(View);
}

void TSignalRecordingForm::SetStreamMode(uint8_t Stream) {
  if (Stream == FStreamMode) return;
  FStreamMode = Stream;
  SetDisplayTimerEnabled(Stream == 0 && FGraph->Recording());
  // Calls ShowView directly, because SetViewMode would return at once for an unchanged view and
  // the charts would not be set up for the new stream.
  ShowView(FViewMode);
}

void TSignalRecordingForm::SetDisplayTimerEnabled(bool Enabled) { FGraph->DisplayTimer->SetEnabled(Enabled); }

// ---- Channel selector ----

void TSignalRecordingForm::FillSlotSelectionBox() {
  // A disabled action ignores trigger(), so the box cannot select a slot while it is being
  // refilled.
  FSlotSelectionAction->setEnabled(false);
  const QString remembered = FSlotSelectionBox->currentText();
  FSlotSelectionBox->clear();
  TSlotList* slotList = RecorderAppState->SlotList();
  for (int i = 0; i < slotList->Count(); ++i) {
    const std::string name = "Input channel " + std::to_string(i);
    slotList->Items(i)->SetName(name);
    // The slot index travels as item data; SelectSlotFromBox and StoreDisplayedSlots read it from
    // there, not from the text.
    FSlotSelectionBox->addItem(QString::fromStdString(name), i);
  }
  // Keeps the earlier choice if its caption still exists, else takes the first entry. Setting the
  // index in code does not emit activated, so the caller has to run SelectSlotFromBox to pass the
  // choice on.
  const int found = FSlotSelectionBox->findText(remembered);
  if (found >= 0) FSlotSelectionBox->setCurrentIndex(found);
  else if (FSlotSelectionBox->count() > 0) FSlotSelectionBox->setCurrentIndex(0);
  FSlotSelectionAction->setEnabled(FSlotSelectionBox->count() > 0);
  StoreDisplayedSlots();
}

void TSignalRecordingForm::StoreDisplayedSlots() {
  std::vector<int32_t>& shown = RecorderAppState->SlotList()->ListedSlots();
  shown.clear();
  for (int i = 0; i < FSlotSelectionBox->count(); ++i) shown.push_back(FSlotSelectionBox->itemData(i).toInt());
}

void TSignalRecordingForm::SelectSlotFromBox() {
  TSlotList* slotList = RecorderAppState->SlotList();
  // Starts from "none selected", so an empty box or a slot number of 100 and above leaves -1. The
  // analyzer commands then find no spectrum and do nothing.
  slotList->SetSelectedIndex(-1);
  if (FSlotSelectionBox->count() > 0 && FSlotSelectionBox->currentIndex() >= 0) {
    const int slot = FSlotSelectionBox->currentData().toInt();
    if (slot < 100) slotList->SetSelectedIndex(slot);
  }
  if (FDualChChartsForm) FDualChChartsForm->UpdateControls();
}

// ---- Display timer ----

void TSignalRecordingForm::RawSignalTimerTimer() {
  TRecordingGraph& g = *FGraph;
  if (!g.Recording() || g.SignalIn->Paused()) return;
  // The extended zoom spectrum follows the recorded buffers instead.
  if (RecorderAppState->ZoomSpectrumEnabled() && RecorderAppState->ZoomSpectrumExtResolution()) return;
  if (FStreamMode == 0 && g.Monitoring) {
    TSignal* left = ItemOrNil(*g.RawSignalList, 0);
    // A mono input passes nullptr for the right channel, and its scaling is skipped below.
    TSignal* right = g.SignalIn->ChannelCount() > 1 ? ItemOrNil(*g.RawSignalList, 1) : nullptr;
    g.SignalIn->Monitor(left, right);
    if (left) {
      // Scale first, then offset: a sample of 100 with scale 2 and offset 5 becomes 205. Swapped,
      // it would become 210.
      left->Data()->Mul(RecorderAppState->LeftChannelScale());
      left->Data()->Add(RecorderAppState->LeftChannelOffset());
    }
    if (right) {
      right->Data()->Mul(RecorderAppState->RightChannelScale());
      right->Data()->Add(RecorderAppState->RightChannelOffset());
    }
    // Comes after the scaling, so that the spectra are computed from the same values the time
    // charts show.
    g.RawSpcList->Pull();
  }
  UpdateStatusBar();
}

// ---- Overview ----

void TSignalRecordingForm::SetupOverviewChart() {
  TChart& c = *FOverviewChart;
  c.SetLegendVisible(false);
  c.SetTitle("");
  c.SetAllowPanning(false);
  c.SetAllowZoom(false);
  c.LeftAxis().SetVisible(false);
  c.BottomAxis().SetValueFormat("#,##0.###s");
  // The channels in the colours their slots have in the charts.
  for (int i = 0; i < 2; ++i) {
    auto* s = new TSignalHighLowSeries(&c);
    s->SetName("Series" + std::to_string(i + 1));
    s->SetSeriesMode(ssmHighLow);
    s->SetSeriesColor(SlotColorAt(i));
    s->SetParentChart(&c);
  }
}

void TSignalRecordingForm::SetOverviewLine(int Index, double Value) {
  TChart& c = *FOverviewChart;
  // Creates the missing line tools up to Index and reuses them on later redraws, so repeated
  // drawing moves the lines instead of piling up new ones.
  while (c.ToolCount() <= Index) {
    auto* line = new TColorLineTool(&c);
    line->Pen()->SetColor(clGray);
    c.AddTool(line);
  }
  if (auto* line = dynamic_cast<TColorLineTool*>(c.Tools(Index))) {
    line->SetAxis(asLeft);
    line->SetValue(Value);
  }
}

void TSignalRecordingForm::DrawOverview() {
  TChart& c = *FOverviewChart;
  // Height of one channel's band: the full sample range plus a tenth. For 16 bits, 65536 * 1.1 is
  // cut to 72089.
  const double b = std::trunc(std::ldexp(1.0, FGraph->SignalIn->Quantization()) * 1.1);
  const TSignalBrowseBufferList& list = *FGraph->SignalBrowseList;
  for (int i = 0; i < list.GetCount() && i < c.SeriesCount(); ++i) {
    auto* series = dynamic_cast<TSignalHighLowSeries*>(c.Series(i));
    if (!series) continue;
    const TSignalBrowseBuffer& overview = *list.GetItems(i);
    TKalvoTemp<TVec> shifted;
    shifted->Copy(*overview.Data());
    // Works on a copy, so the browse buffer keeps its own values. The zero level moves to the
    // middle of the band: 36044 for channel 0 and 36044 + 72089 = 108133 for channel 1, both at 16
    // bits.
    shifted->Add(static_cast<TSample>(std::trunc(b / 2) + b * i));
    // Each channel owns two lines, 2 * i near the lower edge of its band and 2 * i + 1 near the
    // upper edge, each 5 percent of the band inside it.
    SetOverviewLine(2 * i, 0.05 * b + b * i);
    series->SetSeriesMode(ssmAuto);
    const double fs = overview.SamplingFrequency();
    // Falls back to one second per value while no rate is known, which avoids a division by zero.
    // At 100 values per second the step is 0.01 s, and a pair spans 0.02 s.
    const double step = fs > 0 ? 1 / fs : 1;
    // Pairs once decimated (the block that passes the raw span still holds raw samples); the
    // overview's rate counts values, two to a pair.
    if (overview.Decimated() && overview.HoldsPairs()) series->DrawHighLow(*shifted, 0, 2 * step);
    else series->DrawSignal(*shifted, 0, step);
    SetOverviewLine(2 * i + 1, b * (i + 1) - 0.05 * b);
  }
  c.LeftAxis().SetAutomatic(false);
  // A fixed axis keeps the bands in place whatever the signal level; two 16-bit channels give 0 to
  // 144178.
  c.LeftAxis().SetMinMax(0, b * list.GetCount());
}

// ---- Status ----

void TSignalRecordingForm::UpdateStatusBar() {
  std::string text;
  if (RecorderAppState->StoreRawSignal())
    text = "Raw: " + FormatRecordingTime(FGraph->RawSignalWrite->GetByteSize(), FGraph->RawSignalWrite->RecordTime());
  if (RecorderAppState->StoreEnvelope())
    text += ", Env = " + FormatFloat("0.000", double(FGraph->EnvelopeWrite->GetByteSize()) / BytesPerMB) + "MB";
  if (RecorderAppState->StoreEnergy())
    text += ", Energy = " + FormatFloat("0.000", double(FGraph->EnergyWrite->GetByteSize()) / BytesPerMB) + "MB";
  // Frames the card lost because the main thread did not take them in time.
  if (FGraph->SignalIn->Overruns() > 0)
    text += ", overruns: " + std::to_string(FGraph->SignalIn->Overruns()) + " (" +
            std::to_string(FGraph->SignalIn->LostFrames()) + " frames lost)";
  FStatusPanels[1]->setText(QString::fromStdString(text));
}

// ---- Resetting ----

void TSignalRecordingForm::ResetDisplays() {
  for (int i = 0; i < RecorderAppState->SlotList()->Count(); ++i) {
    if (TSignal* s = GetStreamSignal(i)) s->Data()->SetZero();
    if (TSpectrumAnalyzer* s = GetStreamSpectrum(i)) {
      s->Amplt()->SetZero();
      s->ResetAveraging();
    }
  }
}

void TSignalRecordingForm::ResetAveragingActionExecute() {
  TSpectrumAnalyzerList& list = *GetStreamSpectrumList();
  // With linked settings the whole stream restarts its averaging together; otherwise just the
  // selected channel does, and nothing happens if none is selected.
  if (Action("Link channel settings")->isChecked()) {
    for (int i = 0; i < list.GetCount(); ++i) list.GetItems(i)->ResetAveraging();
  } else if (TSpectrumAnalyzer* s = GetStreamSpectrum(RecorderAppState->SlotList()->SelectedIndex())) {
    s->ResetAveraging();
  }
}

// ---- Spectrum analyzer settings ----

void TSignalRecordingForm::SpectrumAnalyzerEditActionExecute() {
  TSpectrumAnalyzer* spectrum = GetStreamSpectrum(RecorderAppState->SlotList()->SelectedIndex());
  if (!spectrum) return;
  FSpectrumAnalyzerDialog->SetSource(spectrum);
  FSpectrumAnalyzerDialog->SetShowLive(true);
  // The form reports every change and once more when it closes.
  FSpectrumAnalyzerDialog->SetOnParameterUpdate([this](TObject*) { SpectrumAnalyzerDialogParameterUpdate(); });
  FSpectrumAnalyzerDialog->Execute();
}

// Copies the selected analyzer's settings to the others of the same stream while the channels are
// linked. The range test is needed because the selected index can be -1.
void TSignalRecordingForm::SpectrumAnalyzerDialogParameterUpdate() {
  if (!Action("Link channel settings")->isChecked()) return;
  TSpectrumAnalyzerList& list = *GetStreamSpectrumList();
  const int selected = RecorderAppState->SlotList()->SelectedIndex();
  if (selected >= 0 && selected < list.GetCount()) list.PropagateSettings(selected);
}

}  // namespace kalvo
