// Fuzz driver of the number-text readers: StrToSample, StrToCplx and the delimited readers
// ParseNextSample and ParseNextCplx. Beyond the sanitizers it checks that a plain decimal text
// reads as the C library's correctly rounded conversion gives it, and that the delimited readers
// always move on.
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numeric/KalMath.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fuzz/FuzzHarness.h"

namespace kalvo::fuzz {
namespace {

std::vector<TSeed> Corpus() {
  std::vector<TSeed> c;
  for (const char* t : {"3.5", "3,5", " -1.25e2 ", "-inf", "INF", "1e400", "-1e400", "NaN", "-nan", "0.1", "7",
                        "890880.031250000000000000000000001", "3.4028235e38", "3.40282357e38", "1.4e-45",
                        "7.0064923216240854e-46", "1e-5000", "-0", ".5", "5.", "123456789012345678901234567890",
                        "1+2i", "1-i", "3i", "-i", "i", "2.5-0.5i", "inf+infi", "1;2;3", "1.5e-10;-2e3;inf",
                        "1+i;2-3i;;4", "  1  2  3  "})
    c.push_back({0, TBytes(t, t + std::strlen(t))});
  return c;
}

/// Digits with at most one '.', an optional exponent, an optional sign: what strtof reads in
/// the same way.
bool PlainDecimal(const std::string& S) {
  size_t i = 0, digits = 0;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) ++i;
  for (; i < S.size() && S[i] >= '0' && S[i] <= '9'; ++i) ++digits;
  if (i < S.size() && S[i] == '.')
    for (++i; i < S.size() && S[i] >= '0' && S[i] <= '9'; ++i) ++digits;
  if (digits == 0) return false;
  if (i < S.size() && (S[i] == 'e' || S[i] == 'E')) {
    ++i;
    if (i < S.size() && (S[i] == '+' || S[i] == '-')) ++i;
    const size_t start = i;
    for (; i < S.size() && S[i] >= '0' && S[i] <= '9'; ++i) {
    }
    if (i == start) return false;
  }
  return i == S.size();
}

template <class TRead> void ReadAll(const std::string& Text, const std::string& Delimiter, TRead Read) {
  int position = 1;
  for (size_t steps = 0; position <= static_cast<int>(Text.size()); ++steps) {
    if (steps > Text.size()) throw TFuzzFailure{"a delimited reader does not move on"};
    try {
      Read(Text, position, Delimiter);
    } catch (const Exception&) {
      return;  // a part that is no number: refused where it stands
    }
  }
}

void Check(int, const TBytes& Input) {
  const std::string text(Input.begin(), Input.end());
  try {
    const float v = StrToSample(text);
    if (PlainDecimal(text)) {
      const float ref = std::strtof(text.c_str(), nullptr);
      if (std::bit_cast<uint32_t>(v) != std::bit_cast<uint32_t>(ref))
        throw TFuzzFailure{"StrToSample(\"" + text + "\") is not the nearest single"};
    }
  } catch (const Exception&) {
  }
  try {
    StrToCplx(text);
  } catch (const Exception&) {
  }
  for (const std::string d : {";", " ", ""}) {
    ReadAll(text, d, ParseNextSample);
    ReadAll(text, d, ParseNextCplx);
  }
}

}  // namespace
}  // namespace kalvo::fuzz

int main(int argc, char** argv) {
  using namespace kalvo;
  FormatSettings.DecimalSeparator = '.';  // the plain-decimal check reads texts as strtof does
  return fuzz::RunFuzzer("fuzz_number_text", KALVO_FUZZ_FOUND "/number_text", {"text"}, fuzz::Corpus(),
                         fuzz::Check, argc, argv);
}
