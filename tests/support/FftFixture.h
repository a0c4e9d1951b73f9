// Reference transforms from tests/data/fft_reference.txt (made by make_fft.py) and guarded
// buffers for the FFT tests of the platform and numeric folders.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kalvo::testing {

/// The records of the fixture, by name and length.
class TFftReference {
public:
  static const TFftReference& Get() {
    static const TFftReference ref;
    return ref;
  }
  const std::vector<double>& Values(const std::string& Name, int N) const {
    auto it = FRecords.find({Name, N});
    if (it == FRecords.end()) throw std::runtime_error("fixture has no record " + Name + " " + std::to_string(N));
    return it->second;
  }
  std::vector<float> Floats(const std::string& Name, int N) const {
    const auto& v = Values(Name, N);
    return std::vector<float>(v.begin(), v.end());
  }
  const std::vector<int>& Lengths() const { return FLengths; }

private:
  TFftReference() {
    std::ifstream in(std::string(KALVO_TEST_DATA) + "/fft_reference.txt");
    if (!in) throw std::runtime_error("fft_reference.txt missing");
    std::string name;
    int n = 0;
    size_t count = 0;
    while (in >> name >> n >> count) {
      std::vector<double> values(count);
      for (auto& v : values) in >> v;
      FRecords[{name, n}] = std::move(values);
      if (name == "x") FLengths.push_back(n);
    }
  }
  std::map<std::pair<std::string, int>, std::vector<double>> FRecords;
  std::vector<int> FLengths;
};

/// A float buffer with sentinels before and after; Offset floats shift the data off its
/// 16-byte alignment (what a sub-range view does).
class TGuardedFloats {
public:
  static constexpr size_t KGuard = 8;
  static constexpr float KSentinel = -7.25e29f;

  TGuardedFloats(size_t Count, size_t Offset = 0)
      : FCount(Count), FOffset(Offset), FStore(Count + Offset + 2 * KGuard, KSentinel) {}
  TGuardedFloats(const std::vector<float>& Values, size_t Offset = 0) : TGuardedFloats(Values.size(), Offset) {
    std::copy(Values.begin(), Values.end(), Data());
  }
  float* Data() { return FStore.data() + KGuard + FOffset; }
  size_t Count() const { return FCount; }
  std::vector<float> Values() { return std::vector<float>(Data(), Data() + FCount); }
  /// Every float outside the data range still holds the sentinel.
  bool GuardsIntact() const {
    for (size_t i = 0; i < FStore.size(); i++) {
      const bool inside = i >= KGuard + FOffset && i < KGuard + FOffset + FCount;
      if (!inside && FStore[i] != KSentinel) return false;
    }
    return true;
  }

private:
  size_t FCount, FOffset;
  std::vector<float> FStore;
};

/// Largest magnitude of the reference values, at least 1.
inline double Peak(const std::vector<double>& Want) {
  double peak = 1.0;
  for (double w : Want) peak = std::max(peak, std::fabs(w));
  return peak;
}

/// Got matches Want (times Factor) within RelTol of the reference's peak magnitude.
/// Single-precision transforms of O(1) data err by a few 1e-7 times the peak, growing with log N;
/// 1e-5 leaves room for that and still catches any wrong value, sign or layout slot.
inline ::testing::AssertionResult Close(const float* Got, const std::vector<double>& Want, double Factor = 1.0,
                                        double RelTol = 1e-5) {
  const double tol = RelTol * Peak(Want) * std::fabs(Factor);
  for (size_t i = 0; i < Want.size(); i++) {
    const double w = Want[i] * Factor;
    if (!(std::fabs(Got[i] - w) <= tol))
      return ::testing::AssertionFailure() << "element " << i << ": got " << Got[i] << ", want " << w << " (tol " << tol
                                           << ")";
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Close(const std::vector<float>& Got, const std::vector<double>& Want,
                                        double Factor = 1.0, double RelTol = 1e-5) {
  if (Got.size() != Want.size())
    return ::testing::AssertionFailure() << "size " << Got.size() << ", want " << Want.size();
  return Close(Got.data(), Want, Factor, RelTol);
}

}  // namespace kalvo::testing
