// Playback of the selected slot's channel: Start, Pause, Stop, Rewind, Loop, play-selection, the
// playback options and the display timer that moves the playback cursor.
#include "analyzer/main/Playback.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <algorithm>
#include <cmath>

#include "analyzer/state/AppState.h"
#include "analyzer/slots/Slots.h"
#include "analyzer/dialogs/ToolWindows.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "analyzer/main/ViewModes.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "numeric/KalMath.h"
#include "platform/qt/HandleException.h"
#include "platform/rtl/SysUtils.h"
#include "signalio/browse/SignalBrowse.h"
#include "visual/chart/Chart.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

TPlaybackGraph::TPlaybackGraph()
    : SignalRead(std::make_unique<TSignalRead>(nullptr)),
      SignalDemux(std::make_unique<TSignalDemux>(nullptr)),
      SignalRateConverter(std::make_unique<TSignalRateConverter>(nullptr)),
      SignalBuffer(std::make_unique<TPlaybackBuffer>(nullptr)),
      SignalMux(std::make_unique<TSignalMux>(nullptr)),
      SignalOut(std::make_unique<TSignalOut>(nullptr)),
      RawSignalTimer(std::make_unique<TSignalTimer>(nullptr)) {
  SignalRead->SetLoop(true);
  SignalRead->SetSelectionStop(-1);
  SignalRead->SetPostBufferSamples(0);
  // The last block of a file that does not loop is played as far as the file goes.
  SignalRead->SetLastFrameCheck(lfcAdjustLength);
  SignalDemux->SetInput(SignalRead.get());
  SignalDemux->SetChannel(0);
  SignalRateConverter->SetInput(SignalDemux.get());
  SignalRateConverter->SetRipple(0.0001f);
  SignalRateConverter->SetTransBW(0.1f);
  SignalRateConverter->SetScaleFactor(1);
  SignalRateConverter->SetFactor(1);
  SignalBuffer->SetInput(SignalRateConverter.get());
  SignalBuffer->SetLength(32786);
  SignalBuffer->SetIncrementStep(1.5);
  SignalBuffer->SetStrideLength(0);
  SignalBuffer->SetBufferType(bftStreaming);
  // The one channel goes to both output channels.
  SignalMux->Inputs()->SetCount(2);
  for (int i = 0; i < 2; ++i) static_cast<TSignalItem*>(SignalMux->Inputs()->Items(i))->SetInput(SignalBuffer.get());
  SignalOut->SetInput(SignalMux.get());
  SignalOut->SetSamplingFrequency(22050);
  SignalOut->SetNumBuffers(2);
  SignalOut->SetBufferSize(8202);
  SignalOut->SetScaleFactor(1);
  // The device position unshifted: the playback cursor shows what is heard.
  SignalOut->SetMonitorAggressiveness(0);
  RawSignalTimer->SetInterval(100);
  RawSignalTimer->SetFrequency(10);
}

TPlaybackGraph::~TPlaybackGraph() {
  RawSignalTimer->SetEnabled(false);
  SignalOut->OnStop = nullptr;
  SignalOut->Stop();
  SignalOut.reset();
  SignalMux.reset();
  SignalBuffer.reset();
  SignalRateConverter.reset();
  SignalDemux.reset();
  SignalRead.reset();
}

void TOscilanForm::BuildPlaybackGraph() {
  FPlayback = std::make_unique<TPlaybackGraph>();
  TPlaybackGraph& g = *FPlayback;
  g.SignalRead->OnBeforeUpdate = [this](TObject*) { FTimerTicks = 0; };
  // The converted signal is labelled with the output rate.
  g.SignalRateConverter->OnAfterUpdate = [this](TObject*) {
    FPlayback->SignalRateConverter->SetSamplingFrequency(TSample(AppState->PlaybackFrequency()));
  };
  g.SignalOut->OnStop = [this](TObject*) { SignalOutStop(); };
  // Frames given to the output so far: with the device position, what is queued.
  g.SignalMux->OnAfterUpdate = [this](TObject*) { FPlayback->FramesFed += FPlayback->SignalMux->Length() / 2; };
  g.RawSignalTimer->SetOnTimer([this](TObject*) { RawSignalTimerTimer(); });
  FPlaybackOptionsForm->SetOnValueChanged([this](QWidget* c) { RunGuarded([&] { PlaybackOptionChanged(c); }); });

  TMainActions& a = *FActions;
  // Pause is toggled by the action itself; its handler sees the new state.
  a[TActionId::PauseAction]->setCheckable(true);
  g.SignalRead->SetLoop(a[TActionId::LoopAction]->isChecked());
}

