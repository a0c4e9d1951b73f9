#include "platform/prims/Random.h"

#include <cmath>
#include <numbers>

namespace kalvo::prims {
namespace {

// A full-period 32-bit linear congruential step with a permuting output function (random
// xorshift, multiply, xorshift), as in the permuted congruential generators. The output is a
// bijection of the state, so every 32-bit word appears once per period, and nearby seeds lie
// far apart on the one cycle.
class Generator {
public:
  explicit Generator(uint32_t& seed) : FSeed(seed), FState(seed) {}
  ~Generator() { FSeed = FState; }

  uint32_t Next() {
    const uint32_t s = FState;
    FState = s * 747796405u + 2891336453u;
    const uint32_t w = ((s >> ((s >> 28) + 4u)) ^ s) * 277803737u;
    return (w >> 22) ^ w;
  }

  /// Uniform in [0, 1) with 32 random bits.
  double Unit() { return Next() * 0x1p-32; }

  /// Uniform in (0, 1] with 53 random bits, for the logarithm of Box-Muller.
  double UnitOpenAtZero() {
    const uint64_t hi = Next() >> 5, lo = Next() >> 6;  // 27 + 26 bits
    return (static_cast<double>(hi << 26 | lo) + 1.0) * 0x1p-53;
  }

private:
  uint32_t& FSeed;
  uint32_t FState;
};

}  // namespace

void RandUniform_Direct_32f(float* dst, int len, float low, float high, uint32_t& seed) {
  Generator g(seed);
  const double span = static_cast<double>(high) - low;
  for (int i = 0; i < len; ++i) dst[i] = static_cast<float>(low + span * g.Unit());
}

// Box-Muller: a pair of independent normal values from one radius and one angle.
void RandGauss_Direct_32f(float* dst, int len, float mean, float stdDev, uint32_t& seed) {
  Generator g(seed);
  for (int i = 0; i < len; i += 2) {
    const double r = std::sqrt(-2.0 * std::log(g.UnitOpenAtZero())) * stdDev;
    const double a = 2.0 * std::numbers::pi * g.Unit();
    dst[i] = static_cast<float>(mean + r * std::cos(a));
    if (i + 1 < len) dst[i + 1] = static_cast<float>(mean + r * std::sin(a));
  }
}

}  // namespace kalvo::prims
