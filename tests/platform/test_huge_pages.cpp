// Huge pages are asked for only where the first write to the block cannot wait for memory
// compaction: the kernel's defragmentation setting rules it out, or free huge pages are at hand.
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

TEST(HugePages, FreeHugePagesAreCountedFromTheBuddyLists) {
  const std::string info =
      "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
      "Node 0, zone    DMA32   2191   1866   1657   1424   1240    965    728    444    196     66    356 \n"
      "Node 0, zone   Normal   1331  69833  46034  25130   5660    808    119     43     12      9      5 \n";
  const struct {
    int Order;
    int64_t Blocks;
  } cases[] = {
      {10, 3 + 356 + 5},                                  // the largest blocks only
      {9, (1 + 66 + 9) + 2 * (3 + 356 + 5)},              // a block of order 10 holds two of 9
      {8, (1 + 196 + 12) + 2 * (1 + 66 + 9) + 4 * (3 + 356 + 5)},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeBlocksOfOrder(info, c.Order), c.Blocks) << c.Order;
  EXPECT_EQ(FreeBlocksOfOrder("", 9), 0);
  EXPECT_EQ(FreeBlocksOfOrder("Node 0, zone Normal\n", 9), 0);
  EXPECT_EQ(FreeBlocksOfOrder("garbage 12 13\nNode 0, zone Normal 0 0 7\n", 1), 2 * 7);
}

// The advice reaches the kernel exactly when the block fits this machine's rules: the mapping's
// flags in /proc/self/smaps carry "hg" then.
TEST(HugePages, ALargeBlockCarriesTheAdviceOnlyWhereItFits) {
  constexpr size_t bytes = size_t{8} << 20;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  // Free huge pages come and go with other processes: the rule is checked where it held both
  // before and after the advice.
  const bool fitsBefore = HugePageAdviceFits(int64_t(bytes));
  AdviseLargeBlock(block, int64_t(bytes));
  const bool fitsAfter = HugePageAdviceFits(int64_t(bytes));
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
  if (fitsBefore == fitsAfter) {
    EXPECT_EQ(flags.find(" hg") != std::string::npos, fitsBefore) << flags;
  }
  if (HugePageAdviceAllowed()) {
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
  }
}

}  // namespace
}  // namespace kalvo