void TOscilanForm::SetPlaybackCursor(bool Active, double Time) {
  FPlaybackCursorActive = Active;
  FPlaybackCursorTime = Time;
  if (FOnPlaybackCursorChanged) FOnPlaybackCursorChanged(Active, Time);
}

namespace {

/// The reader whose file the options describe: the playback reader while it has a file open,
/// else the selected slot's reader.
const TSignalRead* FileReader(const TPlaybackGraph& G, const TProcessing& P, int Selected) {
  if (G.SignalRead->IsOpen() || Selected < 0) return G.SignalRead.get();
  return P.Reader(Selected);
}

}  // namespace

float TOscilanForm::PlaybackRateFactor() {
  if (AppState->PlaybackSpeed() == 0) AppState->SetPlaybackSpeed(1);
  const double fs = FileReader(*FPlayback, *FProcessing, GetSelectedSlotIndex())->SamplingFrequency();
  if (fs <= 0) return 1;
  return float(double(AppState->PlaybackFrequency()) / fs / double(AppState->PlaybackSpeed()));
}

int TOscilanForm::PlaybackQuantization() const {
  const TSignalRead* r = FileReader(*FPlayback, *FProcessing, GetSelectedSlotIndex());
  const int bits = PrecisionBytes(r->Precision(), r->Complex()) * 8;
  if (bits == 8 || bits == 16) return bits;
  return AppState->Allow24bitPlayback() ? 24 : 16;
}

float TOscilanForm::PlaybackScaling() {
  const int selected = GetSelectedSlotIndex();
  if (!AppState->AmplifyToDynamicRange() || selected < 0) return 1;
  const TSignalBrowse* browse = FProcessing->SignalBrowseList()->GetItems(selected);
  const int channel = FProcessing->SignalDemuxList()->GetItems(selected)->Channel();
  // The extremes come with the slot's overview; without them (or for a silent file) the
  // samples play as they are.
  if (browse->MaxValues().Length() <= channel || browse->MinValues().Length() <= channel) return 1;
  const double peak =
      std::max(std::fabs(double(browse->MaxValues().Values()[channel])), std::fabs(double(browse->MinValues().Values()[channel])));
  if (!(peak > 0)) return 1;
  return float(std::ldexp(1.0, PlaybackQuantization() - 1) / peak);
}

int32_t TOscilanForm::PlaybackReaderLength(float Factor) const {
  const TSignalRead& r = *FPlayback->SignalRead;
  const double n = double(std::max(r.ChannelCount(), 1)) * double(r.SamplingFrequency()) * 0.5 / double(Factor);
  return NextPow2(int32_t(std::lround(n)));
}

bool TOscilanForm::PlaybackRunning() const {
  // The last buffers of a file still play after the output has taken its end.
  return FPlayback->SignalOut->Active() || FPlayback->Ending;
}

