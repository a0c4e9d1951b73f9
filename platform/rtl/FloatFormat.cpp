/*
 * Turns floating point values into text and back. Output starts from decimal digits made by
 * ToDecimal and cut by RoundTo; FloatToStrGeneral lays them out as plain or exponent notation,
 * while FormatFloat picks a mask section, has Analyse count its placeholders, Digitise fill digit
 * strings to match and Render merge both. Input goes through ParseNumberText, which checks the
 * syntax and rewrites the text for std::from_chars. Both directions read the separators in
 * FormatSettings at the time of the call, but the parser takes no thousand separators, so grouped
 * output does not parse back.
 */
#include "platform/rtl/FloatFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kalvo {

namespace {

// Decimal digits of a positive finite value: Digits[0].Digits[1..] x 10^Exponent. The value is
// first taken to 18 significant digits (correctly rounded) and later rounding works on those, as
// an 18-digit extended-precision formatter does.
struct TDecimal {
  std::string Digits;  // no leading zero; may be empty (zero)
  int Exponent = 0;
};

TDecimal ToDecimal(double V) {
  char buf[64];
  // Precision 17 in scientific form means one digit before the point and 17 after it, 18 in all.
  // 1234.5 gives Digits "12345" followed by thirteen zeros, and Exponent 3.
  const auto r = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::scientific, 17);
  TDecimal d;
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.Digits += *p;
  int e = 0;
  // std::from_chars accepts a minus sign but no plus, so a plus is stepped over.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, e);
  d.Exponent = e;
  return d;
}

// Keeps Keep significant digits, rounding half away from zero. Keep <= 0 rounds at or above the
// first digit (a result of zero has empty Digits).
TDecimal RoundTo(TDecimal D, int Keep) {
  // With a negative Keep the value lies below half a unit of the last kept place: 0.04 without
  // decimals has Exponent -2 and Keep -1, and becomes zero.
  if (Keep < 0 || D.Digits.empty()) return TDecimal{};
  if (Keep == 0) {
    // The first digit alone decides: 0.6 without decimals has Exponent -1 and Keep 0, and rounds
    // up to Digits "1" with Exponent 0, which is 1.
    if (D.Digits[0] >= '5') return TDecimal{"1", D.Exponent + 1};
    return TDecimal{};
  }
  if (static_cast<int>(D.Digits.size()) <= Keep) {
    D.Digits.append(static_cast<size_t>(Keep) - D.Digits.size(), '0');
    return D;
  }
  const bool up = D.Digits[static_cast<size_t>(Keep)] >= '5';
  D.Digits.resize(static_cast<size_t>(Keep));
  if (up) {
    int i = Keep - 1;
    while (i >= 0 && D.Digits[static_cast<size_t>(i)] == '9') D.Digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++D.Digits[static_cast<size_t>(i)];
    } else {
      // The carry ran through nines only. 9.96 kept to two digits goes from "99" to "00", then
      // "100", then "10" with Exponent 1, so the length stays Keep and the value is 10.
      D.Digits.insert(D.Digits.begin(), '1');
      D.Digits.pop_back();
      ++D.Exponent;
    }
  }
  return D;
}

bool AllZero(const std::string& S) {
  return std::all_of(S.begin(), S.end(), [](char c) { return c == '0'; });
}

std::string SpecialText(double Value) {
  if (std::isnan(Value)) return "NAN";
  return Value < 0 ? "-INF" : "INF";
}

// ---- masks

struct TSection {
  // The section with its quotes and placeholders; Render walks through it again after Analyse has
  // counted.
  std::string Text;
  int IntCount = 0;     // integer digit placeholders
  int MinInt = 0;       // integer digits always written (from the first '0' on)
  int DecCount = 0;     // decimal digit placeholders
  int MinDec = 0;       // decimals always written (up to the last '0')
  bool Grouping = false;
  bool Scientific = false;
  bool ExpPlus = false;
  int ExpDigits = 0;
};

