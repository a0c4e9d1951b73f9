/*
 * Connects the sound-card input to the recorder's chains and drives them buffer by buffer. The
 * demultiplexers split a buffer into channels; one branch filters and decimates it into the
 * envelope, another cuts it into RMS frames for the energy, and the overview, extended zoom and
 * saturation watch read the same channels. ConfigureGraph copies the shared state into the
 * components and must come before ResetForNewRecording and the opening of the device, the order
 * Start keeps. From then on SignalInAfterUpdate does the work for each buffer. Errors in it are
 * held until the buffer cycle is over, then stop the recording and close the files.
 */
#include "recorder/graph/RecordingGraph.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "platform/rtl/MessageQueue.h"
#include "recorder/app/AppConfigVantrel.h"

namespace kalvo {

// Every buffer enters the chains once, through the demultiplexers' update in the envelope pull.
// Past that point the histories, spectra, overview and saturation watch are updated, never
// pulled: a pull of a component whose input has nothing new would reach back to the
// demultiplexers and take the same buffer a second time.

// ---------------------------------------------------------------------------------------------
// TRecorderSignalIn

void TRecorderSignalIn::HandleWaveMessage(TMessage& Message) {
  // Holds the text of an error thrown by the base handler, so that it can be reported after the
  // handler has returned. The report leads to RecordingFailed, which stops this same input.
  std::string error;
  try {
    TSignalIn::HandleWaveMessage(Message);
  } catch (const std::exception& e) {
    // The device is closed by now (the buffer cycle ends on any error); what was written stays.
    error = e.what();
  }
  // An error of the device or writer comes first; the held processing error is used only when
  // there is none. The clear that follows drops whichever was not used, so it can't turn up at a
  // later buffer.
  if (error.empty()) error = std::exchange(ProcessingError, {});
  ProcessingError.clear();
  if (!error.empty() && OnRecordingFailed) OnRecordingFailed(error);
}

void TRecorderSignalIn::Stop() {
  // FDraining also guards against re-entry. A message delivered in the loop below may fail and
  // reach Stop again through OnRecordingFailed; that inner call skips the draining and goes
  // straight to the base Stop.
  if (FDevice && Active() && !FDraining) {
    FDraining = true;
    // Reset makes the device hand back its buffers, and each comes in as a message. The loop ends
    // when none is outstanding, when no message is waiting, or after MaxAudioBuffers messages, so
    // a buffer that never returns can't hang the stop.
    FDevice->Reset();
    // The returned buffers' messages are queued now: deliver them before the device goes.
    for (int guard = 0; OutstandingCount() > 0 && guard < MaxAudioBuffers; ++guard)
      if (!TMessageQueue::ProcessOneMessage()) break;
    FDraining = false;
  }
  TSignalIn::Stop();
}

bool TRecorderSignalIn::BufferDone(uint8_t* Buffer, int ByteCount) {
  if (ByteCount <= 0) return false;
  // The base call comes first even while draining, because it processes the recorded bytes. Only
  // the answer changes: false keeps the buffer from being queued again.
  const bool again = TSignalIn::BufferDone(Buffer, ByteCount);
  return again && !FDraining;
}

// ---------------------------------------------------------------------------------------------

int RecorderBufferSize(int SamplingFrequency, int ChannelCount, int Quantization) {
  // At 44100 Hz half a second is 22050 frames, which becomes 32768. With 2 channels of 16 bits
  // that makes 32768 * 2 * 2 = 131072 bytes, the size the constructor starts with. A channel count
  // below 1 is taken as 1.
  const int frames = NextPow2(static_cast<int32_t>(std::lround(SamplingFrequency * 0.5)));
  return frames * std::max(ChannelCount, 1) * (Quantization / 8);
}

// Only the last extension is dropped and the folder is kept: "rec/take.1.wav" gives
// "rec/take.1.wav", "rec/take.1-envelope.dat" and "rec/take.1-energy.dat".
TRecordingFileNames RecordingFileNames(const std::string& Chosen) {
  std::filesystem::path p(Chosen);
  const std::string stem = (p.parent_path() / p.stem()).string();
  return {stem + ".wav", stem + "-envelope.dat", stem + "-energy.dat"};
}

namespace {

template <class T> std::unique_ptr<T> Named(const char* Name) {
  auto c = std::make_unique<T>(nullptr);
  c->SetName(Name);
  return c;
}

/// The band template of the filter in front of the envelope detector: a high-pass that keeps DC
/// and hum below 0.002 of Nyquist out of the envelope.
void SetupEnvelopeFilter(TSignalFilter& Filter) {
  Filter.SetResponse(rstIIR);
  Filter.SetIirMethod(fimChebyshevII);
  Filter.SetOrder(6);
  Filter.SetNormalizedFrequency(2.0f);
  Filter.SetUseNormalizedFrequency(true);
  Filter.Filters()->NewTemplate("Template 1");
  TBandFilterList& bands = *Filter.Filters()->Template();
  // The band edges are fractions of Nyquist, so they move with the sampling rate: at 44100 Hz,
  // 0.002 is about 44 Hz and 0.005 about 110 Hz. The gap between the two bands is left to the
  // filter's transition.
  bands.Add(new TBandFilterRecord{0, 0.002, 0, 60, 0, true});
  bands.Add(new TBandFilterRecord{0.005, 1.0, 1.0, 0.05, 0, true});
}

}  // namespace

// State is kept by reference and read again while buffers are processed, so it has to outlive the
// graph.
TRecordingGraph::TRecordingGraph(TRecorderAppState& State) : FState(State) {
  RawSignalWrite = Named<TSignalWrite>("RawSignalWrite");
  EnvelopeWrite = Named<TSignalWrite>("EnvelopeWrite");
  EnergyWrite = Named<TSignalWrite>("EnergyWrite");
  SignalIn = Named<TRecorderSignalIn>("SignalIn");
  SignalDemuxList = Named<TSignalDemuxList>("SignalDemuxList");
  SignalFilterList = Named<TSignalFilterList>("SignalFilterList");
  SignalDecimatorList = Named<TSignalDecimatorList>("SignalDecimatorList");
  EnvSignalMux = Named<TSignalMux>("EnvSignalMux");
  EnvBufferList = Named<TSignalStoreBufferList>("EnvBufferList");
  EnvelopeSpcList = Named<TSpectrumAnalyzerList>("EnvelopeSpcList");
  SignalBufferList = Named<TSignalBufferList>("SignalBufferList");
  SignalStatsBufferList = Named<TSignalStatsBufferList>("SignalStatsBufferList");
  EnergySignalMux = Named<TSignalMux>("EnergySignalMux");
  EnergyBufferList = Named<TSignalStoreBufferList>("EnergyBufferList");
  EnergySpcList = Named<TSpectrumAnalyzerList>("EnergySpcList");
  RawSignalList = Named<TSignalList>("RawSignalList");
  RawSignalDemodList = Named<TSignalDemodulatorList>("RawSignalDemodList");
  ExtendedDemodulatorList = Named<TSignalDemodulatorList>("ExtendedDemodulatorList");
  ExtendedBufferList = Named<TSignalBufferList>("ExtendedBufferList");
  RawSpcList = Named<TSpectrumAnalyzerList>("RawSpcList");
  SignalBrowseList = Named<TSignalBrowseBufferList>("SignalBrowseList");
  SaturationWarnList = Named<TSignalSaturationWarningList>("SaturationWarnList");
  DisplayTimer = Named<TSignalTimer>("DisplayTimer");
  DisplayTimer->SetInterval(100);  // 10 Hz until the state's display rate is applied

  SignalIn->SetChannelCount(2);
  SignalIn->SetSamplingFrequency(44100);
  SignalIn->SetBufferSize(131072);
  SignalIn->SetTriggering(trNone);
  // Input and raw writer are linked both ways: this call gives SignalIn the writer, and the
  // writer's own SetInput below makes it read from SignalIn. The destructor takes this link back
  // before the members are destroyed.
  SignalIn->SetInput(RawSignalWrite.get());
  SignalIn->OnAfterUpdate = [this](TObject*) { SignalInAfterUpdate(); };
  SignalIn->OnStart = [this](TObject*) {
    if (OnStart) OnStart();
  };
  SignalIn->OnRecordingFailed = [this](const std::string& m) { RecordingFailed(m); };
  RawSignalWrite->SetInput(SignalIn.get());
  RawSignalWrite->SetAuthorInfo("Unknown");
  EnvelopeWrite->SetAuthorInfo("Unknown");
  EnergyWrite->SetAuthorInfo("Unknown");

  SignalDemuxList->SetInput(SignalIn.get());
  SignalDemuxList->SetContinuous(false);
  SignalDemuxList->OnAfterUpdate = [this](TObject* s) { SignalDemuxListAfterUpdate(s); };
  // From here the envelope branch runs demultiplexer, filter, decimator, then splits: the mux
  // joins the channels for the file, while EnvBufferList keeps each channel's history for the
  // spectra. The energy branch below has the same shape, with the RMS buffers in place of the
  // decimators.
  SignalFilterList->SetInputs(SignalDemuxList.get());
  SignalDecimatorList->SetInputs(SignalFilterList.get());
  EnvSignalMux->SetInputList(SignalDecimatorList.get());
  EnvelopeWrite->SetInput(EnvSignalMux.get());
  EnvBufferList->SetInputs(SignalDecimatorList.get());
  EnvelopeSpcList->SetInputs(EnvBufferList.get());
  SignalBufferList->SetInputs(SignalDemuxList.get());
  SignalStatsBufferList->SetInputs(SignalBufferList.get());
  EnergySignalMux->SetInputList(SignalStatsBufferList.get());
  EnergyWrite->SetInput(EnergySignalMux.get());
  EnergyBufferList->SetInputs(SignalStatsBufferList.get());
  EnergySpcList->SetInputs(EnergyBufferList.get());
  RawSignalList->SetContinuous(false);
  RawSignalDemodList->OnAfterUpdate = [this](TObject* s) { RawSignalDemodListAfterUpdate(s); };
  ExtendedBufferList->SetInputs(ExtendedDemodulatorList.get());
  SignalBrowseList->SetInputs(SignalDemuxList.get());
  SaturationWarnList->SetInputs(SignalDemuxList.get());

  // Two channels as designed; ConfigureGraph sizes the lists to the recorded channel count.
  SignalDemuxList->SetCount(2);
  SignalFilterList->SetCount(2);
  SetupEnvelopeFilter(*SignalFilterList->GetItems(0));
  SignalFilterList->GetItems(1)->AssignTemplate(SignalFilterList->GetItems(0));
  for (TSpectrumAnalyzerList* l : {RawSpcList.get(), EnvelopeSpcList.get(), EnergySpcList.get()}) l->SetCount(2);
  RawSpcList->GetItems(0)->SetMainlobeWidth(6);
  RawSpcList->GetItems(0)->SetZeroPadding(2);
  RawSpcList->GetItems(1)->AssignTemplate(RawSpcList->GetItems(0));
  RawSpcList->SetInputs(RawSignalList.get());
  RawSignalList->SetCount(2);
  for (TSignalBufferList* l : {SignalBufferList.get(), ExtendedBufferList.get()}) l->SetCount(2);
  for (int i = 0; i < 2; ++i) {
    TSignalBuffer* b = SignalBufferList->GetItems(i);
    b->SetBufferType(bftStreaming);
    b->SetStrideLength(0);
    b->SetIncrementStep(1.5f);
  }
}

// Stopping an active input still delivers its last buffers through SignalInAfterUpdate, so
// whatever the graph's callbacks refer to must still exist when the graph is destroyed.
TRecordingGraph::~TRecordingGraph() {
  // The device first: no buffer may arrive while the graph goes.
  SignalIn->Stop();
  SignalIn->SetInput(nullptr);
  DisplayTimer->SetEnabled(false);
}

void TRecordingGraph::SizeChannelLists() {
  // One item per recorded channel in every per-channel chain; new items take the settings of
  // item 0 (the filter's band template, the analyzers' settings).
  SignalDemuxList->ConnectChain();
  // The count is read after ConnectChain, which fits the demultiplexers to the recorded channels.
  // The lists below are connected in the direction of the data, each after the list it reads from.
  const int n = SignalDemuxList->GetCount();
  const int filters = SignalFilterList->GetCount();
  SignalFilterList->ConnectChain();
  // Items that were there before keep their settings. Going from 2 to 4 channels, for example,
  // only items 2 and 3 copy the template of item 0.
  for (int i = filters; i < n; ++i) SignalFilterList->GetItems(i)->AssignTemplate(SignalFilterList->GetItems(0));
  for (TAnalysisList* l : std::initializer_list<TAnalysisList*>{
           SignalDecimatorList.get(), SignalBufferList.get(), SignalStatsBufferList.get(), EnvBufferList.get(),
           EnergyBufferList.get(), SignalBrowseList.get()})
    l->ConnectChain();
  for (TSpectrumAnalyzerList* l : {EnvelopeSpcList.get(), EnergySpcList.get()}) {
    const int before = l->GetCount();
    l->ConnectChain();
    // Item 0 is the source of the settings, so copying starts at item 1 at the earliest, even when
    // the list was empty before.
    for (int i = std::max(before, 1); i < l->GetCount(); ++i) l->GetItems(i)->AssignTemplate(l->GetItems(0));
  }
  const int raw = RawSignalList->GetCount();
  RawSignalList->SetCount(n);
  for (int i = raw; i < n; ++i) RawSignalList->GetItems(i)->SetLength(RawSignalList->GetItems(0)->Length());
}

void TRecordingGraph::ConfigureGraph() {
  const int fs = FState.SamplingFrequency();
  if (!SignalIn->Active()) {
    // Without any card listed the default device may still exist (a sound server, a configured
    // plugin): Start finds out by opening it.
    TStringList devices;
    GetWaveInDevices(devices);
    // A negative device number passes this check, since it names no listed card; Start looks at
    // the list again if opening fails.
    if (devices.Count() == 0 && FState.RecordingDevice() >= 0) RaiseKalvoError("Audio input device could not be found!");
    SignalIn->SetWaveDevice(FState.RecordingDevice());
    SignalIn->SetQuantization(FState.Dynamics());
    SignalIn->SetSamplingFrequency(static_cast<TSample>(fs));
    SignalIn->SetChannelCount(FState.ChannelCount());
    // Uses the quantization read back from SignalIn, so SetQuantization has to come before this
    // line.
    SignalIn->SetBufferSize(RecorderBufferSize(fs, FState.ChannelCount(), SignalIn->Quantization()));
    // Two buffers for each unit of RawBufferTime, held between 2 and 16, plus two more. A time of
    // 3 gives 6 + 2 = 8 buffers, 0 gives 2 + 2 = 4, and 20 gives 16 + 2 = 18.
    SignalIn->SetNumBuffers(std::min(std::max(2 * static_cast<int>(std::lround(FState.RawBufferTime())), 2), 16) + 2);
    if (SignalIn->Quantization() == 16) RawSignalWrite->SetPrecision(prSmallInt);
    else if (SignalIn->Quantization() == 24) RawSignalWrite->SetPrecision(prInt24);

    SizeChannelLists();
    for (int i = 0; i < SignalDecimatorList->GetCount(); ++i) {
      TSignalDecimator* d = SignalDecimatorList->GetItems(i);
      d->SetEnvelopeFactor(1);
      // Aims at about 30 envelope values a second: 44100 / 30 asks for a factor of 1470. Later
      // code reads Factor() back instead of working from this number.
      d->SetFactor(static_cast<int>(std::lround(fs / 30.0)));
      d->SetRipple(0.0001f);
      d->SetTransBW(0.1f);
      TSignalBuffer* b = SignalBufferList->GetItems(i);
      b->SetBufferType(bftStreaming);
      b->SetStrideLength(0);
      b->SetIncrementStep(1.5f);
      // The division is a whole-number one: 44100 / 40 = 1102, which becomes an energy frame of
      // 2048 samples.
      b->SetLength(NextPow2(fs / 40));
      TSignalStatsBuffer* s = SignalStatsBufferList->GetItems(i);
      s->SetStatistics(ssRMS);
      // Depends on the buffer size and the decimation factor, so both must be set by now. The
      // lower bound of 1 keeps a small buffer with a large factor from giving a length of 0.
      s->SetLength(std::max(SignalIn->BufferSize() / 4 / d->Factor(), 1));
    }
  }

  // Zoom-spectrum wiring.
  if (!FState.ZoomSpectrumEnabled()) {
    RawSpcList->SetInputs(RawSignalList.get());
  } else if (FState.ZoomSpectrumExtResolution()) {
    // Extended resolution demodulates the live channels and collects the result in scrolling
    // buffers, so this chain has to be updated at every recorded buffer; SignalInAfterUpdate does
    // that.
    ExtendedDemodulatorList->SetInputs(SignalDemuxList.get());
    RawSpcList->SetInputs(ExtendedBufferList.get());
  } else {
    // Plain zoom demodulates the blocks held in RawSignalList instead, which is why those blocks
    // are made longer further down.
    RawSignalDemodList->SetInputs(RawSignalList.get());
    RawSpcList->SetInputs(RawSignalDemodList.get());
  }
  RawSpcList->ConnectChain();
  // Item 0 is the one to change: its settings overwrite those of the other channels at every
  // configuration.
  for (int i = 1; i < RawSpcList->GetCount(); ++i) RawSpcList->GetItems(i)->AssignTemplate(RawSpcList->GetItems(0));
  SaturationWarnList->ConnectChain();

  const float band = (FState.ZoomSpectrumStop() - FState.ZoomSpectrumStart()) / static_cast<float>(fs);
  auto setupDemodulator = [&](TSignalDemodulator& d) {
    // Turns an attenuation in dB into a linear ripple: 60 dB gives 10^(-60/20) = 0.001.
    d.SetRipple(static_cast<float>(std::pow(10.0, -FState.ZoomSpectrumAtt() / 20.0)));
    d.SetAudioSignal(true);
    d.SetTransBW(0.05f);
    d.SetSubBandFrequency(FState.ZoomSpectrumStart() / static_cast<float>(fs));
    d.SetSubBandWidth(band);
  };
  for (int i = 0; i < SaturationWarnList->GetCount(); ++i) {
    // Puts every channel back under watch, including one that was switched off during the last
    // recording.
    SaturationWarnList->GetItems(i)->SetActive(true);
    if (!FState.ZoomSpectrumEnabled()) {
      if (i < RawSignalList->GetCount()) RawSignalList->GetItems(i)->SetLength(FState.RawBufferLength());
    } else if (FState.ZoomSpectrumExtResolution()) {
      setupDemodulator(*ExtendedDemodulatorList->GetItems(i));
      TSignalBuffer* b = ExtendedBufferList->GetItems(i);
      b->SetBufferType(bftScrolling);
      b->SetLength(FState.RawBufferLength());
    } else if (i < RawSignalDemodList->GetCount() && i < RawSignalList->GetCount()) {
      TSignalDemodulator& d = *RawSignalDemodList->GetItems(i);
      setupDemodulator(d);
      // Zooming shortens the block, so the source must be longer by 0.5 / band, plus twice the
      // filter delay. A band of 1000 Hz at 44100 Hz is about 0.0227, so 1024 zoomed samples need
      // about 22580 raw ones; with a delay of 100 the length becomes 32768. The delay is read
      // after setupDemodulator because it belongs to the filter just set up. The band must be
      // wider than 0, as it is the divisor.
      const double need = 0.5 / band * FState.RawBufferLength() + 2 * d.GetDelay();
      RawSignalList->GetItems(i)->SetLength(NextPow2(static_cast<int32_t>(std::max<long>(std::lround(need), 4))));
    }
  }

  RawSignalWrite->SetActive(FState.StoreRawSignal());
  EnvelopeWrite->SetActive(FState.StoreEnvelope());
  EnergyWrite->SetActive(FState.StoreEnergy());
  DisplayTimer->SetFrequency(FState.DisplayUpdateFreq());
}

void TRecordingGraph::SetFileNames(const std::string& Chosen) {
  const TRecordingFileNames names = RecordingFileNames(Chosen);
  RawSignalWrite->SetFileName(names.Raw);
  EnvelopeWrite->SetFileName(names.Envelope);
  EnergyWrite->SetFileName(names.Energy);
}

void TRecordingGraph::Start() {
  ConfigureGraph();
  // Comes after ConfigureGraph so that newly added channels are reset too, and before the device
  // opens so that nothing of the new recording is cleared.
  ResetForNewRecording();
  FRecordedFrames = 0;
  try {
    SignalIn->Start();
  } catch (const Exception&) {
    // With no card listed, the device error gives way to the plain message; otherwise the original
    // error goes on to the caller.
    TStringList devices;
    GetWaveInDevices(devices);
    if (devices.Count() == 0) RaiseKalvoError("Audio input device could not be found!");
    throw;
  }
}

void TRecordingGraph::Stop() {
  // The input stops first: its last buffers still go through the chains and need the files open.
  SignalIn->Stop();
  DisplayTimer->SetEnabled(false);
  // Each file is finished even when another one fails to close.
  std::string error;
  for (TSignalWrite* w : {RawSignalWrite.get(), EnergyWrite.get(), EnvelopeWrite.get()}) {
    try {
      w->CloseFile();
    } catch (const std::exception& e) {
      if (error.empty()) error = e.what();
    }
  }
  if (!error.empty()) throw Exception(error);
}

void TRecordingGraph::SignalDemuxListAfterUpdate(TObject* Sender) {
  auto* demux = static_cast<TSignalDemux*>(Sender);
  TVec& d = *demux->Data();
  if (demux->ListIndex() == 0) {
    // Scale first, then offset: a sample of 0.5 with scale 2 and offset 0.1 becomes 1.1. The
    // change is made in place at the head of the chains, so envelope, energy, overview and
    // saturation watch all see it, while RawSignalWrite reads from SignalIn. Channels from the
    // third on are left as they are.
    d.Mul(FState.LeftChannelScale());
    d.Add(FState.LeftChannelOffset());
  } else if (demux->ListIndex() == 1) {
    d.Mul(FState.RightChannelScale());
    d.Add(FState.RightChannelOffset());
  }
}

void TRecordingGraph::RawSignalDemodListAfterUpdate(TObject* Sender) {
  auto* s = static_cast<TSignal*>(Sender);
  const int keep = FState.RawBufferLength();
  if (s->Length() > keep) {
    TKalvoTemp<TVec> tail;
    // The whole block is copied before Data is resized, and the newest samples are then taken from
    // the copy. With 5 samples and keep = 3, copying starts at index 2 and keeps the last three.
    tail->Copy(*s->Data());
    s->Data()->Size(keep, tail->Complex());
    s->Data()->Copy(*tail, tail->Length() - keep, 0, keep);
  }
}

void TRecordingGraph::TrimStoreBuffers(TSignalStoreBufferList& List, int MaxLength) {
  for (int i = 0; i < List.GetCount(); ++i) {
    TSignalStoreBuffer* b = List.GetItems(i);
    // The adjustment is negative: 1200 samples with a limit of 1000 give -200.
    if (b->Length() > MaxLength) b->AdjustLength(MaxLength - b->Length());
  }
}

void TRecordingGraph::ProcessEnergy() {
  // Channel 0 stands for all of them, since every channel gets blocks of the same length. Without
  // channels the loop doesn't run.
  TSignalBuffer* first = SignalBufferList->GetCount() > 0 ? SignalBufferList->GetItems(0) : nullptr;
  // While the frame buffer has input it has not cut into frames yet.
  while (first && (first->InputsReady() || first->BufferedCount() >= first->Length())) {
    // pipeStream means the RMS buffers aren't full yet, so there is nothing to write and the next
    // frame is taken. The pull is also what uses up the input; without it the loop would not end.
    if (EnergySignalMux->Pull() == pipeStream) continue;
    EnergyWrite->Update();
    EnergyBufferList->Update();
    // Trimmed before the spectra are updated, so they work on no more than the configured history.
    TrimStoreBuffers(*EnergyBufferList, FState.EnergyBufferLength());
    if (Monitoring) EnergySpcList->Update();
  }
}

void TRecordingGraph::SignalInAfterUpdate() {
  // An error here must not keep the buffer from the WAV file: it is reported after the write.
  try {
    // A buffer cut short by a device failure holds no whole envelope frame: it goes to the WAV
    // file, the energy and the overview, but not through the decimators.
    const int frames = SignalIn->Length() / std::max(SignalIn->ChannelCount(), 1);
    // Counted before any processing, so a buffer whose processing fails is still part of the
    // recorded time.
    FRecordedFrames += frames;
    // Without decimators the factor is 1, which divides every length.
    const int factor = SignalDecimatorList->GetCount() > 0 ? SignalDecimatorList->GetItems(0)->Factor() : 1;
    if (frames % factor == 0) {
      // The chains are pulled whether the envelope is stored or not: the writer only writes
      // while it is active.
      if (EnvSignalMux->Pull() == pipeOK) EnvelopeWrite->Update();
      EnvBufferList->Update();
      TrimStoreBuffers(*EnvBufferList, FState.EnvelopeBufferLength());
      if (Monitoring) EnvelopeSpcList->Update();
    } else {
      // Stands in for the envelope pull, which would have updated the demultiplexers; the energy,
      // overview and saturation steps below need their new block.
      SignalDemuxList->Update();
    }
    ProcessEnergy();
    SignalBrowseList->ConnectChain();
    SignalBrowseList->Update();
    // The steps follow the data: demodulate, collect, then compute the spectra. In the other modes
    // RawSpcList isn't updated here.
    if (FState.ZoomSpectrumEnabled() && FState.ZoomSpectrumExtResolution()) {
      ExtendedDemodulatorList->Update();
      ExtendedBufferList->Update();
      RawSpcList->Update();
    }
    CheckSaturation();
    if (OnBufferProcessed) OnBufferProcessed();
  } catch (const std::exception& e) {
    // The first error is kept and the exception ends here, so the caller goes on to write the
    // buffer. The steps after the failed one, OnBufferProcessed among them, are skipped for this
    // buffer.
    if (SignalIn->ProcessingError.empty()) SignalIn->ProcessingError = e.what();
  }
}

void TRecordingGraph::CheckSaturation() {
  SaturationWarnList->ConnectChain();
  for (int i = 0; i < SaturationWarnList->GetCount(); ++i) {
    TSignalSaturationWarning* w = SaturationWarnList->GetItems(i);
    if (!w->Active()) continue;
    // Set before Update, which judges the block against the range these bits give.
    w->SetPrecisionBits(SignalIn->Quantization());
    w->SetSigned(true);
    w->Update();
    // The status is reported before the latch is tested, so a handler that clears the flags at
    // once lets the round go on to the next channel.
    if (OnSaturationStatus) OnSaturationStatus(*w, i);
    // A latched channel keeps the report on itself; later channels wait for the next buffer.
    if (w->Clipped()) break;
  }
}

void TRecordingGraph::RecordingFailed(const std::string& Message) {
  std::string text = Message;
  try {
    // If the error came up while Stop was draining the input, this call runs inside that first
    // Stop, which then closes the files once more when it continues.
    Stop();
  } catch (const std::exception& e) {
    text += "\n" + std::string(e.what());
  }
  // Told last, when the files have been closed; a closing error has been added to the text on a
  // line of its own.
  if (OnRecordingFailed) OnRecordingFailed(text);
}

int TRecordingGraph::CheckPeakLevels() {
  for (int i = 0; i < SignalBrowseList->GetCount() && i < SaturationWarnList->GetCount(); ++i) {
    TSignalBrowseBuffer* b = SignalBrowseList->GetItems(i);
    // An empty overview says nothing about the level, so the channel isn't counted as too quiet.
    if (b->Length() == 0) continue;
    b->UpdateAmpltRange();
    const TSignalSaturationWarning* w = SaturationWarnList->GetItems(i);
    // With an upper limit of 32767, a peak of 1000 gives 32000 and counts as quiet, while 1100
    // gives 35200 and does not. A small peak on one side is enough. The range is refreshed above
    // because both tests read it.
    if (b->MaxAmplt() * 32 < w->UpperLimit() || b->MinAmplt() * 32 > w->LowerLimit()) return i;
  }
  return -1;
}

void TRecordingGraph::ResetComponents() {
  auto resetItem = [](TAnalysisList& l, int i) {
    // The filter list sets the number of rounds, and the check lets a shorter list be passed over.
    if (i < l.GetCount()) l.GetItems(i)->Reset();
  };
  for (int i = 0; i < SignalFilterList->GetCount(); ++i) {
    resetItem(*SignalFilterList, i);
    resetItem(*SignalDecimatorList, i);
    resetItem(*SignalBufferList, i);
    resetItem(*SignalStatsBufferList, i);
    resetItem(*SignalBrowseList, i);
    resetItem(*SaturationWarnList, i);
  }
}

void TRecordingGraph::ResetForNewRecording() {
  ResetComponents();
  ClearStoreBuffers();
  // A block the last recording left unconsumed (its partial last buffer went to the
  // demultiplexers only) must not reach the new recording's chains.
  for (TAnalysisList* l : std::initializer_list<TAnalysisList*>{
           SignalDemuxList.get(), SignalFilterList.get(), SignalDecimatorList.get(), EnvBufferList.get(),
           EnvelopeSpcList.get(), SignalBufferList.get(), SignalStatsBufferList.get(), EnergyBufferList.get(),
           EnergySpcList.get(), RawSignalDemodList.get(), ExtendedDemodulatorList.get(), ExtendedBufferList.get(),
           RawSpcList.get(), SignalBrowseList.get(), SaturationWarnList.get()})
    for (int i = 0; i < l->GetCount(); ++i) l->GetItems(i)->ClearInputsReady();
  // The muxes and writers are single components outside the per-channel lists, so they are cleared
  // on their own.
  for (TAnalysis* c : std::initializer_list<TAnalysis*>{EnvSignalMux.get(), EnergySignalMux.get(), EnvelopeWrite.get(),
                                                       EnergyWrite.get(), RawSignalWrite.get()})
    c->ClearInputsReady();
}

void TRecordingGraph::ClearStoreBuffers() {
  // Filters, decimators and frame buffers are left alone, so a running recording carries on with
  // its next frame.
  for (TSignalStoreBufferList* l : {EnvBufferList.get(), EnergyBufferList.get()})
    for (int i = 0; i < l->GetCount(); ++i) l->GetItems(i)->Reset();
}

}  // namespace kalvo
