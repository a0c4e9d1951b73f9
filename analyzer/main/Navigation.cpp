// The navigation chart of the main form: an overview of the shown slots' whole files (or of the
// zoomed part of them), one strip per slot, read through the slots' overview browsers so that a
// strip costs about as many values as the chart is wide, whatever the file's length.
//
// Overview files are built on the browsers' workers; while any shown slot's browser builds,
// nothing is drawn or re-read (the worker owns the browser's readers), and the end of the build
// draws the whole files.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "analyzer/state/AppState.h"
#include "analyzer/chartforms/ChartCommands.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "platform/qt/MessageService.h"
#include "visual/chart/Chart.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/CursorTool.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace {

/// Height of a strip with "Peak scale".
constexpr double kStripHeight = 1000;
/// Room above and below a channel's range, as a part of the range.
constexpr double kStripMargin = 0.1;

/// Tells the form when the navigation chart changes size.
class TNavigationResizeWatch : public QObject {
public:
  TNavigationResizeWatch(TOscilanForm& Form, QWidget* Chart) : QObject(&Form), FForm(Form) {
    Chart->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Resize) FForm.FormResize();
    return false;
  }

private:
  TOscilanForm& FForm;
};

/// The real values of channel Channel of Browser's span data (for an overview, its
/// (maximum, minimum) pairs), into Dst.
void ChannelOfSpan(const TSignalBrowse& Browser, int Channel, TVec& Dst) {
  const TVec& span = Browser.SpanData();
  const int channels = std::max(Browser.GetChannelCount(), 1);
  if (!span.Complex()) {
    Dst.DownSample(span, channels, Channel);
    return;
  }
  TKalvoTemp<TVec> c;
  c->DownSample(span, channels, Channel);
  Dst.RealPart(*c);
}

/// The largest or smallest value of a channel as the browser found it over the whole file (the
/// real part of a complex one).
double ChannelExtreme(const TVec& Extremes, int Channel) {
  return Extremes.Complex() ? Extremes.Values()[2 * Channel] : Extremes.Values()[Channel];
}

/// The playback cursor, shown while a file plays.
TCursorTool* AddPlaybackCursor(TChart& Chart) {
  auto* cursor = new TCursorTool(&Chart);
  cursor->Pen()->SetColor(clRed);
  cursor->Pen()->SetWidth(2);
  cursor->SetActive(false);
  Chart.AddTool(cursor);
  return cursor;
}

}  // namespace

void TOscilanForm::SetupNavigationChart() {
  TChart& chart = *FNavigationChart;
  chart.SetColor(clWhite);
  chart.SetLegendVisible(false);
  chart.SetTitle("");
  chart.LeftAxis().SetVisible(false);
  chart.BottomAxis().SetValueFormat("#,##0.###s");
  chart.SetZoomDirection(tzdHorizontal);
  // The strip of the first slot, high/low, of the real part.
  auto* series = new TSignalHighLowSeries(&chart);
  series->SetSeriesMode(ssmHighLow);
  series->SetComplexSignalPart(cspReal);
  series->SetTag(1);
  chart.AddSeries(series);
  // The analysed block or the selected section (placed by the navigation modes).
  auto* band = new TSignalColorBandTool(&chart);
  band->SetColor(clSilver);
  band->SetTransparency(60);
  band->SetDrawBehind(false);  // over the strips, which fill the chart: tinted, not hidden
  band->Gradient()->SetVisible(true);
  band->Gradient()->SetDirection(gdBottomTop);
  band->SetResize(lbLeft, true);
  band->SetResize(lbRight, true);
  band->LeftLinePen()->SetColor(TColor(0x0080FF));  // orange
  band->LeftLinePen()->SetWidth(2);
  band->RightLinePen()->SetWidth(2);
  band->SetTopValue(1);  // the strips' height, once they are drawn
  chart.AddTool(band);
  AddPlaybackCursor(chart);
  SetOnPlaybackCursorChanged([this](bool Active, double Time) {
    // A chart read from an older settings file may have none.
    TCursorTool* c = GetCursorTool();
    if (!c) c = AddPlaybackCursor(*FNavigationChart);
    c->SetXValue(Time);
    if (c->Active() != Active) c->SetActive(Active);
  });

  BindNavigationChartEvents();
  TMainActions& a = *FActions;
  a[TActionId::NavigationPeakScale]->setToolTip("Scales all series to common range on the overview chart");
  // The chart's own commands, as on the charts of the views.
  FNavigationChartEditor = std::make_unique<TChartEditor>(nullptr);
  FNavigationChartEditor->SetTitle("Editing chart...");

  QPalette pal = FProgressPanel->palette();
  pal.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));  // silver under the navy slider
  FProgressPanel->setPalette(pal);
  new TNavigationResizeWatch(*this, FNavigationChart);
}

std::vector<int> TOscilanForm::GetShownSlots() const {
  std::vector<int> shown;
  for (int r = 0; r < FSlotListView->topLevelItemCount(); ++r) {
    const QTreeWidgetItem* row = FSlotListView->topLevelItem(r);
    const bool take = FNavigationDisplay == 2 || (FNavigationDisplay == 1 && row->checkState(0) == Qt::Checked) ||
                      (FNavigationDisplay == 0 && row->isSelected());
    if (take) shown.push_back(SlotOfRow(row));
  }
  return shown;
}

