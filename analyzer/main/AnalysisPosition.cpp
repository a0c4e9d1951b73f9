// The analysis position and the section selection on the navigation chart, and the status bar
// that reports them.
//
// Zoom and scroll (navigation mode 0): every linked slot analyses one block from its record
// position; the colour band shows the selected slot's block, a click moves the blocks of all
// linked slots, dragging the band's end changes their length. Section selection (mode 1): the
// band shows the selected section; a Shift-drag selects, a double click selects the whole files,
// dragging the band's edges moves the section's ends. The "Navigation..." window shows and edits
// the selected slot's block.
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include <algorithm>
#include <cmath>

#include "analyzer/state/AppState.h"
#include "analyzer/dialogs/ToolWindows.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "analyzer/main/ViewModes.h"
#include "analyzer/main/Playback.h"
#include "platform/qt/HandleException.h"
#include "platform/rtl/FloatFormat.h"
#include "visual/chart/Chart.h"
#include "visual/chart/tools/CursorTool.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace {

/// A press and release closer than this (in both directions) is a click.
constexpr int kClickSlack = 2;
/// The block lengths the navigation window offers.
constexpr int kMinBlock = 16, kMaxBlock = 524288;

/// Numbers of the status bar: seven significant digits.
std::string G7(double Value) { return FloatToStrGeneral(Value, 7, 0); }

/// Seconds one block of Reader covers.
double BlockDuration(const TSignalRead& Reader) {
  const double fs = Reader.SamplingFrequency();
  return fs > 0 ? double(Reader.Length()) / std::max(Reader.ChannelCount(), 1) / fs : 0;
}

/// Hands the navigation chart's mouse to the form before the chart sees it: the form decides
/// whether the chart may zoom with a press (section selection with Shift selects instead).
class TNavigationMouseWatch : public QObject {
public:
  TNavigationMouseWatch(TOscilanForm& Form, QWidget* Chart) : QObject(&Form), FForm(Form) {
    Chart->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    const auto* m = dynamic_cast<QMouseEvent*>(Event);
    if (!m) return false;
    const QPoint p = m->position().toPoint();
    RunGuarded([&] {
      switch (Event->type()) {
        case QEvent::MouseButtonPress: FForm.NavigationChartMouseDown(m->button(), m->modifiers(), p.x(), p.y()); break;
        case QEvent::MouseButtonDblClick:
          FForm.NavigationChartDblClick();
          FForm.NavigationChartMouseDown(m->button(), m->modifiers(), p.x(), p.y());
          break;
        case QEvent::MouseMove: FForm.NavigationChartMouseMove(p.x(), p.y()); break;
        case QEvent::MouseButtonRelease: FForm.NavigationChartMouseUp(p.x(), p.y()); break;
        default: break;
      }
    });
    return false;
  }

private:
  TOscilanForm& FForm;
};

/// Reader's position kept inside its file: past the end it would read nothing of the file, and
/// a slot keeps its position in 32 bits.
int64_t InsideFile(const TSignalRead& Reader, int64_t Position) {
  return std::clamp<int64_t>(Position, 0, std::max<int64_t>(Reader.RecordLength() - 1, 0));
}

/// The time of the reader's position in double precision (its RecordTimePosition is single,
/// which is off by samples beyond 2^24 of them).
double PositionTime(const TSignalRead& Reader) {
  const double fs = Reader.SamplingFrequency();
  return fs > 0 ? double(std::max<int64_t>(Reader.RecordPosition(), 0)) / fs : Reader.RecordTimePosition();
}

/// Runs Change, which shows the slots' new values in the navigation window; the edit being typed
/// into keeps the text typed so far.
template <class TChange>
void KeepTyping(QLineEdit& Edit, TChange Change) {
  const QString typed = Edit.text();
  const int cursor = Edit.cursorPosition();
  Change();
  if (Edit.text() == typed) return;
  Edit.setText(typed);
  Edit.setCursorPosition(cursor);
}

}  // namespace

