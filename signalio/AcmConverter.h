// Converter of compressed WAV data into PCM for the file reader: chooses the PCM output format,
// sizes its buffers for a block length and converts whole source blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/KalMath.h"
#include "platform/acm/AcmAdapter.h"
#include "platform/rtl/Classes.h"

namespace kalvo {

/// Decodes the data chunk of a compressed (or extensible) WAV file block by block into PCM.
class TACMConverter : public TPersistent {
  KALVO_CLASS(TACMConverter, TPersistent)

  TACMConverter() = default;
  ~TACMConverter() override;

  /// The first 129 bytes of the file's "fmt " chunk.
  TWaveFormat& SrcFormat() { return FSrcFormat; }
  const TWaveFormat& SrcFormat() const { return FSrcFormat; }
  /// The PCM format the data is converted to.
  const TWaveFormat& DstFormat() const { return FDstFormat; }

  /// Output := source as PCM (tag 1), completed by the decoder; extensible sources pass as they
  /// are. A source the decoder cannot read raises "Error calling acmFormatSuggest!".
  void SuggestFormat();
  void OpenStream();
  void PrepareHeader();
  void UnprepareHeader();
  /// Unprepares and closes the conversion stream.
  void Close();
  /// Sizes both buffers for blocks of Count values (-1: 1024); true when a block of exactly
  /// Count values can be decoded from whole source blocks.
  bool SuggestBufferSizes(int32_t Count);
  void SetSrcLength(uint32_t Bytes) { FSrcLength = Bytes; }
  uint32_t SrcBlockAlign() const { return FSrcFormat.BlockAlign(); }
  /// Frames that the whole source blocks among Bytes decode to; -1 when that is not known.
  int64_t DecodableFrames(int64_t Bytes) const;
  /// Destination bytes of the last conversion (the source length for extensible sources).
  uint32_t DstLength() const;
  /// Converts the first SrcLength bytes of the source buffer into the destination buffer.
  void Convert();

  uint8_t* SrcBuffer() { return FSrcBuffer.data(); }
  uint32_t SrcBufferSize() const { return FSrcBufferSize; }
  const uint8_t* DstBuffer() const { return FDstBuffer.data(); }
  uint32_t DstBufferSize() const { return FDstBufferSize; }
  bool StreamOpen() const { return FStreamOpen; }
  bool HeaderPrepared() const { return FHeaderPrepared; }
  bool IsExtensible() const { return FSrcFormat.FormatTag() == WAVE_FORMAT_EXTENSIBLE; }
  /// Text of the last decoder error.
  const std::string& LastError() const { return FLastError; }

private:
  void SetSrcBufferSize(uint32_t Size);
  void SetDstBufferSize(uint32_t Size);

  TWaveFormat FSrcFormat;
  TWaveFormat FDstFormat;
  TAcmStream FStream;
  std::vector<uint8_t> FSrcBuffer;
  std::vector<uint8_t> FDstBuffer;
  uint32_t FSrcBufferSize = 0;
  uint32_t FDstBufferSize = 0;
  uint32_t FSrcLength = 0;
  uint32_t FDstUsed = 0;
  bool FStreamOpen = false;
  bool FHeaderPrepared = false;
  std::string FLastError;
};

/// Human-readable description of a wave format.
void WaveFormatDescription(const TWaveFormat& Format, std::string& Text);
/// Name of the format's tag ("Extended format" for extensible formats).
void WaveFormatTagName(const TWaveFormat& Format, std::string& Text);

}  // namespace kalvo
