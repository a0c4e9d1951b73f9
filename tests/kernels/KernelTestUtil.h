// Helpers of the kernel tests: buffers with a sentinel tail, bitwise comparison, complex literals.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kernels/KernelTypes.h"

namespace kalvo::test {

using Cplx = TKernelCplx;

/// A value no kernel produces from the test inputs; buffers are pre-filled with it.
inline constexpr float kSentinel = -7777.25f;

template <class T>
T SentinelValue() {
  if constexpr (std::is_same_v<T, Cplx>) return Cplx{kSentinel, kSentinel};
  else return T(kSentinel);
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// Count elements followed by a tail of sentinels that must survive every kernel call.
template <class T>
class Guarded {
public:
  static constexpr int32_t kTail = 8;

  explicit Guarded(int32_t Count) : FCount(Count), FBuf(static_cast<size_t>(Count + kTail), SentinelValue<T>()) {}
  Guarded(const std::vector<T>& Values) : Guarded(static_cast<int32_t>(Values.size())) {
    std::copy(Values.begin(), Values.end(), FBuf.begin());
  }

  T* Data() { return FBuf.data(); }
  const T* Data() const { return FBuf.data(); }
  int32_t Count() const { return FCount; }
  T& operator[](int32_t i) { return FBuf[static_cast<size_t>(i)]; }
  std::vector<T> Values() const { return {FBuf.begin(), FBuf.begin() + FCount}; }

  bool TailIntact() const {
    for (int32_t i = FCount; i < FCount + kTail; ++i)
      if (!SameBits(FBuf[static_cast<size_t>(i)], SentinelValue<T>())) return false;
    return true;
  }

private:
  int32_t FCount;
  std::vector<T> FBuf;
};

/// Exact equality that counts two NaNs as equal (any payload) and tells -0 from +0.
inline bool SameValue(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

inline bool SameValue(Cplx a, Cplx b) { return SameValue(a.Re, b.Re) && SameValue(a.Im, b.Im); }

}  // namespace kalvo::test