void TOscilanForm::StartActionExecute() {
  QAction* start = (*FActions)[TActionId::StartAction];
  if (View().Form == vcSignalGenerator) {
    FSignalGeneratorUnitForm->SignalOut()->SetQuantization(AppState->Allow24bitPlayback() ? 24 : 16);
    FSignalGeneratorUnitForm->StartPlayback();
    return;
  }
  TPlaybackGraph& g = *FPlayback;
  if (PlaybackRunning()) {
    start->setChecked(true);
    return;
  }
  const int selected = GetSelectedSlotIndex();
  TSlotItem* slot = GetSelectedSlot();
  if (!slot) {
    start->setChecked(false);
    return;
  }
  if (!FileExists(slot->FileName())) {
    start->setChecked(false);
    RaiseKalvoError("File does not exist!");
  }
  try {
    TSignalRead& r = *g.SignalRead;
    slot->ApplyToReader(r);
    r.SetOverlappingPercent(0);
    r.OpenFile();
    g.SignalOut->SetPaused(false);
    (*FActions)[TActionId::PauseAction]->setChecked(false);
    g.SignalOut->SetQuantization(PlaybackQuantization());
    r.SetScaleFactor(PlaybackScaling());
    const float factor = PlaybackRateFactor();
    g.SignalRateConverter->SetFactor(factor);
    g.BlockFrames = NextPow2(AppState->PlaybackFrequency()) / 2;
    // Nothing of an earlier run stays in the chain.
    g.SignalRateConverter->Reset();
    g.SignalBuffer->Reset();
    g.SignalBuffer->SetLength(g.BlockFrames);
    g.SignalDemux->SetChannel(FProcessing->SignalDemuxList()->GetItems(selected)->Channel());
    // The block length first: positioning then reads the first block at that length.
    r.SetLength(PlaybackReaderLength(factor));
    SyncPlaybackSelection();
    // The colour band would hide the cursor; it is shown again when the playback stops.
    if (FNavigationMode == 0)
      if (TSignalColorBandTool* band = GetColorBandTool()) band->SetActive(false);
    FTimerTicks = 0;
    g.FramesFed = 0;
    g.SeekFrames = -1;
    SetPlaybackCursor(true, r.RecordTimePosition());
    g.SignalOut->Start();
  } catch (...) {
    g.SignalRead->CloseFile();
    start->setChecked(false);
    SetPlaybackCursor(false, FPlaybackCursorTime);
    throw;
  }
  start->setChecked(true);
  g.RawSignalTimer->SetFrequency(AppState->FramesPerSecond());
  g.RawSignalTimer->SetEnabled(true);
}

void TOscilanForm::RawSignalTimerTimer() {
  TPlaybackGraph& g = *FPlayback;
  const int selected = GetSelectedSlotIndex();
  if (g.Ending && g.SignalOut->OutstandingCount() == 0) {
    SignalOutStop();
    return;
  }
  if (!PlaybackRunning() || selected < 0) return;
  ++FTimerTicks;
  const TSignalRead& r = *g.SignalRead;
  const double fileFs = r.SamplingFrequency();
  const double factor = g.SignalRateConverter->Factor();
  if (fileFs <= 0 || factor <= 0) return;
  const int64_t first = r.SelectionStart();
  const int64_t stop = r.SelectionStop() < 0 ? r.RecordLength() : std::min(r.SelectionStop(), r.RecordLength());
  double t;
  if (g.SignalOut->Active() && g.SeekFrames >= 0) {
    g.SignalOut->UpdatePosition();
    if (g.SignalOut->DevicePosition() >= g.SeekFrames) g.SeekFrames = -1;
  }
  if (g.SeekFrames >= 0) {
    // What was queued before a click moved the playback still plays.
    t = g.SeekTime;
  } else if (g.SignalOut->Active()) {
    // What is heard now, in file frames: the end of the last block read, less what the chain
    // holds behind it (the buffer's samples and the frames the device has not played yet).
    g.SignalOut->UpdatePosition();
    const int64_t queued = std::max<int64_t>(g.FramesFed - g.SignalOut->DevicePosition(), 0);
    // At the end of a file the reader has stepped past its last block without reading.
    const int64_t readEnd = std::min(r.RecordPosition() + r.Length() / std::max(r.ChannelCount(), 1), stop);
    double p = double(readEnd) - double(int64_t(g.SignalBuffer->BufferedCount()) + queued) / factor;
    // The reader has gone round the loop since that sample (more than once for a short loop).
    const double span = double(stop - first);
    if (p < double(first) && span > 0) {
      double m = std::fmod(p - double(first), span);
      if (m < 0) m += span;
      p = double(first) + m;
    }
    t = p / fileFs;
  } else {
    // The last buffers play out after the output took the end: the cursor moves on at the
    // playback speed.
    const double speed = double(AppState->PlaybackFrequency()) / (factor * fileFs);
    t = FPlaybackCursorTime + speed / std::max(double(g.RawSignalTimer->Frequency()), 0.001);
  }
  t = std::min(t, double(stop) / fileFs);
  t = std::max(t, FNavigationChart->BottomAxis().Minimum());
  const double shown = std::max(t, 0.0);
  // The navigation window shows the cursor's time; that is no change of the user's.
  FNavigationChangesOff = true;
  struct TOn {
    bool& Off;
    ~TOn() { Off = false; }
  } on{FNavigationChangesOff};
  if (FNavigationMode == 0) SetLinkedTimePosition(selected, true, shown);
  SetPlaybackCursor(true, shown);
  FFileNavigationForm->TimeEdit()->SetPosition(TSample(t));
  FFileNavigationForm->FilePositionEdit()->SetPosition(TSample(std::llround(t * fileFs)));
  UpdateStatusBar();
}