void TOscilanForm::SetupAnalysisPosition() {
  new TNavigationMouseWatch(*this, FNavigationChart);
  FSelectionRect = new QRubberBand(QRubberBand::Rectangle, FNavigationChart);
  FSelectionRect->setObjectName("SelectionRectangle");
  FSelectionRect->hide();
  FFileNavigationForm->SetOnValueChanged([this](QWidget* Control) {
    if (!FNavigationChangesOff) RunGuarded([&] { NavigationValueChanged(Control); });
  });
  AttachBandHandlers();
}

// ---- The band's edge lines ----

void TOscilanForm::DetachBandHandlers() { FBandHandlersAttached = false; }

void TOscilanForm::AttachBandHandlers() {
  // A chart read from a settings file brings a band of its own: it gets the handlers then. The
  // handlers stay installed and are only switched off (a handler may be running meanwhile).
  if (TSignalColorBandTool* band = GetColorBandTool(); band && !band->OnDragLine)
    band->OnDragLine = [this](TSignalColorBandTool*, TLineBorder Edge) {
      if (!FBandHandlersAttached) return;
      RunGuarded([&] {
        if (Edge == lbLeft) BandStartLineDragged();
        else if (Edge == lbRight) BandEndLineDragged();
      });
    };
  FBandHandlersAttached = true;
}

TCursorTool* TOscilanForm::GetCursorTool() const {
  for (int i = FNavigationChart->ToolCount() - 1; i >= 0; --i)
    if (auto* cursor = dynamic_cast<TCursorTool*>(FNavigationChart->Tools(i))) return cursor;
  return nullptr;
}

// ---- Position of the linked slots ----

void TOscilanForm::SetLinkedRecordPosition(int64_t Position, int Slot, bool Update) {
  if (!FLinkedSelection) return;
  DetachBandHandlers();
  for (int c : LinkedSlots()) {
    TSignalRead* reader = FProcessing->Reader(c);
    if (!reader->IsOpen()) continue;  // a file its reader cannot read has no block to show
    reader->SetRecordPosition(InsideFile(*reader, Position));
    AppState->SlotList()->Items(c)->SetRecordPosition(static_cast<int32_t>(reader->RecordPosition()));
    if (Update) UpdateSlotAnalysis(c);
  }
  ShowBlockOfSlot(Slot);
  UpdateStatusBar();
  AttachBandHandlers();
  UpdateFilterViewInput();
}

void TOscilanForm::SetLinkedTimePosition(int Slot, bool Update, double Time) {
  if (!FLinkedSelection) return;
  DetachBandHandlers();
  for (int c : LinkedSlots()) {
    TSignalRead* reader = FProcessing->Reader(c);
    if (!reader->IsOpen()) continue;
    // The sample at Time in double precision: through single it is off beyond 2^24 samples.
    if (const double fs = reader->SamplingFrequency(); fs > 0) reader->SetRecordPosition(RoundHalfEven(std::max(Time, 0.0) * fs));
    else reader->SetRecordTimePosition(TSample(std::max(Time, 0.0)));
    if (reader->RecordPosition() != InsideFile(*reader, reader->RecordPosition()))
      reader->SetRecordPosition(InsideFile(*reader, reader->RecordPosition()));
    AppState->SlotList()->Items(c)->SetRecordPosition(static_cast<int32_t>(reader->RecordPosition()));
    if (Update) UpdateSlotAnalysis(c);
  }
  ShowBlockOfSlot(Slot);
  UpdateStatusBar();
  AttachBandHandlers();
  UpdateFilterViewInput();
}

void TOscilanForm::ShowBlockOfSlot(int Slot) {
  if (Slot < 0 || Slot >= FProcessing->Readers()->GetCount()) return;
  TSignalRead* reader = FProcessing->Reader(Slot);
  FFileNavigationForm->ShowReader(reader);
  // In section selection the band shows the section, whatever block the slots analyse.
  if (FNavigationMode != 0) return;
  if (TSignalColorBandTool* band = GetColorBandTool()) {
    band->SetLeftValue(PositionTime(*reader));
    band->SetRightValue(band->LeftValue() + BlockDuration(*reader));
  }
}

