// Helpers of the vector, matrix and object-cache tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "numeric/Kalvo.h"

namespace kalvo::testing {

/// The message of the kalvo::Exception f raises, or "no exception".
inline std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no exception";
}

inline bool Aligned64(const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; }

/// Starts every test with freshly built caches of the start-up sizes in every pool (slot order
/// 0, 1, 2, ... and nothing taken), checks that the test gave every temporary back, and leaves
/// the start-up sizes behind.
class KalvoCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(KalvoController, nullptr);
    KalvoController->SetVecCacheSize(60, 4196);
    KalvoController->SetKalCacheSize(60, 4196);
  }
  void TearDown() override {
    for (int32_t i = 0; i < KalvoController->PoolCount(); ++i) {
      EXPECT_EQ(KalvoController->Pools(i).VecCache().InUse(), 0) << "pool " << i;
      EXPECT_EQ(KalvoController->Pools(i).KalCache().InUse(), 0) << "pool " << i;
    }
    KalvoController->SetVecCacheSize(60, 4196);
    KalvoController->SetKalCacheSize(60, 4196);
  }
  static TKalvoPool& Pool0() { return KalvoController->Pools(0); }
  static const TKalvoCacheList<TVec>& Vecs0() { return Pool0().VecCache(); }
};

}  // namespace kalvo::testing