void TOscilanForm::MovePlaybackCursor(double Time) {
  TPlaybackGraph& g = *FPlayback;
  TSignalRead& r = *g.SignalRead;
  const double fs = r.SamplingFrequency();
  if (!PlaybackRunning() || !r.IsOpen() || fs <= 0) return;
  const int64_t first = r.SelectionStart();
  const int64_t stop = r.SelectionStop() < 0 ? r.RecordLength() : std::min(r.SelectionStop(), r.RecordLength());
  const int64_t p = std::clamp<int64_t>(std::llround(Time * fs), first, std::max(first, stop - 1));
  // What the chain holds now plays first; then the block read here follows it.
  g.SeekFrames = g.FramesFed + g.SignalBuffer->BufferedCount();
  g.SeekTime = double(p) / fs;
  r.SetRecordPosition(p);
  SetPlaybackCursor(true, g.SeekTime);
}

void TOscilanForm::SyncPlaybackSelection() {
  TSignalRead& r = *FPlayback->SignalRead;
  const int selected = GetSelectedSlotIndex();
  TSignalRead* slotReader = selected >= 0 ? FProcessing->Reader(selected) : nullptr;
  if ((*FActions)[TActionId::PlaySelectionAction]->isChecked()) {
    const double fs = r.IsOpen() ? r.SamplingFrequency() : (slotReader ? slotReader->SamplingFrequency() : 0);
    const TChartAxis& axis = FNavigationChart->BottomAxis();
    const int64_t first = std::max<int64_t>(std::llround(axis.Minimum() * fs), 0);
    const int64_t last = std::max<int64_t>(std::llround(axis.Maximum() * fs), 0);
    r.SetSelectionStart(first);
    r.SetSelectionStop(last);
    if (slotReader) {
      const int64_t p = std::clamp<int64_t>(slotReader->RecordPosition(), first, std::max(first, last));
      if (r.IsOpen()) r.SetRecordPosition(p);
      if (slotReader->IsOpen()) {
        slotReader->SetRecordPosition(p);
        AppState->SlotList()->Items(selected)->SetRecordPosition(int32_t(slotReader->RecordPosition()));
      }
    }
  } else {
    r.SetSelectionStart(0);
    r.SetSelectionStop(-1);
    if (slotReader && r.IsOpen()) r.SetRecordPosition(std::max<int64_t>(slotReader->RecordPosition(), 0));
  }
  if (r.IsOpen()) SetPlaybackCursor(FPlaybackCursorActive, r.RecordTimePosition());
}

void TOscilanForm::BackToStartActionExecute() {
  const int selected = GetSelectedSlotIndex();
  if (selected < 0) return;
  TSignalRead& r = *FPlayback->SignalRead;
  const int64_t start = r.SelectionStart();
  if (r.IsOpen()) r.SetRecordPosition(start);
  TSignalRead* slotReader = FProcessing->Reader(selected);
  if (slotReader->IsOpen()) {
    slotReader->SetRecordPosition(start);
    AppState->SlotList()->Items(selected)->SetRecordPosition(int32_t(slotReader->RecordPosition()));
  }
  SyncPlaybackSelection();
}

void TOscilanForm::LoopActionExecute() {
  FPlayback->SignalRead->SetLoop((*FActions)[TActionId::LoopAction]->isChecked());
}

void TOscilanForm::PlaySelectionActionExecute() { SyncPlaybackSelection(); }

void TOscilanForm::PauseActionExecute() {
  QAction* pause = (*FActions)[TActionId::PauseAction];
  TPlaybackGraph& g = *FPlayback;
  if (View().Form == vcSignalGenerator && FSignalGeneratorUnitForm->SoundActive()) {
    FSignalGeneratorUnitForm->SignalOut()->SetPaused(pause->isChecked());
    FSignalGeneratorUnitForm->SignalTimer()->SetEnabled(!pause->isChecked());
  } else if (PlaybackRunning()) {
    g.SignalOut->SetPaused(pause->isChecked());
    g.RawSignalTimer->SetEnabled(!pause->isChecked());
  } else {
    pause->setChecked(false);
  }
}

