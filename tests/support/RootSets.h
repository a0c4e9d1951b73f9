// Roots held in vectors, compared as sets (eigenvalue routines return them in any order).
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "numeric/Kalvo.h"

namespace kalvo::testing {

/// The values of a real or complex vector as complex doubles.
inline std::vector<std::complex<double>> ElementsOf(const TVec& V) {
  std::vector<std::complex<double>> r;
  for (int32_t i = 0; i < V.Length(); ++i)
    r.push_back(V.Complex() ? std::complex<double>(V.CValues()[i].Re, V.CValues()[i].Im)
                            : std::complex<double>(V.Values()[i], 0));
  return r;
}

/// For each wanted value in turn, the index in Got of the nearest value not matched yet.
/// Got must hold at least as many values as Want.
inline std::vector<size_t> NearestMatch(const std::vector<std::complex<double>>& Got,
                                        const std::vector<std::complex<double>>& Want) {
  std::vector<bool> used(Got.size(), false);
  std::vector<size_t> match;
  for (const std::complex<double>& w : Want) {
    size_t best = Got.size();
    for (size_t i = 0; i < Got.size(); ++i)
      if (!used[i] && (best == Got.size() || std::abs(Got[i] - w) < std::abs(Got[best] - w))) best = i;
    used[best] = true;
    match.push_back(best);
  }
  return match;
}

}  // namespace kalvo::testing
