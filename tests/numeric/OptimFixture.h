// Reader of the minimiser and elliptic-function fixtures: lines of fields separated by " | ".
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kalvo::testing::optim {

/// One fixture line: the words of each " | "-separated field.
using TFixtureLine = std::vector<std::vector<std::string>>;

/// The lines of KALVO_TEST_DATA/Name whose first word is Kind.
inline std::vector<TFixtureLine> ReadFixture(const std::string& Name, const std::string& Kind) {
  std::ifstream f(std::string(KALVO_TEST_DATA) + "/" + Name);
  EXPECT_TRUE(f.good()) << Name;
  std::vector<TFixtureLine> result;
  std::string line;
  while (std::getline(f, line)) {
    TFixtureLine fields(1);
    std::istringstream words(line);
    for (std::string w; words >> w;) {
      if (w == "|") fields.emplace_back();
      else fields.back().push_back(w);
    }
    if (!fields[0].empty() && fields[0][0] == Kind) result.push_back(fields);
  }
  EXPECT_FALSE(result.empty()) << Kind << " lines in " << Name;
  return result;
}

/// The words of Words from First on, as singles (they are exact singles in the fixtures).
inline std::vector<float> Floats(const std::vector<std::string>& Words, size_t First = 0) {
  std::vector<float> r;
  for (size_t i = First; i < Words.size(); ++i) r.push_back(static_cast<float>(std::stod(Words[i])));
  return r;
}

}  // namespace kalvo::testing::optim
