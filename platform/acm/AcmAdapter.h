// Decoding of compressed WAV data over libsndfile, with the calls the converter needs: suggest a
// PCM output format, size a conversion, convert whole source blocks into 16-bit PCM, and name
// format tags. Every conversion decodes its blocks on their own, so block positions in the file
// can be reached directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace kalvo {

/// Format tags the reader tells apart.
constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

/// Result codes of the adapter (0 is success).
enum : int { ACMERR_OK = 0, ACMERR_INVALHANDLE = 5, ACMERR_INVALFLAG = 10, ACMERR_INVALPARAM = 11,
             ACMERR_NOTPOSSIBLE = 512 };

/// A "fmt " chunk as stored: the first 129 bytes, zero beyond what the file holds.
struct TWaveFormat {
  static constexpr int kBytes = 129;
  uint8_t Bytes[kBytes] = {};

  uint16_t FormatTag() const { return Get16(0); }
  uint16_t Channels() const { return Get16(2); }
  uint32_t SamplesPerSec() const { return Get32(4); }
  uint32_t AvgBytesPerSec() const { return Get32(8); }
  uint16_t BlockAlign() const { return Get16(12); }
  uint16_t BitsPerSample() const { return Get16(14); }
  uint16_t ExtraSize() const { return Get16(16); }
  /// The first two bytes of the extension (samples per block of the ADPCM formats).
  uint16_t SamplesPerBlock() const { return Get16(18); }
  /// The 16-byte sub-format of an extensible format.
  const uint8_t* SubFormat() const { return Bytes + 24; }

  void SetFormatTag(uint16_t V) { Set16(0, V); }
  void SetChannels(uint16_t V) { Set16(2, V); }
  void SetSamplesPerSec(uint32_t V) { Set32(4, V); }
  void SetAvgBytesPerSec(uint32_t V) { Set32(8, V); }
  void SetBlockAlign(uint16_t V) { Set16(12, V); }
  void SetBitsPerSample(uint16_t V) { Set16(14, V); }
  void SetExtraSize(uint16_t V) { Set16(16, V); }

  bool operator==(const TWaveFormat& O) const { return std::memcmp(Bytes, O.Bytes, kBytes) == 0; }

private:
  uint16_t Get16(int I) const { return uint16_t(Bytes[I] | Bytes[I + 1] << 8); }
  uint32_t Get32(int I) const { return uint32_t(Get16(I)) | uint32_t(Get16(I + 2)) << 16; }
  void Set16(int I, uint16_t V) { Bytes[I] = uint8_t(V); Bytes[I + 1] = uint8_t(V >> 8); }
  void Set32(int I, uint32_t V) { Set16(I, uint16_t(V)); Set16(I + 2, uint16_t(V >> 16)); }
};

/// Completes Dst (tag, channels and rate already set) as 16-bit PCM for decoding Src; a source
/// that the decoder cannot read gives ACMERR_INVALPARAM.
int AcmFormatSuggest(const TWaveFormat& Src, TWaveFormat& Dst);

/// A conversion from one compressed format to 16-bit PCM.
class TAcmStream {
public:
  /// ACMERR_NOTPOSSIBLE when Dst is not 16-bit PCM of Src's channels and rate, or Src has no
  /// block size.
  int Open(const TWaveFormat& Src, const TWaveFormat& Dst);
  void Close() { FOpen = false; }
  bool IsOpen() const { return FOpen; }
  /// Destination bytes that SrcBytes of source (whole blocks) decode to.
  int Size(uint32_t SrcBytes, uint32_t& DstBytes) const;
  /// Decodes the whole blocks of Src into Dst (at most DstLength bytes); DstUsed the bytes made.
  int Convert(const uint8_t* Src, uint32_t SrcLength, uint8_t* Dst, uint32_t DstLength, uint32_t& DstUsed);

  /// Decoded samples per channel of one block of Src (0 when its blocks cannot be decoded).
  static uint32_t SamplesPerBlock(const TWaveFormat& Src);

private:
  uint32_t SamplesPerBlock() const { return SamplesPerBlock(FSrc); }

  TWaveFormat FSrc;
  bool FOpen = false;
};

/// Name of a format tag from our own table ("Unknown format" for others).
std::string AcmFormatTagName(uint16_t Tag);
/// "<rate> Hz, <bits> Bit, <Mono|Stereo|n channels>" after the tag name, as format lists show it.
std::string AcmFormatDescription(const TWaveFormat& Format);

}  // namespace kalvo
