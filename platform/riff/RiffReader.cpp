/*
 * Finds chunks in a RIFF file by reading headers at explicit offsets, so no file position is
 * shared between calls. Open must come first, then DescendForm, which sets the end of the form
 * that bounds FindChunk; before that the bound is 0 and the search finds nothing.
 */
#include "platform/riff/RiffReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvo {

namespace {

uint32_t LittleEndian32(const uint8_t* P) {
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

constexpr int64_t kChunkHeaderBytes = 8;
constexpr int64_t kFormHeaderBytes = 12;

}  // namespace

bool TRiffReader::Open(const std::string& FileName) {
  Close();
  FHandle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (FHandle < 0) return false;
  struct stat st {};
  // Reads are clamped to st_size, which is meaningful for regular files but not for pipes or
  // devices.
  if (::fstat(FHandle, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return false;
  }
  FFileSize = st.st_size;
  return true;
}

void TRiffReader::Close() {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  FFileSize = 0;
  FFormEnd = 0;
  FRiffSize = 0;
}

int64_t TRiffReader::ReadAt(int64_t Offset, void* Buffer, int64_t Count) {
  if (FHandle < 0 || Offset < 0 || Count < 0) return -1;
  if (Offset >= FFileSize) return 0;
  Count = std::min(Count, FFileSize - Offset);
  int64_t done = 0;
  auto* out = static_cast<uint8_t*>(Buffer);
  while (done < Count) {
    const ssize_t n = ::pread(FHandle, out + done, static_cast<size_t>(Count - done), Offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;  // the file shrank under us
    done += n;
  }
  return done;
}

bool TRiffReader::DescendForm(uint32_t Form) {
  uint8_t h[kFormHeaderBytes];
  if (ReadAt(0, h, kFormHeaderBytes) != kFormHeaderBytes) return false;
  if (LittleEndian32(h) != MakeFourCC("RIFF") || LittleEndian32(h + 8) != Form) return false;
  FRiffSize = LittleEndian32(h + 4);
  // The size field does not count its own 8-byte header: a stated 36 puts the end at byte 44.
  FFormEnd = std::min<int64_t>(kChunkHeaderBytes + int64_t{FRiffSize}, FFileSize);
  return true;
}

bool TRiffReader::FindChunk(uint32_t Id, TRiffChunk& Chunk) {
  // Every step moves forward by at least a chunk header, so the loop ends within the form.
  int64_t pos = kFormHeaderBytes;
  while (pos + kChunkHeaderBytes <= FFormEnd) {
    uint8_t h[kChunkHeaderBytes];
    if (ReadAt(pos, h, kChunkHeaderBytes) != kChunkHeaderBytes) return false;
    const uint32_t size = LittleEndian32(h + 4);
    if (LittleEndian32(h) == Id) {
      Chunk.Id = Id;
      Chunk.StatedSize = size;
      Chunk.DataOffset = pos + kChunkHeaderBytes;
      // Cannot go negative: the loop condition keeps DataOffset within the form, which ends within
      // the file.
      Chunk.Size = std::min<int64_t>(size, FFileSize - Chunk.DataOffset);
      return true;
    }
    // A chunk at 12 with 5 data bytes is followed by one pad byte, so the next header is at 12 + 8
    // + 5 + 1 = 26.
    pos += kChunkHeaderBytes + int64_t{size} + (size & 1);
  }
  return false;
}

}  // namespace kalvo