void TOscilanForm::StopActionExecute() {
  if (View().Form == vcSignalGenerator) FSignalGeneratorUnitForm->StopPlayback();
  else StopPlayback();
  (*FActions)[TActionId::StartAction]->setChecked(false);
  (*FActions)[TActionId::PauseAction]->setChecked(false);
}

void TOscilanForm::StopPlayback() {
  TPlaybackGraph& g = *FPlayback;
  g.Ending = false;
  g.SignalOut->Stop();
  g.SignalOut->SetPaused(false);
  g.SignalRead->CloseFile();
  g.RawSignalTimer->SetEnabled(false);
  if (TSignalColorBandTool* band = GetColorBandTool()) band->SetActive(true);
  (*FActions)[TActionId::StartAction]->setChecked(false);
  (*FActions)[TActionId::PauseAction]->setChecked(false);
  SetPlaybackCursor(false, FPlaybackCursorTime);
}

void TOscilanForm::SignalOutStop() {
  TPlaybackGraph& g = *FPlayback;
  // The late stop of a run that a new Start has already followed.
  if (g.SignalOut->Active()) return;
  // At the end of a file the output stops taking blocks while its last buffers still play: the
  // playback ends with them, on the display timer's tick that finds them played.
  g.Ending = g.SignalOut->OutstandingCount() > 0;
  if (g.Ending) return;
  g.SignalRead->CloseFile();
  (*FActions)[TActionId::StartAction]->setChecked(false);
  (*FActions)[TActionId::PauseAction]->setChecked(false);
  g.RawSignalTimer->SetEnabled(false);
  SetPlaybackCursor(false, FPlaybackCursorTime);
}

void TOscilanForm::PLaybackSettingsActionExecute() {
  TPlaybackOptionsForm& f = *FPlaybackOptionsForm;
  // Filling reports nothing back.
  f.SetOnValueChanged(nullptr);
  f.PlaybackSpeedBox()->SetPosition(TSample(AppState->PlaybackSpeed()));
  f.PlaybackFSBox()->setCurrentIndex(f.PlaybackFSBox()->findText(QString::number(AppState->PlaybackFrequency())));
  f.FPSBox()->SetPosition(TSample(AppState->FramesPerSecond()));
  f.PlaybackBox()->setChecked(AppState->Allow24bitPlayback());
  f.AmplifyBox()->setChecked(AppState->AmplifyToDynamicRange());
  f.SetOnValueChanged([this](QWidget* c) { RunGuarded([&] { PlaybackOptionChanged(c); }); });
  f.show();
}

void TOscilanForm::PlaybackOptionChanged(QWidget* Control) {
  TPlaybackOptionsForm& f = *FPlaybackOptionsForm;
  TPlaybackGraph& g = *FPlayback;
  if (Control == f.PlaybackSpeedBox()) {
    AppState->SetPlaybackSpeed(float(f.PlaybackSpeedBox()->Position()));
    const float factor = PlaybackRateFactor();
    g.SignalRateConverter->SetFactor(factor);
    if (g.SignalRead->IsOpen()) g.SignalRead->SetLength(PlaybackReaderLength(factor));
  } else if (Control == f.PlaybackFSBox()) {
    bool ok = false;
    const int rate = f.PlaybackFSBox()->currentText().toInt(&ok);
    if (ok && rate > 0) AppState->SetPlaybackFrequency(rate);
  } else if (Control == f.FPSBox()) {
    AppState->SetFramesPerSecond(float(f.FPSBox()->Position()));
    if (AppState->FramesPerSecond() > 0) g.RawSignalTimer->SetFrequency(AppState->FramesPerSecond());
  } else if (Control == f.PlaybackBox()) {
    AppState->SetAllow24bitPlayback(f.PlaybackBox()->isChecked());
  } else if (Control == f.AmplifyBox()) {
    AppState->SetAmplifyToDynamicRange(f.AmplifyBox()->isChecked());
  }
}

}  // namespace kalvo
