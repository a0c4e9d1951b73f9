// TKalvo thresholds, value replacement and pseudo-random values.
#include <cmath>
#include <mutex>
#include <random>

#include "numeric/storage/AbstractKalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "platform/prims/Random.h"
#include "platform/prims/Threshold.h"

namespace kalvo {
namespace {

using frame::FloatCount;
using prims::AsCplx;

[[noreturn]] void Invalid(const std::string& Msg) { throw EKalvoInvalidArgument(Msg); }

}  // namespace

// ---- Thresholds ----

TKalvo& TKalvo::ThreshBottom(TSample Value) {
  if (FComplex && !(Value >= 0)) Invalid("TKalvo.ThreshBottom: Complex and (Value < 0)");
  if (FLength > 0) {
    if (FComplex)
      prims::Threshold_LT_32fc_I(AsCplx(CValues()), FLength, Value);
    else
      prims::Threshold_LT_32f_I(Values(), FLength, Value);
  }
  return *this;
}

TKalvo& TKalvo::ThreshTop(TSample Value) {
  if (FComplex && !(Value >= 0)) Invalid("TKalvo.ThreshTop: Complex and (Value < 0)");
  if (FLength > 0) {
    if (FComplex)
      prims::Threshold_GT_32fc_I(AsCplx(CValues()), FLength, Value);
    else
      prims::Threshold_GT_32f_I(Values(), FLength, Value);
  }
  return *this;
}

TKalvo& TKalvo::ThresholdGT_LT(TSample GTLevel, TSample GTValue, TSample LTLevel, TSample LTValue) {
  if (FConditionCheck) {
    if (FComplex) Invalid("TKalvo.ThresholdGT_LT: Self is Complex");
    if (LTLevel > GTLevel) Invalid("TKalvo.ThresholdGT_LT: LTLevel > GTLevel");
  }
  if (FLength > 0) prims::Threshold_LTValGTVal_32f_I(Values(), FloatCount(*this), LTLevel, LTValue, GTLevel, GTValue);
  return *this;
}

TKalvo& TKalvo::ThresholdGT_LT(const TKalvo& Vec, TSample GTLevel, TSample GTValue, TSample LTLevel,
                               TSample LTValue) {
  if (FConditionCheck) {
    if (&Vec == this) Invalid("TKalvo.ThresholdGT_LT: Vec = Self");
    if (Vec.Complex()) Invalid("TKalvo.ThresholdGT_LT: Vec is Complex");
    if (LTLevel > GTLevel) Invalid("TKalvo.ThresholdGT_LT: LTLevel > GTLevel");
  }
  Size(Vec);
  if (FLength > 0)
    prims::Threshold_LTValGTVal_32f(Vec.Values(), Values(), FloatCount(*this), LTLevel, LTValue, GTLevel, GTValue);
  return *this;
}

// ---- Replacement ----

namespace {

/// Replaces the matching elements of Len elements at P. NaN and infinite search values match by
/// kind (an infinity of either sign); others match within Tolerance. A complex element matches
/// a finite search value only with a zero imaginary part and becomes (ReplaceValue, 0).
void ReplaceValues(TSample* P, bool Complex, int32_t Len, TSample SearchValue, TSample ReplaceValue,
                   TSample Tolerance) {
  const bool nan = std::isnan(SearchValue);
  const bool inf = std::isinf(SearchValue);
  auto matches = [&](TSample x) {
    if (nan) return std::isnan(x);
    if (inf) return std::isinf(x);
    return SampleEqualTol(x, SearchValue, Tolerance);
  };
  if (!Complex) {
    for (int32_t i = 0; i < Len; ++i)
      if (matches(P[i])) P[i] = ReplaceValue;
    return;
  }
  auto* c = reinterpret_cast<TCplx*>(P);
  for (int32_t i = 0; i < Len; ++i) {
    const bool hit = nan || inf ? matches(c[i].Re) || matches(c[i].Im) : matches(c[i].Re) && c[i].Im == 0;
    if (hit) c[i] = {ReplaceValue, 0};
  }
}

}  // namespace

TKalvo& TKalvo::Replace(TSample SearchValue, TSample ReplaceValue, TSample Tolerance) {
  if (FLength > 0) ReplaceValues(Values(), FComplex, FLength, SearchValue, ReplaceValue, Tolerance);
  return *this;
}

TKalvo& TKalvo::Replace(TSample SearchValue, TSample ReplaceValue, TSample Tolerance, int32_t Index, int32_t Len) {
  CheckRange(Index, Len);
  if (Len > 0) ReplaceValues(Values() + FloatsOf(Index), FComplex, Len, SearchValue, ReplaceValue, Tolerance);
  return *this;
}

// ---- Pseudo-random values ----

namespace {

/// A first seed for an object not yet seeded: a random integer below 2147483647 from the
/// process's generator, passed through single precision (large values lose their low bits).
uint32_t DrawSeed() {
  static std::mutex lock;
  static std::mt19937 generator{std::random_device{}()};
  int32_t r;
  {
    std::lock_guard<std::mutex> guard(lock);
    r = std::uniform_int_distribution<int32_t>(0, 2147483646)(generator);
  }
  // Up to 2^31 after rounding, which still fits the unsigned seed.
  return static_cast<uint32_t>(static_cast<int64_t>(static_cast<float>(r)));
}

}  // namespace

TKalvo& TKalvo::RandGauss(TSample Mean, TSample StdDev) {
  if (FLength <= 0) return *this;
  if (FRandGaussSeed == 0) FRandGaussSeed = DrawSeed();
  prims::RandGauss_Direct_32f(Values(), FloatCount(*this), Mean, StdDev, FRandGaussSeed);
  return *this;
}

TKalvo& TKalvo::RandGauss() { return RandGauss(0, 1); }

TKalvo& TKalvo::RandGauss(uint32_t Seed, TSample Mean, TSample StdDev) {
  if (FLength <= 0) return *this;
  if (Seed == 0) RaiseKalvoError("Seed = 0");
  FRandGaussSeed = Seed;
  return RandGauss(Mean, StdDev);
}

TKalvo& TKalvo::RandUniform(TSample Low, TSample High) {
  if (FLength <= 0) return *this;
  if (FRandUniformSeed == 0) FRandUniformSeed = DrawSeed();
  prims::RandUniform_Direct_32f(Values(), FloatCount(*this), Low, High, FRandUniformSeed);
  return *this;
}

TKalvo& TKalvo::RandUniform() { return RandUniform(-1, 1); }

TKalvo& TKalvo::RandUniform(uint32_t Seed, TSample Low, TSample High) {
  if (FLength <= 0) return *this;
  if (Seed == 0) RaiseKalvoError("Seed = 0");
  FRandUniformSeed = Seed;
  return RandUniform(Low, High);
}

}  // namespace kalvo
