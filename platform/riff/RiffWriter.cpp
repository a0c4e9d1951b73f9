#include "platform/riff/RiffWriter.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvo {

bool TRiffWriter::Create(const std::string& FileName, std::string& Error) {
  Close();
  const int fd = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    Error = std::strerror(errno);
    return false;
  }
  // Exclusive access: a second writer on the same file is refused before anything changes. Only
  // a file that holds something is cut: on some file systems cutting a file to nothing makes its
  // close wait for all data written since to reach the disk.
  struct stat st {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || (st.st_size > 0 && ::ftruncate(fd, 0) != 0)) {
    Error = errno == EWOULDBLOCK ? "the file is in use by another writer" : std::strerror(errno);
    ::close(fd);
    return false;
  }
  FHandle = fd;
  FFileName = FileName;
  FPosition = 0;
  FStack.clear();
  return true;
}

void TRiffWriter::Close() {
  if (FHandle >= 0) ::close(FHandle);  // closing also drops the lock
  FHandle = -1;
  FStack.clear();
}

void TRiffWriter::Discard() {
  if (FHandle < 0) return;
  // Deleted while still locked, so no other writer can have taken the name in between.
  ::unlink(FFileName.c_str());
  Close();
}

bool TRiffWriter::Fail() {
  FLastError = errno ? std::strerror(errno) : "short write";
  return false;
}

bool TRiffWriter::WriteAt(int64_t Offset, const void* Data, int64_t Count) {
  auto* p = static_cast<const uint8_t*>(Data);
  int64_t done = 0;
  while (done < Count) {
    errno = 0;
    const ssize_t n = ::pwrite(FHandle, p + done, size_t(Count - done), off_t(Offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail();
    done += n;
  }
  return true;
}

bool TRiffWriter::CreateChunk(uint32_t Id, uint32_t FormType) {
  uint8_t header[12];
  std::memcpy(header, &Id, 4);
  std::memset(header + 4, 0, 4);
  std::memcpy(header + 8, &FormType, 4);
  const int64_t n = FormType ? 12 : 8;
  if (!WriteAt(FPosition, header, n)) return false;
  FStack.push_back({FPosition});
  FPosition += n;
  return true;
}

bool TRiffWriter::Write(const void* Data, int64_t Count) {
  if (!WriteAt(FPosition, Data, Count)) return false;
  FPosition += Count;
  return true;
}

bool TRiffWriter::SizeOf(const TOpenChunk& C, uint32_t& Size) {
  const int64_t size = FPosition - C.HeaderOffset - 8;
  if (size > int64_t{UINT32_MAX}) {
    FLastError = "a RIFF chunk holds at most 4 GiB";
    return false;
  }
  Size = uint32_t(size);
  return true;
}

bool TRiffWriter::PatchSizes() {
  // Every size is checked before any is written: the headers stay as they were or all say what
  // the file holds.
  std::vector<uint32_t> sizes(FStack.size());
  for (size_t i = 0; i < FStack.size(); ++i)
    if (!SizeOf(FStack[i], sizes[i])) return false;
  for (size_t i = 0; i < FStack.size(); ++i)
    if (!WriteAt(FStack[i].HeaderOffset + 4, &sizes[i], 4)) return false;
  return true;
}

bool TRiffWriter::Ascend() {
  if (FStack.empty()) return true;
  const TOpenChunk c = FStack.back();
  uint32_t size;
  if (!SizeOf(c, size)) return false;
  if (size & 1) {
    const uint8_t pad = 0;
    if (!Write(&pad, 1)) return false;
  }
  if (!WriteAt(c.HeaderOffset + 4, &size, 4)) return false;
  FStack.pop_back();
  return true;
}

bool TRiffWriter::Truncate(int64_t Size) {
  if (::ftruncate(FHandle, off_t(Size)) != 0) return Fail();
  FPosition = Size;
  return true;
}

}  // namespace kalvo
