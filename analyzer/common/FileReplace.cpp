#include "analyzer/common/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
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
  // The rename is an entry of the folder: until the folder reaches the disk, a power loss can
  // leave the old entry (or none). Some file systems cannot sync a folder; the file is whole
  // either way, so that is not an error.
  const std::filesystem::path folder = std::filesystem::path(FileName).parent_path();
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

namespace {

constexpr char TempMark[] = ".tmp-";

/// The process id at the end of Name, after Extension and the temporary mark; 0 when Name has
/// not that form (digits only, no leading zero).
pid_t WriterOf(const std::string& Name, const std::string& Extension) {
  const std::string mark = Extension + TempMark;
  const size_t at = Name.rfind(mark);
  if (at == std::string::npos || at == 0) return 0;
  const std::string digits = Name.substr(at + mark.size());
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  return static_cast<pid_t>(std::stol(digits));
}

bool ProcessRuns(pid_t Pid) { return Pid == getpid() || kill(Pid, 0) == 0 || errno != ESRCH; }

}  // namespace

std::vector<std::string> RemoveStaleReplacements(const std::string& Folder, const std::string& Extension) {
  namespace fs = std::filesystem;
  std::vector<std::string> removed;
  std::error_code ec;
  for (fs::directory_iterator it(Folder.empty() ? "." : Folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t pid = WriterOf(name, Extension);
    if (pid <= 0 || ProcessRuns(pid)) continue;
    struct stat st {};
    // Never through a link, never another user's file.
    if (lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (unlink(it->path().c_str()) == 0) removed.push_back(it->path().string());
  }
  return removed;
}

}  // namespace kalvo
