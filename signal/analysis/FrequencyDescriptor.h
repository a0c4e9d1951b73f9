// The record of the analyzer settings that produced a spectrum, streamed as a fixed 72-byte
// little-endian block (enumerations and Booleans in 4-byte slots, singles widened to doubles).
#pragma once

#include <cstdint>

#include "numeric/Kalvo.h"
#include "signal/analysis/AnalysisTypes.h"
#include "signal/utils/FrequencyUtils.h"
#include "signal/utils/Windows.h"

namespace kalvo {

/// Size of the streamed descriptor record.
inline constexpr int32_t SpectrumDescriptorRecordSize = 72;

/// The settings that produced a spectrum.
class TSpectrumDescriptor : public TPersistent {
  KALVO_CLASS(TSpectrumDescriptor, TPersistent)
  TSpectrumDescriptor() = default;

  /// Every field of another descriptor, or the settings of a spectrum analyzer.
  void Assign(TPersistent* Source) override;
  void SetLogarithmic(bool Value) { Logarithmic = Value; }
  /// The record size (32-bit 72), then the record.
  void WriteToStream(TStream& Stream) const;
  /// Raises "SizeOf(TSpectrumDescriptorRecord) does not match" for another size; a short record
  /// raises the stream's read error and leaves the fields as they were.
  void ReadFromStream(TStream& Stream);

  TSpectrumMethod Method = smFFT;
  TIntegration Integration = inNone;
  bool Logarithmic = false;
  int32_t AveragesMade = 0;
  TAveraging Averaging = avNone;
  TSample SamplingTime = 0;
  TSample SamplingFrequency = 0;
  int32_t AROrder = 0;
  TSignalWindowType Window = wtRectangular;
  TSample ScaleFactor = 1;
  TSpectrumType SpectrumType = spAmplt;
  TSample SidelobeAtt = 0;
  /// Transform points per input sample.
  TSample PaddingRatio = 1;
};

}  // namespace kalvo
