// Real pack and unpack routines, and the thread and buffer controls of the BLAS.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/lapack/Lapack.h"

extern "C" char* openblas_get_config(void);

namespace kalvo {
namespace {

enum PackKind { pkPackIncr, pkUnpackIncr, pkUnpackIndex, pkUnpackMask };

struct PackCase {
  const char* Name;
  PackKind Kind;
  int32_t Count;
  int32_t Incr;                // increment of pkPackIncr and pkUnpackIncr
  std::vector<int32_t> Table;  // index or mask
  std::vector<float> Src;      // exactly what the routine may read: an overread trips the sanitizer
  size_t DstLength;            // destination, filled with -1 before the call
  std::vector<float> Want;     // the whole destination afterwards
};

constexpr float S = -1;  // untouched destination element

const std::vector<PackCase> kPackCases = {
    {"pack count 0", pkPackIncr, 0, 2, {}, {1, 2, 3}, 2, {S, S}},
    {"pack negative count", pkPackIncr, -3, 1, {}, {1, 2, 3}, 2, {S, S}},
    {"pack increment 1", pkPackIncr, 3, 1, {}, {1, 2, 3}, 3, {1, 2, 3}},
    {"pack increment 3", pkPackIncr, 4, 3, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, {0, 3, 6, 9}},
    {"unpack count 0", pkUnpackIncr, 0, 2, {}, {1, 2}, 4, {S, S, S, S}},
    {"unpack increment 1", pkUnpackIncr, 3, 1, {}, {1, 2, 3}, 3, {1, 2, 3}},
    {"unpack increment 2", pkUnpackIncr, 3, 2, {}, {1, 2, 3}, 5, {1, S, 2, S, 3}},
    {"unpack increment 4", pkUnpackIncr, 2, 4, {}, {7, 8}, 6, {7, S, S, S, 8, S}},
    {"index count 0", pkUnpackIndex, 0, 0, {0, 1}, {1, 2}, 2, {S, S}},
    {"index permutation", pkUnpackIndex, 3, 0, {2, 0, 3}, {10, 20, 30}, 5, {20, S, 10, 30, S}},
    {"index repeated: last wins", pkUnpackIndex, 2, 0, {1, 1}, {5, 6}, 2, {S, 6}},
    {"mask count 0", pkUnpackMask, 0, 0, {1, 1}, {}, 2, {S, S}},
    {"mask selects > 0 only", pkUnpackMask, 4, 0, {1, 0, -1, 7}, {10, 20}, 4, {10, S, S, 20}},
    {"mask all <= 0", pkUnpackMask, 3, 0, {0, -1, INT_MIN}, {}, 3, {S, S, S}},
    {"mask beyond count ignored", pkUnpackMask, 2, 0, {1, 1, 1}, {4, 5}, 3, {4, 5, S}},
};

TEST(VecPack, Table) {
  for (const PackCase& c : kPackCases) {
    SCOPED_TRACE(c.Name);
    // Heap copies of the exact sizes, so that the sanitizer sees any access past them.
    std::vector<float> src(c.Src);
    std::vector<int32_t> table(c.Table);
    std::vector<float> dst(c.DstLength, S);
    switch (c.Kind) {
      case pkPackIncr: vspacki(c.Count, src.data(), c.Incr, dst.data()); break;
      case pkUnpackIncr: vsunpacki(c.Count, src.data(), dst.data(), c.Incr); break;
      case pkUnpackIndex: vsunpackv(c.Count, src.data(), dst.data(), table.data()); break;
      case pkUnpackMask: vsunpackm(c.Count, src.data(), dst.data(), table.data()); break;
    }
    EXPECT_EQ(dst, c.Want);
  }
}

TEST(VecPack, PackInPlaceDownSamples) {
  // Dst = Src with an increment >= 1 reads each element before it is overwritten.
  std::vector<float> v = {0, 1, 2, 3, 4, 5, 6};
  vspacki(3, v.data(), 3, v.data());
  EXPECT_EQ(v, (std::vector<float>{0, 3, 6, 3, 4, 5, 6}));
}

TEST(BlasControls, ThreadCountFollowsSettingAndZeroRestoresStart) {
  const int32_t start = BlasThreadCount();
  ASSERT_GE(start, 1);
  MKL_Set_Num_Threads(2);
  EXPECT_EQ(BlasThreadCount(), 2);
  MKL_Set_Num_Threads(1);
  EXPECT_EQ(BlasThreadCount(), 1);
  MKL_Set_Num_Threads(0);
  EXPECT_EQ(BlasThreadCount(), start);
  MKL_Set_Num_Threads(-5);
  EXPECT_EQ(BlasThreadCount(), start);
}

TEST(BlasControls, FreeBuffersLeavesTheLibraryUsable) {
  float a = 3, b = 4, c = 0;
  MKL_FreeBuffers();
  sgemm('N', 'N', 1, 1, 1, 1, &a, 1, &b, 1, 0, &c, 1);
  EXPECT_EQ(c, 12);
}

TEST(BlasControls, LibraryUses32BitIntegers) {
  // The declarations pass INTEGER as 32 bits; a library built with 64-bit integers would misread
  // every count.
  EXPECT_EQ(std::strstr(openblas_get_config(), "USE64BITINT"), nullptr) << openblas_get_config();
}

}  // namespace
}  // namespace kalvo