void TOscilanForm::ApplySelectionToReaders() {
  const TSlotItem* selected = GetSelectedSlot();
  if (!GetColorBandTool() || !selected) return;
  for (int c : LinkedSlots()) {
    TSignalRead* reader = FProcessing->Reader(c);
    reader->SetSelectionStart(selected->SelectionStart());
    reader->SetSelectionStop(selected->SelectionStop());
  }
}

void TOscilanForm::BandFromSelection(TSignalRead& Reader, TSignalColorBandTool& Band) {
  ApplySelectionToReaders();
  const double fs = Reader.SamplingFrequency();
  if (fs <= 0) return;
  const int64_t stop = Reader.SelectionStop() < 0 ? Reader.RecordLength() : Reader.SelectionStop();
  Band.SetLeftValue(double(Reader.SelectionStart()) / fs);
  Band.SetRightValue(double(stop) / fs);
}

void TOscilanForm::BandFromRecordPosition(TSignalRead& Reader, TSignalColorBandTool& Band) {
  DetachBandHandlers();
  Band.SetLeftValue(PositionTime(Reader));
  Band.SetRightValue(Band.LeftValue() + BlockDuration(Reader));
  SetLinkedTimePosition(GetSelectedSlotIndex(), true, Band.LeftValue());
}

int32_t TOscilanForm::SamplesForDuration(const TSignal& Signal, double Seconds) {
  const double n = std::round(double(Signal.SamplingFrequency()) * Seconds) * std::max(Signal.GetChannelCount(), 1);
  return static_cast<int32_t>(std::clamp(n, 8.0, double(INT32_MAX)));
}

// ---- Navigation modes ----

void TOscilanForm::SetNavigationMode(int Mode) {
  if (Mode != FNavigationMode) {
    FNavigationMode = Mode;
    QAction* compute = (*FActions)[TActionId::NavAverageSpectrumAction];
    const TViewModeSpec& view = View();
    TSignalColorBandTool* band = GetColorBandTool();
    const int selected = GetSelectedSlotIndex();
    TSignalRead* reader = selected >= 0 ? FProcessing->Reader(selected) : nullptr;
    if (Mode == 0) {
      if (view.Compute == vcpAlways) {
        compute->setEnabled(true);
      } else {
        compute->setEnabled(false);
        FNavigationChart->SetAllowZoom(true);
        if (reader && band) {
          reader->SetRecordPosition(GetSelectedSlot()->RecordPosition());
          BandFromRecordPosition(*reader, *band);
          TSpectrumAnalyzer* analyzer = FProcessing->SpectrumAnalyzerList()->GetItems(selected);
          analyzer->Stats()->SetAveraging(avNone);
          analyzer->ResetAveraging();
        }
      }
    } else {
      if (band) band->SetActive(true);
      // Section selection enables "Compute..." where it runs something.
      if (view.Compute != vcpAlways) compute->setEnabled(view.ComputeRun != crNone);
      if (reader && band) BandFromSelection(*reader, *band);
    }
  }
  UpdateStatusBar();
  UpdateActions();
  // Every view set-up comes here, also after a settings file brought a band of its own.
  AttachBandHandlers();
}

// ---- Mouse on the navigation chart ----

void TOscilanForm::NavigationChartMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
  FMouseDownX = X;
  FMouseDownY = Y;
  if (FNavigationMode != 1) return;
  TChart& chart = *FNavigationChart;
  if (!(Shift & Qt::ShiftModifier)) {
    chart.SetAllowZoom(true);
    return;
  }
  chart.SetAllowZoom(false);
  chart.Layout(chart.rect(), chart.fontMetrics());
  TSignalColorBandTool* band = GetColorBandTool();
  if (Button == Qt::LeftButton && band && band->Active()) {
    const int edge = band->EdgeAt(X, Y);
    if (edge == lbLeft || edge == lbRight) return;  // the band drags its edge
  }
  FSelectionDragging = Button == Qt::LeftButton;
  if (FSelectionDragging) {
    const QRect plot = chart.ChartRect();
    FSelectionRect->setGeometry(X, plot.top(), 1, plot.height());
    FSelectionRect->show();
  }
}

