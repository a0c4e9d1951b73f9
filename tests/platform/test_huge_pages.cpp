// Huge pages are asked for only where the kernel's defragmentation setting cannot make the first
// write to the block wait for memory compaction.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace kalvo {
namespace {

TEST(HugePages, AdvisedOnlyWhereTheDefragSettingCannotStall) {
  const struct {
    const char* Setting;
    bool Allowed;
  } cases[] = {
      {"[always] defer defer+madvise madvise never\n", false},
      {"always [defer] defer+madvise madvise never\n", true},
      {"always defer [defer+madvise] madvise never\n", false},
      {"always defer defer+madvise [madvise] never\n", false},
      {"always defer defer+madvise madvise [never]\n", true},
      {"", false},
      {"always defer", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HugePageAdviceWithoutStall(c.Setting), c.Allowed) << c.Setting;
}

// The advice reaches the kernel exactly when this machine's setting allows it: the mapping's
// flags in /proc/self/smaps carry "hg" then.
TEST(HugePages, ALargeBlockCarriesTheAdviceOnlyWhereAllowed) {
  constexpr size_t bytes = size_t{8} << 20;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  AdviseLargeBlock(block, int64_t(bytes));
  std::ifstream smaps("/proc/self/smaps");
  std::string line, flags;
  bool inBlock = false;
  const auto start = reinterpret_cast<uintptr_t>(block);
  while (std::getline(smaps, line)) {
    uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-') inBlock = from <= start && start < to;
    else if (inBlock && line.rfind("VmFlags:", 0) == 0) flags = line;
  }
  munmap(block, bytes);
  ASSERT_FALSE(flags.empty()) << "the block's mapping was not found";
  EXPECT_EQ(flags.find(" hg") != std::string::npos, HugePageAdviceAllowed()) << flags;
}

}  // namespace
}  // namespace kalvo
