#include "analyzer/holders/OrbitalProcessing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analyzer/slots/Slots.h"
#include "signal/processing/Demux.h"
#include "signal/processing/RateConverter.h"
#include "signal/utils/FilterStates.h"
#include "signal/utils/FirDesign.h"
#include "signalio/SignalRead.h"

namespace kalvo {

namespace {

// Samples dropped at each end of an orbit made from a real signal (the filter's edges).
constexpr int kEdgeSamples = 3;

// Magnitude and angle (degrees, phase + 90) of every sample of the complex Z.
void PolarPoints(TVec& Z, TVec& Magnitude, TVec& Angle) {
  if (Z.Length() == 0) {
    Magnitude.Size(0, false);
    Angle.Size(0, false);
    return;
  }
  Z.CartToPolar(Magnitude, Angle);
  Angle.Mul(static_cast<TSample>(180 / std::numbers::pi));
  Angle.Add(static_cast<TSample>(90), 0, Angle.Length());
}

}  // namespace

TOrbitalProcessing::TOrbitalProcessing()
    : FSignalList(std::make_unique<TSignalList>(nullptr)),
      FSignalRead(std::make_unique<TSignalRead>(nullptr)),
      FSignalDemuxList(std::make_unique<TSignalDemuxList>(nullptr)),
      FRateConverter(std::make_unique<TSignalRateConverter>(nullptr)) {
  const double edges[] = {0.98, 1.0};
  KaiserFirDesign(FHilbertTaps, edges, true, 2, 1, fltHilbertIII, 0.001);
  FSignalRead->SetScaleFactor(1);
  FSignalRead->SetSelectionStop(-1);
  FSignalDemuxList->SetInput(FSignalRead.get());
  FRateConverter->SetRipple(0.001f);
  FRateConverter->SetTransBW(0.1f);
  FRateConverter->SetScaleFactor(1);
  FRateConverter->SetFactor(kOrbitInterpolationFactor);
}

TOrbitalProcessing::~TOrbitalProcessing() {
  // The demultiplexers and the converter unlink from the reader and the signals before those go.
  FRateConverter.reset();
  FSignalDemuxList.reset();
}

void TOrbitalProcessing::SetSlotCount(int N) {
  if (FSignalList->GetCount() == N) return;
  FSignalList->SetCount(N);
  for (int i = 0; i < N; ++i) FSignalList->GetItems(i)->SetLength(0);
}

int TOrbitalProcessing::SlotCount() const { return FSignalList->GetCount(); }

void TOrbitalProcessing::ClearOrbit(int Index) { FSignalList->GetItems(Index)->SetLength(0); }

TSignal* TOrbitalProcessing::Demux(int Index, int Channel) {
  TSignalDemuxList& list = *FSignalDemuxList;
  if (list.GetCount() <= Index) list.SetCount(Index + 1);
  TSignalDemux* d = list.GetItems(Index);
  d->SetInput(FSignalRead.get());
  d->SetChannel(Channel);
  d->Update();
  return d;
}

void TOrbitalProcessing::ComputeOrbit(int Index, TSlotItem& Slot, bool TwoChannels, bool Interpolate) {
  TSignal& orbit = *FSignalList->GetItems(Index);
  FRateConverter->SetInput(&orbit);
  Slot.ApplyToReader(*FSignalRead);
  TSignalRead& reader = *FSignalRead;
  if (!reader.IsOpen()) {
    orbit.SetLength(0);
    return;
  }
  const int channels = std::max(Slot.ChannelCount(), 1);
  const int channel = std::clamp(Slot.Channel(), 0, channels - 1);
  if (!Slot.Complex() && !TwoChannels) return HilbertOrbit(orbit, Slot, channel, channels, Interpolate);
  reader.SetLength(Slot.SamplesToAnalyze() * channels);
  reader.Update();
  TSignal* first = Demux(0, channel);
  if (Slot.Complex()) {
    CopySignalData(orbit, *first);
  } else {
    TSignal* second = Demux(1, (channel + 1) % channels);
    orbit.Data()->RealToCplx(*first->Data(), *second->Data());
    orbit.SetSamplingFrequency(reader.SamplingFrequency());
  }
}

void TOrbitalProcessing::HilbertOrbit(TSignal& Orbit, const TSlotItem& Slot, int Channel, int Channels,
                                      bool Interpolate) {
  TSignalRead& reader = *FSignalRead;
  const int h = FHilbertTaps.Length() / 2;
  const int d = static_cast<int>(std::lround(FRateConverter->GetDelay()));
  const int p = Interpolate ? h + d / 4 : h;
  // Up to p samples before the block and p after it feed the transformer's (and the
  // converter's) edges, which are cut off again below.
  const int64_t p0 = reader.RecordPosition();
  const int64_t start = std::max<int64_t>(p0 - p, 0);
  const int64_t r = p0 - start;
  reader.SetLength(static_cast<int>((std::max<int64_t>(r + p, 0) + Slot.SamplesToAnalyze()) * Channels));
  reader.SetRecordPosition(start);
  reader.Update();
  TSignal* x = Demux(0, Channel);
  const int n = x->Length();
  auto [xs, y] = CreateTemps<TVec, TVec>();
  xs->Copy(*x->Data());
  TFirState state;
  FirInit(FHilbertTaps, state);
  try {
    FirFilter(*xs, *y, state);
  } catch (...) {
    FirFree(state);
    throw;
  }
  FirFree(state);
  // x'[i] = x[i + k], y'[i] = y[i + k + h]: the transformer's delay and the pre-roll removed.
  const int k = std::min(h, n);
  const int len = std::max(n - k - h, 0);
  xs->Shift(-k);
  xs->Resize(len);
  y->Shift(-(k + h));
  y->Resize(len);
  Orbit.SetSamplingFrequency(reader.SamplingFrequency());
  Orbit.Data()->RealToCplx(*xs, *y);
  if (!Interpolate) return;
  FRateConverter->SetFactor(kOrbitInterpolationFactor);
  FRateConverter->Reset();
  FRateConverter->Update();
  // out[j] is the block at (j - d)/4 input samples from its start, which lies p - h = d div 4
  // samples before the slot's position: the delay and that pre-roll are cut off, so that the
  // orbit starts at the same instant as without interpolation. The end needs no cut: the
  // samples after the slot's block support it.
  TVec& out = *FRateConverter->Data();
  const int m = out.Length();
  const int s = std::min(d + kOrbitInterpolationFactor * (p - h), m);
  const int keep = m - s;
  auto [z] = CreateTemps<TVec>();
  z->Copy(out);
  z->Shift(-s);
  z->Resize(keep);
  Orbit.Data()->Copy(*z);
  Orbit.SetSamplingFrequency(FRateConverter->SamplingFrequency());
}

bool TOrbitalProcessing::OrbitPoints(int Index, TVec& Magnitude, TVec& Angle) const {
  const TSignal& orbit = *FSignalList->GetItems(Index);
  auto [z] = CreateTemps<TVec>();
  if (orbit.Complex()) {
    z->Copy(*orbit.Data());
    PolarPoints(*z, Magnitude, Angle);
    return true;
  }
  // A real signal becomes analytic through the transformer, its mean removed first.
  auto [im] = CreateTemps<TVec>();
  im->Copy(*orbit.Data());
  if (im->Length() > 0) im->Add(-im->Mean(), 0, im->Length());
  FirFilterCentered(*im, FHilbertTaps);
  z->RealToCplx(*orbit.Data(), *im);
  PolarPoints(*z, Magnitude, Angle);
  const int n = Magnitude.Length();
  if (n < 2 * kEdgeSamples + 1) return false;
  Magnitude.Shift(-kEdgeSamples);
  Magnitude.Resize(n - 2 * kEdgeSamples);
  Angle.Shift(-kEdgeSamples);
  Angle.Resize(n - 2 * kEdgeSamples);
  return true;
}

}  // namespace kalvo
