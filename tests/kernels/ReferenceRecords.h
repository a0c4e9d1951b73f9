// Reader of the reference records in tests/data (toeplitz_remez.txt made by make_toeplitz_remez.py,
// matrix.txt made by make_matrix.py): blocks "<kind> <name>", then "<key> <numbers...>" lines,
// then "end".
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kalvo::reftest {

/// One record: its kind, name and numeric fields.
struct TRecord {
  std::string Kind, Name;
  std::map<std::string, std::vector<double>> Fields;

  const std::vector<double>& operator[](const std::string& key) const { return Fields.at(key); }
  double Scalar(const std::string& key) const { return Fields.at(key).at(0); }
};

/// Every record of the given kind in a file of tests/data, in file order; empty when the file
/// cannot be read.
inline std::vector<TRecord> ReadRecords(const std::string& kind, const std::string& file = "toeplitz_remez.txt") {
  std::ifstream in(std::string(KALVO_TEST_DATA) + "/" + file);
  std::vector<TRecord> records;
  TRecord current;
  bool inside = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (!inside) {
      current = TRecord{key, "", {}};
      words >> current.Name;
      inside = true;
    } else if (key == "end") {
      if (current.Kind == kind) records.push_back(current);
      inside = false;
    } else {
      std::vector<double>& values = current.Fields[key];
      for (double v; words >> v;) values.push_back(v);
    }
  }
  return records;
}

}  // namespace kalvo::reftest
