// Reference cases of the spectrum analysis tests (tests/data/spectrum_*.txt, written by the
// generators beside them) and the comparison helpers they share with the routine tests.
#pragma once

#include <string>

#include "tests/signal/utils/RoutinesFixture.h"

namespace kalvo::testing {

/// The named case of the fixture File; fails the test when it is missing.
inline const TRefCase& AnalysisRef(const std::string& File, const std::string& Name) {
  static std::map<std::string, std::map<std::string, TRefCase>> files;
  auto it = files.find(File);
  if (it == files.end()) it = files.emplace(File, LoadReferenceCases<TRefField>(File)).first;
  return CaseNamed(it->second, Name);
}

}  // namespace kalvo::testing
