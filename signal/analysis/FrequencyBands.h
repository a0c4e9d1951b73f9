// Frequency bands of a spectrum with trapezoidal weights, their RMS values, and the named band
// templates of a spectrum analyzer.
//
// Band stream: (count + 1) packed little-endian records of 47 bytes: enabled flag (1), transition
// start, constant-region start, constant-region end, transition end and RMS result (5 doubles),
// frequency-reference mode (1), use-spectrum-type flag (1), marked-peak index (int32). Record 0
// is a header whose RMS double holds the band count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/StringList.h"
#include "signal/tools/StreamTemplates.h"

namespace kalvo {

class TSpectrum;
class TSpectrumBandsAnalyzer;

/// Size of one band record in the stream.
inline constexpr int kSpectrumBandRecordSize = 47;

/// One band: transition start, constant-region start, constant-region end, transition end.
struct TBandRecord {
  bool Enabled = false;
  TSample Freqs[4] = {0, 0, 0, 0};
  TSample RMS = 0;
  /// Frequency reference: 0 Hz, 1 sampling frequency, 2 frequency normaliser, 3 marked peak K.
  uint8_t Mode = 0;
  /// The band RMS reads the spectrum as its type (else as peak amplitudes).
  bool UseType = false;
  int32_t K = 0;
};

/// The bands of one template; owns its records.
class TSpectrumBands : public TStreamedList {
  KALVO_CLASS(TSpectrumBands, TStreamedList)
  explicit TSpectrumBands(TSpectrumBandsAnalyzer* AOwner = nullptr) : FOwner(AOwner) {}
  ~TSpectrumBands() override;

  /// Appends a copy of Band; returns its index.
  int Add(const TBandRecord& Band);
  /// Appends Band and takes it over.
  int AddRecord(TBandRecord* Band);
  /// Band Index; EListError outside 0..Count-1.
  TBandRecord* GetItems(int Index) const { return static_cast<TBandRecord*>(Items(Index)); }
  void Delete(int Index) override;
  void ClearItems() override;
  void WriteToStream(TStream& Stream) override;
  /// Replaces the bands by those of the stream; a damaged stream raises EReadError and keeps the
  /// bands as they were.
  void ReadFromStream(TStream& Stream) override;
  /// The RMS result of every enabled band from the owner's spectrum.
  void Update() override;

private:
  TSpectrumBandsAnalyzer* FOwner;
};

/// The band templates of a spectrum; the working template is a TSpectrumBands.
class TSpectrumBandsAnalyzer : public TStreamTemplates {
  KALVO_CLASS(TSpectrumBandsAnalyzer, TStreamTemplates)
  explicit TSpectrumBandsAnalyzer(TSpectrum* AOwner);
  ~TSpectrumBandsAnalyzer() override;
  static void DeclareProperties(TPropertyBuilder<TSpectrumBandsAnalyzer>& P);

  TSpectrumBands* Template() const { return FBands.get(); }
  /// Raises "Operation not supported!".
  void SetTemplate(TSpectrumBands* Value);
  TSpectrum* Spectrum() const { return FSpectrum; }
  /// The band table: a header of RangeCaption and ValueCaption, then per enabled band its
  /// frequencies (transition columns only where they differ) and its RMS result.
  virtual void BandsToStrings(TStringList& Strings, const std::string& FrequencyFormat, const std::string& ValueCaption,
                              const std::string& RangeCaption, const std::string& ValueFormat);

private:
  TSpectrum* FSpectrum;
  std::unique_ptr<TSpectrumBands> FBands;
};

}  // namespace kalvo
