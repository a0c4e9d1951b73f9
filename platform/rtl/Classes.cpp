/*
 * Implements byte streams over memory and over file handles on a common base. The base builds its
 * size, exact-count and copy operations on the derived Read, Write and Seek. Those report trouble
 * in a transfer as a short count, which ReadBuffer and WriteBuffer turn into exceptions. The
 * memory stream tracks its own position, size and capacity, while the file stream leaves its
 * position to the system.
 */
#include "platform/rtl/Classes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace kalvo {

// ---------------------------------------------------------------------------------------------
// TStream

int64_t TStream::Size() {
  // Measuring moves the position to the end, so it is saved and put back.
  const int64_t pos = Seek(0, soCurrent);
  const int64_t end = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return end;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

// Count 0 means the whole source from its start; another count copies from the source's current
// position. 150000 bytes go as blocks of 65536, 65536 and 18928. If the source runs short,
// ReadBuffer throws after earlier blocks have already been written here.
int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  constexpr int64_t chunk = 1 << 16;
  std::unique_ptr<uint8_t[]> buf(new uint8_t[chunk]);
  for (int64_t left = Count; left > 0;) {
    const int64_t n = std::min(left, chunk);
    Source.ReadBuffer(buf.get(), n);
    WriteBuffer(buf.get(), n);
    left -= n;
  }
  return Count;
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  // A position past the end must stop here too: the difference below would be negative and become
  // a huge size_t.
  if (Count <= 0 || FPosition >= FSize) return 0;
  const int64_t n = std::min(Count, FSize - FPosition);
  std::memcpy(Buffer, FMemory.get() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// With 10 bytes held and the position at 15, writing 5 bytes zeroes bytes 10 to 14 and leaves size
// and position at 20.
int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const int64_t end = FPosition + Count;
  if (end > FCapacity) Grow(end);
  // A position beyond the end leaves a gap: it reads as zeros.
  if (FPosition > FSize) std::memset(FMemory.get() + FSize, 0, static_cast<size_t>(FPosition - FSize));
  std::memcpy(FMemory.get() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = end;
  FSize = std::max(FSize, end);
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t p = Offset;
  if (Origin == soCurrent) p += FPosition;
  else if (Origin == soEnd) p += FSize;
  FPosition = std::max<int64_t>(0, p);
  return FPosition;
}

// A first write of 100 bytes reserves 8192; needing 8193 then reserves 12288, half as much again.
void TMemoryStream::Grow(int64_t Needed) {
  // Geometric growth keeps a long run of writes linear in the bytes written.
  SetCapacity(std::max({Needed, FCapacity + FCapacity / 2, int64_t(8192)}));
}

// Never shrinks. The new block is allocated before the old one is released, so running out of
// memory leaves the contents intact. Bytes past FSize are uninitialised, which is why Write and
// SetSize zero any gap they expose.
void TMemoryStream::SetCapacity(int64_t NewCapacity) {
  if (NewCapacity <= FCapacity) return;
  std::unique_ptr<uint8_t[]> mem;
  try {
    mem.reset(new uint8_t[static_cast<size_t>(NewCapacity)]);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory while expanding memory stream");
  }
  AdviseLargeBlock(mem.get(), NewCapacity);
  if (FSize > 0) std::memcpy(mem.get(), FMemory.get(), static_cast<size_t>(FSize));
  FMemory = std::move(mem);
  FCapacity = NewCapacity;
}

// Shrinking keeps the capacity and the old bytes behind the new end; growing again zeroes them, so
// stale data does not reappear.
void TMemoryStream::SetSize(int64_t NewSize) {
  NewSize = std::max<int64_t>(0, NewSize);
  if (NewSize > FCapacity) SetCapacity(NewSize);
  if (NewSize > FSize) std::memset(FMemory.get() + FSize, 0, static_cast<size_t>(NewSize - FSize));
  FSize = NewSize;
  FPosition = std::min(FPosition, FSize);
}

void TMemoryStream::Clear() {
  FMemory.reset();
  FSize = FCapacity = FPosition = 0;
}

// ---------------------------------------------------------------------------------------------
// TStringStream

TStringStream::TStringStream(const std::string& AString) {
  WriteString(AString);
  SetPosition(0);
}

// Returns the whole contents wherever the position stands, and leaves it there.
std::string TStringStream::DataString() {
  const int64_t n = Size();
  return n > 0 ? std::string(reinterpret_cast<const char*>(Memory()), static_cast<size_t>(n)) : std::string();
}

// ---------------------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : FFileName(FileName) {
  if (Mode == fmCreate || (Mode & 0xFF00) == fmCreate) {
    FHandle = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
    return;
  }
  int flags = O_RDONLY;
  // The low two bits select the access; other bits do not affect how an existing file is opened.
  if ((Mode & 3) == fmOpenWrite) flags = O_WRONLY;
  else if ((Mode & 3) == fmOpenReadWrite) flags = O_RDWR;
  FHandle = ::open(FileName.c_str(), flags | O_CLOEXEC);
  if (FHandle < 0) throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// Repeats partial and interrupted reads until Count is met. End of file and a read error both end
// as a short count.
int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  int64_t done = 0;
  auto* p = static_cast<uint8_t*>(Buffer);
  while (done < Count) {
    const ssize_t n = ::read(FHandle, p + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  int64_t done = 0;
  auto* p = static_cast<const uint8_t*>(Buffer);
  while (done < Count) {
    const ssize_t n = ::write(FHandle, p + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
  // A target before the start makes lseek fail; going to offset 0 matches the clamping in
  // TMemoryStream::Seek.
  if (r < 0) r = ::lseek(FHandle, 0, SEEK_SET);
  return static_cast<int64_t>(r);
}

void TFileStream::SetSize(int64_t NewSize) {
  const int64_t pos = Position();
  if (::ftruncate(FHandle, static_cast<off_t>(std::max<int64_t>(0, NewSize))) != 0)
    throw EStreamError("Cannot change the size of file \"" + FFileName + "\". " + std::strerror(errno));
  // ftruncate leaves the position alone, so one beyond the new end is pulled back. For a NewSize
  // of -5 the file is cut to 0 and Seek falls back to offset 0.
  if (pos > NewSize) Seek(NewSize, soBeginning);
}

}  // namespace kalvo