// Splits at ';' outside quotes.
std::vector<std::string> SplitSections(const std::string& Mask) {
  // Starting with one section guarantees that sections[0] exists, even for an empty mask. Quotes
  // stay in the text, since Analyse and Render need them to tell literals from placeholders.
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : Mask) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

bool IsExponentAt(const std::string& S, size_t i) {
  // The sign is required; an E without one is literal text.
  return (S[i] == 'E' || S[i] == 'e') && i + 1 < S.size() && (S[i + 1] == '+' || S[i + 1] == '-');
}

// Counts what Digitise must supply. For "#,##0.00" it finds IntCount 4, with the first zero at
// index 3 and so MinInt 1, DecCount 2, MinDec 2, and Grouping on. For "0.0#" DecCount is 2 but
// MinDec only 1, so the second decimal may be dropped.
TSection Analyse(const std::string& Text) {
  TSection s;
  s.Text = Text;
  bool afterPoint = false;
  int firstZero = -1, lastDecZero = -1;
  char quote = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (IsExponentAt(Text, i)) {
      s.Scientific = true;
      s.ExpPlus = Text[i + 1] == '+';
      size_t j = i + 2;
      while (j < Text.size() && Text[j] == '0') ++j;
      s.ExpDigits = std::min(4, static_cast<int>(j - i - 2));
      break;  // what follows the exponent is literal text
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        if (c == '0') lastDecZero = s.DecCount;
        ++s.DecCount;
      } else {
        if (c == '0' && firstZero < 0) firstZero = s.IntCount;
        ++s.IntCount;
      }
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else if (c == ',' && !afterPoint) {
      s.Grouping = true;
    }
  }
  s.MinInt = firstZero < 0 ? 0 : s.IntCount - firstZero;
  // lastDecZero is an index, so one more gives the count; without any zero it is -1 and MinDec
  // becomes 0.
  s.MinDec = lastDecZero + 1;
  return s;
}

struct TMaskNumber {
  std::string Int;   // integer digits, already padded to MinInt
  std::string Frac;  // decimals, trimmed to between MinDec and DecCount
  int Exponent = 0;
  bool Zero = true;
};

TMaskNumber Digitise(const TSection& S, double AbsValue) {
  TMaskNumber n;
  const TDecimal d0 = AbsValue == 0 ? TDecimal{} : ToDecimal(AbsValue);
  if (S.Scientific) {
    // The integer placeholders fix how many digits stand before the point, and the exponent is
    // lowered to match. 12345 with "00.0E+0" keeps "123", splits it into "12" and "3", and has
    // exponent 4 - 1 = 3, which renders as 12.3E+3.
    const int k = std::max(S.IntCount, 1);
    TDecimal d = d0.Digits.empty() ? TDecimal{} : RoundTo(d0, k + S.DecCount);
    if (d.Digits.empty()) d.Digits.assign(static_cast<size_t>(k + S.DecCount), '0');
    else n.Exponent = d.Exponent - (k - 1);
    n.Int = d.Digits.substr(0, static_cast<size_t>(k));
    n.Frac = d.Digits.substr(static_cast<size_t>(k));
    n.Zero = AllZero(d.Digits);
  } else {
    // Digits up to the units place plus the decimals: 1234.5 with two decimals has Exponent 3 and
    // keeps 6 digits, "123450", later split into "1234" and "50".
    const TDecimal d = RoundTo(d0, d0.Exponent + 1 + S.DecCount);
    n.Zero = d.Digits.empty() || AllZero(d.Digits);
    if (!n.Zero) {
      // Digits[i] has the weight 10^(Exponent - i).
      const int intLen = d.Exponent + 1;
      for (int i = 0; i < intLen; ++i) n.Int += i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(i)] : '0';
      for (int w = -1; w >= -S.DecCount; --w) {
        // Negative for zeros between the point and the first digit: 0.05 has Exponent -2, so the
        // tenths get index -1 and a '0', the hundredths index 0 and the '5'.
        const int i = d.Exponent - w;
        n.Frac += i >= 0 && i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(i)] : '0';
      }
    } else {
      n.Frac.assign(static_cast<size_t>(S.DecCount), '0');
    }
    const size_t firstNonZero = n.Int.find_first_not_of('0');
    n.Int = firstNonZero == std::string::npos ? std::string() : n.Int.substr(firstNonZero);
  }
  // A value below 1 arrives with an empty Int, and this padding gives "0.00" its leading zero;
  // with "#.00" nothing is added.
  if (static_cast<int>(n.Int.size()) < S.MinInt) n.Int.insert(0, static_cast<size_t>(S.MinInt) - n.Int.size(), '0');
  while (static_cast<int>(n.Frac.size()) > S.MinDec && n.Frac.back() == '0') n.Frac.pop_back();
  return n;
}

