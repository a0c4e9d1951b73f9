/*
 * Decodes compressed WAV data through an ACM stream into a PCM buffer. SuggestFormat settles the
 * output format, SuggestBufferSizes opens the stream and sizes both buffers; the caller then fills
 * the source buffer, gives its byte count to SetSrcLength and calls Convert. Extensible sources
 * bypass the stream and are copied byte for byte. A change of either buffer size clears the
 * prepared flag, which the next Convert sets again.
 */
#include "signalio/AcmConverter.h"

#include <algorithm>
#include <cstring>

namespace kalvo {

TACMConverter::~TACMConverter() {
  // A destructor must not throw; closing the decoder cannot fail here.
  FHeaderPrepared = false;
  FStream.Close();
}

void TACMConverter::SuggestFormat() {
  FDstFormat = FSrcFormat;
  if (IsExtensible()) return;
  // Float sources keep their tag and PCM sources already have it, so both compare equal to the
  // destination on the next line and never reach the decoder.
  if (FSrcFormat.FormatTag() != WAVE_FORMAT_IEEE_FLOAT) FDstFormat.SetFormatTag(WAVE_FORMAT_PCM);
  if (FDstFormat == FSrcFormat) return;
  const int r = AcmFormatSuggest(FSrcFormat, FDstFormat);
  switch (r) {
    case ACMERR_INVALHANDLE: FLastError = "The specified handle is invalid."; break;
    case ACMERR_INVALFLAG: FLastError = "At least one flag is invalid."; break;
    case ACMERR_INVALPARAM: FLastError = "At least one parameter is invalid."; break;
    default: break;
  }
  if (r != ACMERR_OK) RaiseKalvoError("Error calling acmFormatSuggest!");
}

void TACMConverter::OpenStream() {
  // Leaves FStreamOpen false for extensible sources, so Close has nothing to close for them.
  if (IsExtensible() || FStreamOpen) return;
  if (FStream.Open(FSrcFormat, FDstFormat) != ACMERR_OK) RaiseKalvoError("Error opening acm stream!");
  FStreamOpen = true;
}

void TACMConverter::PrepareHeader() {
  if (FHeaderPrepared) return;
  OpenStream();
  FHeaderPrepared = true;
}

void TACMConverter::UnprepareHeader() { FHeaderPrepared = false; }

void TACMConverter::Close() {
  UnprepareHeader();
  if (FStreamOpen) {
    FStream.Close();
    FStreamOpen = false;
  }
}

void TACMConverter::SetSrcBufferSize(uint32_t Size) {
  if (Size == FSrcBufferSize) return;
  // The assign below may move the storage, so the prepared state ends first; pointers taken
  // earlier from SrcBuffer() are invalid afterwards.
  UnprepareHeader();
  FSrcBufferSize = Size;
  FSrcBuffer.assign(Size, 0);
}

void TACMConverter::SetDstBufferSize(uint32_t Size) {
  if (Size == FDstBufferSize) return;
  UnprepareHeader();
  FDstBufferSize = Size;
  FDstBuffer.assign(Size, 0);
}

bool TACMConverter::SuggestBufferSizes(int32_t Count) {
  if (Count < 0) Count = 1024;
  // Count is in single values, not frames. The product is formed in 64 bits so that it cannot
  // overflow: 1024 values take 512 bytes at 4 bits and 2048 bytes at 16 bits.
  const uint32_t s = uint32_t(int64_t{Count} * FSrcFormat.BitsPerSample() / 8);
  const uint32_t d = uint32_t(int64_t{Count} * FDstFormat.BitsPerSample() / 8);
  if (IsExtensible()) {
    const uint32_t size = std::max<uint32_t>(SrcBlockAlign(), s);
    SetSrcBufferSize(size);
    SetDstBufferSize(size);
    return true;
  }
  OpenStream();
  uint32_t dst = 0;
  // The requested block is accepted only when the decoder's own estimate for s source bytes
  // matches d exactly; otherwise the buffers follow the source blocks and the caller gets false.
  if (FStream.Size(s, dst) == ACMERR_OK && dst == d && d > 0) {
    SetSrcBufferSize(s);
    SetDstBufferSize(d);
    return true;
  }
  // Whole source blocks, at least 4096 bytes of them.
  uint32_t src = std::max<uint32_t>(SrcBlockAlign(), 1);
  while (src < 4096) src *= 2;
  // Doubling keeps src a multiple of the block size: blocks of 36 bytes end at 4608. The lower
  // bound of 1 lets the loop finish when the block size is 0.
  if (FStream.Size(src, dst) != ACMERR_OK || dst == 0) RaiseKalvoError("Problem with acmStreamSize!");
  SetSrcBufferSize(src);
  SetDstBufferSize(dst);
  return false;
}

int64_t TACMConverter::DecodableFrames(int64_t Bytes) const {
  const uint32_t perBlock = IsExtensible() ? 0 : TAcmStream::SamplesPerBlock(FSrcFormat);
  if (perBlock == 0 || SrcBlockAlign() == 0) return -1;
  // Dividing first drops a partial block: with 256-byte blocks of 505 samples, 1000 bytes hold 3
  // blocks and give 1515 frames.
  return Bytes / SrcBlockAlign() * perBlock;
}

uint32_t TACMConverter::DstLength() const { return IsExtensible() ? FSrcLength : FDstUsed; }

void TACMConverter::Convert() {
  if (IsExtensible()) {
    // The destination takes the size of the source buffer, so the copy, limited to that size, fits
    // both.
    SetDstBufferSize(FSrcBufferSize);
    std::memcpy(FDstBuffer.data(), FSrcBuffer.data(), std::min(FSrcLength, FSrcBufferSize));
    return;
  }
  PrepareHeader();
  // Checked before the call because the decoder would otherwise read past the end of FSrcBuffer.
  if (FSrcLength > FSrcBufferSize) RaiseKalvoError("FinitialByteCount > FSrcByteCount");
  if (FStream.Convert(FSrcBuffer.data(), FSrcLength, FDstBuffer.data(), FDstBufferSize, FDstUsed) != ACMERR_OK)
    RaiseKalvoError("Error converting with acm!");
}

void WaveFormatDescription(const TWaveFormat& Format, std::string& Text) {
  const uint16_t tag = Format.FormatTag();
  // Extensible, float and deeper than 16-bit formats get a text composed here, such as "44100Hz,
  // 24bit, 2ch " with its trailing blank.
  if (tag != WAVE_FORMAT_EXTENSIBLE && tag != WAVE_FORMAT_IEEE_FLOAT && Format.BitsPerSample() <= 16) {
    Text = AcmFormatDescription(Format);
    return;
  }
  Text = std::to_string(Format.SamplesPerSec()) + "Hz, " + std::to_string(Format.BitsPerSample()) +
         (tag == WAVE_FORMAT_IEEE_FLOAT ? "bit float, " : "bit, ") + std::to_string(Format.Channels()) + "ch ";
}

void WaveFormatTagName(const TWaveFormat& Format, std::string& Text) {
  Text = Format.FormatTag() == WAVE_FORMAT_EXTENSIBLE ? "Extended format" : AcmFormatTagName(Format.FormatTag());
}

}  // namespace kalvo