void TOscilanForm::NavigationChartMouseMove(int X, int) {
  FLastMouseX = X;
  if (FNavigationMode != 1 || !FSelectionDragging || FNavigationChart->AllowZoom()) return;
  const QRect plot = FNavigationChart->ChartRect();
  FSelectionRect->setGeometry(std::min(FMouseDownX, X), plot.top(), std::abs(X - FMouseDownX) + 1, plot.height());
  TSignalRead* reader = GetSelectedSlotIndex() >= 0 ? FProcessing->Reader(GetSelectedSlotIndex()) : nullptr;
  if (!reader || !reader->IsOpen()) return;
  const double fs = reader->SamplingFrequency();
  const TChartAxis& axis = FNavigationChart->BottomAxis();
  // Sample numbers inside the file, also where the mouse left the plot.
  auto sample = [&](int Pixel) {
    return std::clamp<int64_t>(int64_t(std::trunc(axis.CalcPosPoint(Pixel) * fs)), 0, reader->RecordLength());
  };
  int64_t start = sample(FMouseDownX), stop = sample(X);
  if (stop < start) std::swap(start, stop);
  for (int c : LinkedSlots()) {
    TSlotItem* slot = AppState->SlotList()->Items(c);
    slot->SetSelectionStart(static_cast<int32_t>(start));
    slot->SetSelectionStop(static_cast<int32_t>(stop));
  }
  ApplySelectionToReaders();
  UpdateStatusBar();
}

void TOscilanForm::NavigationChartMouseUp(int X, int Y) {
  const bool selecting = FSelectionDragging;
  FSelectionDragging = false;
  const int selected = GetSelectedSlotIndex();
  if (selected < 0) return;
  if (FNavigationMode == 0) {
    if (std::abs(X - FMouseDownX) > kClickSlack || std::abs(Y - FMouseDownY) > kClickSlack) {
      SyncPlaybackSelection();  // a zoom or a scroll
      return;
    }
    const double t = std::max(FNavigationChart->BottomAxis().CalcPosPoint(X), 0.0);
    if (FPlayback->RawSignalTimer->Enabled()) MovePlaybackCursor(t);
    else SetLinkedTimePosition(selected, true, t);
    return;
  }
  if (selecting && !FNavigationChart->AllowZoom()) {
    FSelectionRect->hide();
    const TSignalRead* reader = FProcessing->Reader(selected);
    TSignalColorBandTool* band = GetColorBandTool();
    if (band && reader->SamplingFrequency() > 0) {
      const int64_t stop = reader->SelectionStop() < 0 ? reader->RecordLength() : reader->SelectionStop();
      band->SetLeftValue(double(reader->SelectionStart()) / reader->SamplingFrequency());
      band->SetRightValue(double(stop) / reader->SamplingFrequency());
    }
    FNavigationChart->SetAllowZoom(true);
  } else {
    SyncPlaybackSelection();
  }
}

void TOscilanForm::NavigationChartDblClick() {
  if (FNavigationMode != 1) return;
  const int selected = GetSelectedSlotIndex();
  TSignalColorBandTool* band = GetColorBandTool();
  if (selected < 0) return;
  for (int c : LinkedSlots()) {
    TSlotItem* slot = AppState->SlotList()->Items(c);
    slot->SetSelectionStart(0);
    slot->SetSelectionStop(-1);
  }
  if (band) BandFromSelection(*FProcessing->Reader(selected), *band);
  UpdateStatusBar();
}

// ---- Dragging the band's edges ----

void TOscilanForm::SelectBetweenBandLines() {
  TSignalColorBandTool* band = GetColorBandTool();
  const TSignalRead* reader = FProcessing->Reader(GetSelectedSlotIndex());
  const double fs = reader->SamplingFrequency();
  auto sample = [&](double T) {
    return std::clamp<int64_t>(int64_t(std::trunc(T * fs)), 0, std::max<int64_t>(reader->RecordLength(), 0));
  };
  int64_t start = sample(band->LeftValue()), stop = sample(band->RightValue());
  if (stop < start) std::swap(start, stop);
  for (int c : LinkedSlots()) {
    TSlotItem* slot = AppState->SlotList()->Items(c);
    slot->SetSelectionStart(static_cast<int32_t>(start));
    slot->SetSelectionStop(static_cast<int32_t>(stop));
  }
  ApplySelectionToReaders();
}

