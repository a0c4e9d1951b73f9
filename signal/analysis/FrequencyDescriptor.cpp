/*
 * Captures the settings behind a spectrum and turns them into a byte block that does not depend on
 * struct padding or host byte order. Assign fills the fields from another descriptor or from an
 * analyzer's getters. WriteToStream and ReadFromStream share one set of hard-coded offsets, so a
 * moved or added field must change both, along with the record size. Reading validates the
 * enumerations in local variables first, so a failed read leaves the object unchanged.
 */
#include "signal/analysis/FrequencyDescriptor.h"

#include <cstring>

#include "signal/analysis/FrequencyAnalyzer.h"

namespace kalvo {

namespace {

void PutI32(uint8_t* P, int32_t V) {
  const auto u = static_cast<uint32_t>(V);
  for (int i = 0; i < 4; ++i) P[i] = static_cast<uint8_t>(u >> (8 * i));
}

void PutF64(uint8_t* P, TSample V) {
  const double d = V;
  uint64_t u;
  // The bits are copied with memcpy because reading a double through an integer pointer breaks the
  // aliasing rules; the shifts then put the lowest byte first.
  std::memcpy(&u, &d, 8);
  for (int i = 0; i < 8; ++i) P[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetI32(const uint8_t* P) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(P[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

TSample GetF64(const uint8_t* P) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(P[i]) << (8 * i);
  double d;
  std::memcpy(&d, &u, 8);
  return static_cast<TSample>(d);
}

/// The ordinal in the first byte of a slot; a value outside the enumeration is damage.
template <class E> E Ordinal(uint8_t B) {
  // Ordinals count from 0, so an enumeration of 3 values accepts 0 to 2 and rejects 3.
  if (B >= EnumInfo(E{}).Count()) throw EReadError("Invalid " + EnumInfo(E{}).TypeName() + " in the descriptor");
  return static_cast<E>(B);
}

}  // namespace

void TSpectrumDescriptor::Assign(TPersistent* Source) {
  if (auto* d = dynamic_cast<TSpectrumDescriptor*>(Source)) {
    Method = d->Method;
    Integration = d->Integration;
    Logarithmic = d->Logarithmic;
    AveragesMade = d->AveragesMade;
    Averaging = d->Averaging;
    SamplingTime = d->SamplingTime;
    SamplingFrequency = d->SamplingFrequency;
    AROrder = d->AROrder;
    Window = d->Window;
    ScaleFactor = d->ScaleFactor;
    SpectrumType = d->SpectrumType;
    SidelobeAtt = d->SidelobeAtt;
    PaddingRatio = d->PaddingRatio;
    return;
  }
  // A live analyzer keeps its averaging state in Stats(), so the number of averages is taken from
  // there and narrowed to the 32 bits of the record.
  if (auto* a = dynamic_cast<TSpectrumAnalyzer*>(Source)) {
    Method = a->Method();
    Integration = a->Integration();
    Logarithmic = a->Logarithmic();
    AveragesMade = static_cast<int32_t>(a->Stats()->Averaged());
    Averaging = a->Stats()->Averaging();
    SamplingTime = a->SamplingTime();
    SamplingFrequency = a->SamplingFrequency();
    AROrder = a->AROrder();
    Window = a->Window();
    ScaleFactor = a->ScaleFactor();
    SpectrumType = a->SpectrumType();
    SidelobeAtt = a->SidelobeAtt();
    PaddingRatio = a->PaddingRatio();
    return;
  }
  // A null Source fails both casts as well and ends up here.
  TPersistent::Assign(Source);
}

void TSpectrumDescriptor::WriteToStream(TStream& Stream) const {
  // Zero-filling gives the three unused bytes of each enumeration and Boolean slot a defined
  // value.
  uint8_t r[4 + SpectrumDescriptorRecordSize] = {};
  PutI32(r, SpectrumDescriptorRecordSize);
  uint8_t* p = r + 4;
  p[0] = static_cast<uint8_t>(Method);
  p[4] = static_cast<uint8_t>(Integration);
  p[8] = Logarithmic ? 1 : 0;
  PutI32(p + 12, AveragesMade);
  p[16] = static_cast<uint8_t>(Averaging);
  PutF64(p + 20, SamplingTime);
  PutF64(p + 28, SamplingFrequency);
  PutI32(p + 36, AROrder);
  p[40] = static_cast<uint8_t>(Window);
  PutF64(p + 44, ScaleFactor);
  p[52] = static_cast<uint8_t>(SpectrumType);
  PutF64(p + 56, SidelobeAtt);
  PutF64(p + 64, PaddingRatio);
  Stream.WriteBuffer(r, sizeof(r));
}

void TSpectrumDescriptor::ReadFromStream(TStream& Stream) {
  uint8_t size[4];
  Stream.ReadBuffer(size, 4);
  // Tested before the record is read, so a mismatch has consumed only the four size bytes.
  if (GetI32(size) != SpectrumDescriptorRecordSize)
    throw EKalvoException("SizeOf(TSpectrumDescriptorRecord) does not match");
  uint8_t p[SpectrumDescriptorRecordSize];
  Stream.ReadBuffer(p, sizeof(p));
  // Checked in full before any field changes.
  const auto method = Ordinal<TSpectrumMethod>(p[0]);
  const auto integration = Ordinal<TIntegration>(p[4]);
  const auto averaging = Ordinal<TAveraging>(p[16]);
  const auto window = Ordinal<TSignalWindowType>(p[40]);
  const auto type = Ordinal<TSpectrumType>(p[52]);
  // Nothing below can throw, so the fields change together or not at all.
  Method = method;
  Integration = integration;
  Logarithmic = p[8] != 0;
  AveragesMade = GetI32(p + 12);
  Averaging = averaging;
  SamplingTime = GetF64(p + 20);
  SamplingFrequency = GetF64(p + 28);
  AROrder = GetI32(p + 36);
  Window = window;
  ScaleFactor = GetF64(p + 44);
  SpectrumType = type;
  SidelobeAtt = GetF64(p + 56);
  PaddingRatio = GetF64(p + 64);
}

}  // namespace kalvo
