// Reader of tests/data/streams.txt (made by make_streams.py): cases of "<key> <value>" lines with
// hexadecimal byte fields.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ComponentStream.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo::testing {

using TBytes = std::vector<uint8_t>;

struct TStreamCase {
  std::string Name;
  std::multimap<std::string, std::string> Fields;

  bool Has(const std::string& Key) const { return Fields.count(Key) > 0; }
  const std::string& Text(const std::string& Key) const {
    const auto it = Fields.find(Key);
    if (it == Fields.end()) throw std::runtime_error(Name + ": no field " + Key);
    return it->second;
  }
  int Int(const std::string& Key) const { return std::stoi(Text(Key)); }
  TBytes Bytes(const std::string& Key) const {
    const std::string& h = Text(Key);
    TBytes b(h.size() / 2);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(std::stoul(h.substr(2 * i, 2), nullptr, 16));
    return b;
  }
  std::string Chars(const std::string& Key) const {
    const TBytes b = Bytes(Key);
    return std::string(b.begin(), b.end());
  }
  std::vector<float> Floats(const std::string& Key) const {
    const TBytes b = Bytes(Key);
    std::vector<float> f(b.size() / 4);
    if (!f.empty()) std::memcpy(f.data(), b.data(), b.size());
    return f;
  }
  /// Every value of a repeated key, in file order.
  std::vector<std::string> All(const std::string& Key) const {
    std::vector<std::string> v;
    for (auto [it, end] = Fields.equal_range(Key); it != end; ++it) v.push_back(it->second);
    return v;
  }
};

/// Every case of streams.txt by name (read once).
inline const std::map<std::string, TStreamCase>& StreamCases() {
  static const std::map<std::string, TStreamCase> cases = [] {
    std::map<std::string, TStreamCase> c;
    std::ifstream in(std::string(KALVO_TEST_DATA) + "/streams.txt");
    std::string line;
    TStreamCase current;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const size_t sp = line.find(' ');
      const std::string key = line.substr(0, sp);
      const std::string value = sp == std::string::npos ? std::string() : line.substr(sp + 1);
      if (key == "case") current = TStreamCase{value, {}};
      else if (key == "end") c[current.Name] = current;
      else current.Fields.emplace(key, value);
    }
    return c;
  }();
  return cases;
}

inline const TStreamCase& StreamCase(const std::string& Name) {
  const auto& cases = StreamCases();
  const auto it = cases.find(Name);
  if (it == cases.end()) throw std::runtime_error("streams.txt has no case " + Name);
  return it->second;
}

/// The cases whose names start with Prefix.
inline std::vector<const TStreamCase*> StreamCasesStartingWith(const std::string& Prefix) {
  std::vector<const TStreamCase*> v;
  for (const auto& [name, c] : StreamCases())
    if (name.rfind(Prefix, 0) == 0) v.push_back(&c);
  return v;
}

/// The whole contents of a memory stream.
inline TBytes Contents(TMemoryStream& S) { return TBytes(S.Memory(), S.Memory() + S.Size()); }

/// A memory stream holding Bytes, positioned at 0.
inline void Fill(TMemoryStream& S, const TBytes& Bytes) {
  S.Clear();
  S.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  S.SetPosition(0);
}

/// Bit patterns of floats, so that NaNs and signed zeros compare exactly.
inline std::vector<uint32_t> Bits(const float* F, size_t N) {
  std::vector<uint32_t> b(N);
  if (N) std::memcpy(b.data(), F, N * 4);
  return b;
}
inline std::vector<uint32_t> Bits(const std::vector<float>& F) { return Bits(F.data(), F.size()); }

/// The floats of an object's values (2·Length when complex).
inline std::vector<float> FloatsOf(const TKalvo& X) {
  const size_t n = static_cast<size_t>(X.Complex() ? 2 * X.Length() : X.Length());
  return std::vector<float>(X.Values(), X.Values() + n);
}

/// Everything a load may change, to check that a failed load changed nothing.
struct TState {
  int32_t Length, Capacity, Tag;
  bool Complex, ConditionCheck;
  std::string Caption;
  std::vector<uint32_t> Values;
  explicit TState(const TKalvo& X)
      : Length(X.Length()), Capacity(X.Capacity()), Tag(X.Tag()), Complex(X.Complex()),
        ConditionCheck(X.ConditionCheck()), Caption(X.Caption()), Values(Bits(FloatsOf(X))) {}
  bool operator==(const TState&) const = default;
};

/// A vector with other contents than any stream of the fixture.
inline void Prefill(TVec& V) {
  V.Size(5, true);
  for (int i = 0; i < 10; ++i) V.Values()[i] = 100.0f + static_cast<float>(i);
  V.SetTag(42);
  V.SetCaption("before");
  V.SetConditionCheck(false);
}

inline void Prefill(TKal& M) {
  M.Size(2, 2);
  for (int i = 0; i < 4; ++i) M.Values()[i] = -1.0f - static_cast<float>(i);
  M.SetTag(42);
  M.SetCaption("before");
}

/// A component that publishes a vector and a matrix, as the signal components do.
class TKalvoHolder : public TComponent {
  KALVO_CLASS(TKalvoHolder, TComponent)

  explicit TKalvoHolder(TComponent* AOwner) : TComponent(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TKalvoHolder>& P) {
    P.Object("Data", &TKalvoHolder::Data);
    P.Object("Kal", &TKalvoHolder::Kal);
  }
  TVec* Data() const { return &FData; }
  TKal* Kal() const { return &FKal; }

private:
  mutable TVec FData;
  mutable TKal FKal;
};

/// A component stream of a TKalvoHolder whose properties are the given integers and nothing else.
inline TBytes HolderStream(const std::vector<std::pair<std::string, int32_t>>& Ints) {
  std::string s = "TPF0";
  auto shortStr = [&s](const std::string& T) { s += static_cast<char>(T.size()) + T; };
  shortStr("TKalvoHolder");
  shortStr("");
  for (const auto& [name, value] : Ints) {
    shortStr(name);
    s += static_cast<char>(vaInt32);
    s.append(reinterpret_cast<const char*>(&value), 4);
  }
  s += std::string(2, '\0');  // end of the properties, end of the children
  return TBytes(s.begin(), s.end());
}

}  // namespace kalvo::testing
