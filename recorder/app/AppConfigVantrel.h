// The recorder's persistent state: audio configuration, what is stored on disk, display buffer
// lengths, channel calibration, zoom spectrum, display rate, a few stored-only spectrogram
// settings, and the two-slot list. One instance (RecorderAppState) lives for the whole run; it is
// the first part of every recorder settings file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analyzer/slots/Slots.h"
#include "numeric/component/KalBaseComp.h"

namespace kalvo {

class TRecorderAppState : public TKalComponent {
  KALVO_CLASS(TRecorderAppState, TKalComponent)

  /// The defaults below and an empty slot list.
  explicit TRecorderAppState(TComponent* AOwner);
  ~TRecorderAppState() override;
  static void DeclareProperties(TPropertyBuilder<TRecorderAppState>& P);

  /// The slot list stream first, then the component stream (the analyzer's order is the reverse).
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;

  TSlotList* SlotList() const { return FSlotList.get(); }

  /// Sampling frequency of the envelope signal: Fs / NextPow2(Fs div 30).
  float EnvBufferFS() const;
  /// Sampling frequency of the energy signal: Fs / NextPow2(Fs div 40).
  float EnergyBufferFS() const;
  /// Seconds of envelope the display keeps.
  float EnvBufferTime() const;
  float EnergyBufferTime() const;
  /// Seconds one raw display block spans (of the zoom band when the zoom spectrum is on).
  float RawBufferTime() const;

// Plain fields with plain setters: ranges are the dialogs' business.
#define KALVO_FIELD(Type, Name, Init)                 \
  Type Name() const { return F##Name; }               \
  void Set##Name(Type Value) { F##Name = Value; }     \
                                                      \
private:                                              \
  Type F##Name = Init;                                \
                                                      \
public:

  KALVO_FIELD(float, RightChannelScale, 1.0f)
  KALVO_FIELD(float, LeftChannelScale, 1.0f)
  KALVO_FIELD(float, RightChannelOffset, 0.0f)
  KALVO_FIELD(float, LeftChannelOffset, 0.0f)
  KALVO_FIELD(bool, StoreRawSignal, true)
  KALVO_FIELD(bool, StoreEnvelope, true)
  KALVO_FIELD(bool, StoreEnergy, true)
  /// Samples.
  KALVO_FIELD(int32_t, RawBufferLength, 8000)
  KALVO_FIELD(int32_t, EnvelopeBufferLength, 2000)
  KALVO_FIELD(int32_t, EnergyBufferLength, 2000)
  /// Hz.
  KALVO_FIELD(int32_t, SamplingFrequency, 44100)
  /// Bits per sample.
  KALVO_FIELD(int32_t, Dynamics, 16)
  KALVO_FIELD(float, DisplayUpdateFreq, 10.0f)
  KALVO_FIELD(int32_t, WaterfallSliceCount, 8)
  KALVO_FIELD(float, WaterfallSliceFrequency, 0.5f)
  KALVO_FIELD(float, SpectrogramScreenUpdateFrequency, 1.0f)
  KALVO_FIELD(int32_t, SpectrogramSliceCount, 100)
  KALVO_FIELD(float, SpectrogramSliceFrequency, 20.0f)
  /// Capture device index; -1 the default device.
  KALVO_FIELD(int32_t, RecordingDevice, -1)
  KALVO_FIELD(bool, ZoomSpectrumEnabled, false)
  KALVO_FIELD(float, ZoomSpectrumStart, 0.0f)
  KALVO_FIELD(float, ZoomSpectrumStop, 4000.0f)
  KALVO_FIELD(float, ZoomSpectrumResolution, 1.0f)
  /// Stop-band attenuation of the zoom filters, dB.
  KALVO_FIELD(int32_t, ZoomSpectrumAtt, 120)
  KALVO_FIELD(bool, ZoomSpectrumExtResolution, false)
  KALVO_FIELD(int32_t, ChannelCount, 2)
#undef KALVO_FIELD

  /// Folder (with its trailing '/') of the last recording chosen with "New...".
  const std::string& LastRecordingLocation() const { return FLastRecordingLocation; }
  void SetLastRecordingLocation(const std::string& Value) { FLastRecordingLocation = Value; }

private:
  std::unique_ptr<TSlotList> FSlotList;
  std::string FLastRecordingLocation;
};

/// The recorder's one state object; created by the program before the main form.
extern TRecorderAppState* RecorderAppState;

/// The defaults file's name: the title the program had at start-up followed by "Defaults.sav".
std::string DefaultsFileName();
/// The defaults file: the executable's folder (or the folder of SetDefaultsFolder) followed by
/// DefaultsFileName.
std::string DefaultsFilePath();
/// Another folder for the defaults file (the build's run that writes it, tests); empty: the
/// executable's folder.
void SetDefaultsFolder(const std::string& Folder);
/// The application title: the executable's name (first letter upper case, the rest lower) until
/// SetApplicationTitle.
std::string ApplicationTitle();
/// Fixes DefaultsFileName from the title before it first changes.
void SetApplicationTitle(const std::string& Title);

}  // namespace kalvo
