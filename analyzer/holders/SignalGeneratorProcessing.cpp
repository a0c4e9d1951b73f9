/*
 * Holds a graph of formula generators whose signals go straight to their spectrum analyzers or,
 * during playback, through rate converters, buffers and a multiplexer to the sound output.
 * PreparePlayback binds the chosen generators to that chain and moves their analyzers onto monitor
 * signals; StartOutput then runs the output and a timer whose ticks fill the monitors and pull the
 * spectra. StopOutput puts the analyzers back on the generators. FPlayedChannels links two
 * numberings: converters, buffers and monitors go by played position, generators and analyzers by
 * channel.
 */
#include "analyzer/holders/SignalGeneratorProcessing.h"

#include "platform/qt/HandleException.h"
#include "platform/rtl/Classes.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/processing/Buffers.h"
#include "signal/processing/Demux.h"
#include "signal/processing/Generator.h"
#include "signal/processing/RateConverter.h"
#include "signalio/sound/AudioSignal.h"

namespace kalvo {

TSignalGeneratorProcessing::TSignalGeneratorProcessing()
    : FSignalGenerators(std::make_unique<TSignalGeneratorList>(nullptr)),
      FSpectrumAnalyzerList(std::make_unique<TSpectrumAnalyzerList>(nullptr)),
      FMonitorList(std::make_unique<TSignalList>(nullptr)),
      FSignalRateConverterList(std::make_unique<TSignalRateConverterList>(nullptr)),
      FSignalBufferList(std::make_unique<TSignalBufferList>(nullptr)),
      FSignalMux(std::make_unique<TSignalMux>(nullptr)),
      FSignalOut(std::make_unique<TSignalOut>(nullptr)),
      FSignalTimer(std::make_unique<TSignalTimer>(nullptr)) {
  FSignalGenerators->SetName("SignalGenerators");
  FSignalGenerators->SetCount(2);
  FSignalGenerators->SetPropagateTemplate(true);
  FSpectrumAnalyzerList->SetName("SpectrumAnalyzerList");
  FSpectrumAnalyzerList->SetInputs(FSignalGenerators.get());
  FSpectrumAnalyzerList->SetCount(2);
  FSpectrumAnalyzerList->SetPropagateTemplate(false);
  FSpectrumAnalyzerList->ConnectInputs();
  // The sound chain: converters -> buffers -> multiplexer -> output.
  FSignalRateConverterList->SetName("SignalRateConverterList");
  FSignalRateConverterList->SetInputs(FSignalGenerators.get());
  // The chain is empty until PreparePlayback, which sizes the converter list and then indexes the
  // buffers by the same position, so the buffer list has to follow the converters' count.
  FSignalRateConverterList->SetCount(0);
  FSignalRateConverterList->OnBeforeUpdate = [this](TObject* Sender) { SignalRateConverterListBeforeUpdate(Sender); };
  FSignalBufferList->SetName("SignalBufferList");
  FSignalBufferList->SetInputs(FSignalRateConverterList.get());
  FSignalBufferList->SetCount(0);
  FSignalMux->SetName("SignalMux");
  FSignalMux->SetInputList(FSignalBufferList.get());
  FSignalOut->SetName("SignalOut");
  FSignalOut->SetSamplingFrequency(22050);
  FSignalOut->SetNumBuffers(2);
  FSignalOut->SetScaleFactor(1);
  FSignalOut->SetInput(FSignalMux.get());
  FMonitorList->SetName("MonitorList");
  FMonitorList->SetCount(0);
  FSignalTimer->SetInterval(10);
  FSignalTimer->SetFrequency(100);
  FSignalTimer->SetOnTimer([this](TObject*) { RunGuarded([&] { SignalTimerTimer(); }); });
  FSignalGenerators->PropagateSettings(0);
  for (int i = 0; i < FSpectrumAnalyzerList->GetCount(); ++i) {
    FSpectrumAnalyzerList->GetItems(i)->SetDCDump(false);
    FSpectrumAnalyzerList->GetItems(i)->SetWindow(wtRectangular);
  }
}

TSignalGeneratorProcessing::~TSignalGeneratorProcessing() {
  StopSound();
  // Consumers go before their sources.
  FSignalOut.reset();
  FSignalMux.reset();
  FSignalBufferList.reset();
  FSignalRateConverterList.reset();
  // Analyzers of played channels may still have monitors as inputs, so they go first; the default
  // order would destroy the monitor list, declared later, before them. The generators are left to
  // the member destruction that follows.
  FSpectrumAnalyzerList.reset();
  FMonitorList.reset();
}

int TSignalGeneratorProcessing::ChannelCount() const { return FSignalGenerators->GetCount(); }

// Both lists get the same count, so that analyzer i keeps belonging to generator i. An absent
// Length or Fs leaves that setting of the generators as it is.
void TSignalGeneratorProcessing::SetChannelCount(int N, std::optional<int> Length, std::optional<TSample> Fs) {
  FSignalGenerators->SetCount(N);
  FSpectrumAnalyzerList->SetCount(N);
  FSpectrumAnalyzerList->ConnectChain();
  for (int i = 0; i < N; ++i) {
    TSignalGenerator* g = FSignalGenerators->GetItems(i);
    if (Length) g->SetLength(*Length);
    if (Fs) g->SetSamplingFrequency(*Fs);
  }
}

void TSignalGeneratorProcessing::ClearChannel(int I) {
  FSignalGenerators->GetItems(I)->Data()->SetZero();
  TSpectrumAnalyzer* a = FSpectrumAnalyzerList->GetItems(I);
  a->Amplt()->SetZero();
  a->Phase()->SetZero();
}

void TSignalGeneratorProcessing::SetLength(int Length) {
  for (int i = 0; i < FSignalGenerators->GetCount(); ++i) FSignalGenerators->GetItems(i)->SetLength(Length);
}

void TSignalGeneratorProcessing::SetSamplingFrequency(TSample Fs, double PlaybackFs) {
  for (int i = 0; i < FSignalGenerators->GetCount(); ++i) {
    TSignalGenerator* g = FSignalGenerators->GetItems(i);
    g->SetSamplingFrequency(Fs);
    // Converter i serves the i-th played channel, not generator i, but as the generators are all
    // given the same Fs the factor does not depend on which one it is taken from. PlaybackFs 22050
    // over 11025 gives 2.
    if (i < FSignalRateConverterList->GetCount())
      FSignalRateConverterList->GetItems(i)->SetFactor(static_cast<float>(PlaybackFs / g->SamplingFrequency()));
  }
}

void TSignalGeneratorProcessing::RegenerateAll() {
  for (int i = 0; i < FSignalGenerators->GetCount(); ++i) FSignalGenerators->GetItems(i)->ResyncAll();
  FSpectrumAnalyzerList->Pull();
}

void TSignalGeneratorProcessing::NotifyConsumers() {
  FSpectrumAnalyzerList->NotifyConsumers();
  FSignalGenerators->NotifyConsumers();
}

void TSignalGeneratorProcessing::PropagateGenerator(int Source, const std::vector<int>& Rows) {
  if (Source < 0 || Source >= FSignalGenerators->GetCount()) return;
  FSignalGenerators->Propagate(Source, Rows);
  for (int row : Rows) {
    if (row >= FSignalGenerators->GetCount()) continue;
    FSignalGenerators->GetItems(row)->ResyncAll();
    FSpectrumAnalyzerList->GetItems(row)->Pull();
  }
}

void TSignalGeneratorProcessing::SetLogarithmic(bool On) {
  for (int i = 0; i < FSpectrumAnalyzerList->GetCount(); ++i) {
    TSpectrumAnalyzer* a = FSpectrumAnalyzerList->GetItems(i);
    a->SetLogarithmic(On);
    a->Recalculate();
  }
}

void TSignalGeneratorProcessing::PropagateAnalyzer(int Source, const std::vector<int>& Rows) {
  if (Source < 0 || Source >= FSpectrumAnalyzerList->GetCount()) return;
  FSpectrumAnalyzerList->Propagate(Source, Rows);
  for (int row : Rows)
    if (row < FSpectrumAnalyzerList->GetCount()) FSpectrumAnalyzerList->GetItems(row)->Update();
}

// ---- Playback ----

bool TSignalGeneratorProcessing::SoundActive() const { return FSignalOut->Active(); }

bool TSignalGeneratorProcessing::PreparePlayback(const std::vector<int>& Channels, TSample GeneratorFs,
                                                 int MonitorLength, TSample PlaybackFs) {
  // Stored before the empty test, so a refused call also clears the channels of the last playback.
  FPlayedChannels = Channels;
  if (Channels.empty()) return false;
  const int n = static_cast<int>(FPlayedChannels.size());
  FSignalRateConverterList->SetCount(n);
  FMonitorList->SetCount(n);
  FSignalOut->SetSamplingFrequency(PlaybackFs);
  FSignalOut->SetChannelCount(n);
  // The list-wide binding goes by position. It is dropped so that the loop can pair by channel:
  // for Channels 3 and 7, converter 0 reads generator 3 and converter 1 reads generator 7.
  FSignalRateConverterList->SetInputs(nullptr);
  FSignalRateConverterList->SetContinuous(false);
  // Analyzers of channels that are not played stay without an input until StopOutput binds the
  // list again.
  FSpectrumAnalyzerList->SetInputs(nullptr);
  FSignalMux->ConnectInputList();
  for (int k = 0; k < n; ++k) {
    const int a = FPlayedChannels[static_cast<size_t>(k)];
    FSignalBufferList->GetItems(k)->SetLength(FSignalOut->DefaultBufferSize());
    TSignalRateConverter* converter = FSignalRateConverterList->GetItems(k);
    converter->SetInput(FSignalGenerators->GetItems(a));
    // Output samples per generator sample: 44100 Hz played at 22050 Hz gives 0.5.
    converter->SetFactor(static_cast<float>(PlaybackFs / GeneratorFs));
    converter->SetRipple(1e-6f);
    FMonitorList->GetItems(k)->SetLength(MonitorLength);
    FSpectrumAnalyzerList->GetItems(a)->SetInput(FMonitorList->GetItems(k));
  }
  return true;
}

void TSignalGeneratorProcessing::StartOutput(double FramesPerSecond) {
  FSignalOut->Start();
  FSignalTimer->SetFrequency(FramesPerSecond);
  // Enabled last, so that the first tick finds the output started and the rate set.
  FSignalTimer->SetEnabled(true);
}

// Hooked to the converter list in the constructor. Only the first converter passes the test, so a
// round of updates advances the played generators once; with two converters, letting both through
// would advance them twice. Channels beyond the current generator count are passed over.
void TSignalGeneratorProcessing::SignalRateConverterListBeforeUpdate(TObject* Sender) {
  if (FSignalRateConverterList->GetCount() == 0 || Sender != FSignalRateConverterList->GetItems(0)) return;
  for (int a : FPlayedChannels)
    if (a < FSignalGenerators->GetCount()) FSignalGenerators->GetItems(a)->Update();
}

void TSignalGeneratorProcessing::SignalTimerTimer() {
  // A tick delivered after the timer was disabled must not touch the monitors.
  if (!FSignalTimer->Enabled()) return;
  const int channels = FSignalOut->ChannelCount();
  if (channels == 1 && FMonitorList->GetCount() >= 1 && !FPlayedChannels.empty()) {
    FSignalOut->Monitor(FMonitorList->GetItems(0), nullptr);
    // The monitor is filled before the pull because it is this analyzer's input during playback.
    FSpectrumAnalyzerList->GetItems(FPlayedChannels[0])->Pull();
  } else if (channels == 2 && FMonitorList->GetCount() >= 2 && FPlayedChannels.size() >= 2) {
    FSignalOut->Monitor(FMonitorList->GetItems(0), FMonitorList->GetItems(1));
    FSpectrumAnalyzerList->GetItems(FPlayedChannels[0])->Pull();
    FSpectrumAnalyzerList->GetItems(FPlayedChannels[1])->Pull();
  }
}

void TSignalGeneratorProcessing::StopOutput() {
  FSignalTimer->SetEnabled(false);
  FSignalOut->Stop();
  FSpectrumAnalyzerList->SetInputs(FSignalGenerators.get());
}

void TSignalGeneratorProcessing::StopSound() {
  FSignalTimer->SetEnabled(false);
  // Unlike StopOutput, this leaves the analyzers on the monitors, and it can be called with
  // nothing playing, as the destructor may do.
  if (FSignalOut->Active()) FSignalOut->Stop();
}

// ---- State ----

void TSignalGeneratorProcessing::SaveToStream(TStream& Stream) {
  const int32_t count = FSignalGenerators->GetCount();
  const double fs = count > 0 ? static_cast<double>(FSignalGenerators->GetItems(0)->SamplingFrequency()) : 0.0;
  const int32_t length = count > 0 ? FSignalGenerators->GetItems(0)->Length() : 0;
  // Written field by field, 4 + 8 + 4 = 16 bytes, so that no struct padding gets into the stream;
  // LoadFromStream depends on the same order and sizes.
  Stream.WriteBuffer(&count, sizeof count);
  Stream.WriteBuffer(&fs, sizeof fs);
  Stream.WriteBuffer(&length, sizeof length);
  FSignalGenerators->SaveTemplateToStream(Stream);
  FSpectrumAnalyzerList->SaveTemplateToStream(Stream);
}

TGeneratorStateHeader TSignalGeneratorProcessing::LoadFromStream(TStream& Stream) {
  TGeneratorStateHeader h;
  // An exception while the header is read leaves both lists untouched. The header goes back to the
  // caller and is not applied here.
  Stream.ReadBuffer(&h.Count, sizeof h.Count);
  Stream.ReadBuffer(&h.SamplingFrequency, sizeof h.SamplingFrequency);
  Stream.ReadBuffer(&h.Length, sizeof h.Length);
  // Each list reads whole or not at all; the generators go back when the analyzers cannot be read,
  // from a whole copy: reading the parameters resizes the generated samples, which a copy of the
  // parameters alone would leave without values.
  TMemoryStream generators;
  FSignalGenerators->SaveToStream(generators);
  FSignalGenerators->LoadTemplateFromStream(Stream);
  try {
    FSpectrumAnalyzerList->LoadTemplateFromStream(Stream);
  } catch (...) {
    // Saving left the position at the end of the copy, so it is rewound before the generators are
    // read back.
    generators.SetPosition(0);
    FSignalGenerators->LoadFromStream(generators);
    throw;
  }
  return h;
}

}  // namespace kalvo
