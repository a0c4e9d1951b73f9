// Reading RIFF files: the form header and its chunks, found by one bounded chunk loop. Every
// read is clamped to the file, so a stated size never makes a read leave it.
#pragma once

#include <cstdint>
#include <string>

namespace kalvo {

/// Four-character chunk code, first character in the low byte (as stored in the file).
constexpr uint32_t MakeFourCC(const char (&S)[5]) {
  return uint32_t(uint8_t(S[0])) | uint32_t(uint8_t(S[1])) << 8 | uint32_t(uint8_t(S[2])) << 16 |
         uint32_t(uint8_t(S[3])) << 24;
}

/// One chunk of a RIFF form: where its data starts and how many bytes of it the file holds.
struct TRiffChunk {
  uint32_t Id = 0;
  uint32_t StatedSize = 0;  ///< the size field as written
  int64_t DataOffset = 0;   ///< file offset of the chunk's first data byte
  int64_t Size = 0;         ///< StatedSize clamped to the bytes the file holds
};

/// Read-only RIFF file: opens, checks the form and finds chunks among the form's chunks.
class TRiffReader {
public:
  TRiffReader() = default;
  TRiffReader(const TRiffReader&) = delete;
  TRiffReader& operator=(const TRiffReader&) = delete;
  ~TRiffReader() { Close(); }

  /// Opens FileName for reading; false when it cannot be opened.
  bool Open(const std::string& FileName);
  void Close();
  bool IsOpen() const { return FHandle >= 0; }
  int64_t FileSize() const { return FFileSize; }

  /// True when the file starts with "RIFF" and the form type Form; the form's chunks then lie
  /// between byte 12 and the stated RIFF size (limited to the file).
  bool DescendForm(uint32_t Form);
  /// The RIFF size field of the form found by DescendForm.
  uint32_t RiffSize() const { return FRiffSize; }
  /// Looks for chunk Id from the form's first chunk on: unknown chunks are skipped, odd sizes
  /// padded to even. False when the form holds no such chunk.
  bool FindChunk(uint32_t Id, TRiffChunk& Chunk);
  /// Reads at most Count bytes from file offset Offset, never past the end of the file;
  /// returns the bytes read (0 at or past the end, -1 on a read error).
  int64_t ReadAt(int64_t Offset, void* Buffer, int64_t Count);

private:
  int FHandle = -1;
  int64_t FFileSize = 0;
  int64_t FFormEnd = 0;
  uint32_t FRiffSize = 0;
};

}  // namespace kalvo
