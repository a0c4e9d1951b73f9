// The signal generator view's graph: up to 16 formula generators, each with its own spectrum
// analyzer, and the playback chain that sends up to two of them to the sound card (rate
// converters to the playback rate, buffers, a multiplexer and the sound output) with one
// monitor signal per played channel that a timer fills with what the card plays. Headless: the
// view keeps its controls and charts and calls the holder.
//
// State stream (little-endian): int32 channel count, double sampling frequency of generator 0,
// int32 length of generator 0, then the generator list and the spectrum analyzer list, each
// written as a template (parameters only).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "numeric/Kalvo.h"

namespace kalvo {

class TObject;
class TSignalBufferList;
class TSignalGeneratorList;
class TSignalList;
class TSignalMux;
class TSignalOut;
class TSignalRateConverterList;
class TSignalTimer;
class TSpectrumAnalyzerList;
class TStream;

/// The header of the state stream.
struct TGeneratorStateHeader {
  int32_t Count = 0;
  double SamplingFrequency = 0;
  int32_t Length = 0;
};

class TSignalGeneratorProcessing {
public:
  /// Two generators (every one takes the settings of the first) and their analyzers
  /// (rectangular window, DC bin kept); an output at 22050 Hz on two buffers; a 10 ms timer.
  TSignalGeneratorProcessing();
  /// Stops the output first.
  ~TSignalGeneratorProcessing();

  /// N generators and analyzers; Length and Fs, when given, go to every generator.
  void SetChannelCount(int N, std::optional<int> Length, std::optional<TSample> Fs);
  int ChannelCount() const;
  /// Channel I starts from silence (its signal and spectrum zero) until the next regeneration.
  void ClearChannel(int I);
  /// Every generator makes Length samples.
  void SetLength(int Length);
  /// Every generator runs at Fs; the converters of played channels convert it to PlaybackFs.
  void SetSamplingFrequency(TSample Fs, double PlaybackFs);
  /// Every generator restarts its lines; then every spectrum is computed.
  void RegenerateAll();
  /// The consumers of the analyzers, then of the generators, are told of a change.
  void NotifyConsumers();
  /// Generator Source's settings go to generators Rows, which regenerate with their spectra.
  void PropagateGenerator(int Source, const std::vector<int>& Rows);
  /// Every analyzer shows decibels (On) or linear amplitudes and recomputes.
  void SetLogarithmic(bool On);
  /// Analyzer Source's settings go to analyzers Rows, which recompute.
  void PropagateAnalyzer(int Source, const std::vector<int>& Rows);

  /// Binds the playback chain for Channels (one or two generators): converters from GeneratorFs
  /// to PlaybackFs into buffers of the output's size, monitors of MonitorLength samples, and
  /// the played channels' analyzers on their monitors. StartOutput then starts the sound. No
  /// channel: false, nothing bound and none played.
  bool PreparePlayback(const std::vector<int>& Channels, TSample GeneratorFs, int MonitorLength,
                       TSample PlaybackFs);
  /// Starts the output and the timer that fills the monitors, FramesPerSecond times a second.
  void StartOutput(double FramesPerSecond);
  /// Stops the timer and the output; the analyzers read the generators again from their next
  /// pull.
  void StopOutput();
  /// The timer and a running output stop (nothing is rebound).
  void StopSound();
  /// The output runs.
  bool SoundActive() const;
  /// Timer tick: the played channels' monitors take what the card plays and their analyzers
  /// recompute.
  void SignalTimerTimer();
  /// The generators of the running or last playback.
  const std::vector<int>& PlayedChannels() const { return FPlayedChannels; }

  /// The state stream (see the top of this file).
  void SaveToStream(TStream& Stream);
  /// Reads the state stream into the generators and analyzers and returns its header; a
  /// damaged stream raises and leaves both lists as they were.
  TGeneratorStateHeader LoadFromStream(TStream& Stream);

  TSignalGeneratorList* SignalGenerators() const { return FSignalGenerators.get(); }
  TSpectrumAnalyzerList* SpectrumAnalyzerList() const { return FSpectrumAnalyzerList.get(); }
  TSignalRateConverterList* SignalRateConverterList() const { return FSignalRateConverterList.get(); }
  TSignalBufferList* SignalBufferList() const { return FSignalBufferList.get(); }
  TSignalList* MonitorList() const { return FMonitorList.get(); }
  TSignalMux* SignalMux() const { return FSignalMux.get(); }
  TSignalOut* SignalOut() const { return FSignalOut.get(); }
  TSignalTimer* SignalTimer() const { return FSignalTimer.get(); }

private:
  /// The first converter asks for data: the played generators make their next block.
  void SignalRateConverterListBeforeUpdate(TObject* Sender);

  std::vector<int> FPlayedChannels;
  std::unique_ptr<TSignalGeneratorList> FSignalGenerators;
  std::unique_ptr<TSpectrumAnalyzerList> FSpectrumAnalyzerList;
  std::unique_ptr<TSignalList> FMonitorList;
  std::unique_ptr<TSignalRateConverterList> FSignalRateConverterList;
  std::unique_ptr<TSignalBufferList> FSignalBufferList;
  std::unique_ptr<TSignalMux> FSignalMux;
  std::unique_ptr<TSignalOut> FSignalOut;
  std::unique_ptr<TSignalTimer> FSignalTimer;
};

}  // namespace kalvo
