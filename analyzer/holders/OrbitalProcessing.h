// The orbit signals of the orbital X-Y view: per slot a complex signal whose magnitude and angle
// the view draws. The file's own samples when the file is complex; two neighbouring channels
// (X + jY) with the two-channel data format; otherwise one real channel and its Hilbert
// transform, so that a pure tone gives a circle. The holder owns the reader, the demultiplexers,
// the Hilbert transformer's taps and the 4x rate converter; it never owns widgets.
#pragma once

#include <memory>

#include "numeric/Kalvo.h"

namespace kalvo {

class TSignal;
class TSignalDemuxList;
class TSignalList;
class TSignalRateConverter;
class TSignalRead;
class TSlotItem;

/// Interpolation factor of the orbit signals when interpolation is asked.
inline constexpr int kOrbitInterpolationFactor = 4;

class TOrbitalProcessing {
public:
  /// Designs the Hilbert transformer (odd length, pass band up to 0.98 of the Nyquist
  /// frequency) and sets the rate converter's factor to 4.
  TOrbitalProcessing();
  ~TOrbitalProcessing();

  /// N orbit signals; when the count changes every orbit is emptied.
  void SetSlotCount(int N);
  int SlotCount() const;

  /// Orbit Index from the block of Slot (its reader position and length): the complex samples
  /// of a complex file; with TwoChannels channel c + j channel c+1 (wrapping); else channel c +
  /// j its Hilbert transform, the transformer's delay removed, 4x interpolated with
  /// Interpolate. A file that does not open leaves the orbit empty. Index must be in range.
  void ComputeOrbit(int Index, TSlotItem& Slot, bool TwoChannels, bool Interpolate);
  /// Empties orbit Index.
  void ClearOrbit(int Index);
  /// Magnitude and angle (degrees, phase + 90) of every point of orbit Index. A real orbit is
  /// made analytic first (mean removed, Hilbert transformed) and loses 3 points at each end;
  /// false when it is too short for that (Magnitude and Angle are then undefined).
  bool OrbitPoints(int Index, TVec& Magnitude, TVec& Angle) const;

  TSignalList* SignalList() const { return FSignalList.get(); }
  const TVec& HilbertTaps() const { return FHilbertTaps; }
  TSignalRateConverter* RateConverter() const { return FRateConverter.get(); }
  TSignalRead* Reader() const { return FSignalRead.get(); }

private:
  /// Item Index of the demultiplexer list reads channel Channel of the reader; updated.
  TSignal* Demux(int Index, int Channel);
  /// Orbit := x + j H(x) of the reader's channel, read with the transformer's support around
  /// the block.
  void HilbertOrbit(TSignal& Orbit, const TSlotItem& Slot, int Channel, int Channels, bool Interpolate);

  TVec FHilbertTaps;
  std::unique_ptr<TSignalList> FSignalList;
  std::unique_ptr<TSignalRead> FSignalRead;
  std::unique_ptr<TSignalDemuxList> FSignalDemuxList;
  std::unique_ptr<TSignalRateConverter> FRateConverter;
};

}  // namespace kalvo