void TOscilanForm::BandEndLineDragged() {
  TSignalColorBandTool* band = GetColorBandTool();
  const int selected = GetSelectedSlotIndex();
  if (!band || selected < 0) return;
  if (FNavigationMode == 1) {
    SelectBetweenBandLines();
  } else {
    double t0 = band->LeftValue(), t1 = band->RightValue();
    if (t0 > t1) std::swap(t0, t1);
    for (int c : LinkedSlots()) {
      TSignalRead* reader = FProcessing->Reader(c);
      if (!reader->IsOpen()) continue;
      const int32_t length = SamplesForDuration(*reader, t1 - t0);
      reader->SetLength(length);
      AppState->SlotList()->Items(c)->SetSamplesToAnalyze(length / std::max(reader->ChannelCount(), 1));
    }
    SetLinkedTimePosition(selected, true, t0);
    FFileNavigationForm->ShowReader(FProcessing->Reader(selected));
  }
  UpdateStatusBar();
}

void TOscilanForm::BandStartLineDragged() {
  TSignalColorBandTool* band = GetColorBandTool();
  const int selected = GetSelectedSlotIndex();
  if (!band || selected < 0) return;
  if (FNavigationMode == 1) {
    SelectBetweenBandLines();
  } else {
    // The block moves with the line; its length stays.
    SetLinkedTimePosition(selected, true, std::max(FNavigationChart->BottomAxis().CalcPosPoint(FLastMouseX), 0.0));
    FFileNavigationForm->ShowReader(FProcessing->Reader(selected));
  }
  UpdateStatusBar();
}

// ---- The navigation window ----

void TOscilanForm::FileNavigationActionExecute() {
  const int selected = GetSelectedSlotIndex();
  if (selected >= 0) {
    FFileNavigationForm->ShowReader(FProcessing->Reader(selected));
    UpdateNavigationIncrements(selected);
  }
  FFileNavigationForm->show();
  FFileNavigationForm->raise();
}

void TOscilanForm::UpdateNavigationIncrements(int Slot) {
  if (Slot < 0) return;
  const TSignalRead* reader = FProcessing->Reader(Slot);
  const int64_t step = int64_t(reader->Length() / std::max(reader->ChannelCount(), 1)) - reader->OverlappingSamples();
  FFileNavigationForm->FilePositionEdit()->SetIncrement(std::to_string(step));
  if (reader->SamplingFrequency() > 0)
    FFileNavigationForm->TimeEdit()->SetIncrement(FloatToStr(double(step) / reader->SamplingFrequency()));
}

