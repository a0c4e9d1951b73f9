#include "analyzer/chartforms/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kalvo {

namespace {

[[noreturn]] void CreateError(const std::string& FileName, int Err) {
  throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(Err));
}

}  // namespace

void WriteFileReplacing(const std::string& FileName, const std::function<void(TStream& Stream)>& Write) {
  TMemoryStream data;
  Write(data);
  const std::string temp = FileName + ".tmp-" + std::to_string(getpid());
  // A file of that name left by an earlier run goes first; the new one is made fresh and never
  // through a link, so nothing placed at that name beforehand is written through.
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) CreateError(FileName, errno);
  const uint8_t* p = data.Memory();
  int64_t left = data.Size();
  while (left > 0) {
    const ssize_t w = ::write(fd, p, static_cast<size_t>(left));
    if (w <= 0) {
      const int err = errno;
      close(fd);
      unlink(temp.c_str());
      CreateError(FileName, err);
    }
    p += w;
    left -= w;
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    CreateError(FileName, err);
  }
  if (std::rename(temp.c_str(), FileName.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    CreateError(FileName, err);
  }
}

}  // namespace kalvo