void TOscilanForm::BuildOverviews(const std::vector<int>& Slots) {
  TSlotList* slotList = AppState->SlotList();
  for (int slot : Slots) {
    if (slot < 0 || slot >= slotList->Count() || !FileExists(slotList->Items(slot)->FileName())) continue;
    try {
      FProcessing->BuildOverview(slot);
    } catch (const Exception& e) {
      // A file the browser cannot read: said once, and the other slots still get theirs.
      MessageDlg(e.Message(), mtError, mbOK);
    }
  }
  // The band follows the first slot: its block in zoom and scroll, its section in section
  // selection. A reader not yet positioned is left to the refresh chain.
  TSignalColorBandTool* band = GetColorBandTool();
  if (Slots.empty() || !band || Slots[0] < 0 || Slots[0] >= FProcessing->Readers()->GetCount()) return;
  TSignalRead& reader = *FProcessing->Reader(Slots[0]);
  if (!reader.IsOpen() || reader.RecordPosition() < 0) return;
  if (FNavigationMode == 0) {
    BandFromRecordPosition(reader, *band);
  } else {
    BandFromSelection(reader, *band);
    UpdateStatusBar();
  }
}

void TOscilanForm::BuildOverviewsOfShownSlots() {
  if (AppState->SlotList()->SelectedIndex() >= 0) BuildOverviews(GetShownSlots());
}

void TOscilanForm::OverviewProgress(TKalProgressEvent Phase) {
  // The browser that builds is that of the holder's current slot.
  const int slot = FProcessing->CurrentSlot();
  TSignalBrowseList* browsers = FProcessing->SignalBrowseList();
  if (slot < 0 || slot >= browsers->GetCount()) return;
  TKalProgressDialog& build = browsers->GetItems(slot)->ProgressDialog();
  build.SetUpdateInterval(50);
  switch (Phase) {
    case peInit:
      FProgressPanel->SetSliderMin(0);
      FProgressPanel->SetSliderMax(100);
      FProgressPanel->SetSliderPosition(0);
      FProgressPanel->SetSliderSpan(0);
      FProgressPanel->SetCaption("Creating peak file 0%");
      FProgressPanel->setVisible(true);
      FProgressPanel->raise();
      QApplication::setOverrideCursor(Qt::WaitCursor);
      break;
    case peCycle: {
      const double span = build.Max() > 0 ? 100.0 * build.Counter() / build.Max() : 0;
      FProgressPanel->SetSliderSpan(span);
      FProgressPanel->SetCaption("Creating peak file " + std::to_string(std::lround(span)) + "%");
      break;
    }
    case peCleanUp:
      FProgressPanel->setVisible(false);
      ShowWholeOverview(GetShownSlots());
      QApplication::restoreOverrideCursor();
      break;
  }
}

void TOscilanForm::ShowWholeOverview(const std::vector<int>& Slots) {
  for (int slot : Slots) {
    TSignalBrowse* b = FProcessing->SignalBrowseList()->GetItems(slot);
    if (FileExists(b->DataReader().FileName()) && !b->Building()) b->ShowAll();
  }
  DrawOverview(Slots);
}

void TOscilanForm::SetOverviewSpan(const std::vector<int>& Slots) {
  const TChartAxis& axis = FNavigationChart->BottomAxis();
  for (int slot : Slots) {
    TSignalBrowse* b = FProcessing->SignalBrowseList()->GetItems(slot);
    // A building browser's readers are the worker's: it is re-read when the build ends.
    if (b->Building()) continue;
    b->SetSpanTime(TSample(axis.Maximum() - axis.Minimum()));
    b->SetTimePosition(std::max(axis.Minimum(), 0.0));
  }
  DrawOverview(Slots);
}

