// The recorder's processing graph: the sound-card input, the raw WAV writer, the envelope and
// energy chains with their writers, history buffers and spectra, the zoom-spectrum chains, the
// overview and the saturation watch. It runs on the main thread for as long as the program runs;
// every recorded buffer goes through ProcessBuffer and then into the WAV file. No widgets here:
// the main form drives the graph and shows what it reports.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "recorder/components/RecorderAnalysis.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/processing/Buffers.h"
#include "signal/processing/Demux.h"
#include "signal/processing/Modulation.h"
#include "signal/processing/Multirate.h"
#include "signal/processing/SignalFilter.h"
#include "signalio/sound/AudioSignal.h"
#include "signalio/writer/SignalWrite.h"

namespace kalvo {

class TRecorderAppState;

/// The sound-card input of the recorder: an error of the device or of the raw writer (a removed
/// card, a full disk) ends the recording through OnRecordingFailed instead of leaving the message
/// handler. An error of the envelope, energy or overview processing is held in ProcessingError
/// until the buffer is in the WAV file, and then ends the recording the same way.
class TRecorderSignalIn : public TSignalIn {
  KALVO_CLASS(TRecorderSignalIn, TSignalIn)

  using TSignalIn::TSignalIn;
  void HandleWaveMessage(TMessage& Message) override;
  /// The buffers the device holds come back with what they recorded so far, and that goes
  /// through the graph into the files like any buffer; then the device closes.
  void Stop() override;
  /// Empty buffers carry nothing; while stopping nothing is queued again.
  bool BufferDone(uint8_t* Buffer, int ByteCount) override;

  /// Called on the main thread with the error's text.
  std::function<void(const std::string& Message)> OnRecordingFailed;
  /// Set by the per-buffer processing; reported once the buffer cycle is over.
  std::string ProcessingError;

private:
  bool FDraining = false;
};

/// Device buffer size in bytes: a power of two of frames per channel, about half a second, so
/// that every channel's block is a whole number of decimation frames whatever the channel count.
int RecorderBufferSize(int SamplingFrequency, int ChannelCount, int Quantization);

/// The three files of one recording named from the file chosen with "New...".
struct TRecordingFileNames {
  std::string Raw, Envelope, Energy;
};
TRecordingFileNames RecordingFileNames(const std::string& Chosen);

class TRecordingGraph {
public:
  /// Builds the graph with its stored settings; State is read at every ConfigureGraph.
  explicit TRecordingGraph(TRecorderAppState& State);
  ~TRecordingGraph();
  TRecordingGraph(const TRecordingGraph&) = delete;
  TRecordingGraph& operator=(const TRecordingGraph&) = delete;

  /// Applies the recorder state: device, buffers and decimation only while not recording; the
  /// zoom-spectrum wiring, the writers' switches and the display rate always.
  void ConfigureGraph();
  /// Names the three files after Chosen.
  void SetFileNames(const std::string& Chosen);
  /// ConfigureGraph, then opens the device and starts recording.
  void Start();
  void SetPaused(bool Value) { SignalIn->SetPaused(Value); }
  /// Stops the device and closes the three files (raw, energy, envelope).
  void Stop();
  /// Reset of every per-channel processing component.
  void ResetComponents();
  /// Start's fresh state, whatever the last recording left: the processing components reset,
  /// the histories empty and no block waiting at any input.
  void ResetForNewRecording();
  /// Empties the envelope and energy histories; the recording goes on.
  void ClearStoreBuffers();
  /// Index of the first channel whose overview stayed within 1/32 of the converter's range;
  /// -1 when none.
  int CheckPeakLevels();
  /// Every store buffer of List longer than MaxLength drops its oldest samples down to it.
  static void TrimStoreBuffers(TSignalStoreBufferList& List, int MaxLength);
  bool Recording() const { return SignalIn->Active(); }
  /// Frames per channel taken from the card since Start (paused buffers left out).
  int64_t RecordedFrames() const { return FRecordedFrames; }

  /// The per-buffer processing (SignalIn's OnAfterUpdate): envelope, energy, overview, extended
  /// zoom, saturation; then OnBufferProcessed.
  void SignalInAfterUpdate();
  /// Judges the newest block of every channel whose watch is Active, in channel order, against
  /// the input's range, and reports each to OnSaturationStatus; a channel whose Clipped is
  /// latched ends the round.
  void CheckSaturation();

  /// The live display is updated (spectra of envelope and energy are computed).
  bool Monitoring = true;
  /// After each buffer's processing (the form draws the overview and the status).
  std::function<void()> OnBufferProcessed;
  /// The saturation watch of Channel after its newest block (the warning dialog shows it).
  std::function<void(TSignalSaturationWarning& Warning, int Channel)> OnSaturationStatus;
  /// SignalIn has started.
  std::function<void()> OnStart;
  /// The recording ended on an error; the device is closed and the files are finished.
  std::function<void(const std::string& Message)> OnRecordingFailed;

  std::unique_ptr<TSignalWrite> RawSignalWrite;
  std::unique_ptr<TSignalWrite> EnvelopeWrite;
  std::unique_ptr<TSignalWrite> EnergyWrite;
  std::unique_ptr<TRecorderSignalIn> SignalIn;
  std::unique_ptr<TSignalDemuxList> SignalDemuxList;
  std::unique_ptr<TSignalFilterList> SignalFilterList;
  std::unique_ptr<TSignalDecimatorList> SignalDecimatorList;
  std::unique_ptr<TSignalMux> EnvSignalMux;
  std::unique_ptr<TSignalStoreBufferList> EnvBufferList;
  std::unique_ptr<TSpectrumAnalyzerList> EnvelopeSpcList;
  std::unique_ptr<TSignalBufferList> SignalBufferList;
  std::unique_ptr<TSignalStatsBufferList> SignalStatsBufferList;
  std::unique_ptr<TSignalMux> EnergySignalMux;
  std::unique_ptr<TSignalStoreBufferList> EnergyBufferList;
  std::unique_ptr<TSpectrumAnalyzerList> EnergySpcList;
  std::unique_ptr<TSignalList> RawSignalList;
  std::unique_ptr<TSignalDemodulatorList> RawSignalDemodList;
  std::unique_ptr<TSignalDemodulatorList> ExtendedDemodulatorList;
  std::unique_ptr<TSignalBufferList> ExtendedBufferList;
  std::unique_ptr<TSpectrumAnalyzerList> RawSpcList;
  std::unique_ptr<TSignalBrowseBufferList> SignalBrowseList;
  std::unique_ptr<TSignalSaturationWarningList> SaturationWarnList;
  std::unique_ptr<TSignalTimer> DisplayTimer;

private:
  void SignalDemuxListAfterUpdate(TObject* Sender);
  void RawSignalDemodListAfterUpdate(TObject* Sender);
  /// Item count of the per-channel lists, one per recorded channel.
  void SizeChannelLists();
  /// The energy frames of the newest buffer, one block to the file each time the statistics
  /// buffers fill.
  void ProcessEnergy();
  void RecordingFailed(const std::string& Message);

  TRecorderAppState& FState;
  int64_t FRecordedFrames = 0;
};

}  // namespace kalvo
