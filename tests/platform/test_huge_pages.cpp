// Huge pages are asked for only where the first write to the block cannot wait for memory
// compaction: the kernel's defragmentation setting rules it out, or free huge pages are at hand.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

// The flags ("VmFlags:" line of /proc/self/smaps) of the mapping that holds Address.
std::string MappingFlags(const void* Address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line, flags;
  bool inBlock = false;
  const auto at = reinterpret_cast<uintptr_t>(Address);
  while (std::getline(smaps, line)) {
    uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-') inBlock = from <= at && at < to;
    else if (inBlock && line.rfind("VmFlags:", 0) == 0) flags = line;
  }
  return flags;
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
  const std::string flags = MappingFlags(block);
  munmap(block, bytes);
  ASSERT_FALSE(flags.empty()) << "the block's mapping was not found";
  if (fitsBefore == fitsAfter) {
    EXPECT_EQ(flags.find(" hg") != std::string::npos, fitsBefore) << flags;
  }
  if (HugePageAdviceAllowed()) {
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
  }
}

// A large block is whole huge pages, advised, where they fit: malloc's blocks start a few bytes
// into a page, and the partial huge pages at their ends would fault per 4 KiB. Small blocks, and
// every block where huge pages do not fit, are malloc's, their size unchanged.
TEST(HugePages, LargeBlocksSpanWholeHugePagesWhereTheyFit) {
  const int64_t huge = HugePageSize();
  const int64_t mib = int64_t{1} << 20;
  const struct {
    int64_t Size, From;
  } cases[] = {
      {mib, int64_t{4} << 20},        // below the default threshold
      {5 * mib + 3, int64_t{4} << 20},  // rounded up to whole huge pages
      {3 * mib, 2 * mib},             // a lower threshold
      {100 * mib + 12345, int64_t{4} << 20},
  };
  for (const auto& c : cases) {
    int64_t size = c.Size;
    const bool fitsBefore = HugePageAdviceFits(c.Size);
    const std::unique_ptr<char, decltype(&std::free)> block(static_cast<char*>(AllocateLargeBlock(size, c.From)),
                                                            &std::free);
    const bool fitsAfter = HugePageAdviceFits(c.Size);
    ASSERT_NE(block, nullptr);
    block.get()[0] = 1;
    block.get()[c.Size - 1] = 1;
    const std::string flags = MappingFlags(block.get());
    const auto start = reinterpret_cast<uintptr_t>(block.get());
    const bool large = huge > 0 && c.Size >= std::max(c.From, huge);
    if (!large) {
      EXPECT_EQ(size, c.Size) << c.Size;
    } else if (fitsBefore == fitsAfter) {
      if (fitsBefore) {
        EXPECT_EQ(start % static_cast<uintptr_t>(huge), 0u) << c.Size;
        EXPECT_EQ(size, (c.Size + huge - 1) / huge * huge) << c.Size;
        EXPECT_NE(flags.find(" hg"), std::string::npos) << c.Size << flags;
      } else {
        EXPECT_EQ(size, c.Size) << c.Size;
      }
    }
  }
  int64_t none = 0;
  EXPECT_EQ(AllocateLargeBlock(none, 0), nullptr);
}

}  // namespace
}  // namespace kalvo
