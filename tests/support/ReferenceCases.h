// Reader of the reference-case fixtures written by tests/data/make_*.py: a case starts with a
// line "@ <name>"; each array follows on one line as "<field> <type> <count> <values...>", type
// f = float32, c = complex (real and imaginary parts in turn), d = float64, i = integer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kalvo::testing {

/// The cases of the fixture File (a name in tests/data) by name, each a map of fields by name.
/// Field is a type with the members `char Kind` and `std::vector<double> Values`.
template <class Field>
std::map<std::string, std::map<std::string, Field>> LoadReferenceCases(const std::string& File) {
  std::map<std::string, std::map<std::string, Field>> all;
  std::ifstream in(std::string(KALVO_TEST_DATA) + "/" + File);
  EXPECT_TRUE(in.good()) << File << " missing";
  std::string line;
  std::map<std::string, Field>* current = nullptr;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '@') {
      current = &all[line.substr(2)];
      continue;
    }
    std::istringstream ls(line);
    std::string name, kind, token;
    size_t count = 0;
    ls >> name >> kind >> count;
    Field f;
    f.Kind = kind[0];
    while (ls >> token) f.Values.push_back(std::strtod(token.c_str(), nullptr));
    EXPECT_EQ(f.Values.size(), kind == "c" ? 2 * count : count) << line.substr(0, 40);
    if (current) (*current)[name] = std::move(f);
  }
  return all;
}

/// The cases of All named "<Prefix>/<name>", in name order; fails the test when there are none.
template <class Case>
std::vector<std::pair<std::string, const Case*>> CasesWithPrefix(const std::map<std::string, Case>& All,
                                                                 const std::string& Prefix) {
  std::vector<std::pair<std::string, const Case*>> r;
  for (const auto& [name, c] : All)
    if (name.rfind(Prefix + "/", 0) == 0) r.emplace_back(name, &c);
  EXPECT_FALSE(r.empty()) << "no cases " << Prefix;
  return r;
}

/// The case (or field) Name of Cases; fails the test and gives an empty one when it is missing.
template <class Case>
const Case& CaseNamed(const std::map<std::string, Case>& Cases, const std::string& Name) {
  auto it = Cases.find(Name);
  if (it == Cases.end()) {
    ADD_FAILURE() << "no reference case or field " << Name;
    static const Case empty;
    return empty;
  }
  return it->second;
}

}  // namespace kalvo::testing