void TOscilanForm::NavigationValueChanged(QWidget* Control) {
  const std::vector<int> linked = LinkedSlots();
  const int selected = GetSelectedSlotIndex();
  if (linked.empty()) return;
  FNavigationChangesOff = true;
  struct TOn {
    bool& Off;
    ~TOn() { Off = false; }
  } on{FNavigationChangesOff};
  TFileNavigationForm& f = *FFileNavigationForm;
  TSlotList* slotList = AppState->SlotList();
  if (Control == f.OverlappingEdit()) {
    for (int c : linked) {
      FProcessing->Reader(c)->SetOverlappingSamples(f.OverlappingEdit()->IntPosition());
      slotList->Items(c)->SetOverlappingPercent(FProcessing->Reader(c)->OverlappingPercent());
    }
    f.OverlappingEditP()->SetIntPosition(int(std::lround(FProcessing->Reader(linked.back())->OverlappingPercent())));
    UpdateNavigationIncrements(linked.back());
    UpdateStatusBar();
  } else if (Control == f.OverlappingEditP()) {
    const int percent = f.OverlappingEditP()->IntPosition();
    for (int c : linked) {
      FProcessing->Reader(c)->SetOverlappingPercent(TSample(percent));
      slotList->Items(c)->SetOverlappingPercent(float(percent));
    }
    f.OverlappingEdit()->SetIntPosition(FProcessing->Reader(linked.back())->OverlappingSamples());
    UpdateNavigationIncrements(linked.back());
    UpdateStatusBar();
  } else if (Control == f.FilePositionEdit()) {
    KeepTyping(*f.FilePositionEdit(), [&] {
      SetLinkedRecordPosition(std::llround(f.FilePosition()), selected, true);
    });
  } else if (Control == f.TimeEdit()) {
    KeepTyping(*f.TimeEdit(), [&] { SetLinkedTimePosition(selected, true, f.Time()); });
  } else if (Control == f.SamplesBox()) {
    bool ok = false;
    const int samples = f.SamplesBox()->currentText().toInt(&ok);
    // The box is typed into: the numbers on the way to a block length are none.
    if (!ok || samples < kMinBlock || samples > kMaxBlock) return;
    for (int c : linked) {
      TSignalRead* reader = FProcessing->Reader(c);
      slotList->Items(c)->SetSamplesToAnalyze(samples);
      if (!reader->IsOpen()) continue;
      reader->SetLength(std::max(reader->ChannelCount(), 1) * samples);
      reader->Update();
      UpdateSlotAnalysis(c);
    }
    UpdateStatusBar();
  }
  // The band shows the selected slot's block (in section selection it keeps the section).
  TSignalColorBandTool* band = GetColorBandTool();
  if (band && selected >= 0 && FNavigationMode == 0)
    band->SetRightValue(band->LeftValue() + BlockDuration(*FProcessing->Reader(selected)));
}

// ---- Status bar ----

void TOscilanForm::UpdateStatusBar() {
  const int selected = GetSelectedSlotIndex();
  if (selected < 0) return;
  std::string format;
  if (FNavigationMode == 0) {
    const TSignalRead& r = *FProcessing->Reader(selected);
    if (!r.IsOpen()) return;
    r.GetFormatDescription(format);
    SetStatusText(0, format);
    SetStatusText(1, "Position = " + G7(r.RecordTimePosition()) + "[s], " + std::to_string(r.RecordPosition()) +
                         "[sample], " + "Window = " + G7(BlockDuration(r)) + "[s], " +
                         std::to_string(r.Length() / std::max(r.ChannelCount(), 1)) + "[samples]");
    return;
  }
  // The averaging reader of the slot, framed as an averaged spectrum will be; while that
  // computation runs the reader is its worker's and the text stays.
  if (FProcessing->ComputeAverageThread().Thread()) return;
  TSignalRead& r = *FProcessing->AveragedReadList()->GetItems(selected);
  TSlotItem& slot = *AppState->SlotList()->Items(selected);
  // Reading the block is no frame of the average.
  const bool suspended = r.SuspendNotifyUpdate();
  r.SetSuspendNotifyUpdate(true);
  slot.ApplyToReader(r);
  r.SetSuspendNotifyUpdate(suspended);
  if (!r.IsOpen()) return;
  if (r.SelectionStop() < 0) r.SetSelectionStop(r.RecordLength());
  r.SetLength(slot.FrameLength() * std::max(r.ChannelCount(), 1));
  r.SetLastFrameCheck(lfcLastFullBlock);
  r.SetFraming(r.Framing());  // the frames counted with all of the above
  const double fs = r.SamplingFrequency();
  if (fs <= 0) return;
  r.GetFormatDescription(format);
  SetStatusText(0, format);
  SetStatusText(1, "Selected = " + G7(double(r.SelectionStop() - r.SelectionStart()) / fs) + "[s], " +
                       "Frames = " + std::to_string(r.MaxFrames()) + ", " + "Overlapp = " +
                       G7(r.OverlappingPercent()) + "[%], " + "Window = " + G7(BlockDuration(r)) + "[s], " +
                       std::to_string(r.Length() / std::max(r.ChannelCount(), 1)) + "[samples]");
}

}  // namespace kalvo
