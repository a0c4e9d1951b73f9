// Helpers of the filter-state tests: fixture fields as vectors, and running a streaming routine
// over a signal in blocks with sentinels after every output.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::testing {

struct TField {
  char Kind = 0;
  std::vector<double> Values;
};

/// A fixture field as a vector (complex for kind c).
inline void FieldToVec(const TField& F, TVec& V) {
  const bool cplx = F.Kind == 'c';
  const int32_t n = static_cast<int32_t>(F.Values.size()) / (cplx ? 2 : 1);
  V.Size(n, cplx);
  for (size_t i = 0; i < F.Values.size(); ++i) V.Values()[i] = static_cast<TSample>(F.Values[i]);
}

/// Block lengths covering Total samples: Kind 0 one block, 1 blocks of Step samples, 2 uneven
/// blocks of 1..97 times Step samples in a fixed irregular order.
inline std::vector<int32_t> BlockSizes(int32_t Total, int Kind, int32_t Step = 1) {
  std::vector<int32_t> sizes;
  uint32_t seed = 12345;
  for (int32_t done = 0; done < Total;) {
    int32_t n = Total - done;
    if (Kind == 1) n = Step;
    if (Kind == 2) {
      seed = seed * 1103515245u + 12345u;
      n = static_cast<int32_t>((seed >> 16) % 97 + 1) * Step;
    }
    n = std::min(n, Total - done);
    sizes.push_back(n);
    done += n;
  }
  return sizes;
}

inline constexpr TSample kSentinel = -12345.5f;

/// Runs Filter(block, out) over Src block by block and appends every output to Out. Each out
/// vector comes from the object cache with four sentinel floats after the OutLength(block
/// length) elements the routine should write; they must survive.
inline void RunInBlocks(const TVec& Src, const std::vector<int32_t>& Sizes,
                        const std::function<void(const TVec&, TVec&)>& Filter,
                        const std::function<int32_t(int32_t)>& OutLength, bool OutComplex, TVec& Out) {
  Out.Size(0, OutComplex);
  int32_t pos = 0;
  auto [block, out] = CreateTemps<TVec, TVec>();
  for (const int32_t n : Sizes) {
    block->Size(n, Src.Complex());
    block->Copy(Src, pos, 0, n);
    pos += n;
    const int32_t m = OutLength(n);
    const int32_t floats = (OutComplex ? 2 : 1) * m;
    out->Size(m + 4, OutComplex);
    std::fill(out->Values() + floats, out->Values() + floats + 4, kSentinel);
    out->Size(m, OutComplex);
    Filter(*block, *out);
    ASSERT_EQ(out->Length(), m);
    ASSERT_EQ(out->Complex(), OutComplex);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(out->Values()[floats + i], kSentinel) << "written past the output";
    const int32_t old = Out.Length();
    Out.Resize(old + m);
    Out.Copy(*out, 0, old, m);
  }
}

/// |Got - Want| <= Tol at every float (both parts of complex values).
inline void ExpectNear(const TVec& Got, const TVec& Want, double Tol, const std::string& What) {
  ASSERT_EQ(Got.Length(), Want.Length()) << What;
  ASSERT_EQ(Got.Complex(), Want.Complex()) << What;
  const int32_t floats = (Got.Complex() ? 2 : 1) * Got.Length();
  int bad = 0;
  for (int32_t i = 0; i < floats && bad < 5; ++i) {
    if (!(std::fabs(Got.Values()[i] - Want.Values()[i]) <= Tol)) {
      ADD_FAILURE() << What << ": float " << i << " is " << Got.Values()[i] << ", want " << Want.Values()[i];
      ++bad;
    }
  }
}

}  // namespace kalvo::testing