std::string Render(const TSection& S, const TMaskNumber& N) {
  const char sep = FormatSettings.DecimalSeparator;
  std::string out;
  int intIndex = 0;
  size_t fracIndex = 0;
  bool afterPoint = false;
  const int L = static_cast<int>(N.Int.size());
  // FromRight is the power of ten of the digit, 0 for the units. The separator follows a digit
  // whose power is a multiple of three above 0, so 1234567 gets one after the 1 and one after the
  // 4.
  auto emitDigit = [&](int FromRight) {
    out += N.Int[static_cast<size_t>(L - 1 - FromRight)];
    if (S.Grouping && FromRight > 0 && FromRight % 3 == 0) out += FormatSettings.ThousandSeparator;
  };
  for (size_t i = 0; i < S.Text.size(); ++i) {
    const char c = S.Text[i];
    if (c == '"' || c == '\'') {
      const size_t e = S.Text.find(c, i + 1);
      // A quote that is never closed runs to the end of the section.
      const size_t end = e == std::string::npos ? S.Text.size() : e;
      out.append(S.Text, i + 1, end - i - 1);
      i = end;
    } else if (IsExponentAt(S.Text, i)) {
      out += c;
      // A negative exponent shows its minus for either mask sign; the plus appears only when the
      // mask has one.
      if (N.Exponent < 0) out += '-';
      else if (S.ExpPlus) out += '+';
      std::string e = std::to_string(std::abs(N.Exponent));
      if (static_cast<int>(e.size()) < S.ExpDigits) e.insert(0, static_cast<size_t>(S.ExpDigits) - e.size(), '0');
      out += e;
      i += 1;
      while (i + 1 < S.Text.size() && S.Text[i + 1] == '0') ++i;
    } else if ((c == '0' || c == '#') && !afterPoint) {
      // The power of ten this placeholder stands for. With "##0" and the number 5, the first two
      // stand for 2 and 1, beyond the one digit there is, and write nothing. With 12345 the first
      // writes the powers 4, 3 and 2.
      const int fromRight = S.IntCount - 1 - intIndex;
      if (intIndex == 0)
        for (int p = L - 1; p >= fromRight; --p) emitDigit(p);  // the first placeholder takes the overflow
      else if (fromRight < L)
        emitDigit(fromRight);
      ++intIndex;
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
      // No decimals left means no separator either: 5 with "0.##" gives "5".
      if (!N.Frac.empty()) out += sep;
    } else if ((c == '0' || c == '#') && afterPoint) {
      if (fracIndex < N.Frac.size()) out += N.Frac[fracIndex++];
    } else if (c == ',' && !afterPoint) {
      // grouping is decided for the whole number
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string FloatToStrGeneral(double Value, int Precision, int Digits) {
  if (!std::isfinite(Value)) return SpecialText(Value);
  // Also takes negative zero, which therefore shows no sign.
  if (Value == 0) return "0";
  const int prec = std::clamp(Precision, 1, 18);
  const int expDigits = std::clamp(Digits, 0, 4);
  // Rounding comes before the choice of notation, since a carry can raise the exponent: 999999.7
  // at precision 6 becomes Digits "1" with Exponent 6 and is written as 1E6.
  TDecimal d = RoundTo(ToDecimal(std::fabs(Value)), prec);
  while (d.Digits.size() > 1 && d.Digits.back() == '0') d.Digits.pop_back();
  const char sep = FormatSettings.DecimalSeparator;
  std::string out = Value < 0 ? "-" : "";
  // Plain notation is kept while the integer part fits into the precision and at most four zeros
  // follow the point: 0.00001 stays as it is, 0.000001 becomes 1E-6.
  if (d.Exponent >= prec || d.Exponent < -5) {
    out += d.Digits[0];
    if (d.Digits.size() > 1) {
      out += sep;
      out.append(d.Digits, 1, std::string::npos);
    }
    out += 'E';
    if (d.Exponent < 0) out += '-';
    std::string e = std::to_string(std::abs(d.Exponent));
    if (static_cast<int>(e.size()) < expDigits) e.insert(0, static_cast<size_t>(expDigits) - e.size(), '0');
    return out + e;
  }
  if (d.Exponent >= 0) {
    const size_t intLen = static_cast<size_t>(d.Exponent) + 1;
    std::string digits = d.Digits;
    // Puts back the zeros trimmed above that belong to the integer part: 1200 arrives as "12" with
    // Exponent 3.
    if (digits.size() < intLen) digits.append(intLen - digits.size(), '0');
    out.append(digits, 0, intLen);
    if (digits.size() > intLen) {
      out += sep;
      out.append(digits, intLen, std::string::npos);
    }
    return out;
  }
  out += '0';
  out += sep;
  out.append(static_cast<size_t>(-d.Exponent - 1), '0');
  return out + d.Digits;
}

std::string FloatToStr(double Value) { return FloatToStrGeneral(Value, 15, 0); }

std::string FormatFloat(const std::string& Mask, double Value) {
  if (!std::isfinite(Value) || Mask.empty()) return FloatToStr(Value);
  const std::vector<std::string> sections = SplitSections(Mask);
  // An empty second section does not count; the first is used then, with a minus in front.
  const bool negSection = Value < 0 && sections.size() >= 2 && !sections[1].empty();
  TSection s = Analyse(negSection ? sections[1] : sections[0]);
  TMaskNumber n = Digitise(s, std::fabs(Value));
  // Tests the rounded number, not Value. -0.001 with "0.00;(0.00)" is zero at two decimals and is
  // written by the first section as 0.00, or by a non-empty third section if there is one.
  if (n.Zero) {
    if (sections.size() >= 3 && !sections[2].empty()) {
      s = Analyse(sections[2]);
      n = Digitise(s, 0.0);
    } else if (negSection) {
      // Rounded to zero: no sign, so the positive section.
      s = Analyse(sections[0]);
      n = Digitise(s, 0.0);
    }
    return Render(s, n);
  }
  const std::string body = Render(s, n);
  // A negative section carries its own marking, such as parentheses, so the minus is added only
  // when the positive section had to serve.
  return Value < 0 && !negSection ? "-" + body : body;
}

namespace {

/// Decimal text in the form std::from_chars reads, with what decides between overflow and
/// underflow when the number is out of range.
struct TNumberText {
  std::string C;
  bool NonZero = false;  ///< a digit other than 0
  long Lead = 0;         ///< decimal exponent of the leading digit
};

/// The syntax TryStrToFloat accepts; false for any other text.
bool ParseNumberText(const std::string& S, TNumberText& N) {
  const std::string t = Trim(S);
  const char sep = FormatSettings.DecimalSeparator;
  std::string& c = N.C;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    // Only a minus is copied, because std::from_chars refuses a leading plus. A plus in the
    // exponent is accepted and stays.
    if (t[i] == '-') c += '-';
    ++i;
  }
  int intDigits = 0, leadingFracZeros = 0, mantDigits = 0;
  bool seenNonZero = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++mantDigits) {
    c += t[i];
    if (t[i] != '0') seenNonZero = true;
    // Leading zeros do not count, so that Lead is right for text such as "00123", where intDigits
    // is 3.
    if (seenNonZero) ++intDigits;
  }
  if (i < t.size() && t[i] == sep) {
    c += '.';
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++mantDigits) {
      c += t[i];
      if (t[i] != '0') seenNonZero = true;
      else if (!seenNonZero) ++leadingFracZeros;
    }
  }
  // At least one digit is needed on either side of the separator: "5" and ".5" pass with '.' as
  // separator, a lone sign or separator does not.
  if (mantDigits == 0) return false;
  long exp10 = 0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    c += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
    const size_t expStart = i;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      c += t[i];
      // Stops growing below a million, so a long run of exponent digits cannot overflow; the text
      // in C keeps them all.
      if (exp10 < 100000) exp10 = exp10 * 10 + (t[i] - '0');
    }
    if (i == expStart) return false;
    // The character just before the exponent digits is the sign, or the 'e' when there was none.
    if (c[c.size() - (i - expStart) - 1] == '-') exp10 = -exp10;
  }
  if (i != t.size()) return false;
  N.NonZero = seenNonZero;
  // "123.4" has intDigits 3 and Lead 2; "0.0012" has two zeros after the point and Lead -3. The
  // written exponent is added to that.
  N.Lead = (intDigits > 0 ? intDigits - 1 : -(leadingFracZeros + 1)) + exp10;
  return true;
}

