#include "analyzer/common/FileMove.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kalvo {

namespace {

TFileMoveCalls& Calls() {
  static TFileMoveCalls calls;
  return calls;
}

int Rename(const std::string& From, const std::string& To) {
  if (Calls().Rename) return Calls().Rename(From, To);
  return std::rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
}

int Remove(const std::string& File) {
  if (Calls().Remove) return Calls().Remove(File);
  return unlink(File.c_str()) == 0 ? 0 : errno;
}

/// Closes a descriptor when it goes.
class TFd {
public:
  explicit TFd(int Fd) : FFd(Fd) {}
  ~TFd() {
    if (FFd >= 0) close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  /// Closes now; 0 or the errno value of the close.
  int Close() {
    const int r = close(std::exchange(FFd, -1));
    return r == 0 ? 0 : errno;
  }

private:
  int FFd;
};

constexpr size_t ChunkSize = size_t{1} << 20;

/// Reads up to Size bytes (fewer only at the end of the file); -1 on an error.
ssize_t ReadFull(int Fd, char* Buffer, size_t Size) {
  size_t done = 0;
  while (done < Size) {
    const ssize_t r = read(Fd, Buffer + done, Size - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

bool WriteFull(int Fd, const char* Buffer, size_t Size) {
  while (Size > 0) {
    const ssize_t w = write(Fd, Buffer, Size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    Buffer += w;
    Size -= static_cast<size_t>(w);
  }
  return true;
}

/// Copies the open file Source (whose status is Status) into a new file Copy, made fresh (never
/// through a link or over a file), synced to the disk; 0 or the errno value of the failure.
int CopyInto(int Source, const struct stat& Status, const std::string& Copy) {
  TFd out(open(Copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Status.st_mode & 07777));
  if (out.Get() < 0) return errno;
  std::vector<char> buffer(ChunkSize);
  for (;;) {
    const ssize_t n = ReadFull(Source, buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (n == 0) break;
    if (!WriteFull(out.Get(), buffer.data(), static_cast<size_t>(n))) return errno ? errno : EIO;
  }
  if (fsync(out.Get()) != 0) return errno;
  return out.Close();
}

/// True when the files A and B hold the same bytes.
bool SameBytes(const std::string& A, const std::string& B) {
  TFd a(open(A.c_str(), O_RDONLY | O_CLOEXEC)), b(open(B.c_str(), O_RDONLY | O_CLOEXEC));
  if (a.Get() < 0 || b.Get() < 0) return false;
  std::vector<char> x(ChunkSize), y(ChunkSize);
  for (;;) {
    const ssize_t n = ReadFull(a.Get(), x.data(), x.size()), m = ReadFull(b.Get(), y.data(), y.size());
    if (n < 0 || m < 0 || n != m) return false;
    if (n == 0) return true;
    if (std::memcmp(x.data(), y.data(), static_cast<size_t>(n)) != 0) return false;
  }
}

std::string Quoted(const std::string& File) { return "\"" + File + "\""; }

}  // namespace

TFileMoveCalls SetFileMoveCalls(TFileMoveCalls Value) {
  TFileMoveCalls old = std::move(Calls());
  Calls() = std::move(Value);
  return old;
}

TFileMoveResult MoveFileKeepingIt(const std::string& From, const std::string& To) {
  namespace fs = std::filesystem;
  TFileMoveResult result;
  const std::string notMoved = "The file " + Quoted(From) + " was not moved to " + Quoted(To) + ": ";
  std::error_code ec;
  if (fs::equivalent(From, To, ec)) {
    result.AtTarget = true;
    return result;
  }
  // A rename would replace a file already there.
  if (fs::exists(fs::symlink_status(To, ec))) {
    result.Error = notMoved + "a file of that name is already there.";
    return result;
  }
  const int renamed = Rename(From, To);
  if (renamed == 0) {
    result.AtTarget = true;
    return result;
  }
  if (renamed != EXDEV) {
    result.Error = notMoved + std::strerror(renamed);
    return result;
  }

  // Another file system: copy, check, then remove the original.
  TFd source(open(From.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (source.Get() < 0 || fstat(source.Get(), &status) != 0) {
    result.Error = notMoved + std::strerror(errno);
    return result;
  }
  const std::string part = To + ".part-" + std::to_string(getpid());
  const int copied = CopyInto(source.Get(), status, part);
  if (copied != 0) {
    if (copied != EEXIST) unlink(part.c_str());  // never a file the copy did not make
    result.Error = notMoved + "the copy " + Quoted(part) + " could not be written: " + std::strerror(copied);
    return result;
  }
  source.Close();
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  if (!SameBytes(From, part)) {
    unlink(part.c_str());
    result.Error = notMoved + "the copy differed from the original.";
    return result;
  }
  if (utimensat(AT_FDCWD, part.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    const int err = errno;
    unlink(part.c_str());
    result.Error = notMoved + "the copy's time could not be set: " + std::strerror(err);
    return result;
  }
  // Made while the copy was written.
  if (fs::exists(fs::symlink_status(To, ec))) {
    unlink(part.c_str());
    result.Error = notMoved + "a file of that name is already there.";
    return result;
  }
  if (const int err = Rename(part, To); err != 0) {
    unlink(part.c_str());
    result.Error = notMoved + std::strerror(err);
    return result;
  }
  result.AtTarget = true;
  if (const int err = Remove(From); err != 0)
    result.Error = "The file " + Quoted(From) + " was copied to " + Quoted(To) + " but could not be removed: " +
                   std::strerror(err);
  return result;
}

}  // namespace kalvo
