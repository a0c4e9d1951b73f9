// Writing RIFF files: forms and chunks nested on a stack, sizes patched when a chunk is left.
// Every write goes straight to the file (no buffer of our own), so that what a write reported as
// done is in the file, and a failed write can be cut back to the last complete chunk contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalvo {

/// Write-only RIFF file.
class TRiffWriter {
public:
  TRiffWriter() = default;
  TRiffWriter(const TRiffWriter&) = delete;
  TRiffWriter& operator=(const TRiffWriter&) = delete;
  /// Closes the file as it stands (no size is patched).
  ~TRiffWriter() { Close(); }

  /// Creates FileName, or replaces an existing file, for this writer alone: false (with Error set)
  /// when it cannot be opened or another writer holds it. An existing file is emptied only after
  /// it has been opened and locked, so a failed create leaves it as it was.
  bool Create(const std::string& FileName, std::string& Error);
  void Close();
  /// Closes and deletes the file this writer created (a create that failed half way).
  void Discard();
  bool IsOpen() const { return FHandle >= 0; }

  /// Starts a chunk; with a FormType a "RIFF" or "LIST" form whose type follows the header.
  bool CreateChunk(uint32_t Id, uint32_t FormType = 0);
  /// Appends Count bytes to the innermost chunk; false when not all of them were written.
  bool Write(const void* Data, int64_t Count);
  /// Leaves the innermost chunk: pads an odd size to even and writes its size. A chunk past
  /// 4 GiB, whose size the 32-bit field cannot hold, is refused (false, nothing written).
  bool Ascend();
  /// Writes the sizes of every open chunk as the file stands, leaving them open; refused, with
  /// nothing written, when one of them is past 4 GiB.
  bool PatchSizes();
  /// Number of open chunks.
  int Depth() const { return int(FStack.size()); }
  /// Forgets the chunks opened after the first Depth ones (their bytes stay until truncated).
  void DropTo(int Depth) { FStack.resize(size_t(Depth)); }
  /// File offset where the next byte goes.
  int64_t Position() const { return FPosition; }
  /// Cuts the file back to Size bytes (the next write goes there).
  bool Truncate(int64_t Size);
  /// Text of the last failure (the system's error text).
  const std::string& LastError() const { return FLastError; }

private:
  struct TOpenChunk {
    int64_t HeaderOffset;  // offset of the chunk's id
  };
  bool WriteAt(int64_t Offset, const void* Data, int64_t Count);
  bool Fail();
  /// The size of C as the file stands; false (with the error set) past 4 GiB.
  bool SizeOf(const TOpenChunk& C, uint32_t& Size);
  int FHandle = -1;
  std::string FFileName;
  int64_t FPosition = 0;
  std::vector<TOpenChunk> FStack;
  std::string FLastError;
};

}  // namespace kalvo
