// Band templates of the filter component: a band list (start, stop, gain, ripple or attenuation)
// saved and loaded as named templates.
//
// Band list stream: an array of 41-byte records. Record 0 holds the band count as a
// little-endian double in its first 8 bytes (the rest zero); record k (k >= 1) holds band k-1
// as start, stop, gain, ripple and a fifth value (five little-endian doubles, bytes 0-39) and
// its check mark (byte 40).
#pragma once

#include <memory>
#include <vector>

#include "signal/tools/StreamTemplates.h"

namespace kalvo {

class TFilterList;

/// One frequency band. Gain 0 marks a stop band; Ripple is the pass-band ripple of a pass band
/// and the attenuation of a stop band, in dB.
struct TBandFilterRecord {
  double Start = 0;
  double Stop = 0;
  double Gain = 0;
  double Ripple = 0;
  /// Kept and streamed, read by no design.
  double Reserved = 0;
  /// The band's check mark in the designer's list.
  bool Enabled = false;

  bool IsStopBand() const { return Gain == 0; }
  /// Linear deviation: (1 - 10^(-Ripple/20))/2 for a pass band, 10^(-Ripple/20) for a stop band.
  double Deviation() const;
};

/// Size of one band record in the stream.
inline constexpr int kBandRecordSize = 41;

/// The bands of one template; owns its records.
class TBandFilterList : public TStreamedList {
  KALVO_CLASS(TBandFilterList, TStreamedList)

  /// Owner gives CheckBands its templates and frequencies; nil for a free list.
  explicit TBandFilterList(TFilterList* AOwner = nullptr) : FOwner(AOwner) {}
  ~TBandFilterList() override;

  /// Appends Band; the list owns it. Returns its index.
  int Add(TBandFilterRecord* Band);
  /// Band Index; EListError outside 0..Count-1.
  TBandFilterRecord* GetItems(int Index) const { return static_cast<TBandFilterRecord*>(Items(Index)); }
  void Delete(int Index) override;
  void ClearItems() override;
  /// Replaces the bands by copies of Source's.
  void CopyFrom(const TBandFilterList& Source);
  /// Ascending start frequency (stable).
  void Sort();

  void WriteToStream(TStream& Stream) override;
  /// Replaces the bands by those of the stream; a damaged stream raises EReadError and keeps the
  /// bands as they were.
  void ReadFromStream(TStream& Stream) override;

  /// Verifies a sorted copy of the selected template: 0 in order (or no template selected),
  /// 1 fewer than two bands, 2 two adjacent stop bands, 3 a band that does not end above its start, 4 a band that does
  /// not start above the previous band's end, 5 an edge outside 0..Fs/2, 6 a stop band of at
  /// most 1 dB or a pass band with a ripple above 1 dB. BandIndex: the band concerned.
  int CheckBands(int& BandIndex) const;

private:
  TFilterList* FOwner;
};

class TSignalFilter;

/// The band templates of a filter component; the current template is a TBandFilterList.
class TFilterList : public TStreamTemplates {
  KALVO_CLASS(TFilterList, TStreamTemplates)

  explicit TFilterList(TSignalFilter* AOwner);
  ~TFilterList() override;

  /// The working band list of the selected template.
  TBandFilterList* Template() const { return FBands.get(); }
  TBandFilterList* GetTemplate() const { return Template(); }
  /// Raises "Operation not supported!".
  void SetTemplate(TBandFilterList* Value);
  TSignalFilter* Filter() const { return FFilter; }

private:
  TSignalFilter* FFilter;
  std::unique_ptr<TBandFilterList> FBands;
};

}  // namespace kalvo