void TOscilanForm::DrawOverview(const std::vector<int>& Slots) {
  TSignalBrowseList* browsers = FProcessing->SignalBrowseList();
  TChart& chart = *FNavigationChart;
  for (int slot : Slots)
    if (browsers->GetItems(slot)->Building()) return;
  const int n = static_cast<int>(Slots.size());
  if (n == 0 || Slots[0] < 0) {
    for (int i = 0; i < chart.SeriesCount(); ++i) chart.Series(i)->Clear();
    return;
  }
  // One series per listed slot, in the slot's colour and name.
  TSlotList* slotList = AppState->SlotList();
  for (int i = chart.SeriesCount() - 1; i >= 0; --i) {
    TChartSeries* s = chart.Series(i);
    s->SetTag(1);
    if (i < n) {
      s->SetSeriesColor(slotList->Items(Slots[i])->Color());
      s->SetTitle(slotList->Items(Slots[i])->Name());
    }
    s->Clear();
  }
  while (chart.SeriesCount() > n) delete chart.Series(chart.SeriesCount() - 1);
  while (chart.SeriesCount() < n) {
    auto* s = new TSignalHighLowSeries(&chart);
    const TSlotItem* item = slotList->Items(Slots[chart.SeriesCount()]);
    s->SetTag(1);
    s->SetSeriesColor(item->Color());
    s->SetTitle(item->Name());
    chart.AddSeries(s);
  }

  const double t0 = browsers->GetItems(Slots[0])->GetTimePosition();
  const bool peakScale = (*FActions)[TActionId::NavigationPeakScale]->isChecked();
  double offset = 0;
  TKalvoTemp<TVec> data;
  // From the last to the first, so that the first slot's strip is on top.
  for (int i = n - 1; i >= 0; --i) {
    const TSignalBrowse& b = *browsers->GetItems(Slots[i]);
    chart.Series(i)->SetShowInLegend(n >= 2);
    // A chart state read from a settings file may bring series of other kinds: they stay empty.
    auto* series = dynamic_cast<TSignalHighLowSeries*>(chart.Series(i));
    if (!series || b.MaxValues().Length() == 0 || b.SpanData().Length() == 0) continue;
    const int ch = std::clamp(slotList->Items(Slots[i])->Channel(), 0, b.MaxValues().Length() - 1);
    const double mx = ChannelExtreme(b.MaxValues(), ch), mn = ChannelExtreme(b.MinValues(), ch);
    const double d = mx - mn;
    const double lo = mn - kStripMargin * d, hi = mx + kStripMargin * d;
    ChannelOfSpan(b, ch, *data);
    if (peakScale) {
      if (hi > lo) {
        data->Add(-lo);
        data->Mul(kStripHeight / (hi - lo));
        data->Add(offset);
      } else {
        data->FillValue(TSample(offset + kStripHeight / 2));  // a constant channel: the strip's middle
      }
      offset += kStripHeight;
    } else {
      data->Add(offset - lo);
      offset += std::fabs(hi - lo);
    }
    DrawOverviewSeries(*series, b, *data, t0);
  }
  chart.LeftAxis().SetMinMax(0, offset > 0 ? offset : 1);
  // The band spans the strips' whole height.
  if (TSignalColorBandTool* band = GetColorBandTool()) {
    band->SetBottomValue(0);
    band->SetTopValue(chart.LeftAxis().Maximum());
  }
}

void TOscilanForm::DrawOverviewSeries(TSignalHighLowSeries& Series, const TSignalBrowse& Browser, const TVec& Data,
                                      double T0) {
  if (Browser.UsesOverview()) Series.DrawHighLow(Data, T0, Browser.GetDt());
  else Series.DrawSignal(Data, T0, Browser.GetDt());
}

void TOscilanForm::SetNavigationDisplay(int Display) {
  if (Display == FNavigationDisplay) return;
  FNavigationDisplay = Display;
  BuildOverviewsOfShownSlots();
  // Overview files that were there already end no build, so nothing else would draw the strips.
  if (AppState->SlotList()->SelectedIndex() < 0) return;
  const std::vector<int> shown = GetShownSlots();
  if (FNavigationChart->Zoomed()) SetOverviewSpan(shown);
  else ShowWholeOverview(shown);
}

TSignalColorBandTool* TOscilanForm::GetColorBandTool() const {
  for (int i = 0; i < FNavigationChart->ToolCount(); ++i)
    if (auto* band = dynamic_cast<TSignalColorBandTool*>(FNavigationChart->Tools(i))) return band;
  return nullptr;
}

void TOscilanForm::UndoNavigationZoom() {
  if (FNavigationChart->Zoomed()) FNavigationChart->UndoZoom();  // its event shows the whole files
  else NavigationChartUndoZoom();
}

void TOscilanForm::NavigationChartScroll() {
  if (AppState->SlotList()->SelectedIndex() >= 0) SetOverviewSpan(GetShownSlots());
}

// Zooming changes what "play selection" plays: the playback follows the shown span.
void TOscilanForm::NavigationChartZoom() {
  NavigationChartScroll();
  if (FPlayback) SyncPlaybackSelection();
}

void TOscilanForm::NavigationChartUndoZoom() {
  ShowWholeOverview(GetShownSlots());
  if (!FPlayback) return;
  // The automatic axis takes the whole files' range at its next layout: lay it out now.
  FNavigationChart->Layout(FNavigationChart->rect(), FNavigationChart->fontMetrics());
  SyncPlaybackSelection();
}

void TOscilanForm::NavigationPeakScaleExecute() {
  if (AppState->SlotList()->SelectedIndex() >= 0) DrawOverview(GetShownSlots());
}

void TOscilanForm::FormResize() {
  if (!FProcessing) return;  // still being built
  bool busy = false;
  TSignalBrowseList* browsers = FProcessing->SignalBrowseList();
  for (int i = 0; i < browsers->GetCount(); ++i) {
    TSignalBrowse* b = browsers->GetItems(i);
    b->SetSpanLimit(std::max(FNavigationChart->width(), 1));
    if (b->Building()) busy = true;
    else b->ReadSpan();
  }
  if (AppState->SlotList()->SelectedIndex() >= 0 && !busy) DrawOverview(GetShownSlots());
}

}  // namespace kalvo