[[noreturn]] void NotAFloat(const std::string& S) {
  throw EConvertError("'" + S + "' is not a valid floating point value");
}

}  // namespace

// Value is assigned only on success. Too large a number fails, while one too small to represent
// succeeds as a zero with the sign of the text: "1e5000" may be refused for its size, "-1e-5000"
// may become -0.
bool TryStrToFloat(const std::string& S, long double& Value) {
  TNumberText n;
  if (!ParseNumberText(S, n)) return false;
  const std::string& c = n.C;
  long double v = 0;
  const auto r = std::from_chars(c.data(), c.data() + c.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Zero stays zero whatever its exponent, so it must not reach the overflow test, where a text
    // like "0e9999" would have a large Lead.
    if (!n.NonZero) {
      Value = 0;
      return true;
    }
    // Decimal exponent of the leading digit decides between overflow and underflow.
    if (n.Lead > 0) return false;
    Value = c[0] == '-' ? -0.0L : 0.0L;
    return true;
  }
  if (r.ec != std::errc() || r.ptr != c.data() + c.size()) return false;
  Value = v;
  return true;
}

bool TryStrToSingle(const std::string& S, float& Value) {
  TNumberText n;
  if (!ParseNumberText(S, n)) return false;
  const std::string& c = n.C;
  float v = 0;
  const auto r = std::from_chars(c.data(), c.data() + c.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // The single nearest to the text is zero or infinite: the extended value rounds to the same,
    // and the extended conversion says which texts are no number at all.
    long double x;
    if (!TryStrToFloat(S, x)) return false;
    Value = static_cast<float>(x);
    return true;
  }
  if (r.ec != std::errc() || r.ptr != c.data() + c.size()) return false;
  Value = v;
  return true;
}

float StrToSingle(const std::string& S) {
  float v;
  // NotAFloat does not return, so v is read only after a successful conversion has set it.
  if (!TryStrToSingle(S, v)) NotAFloat(S);
  return v;
}

long double StrToFloat(const std::string& S) {
  long double v;
  if (!TryStrToFloat(S, v)) NotAFloat(S);
  return v;
}

}  // namespace kalvo
