#include "numeric/scalar/KalMathText.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/rtl/FloatFormat.h"

namespace kalvo {

namespace {

// The complex writers test their parts with a NaN counting as equal to whatever it is compared
// with: a NaN imaginary part writes the real part alone, a NaN real part the imaginary part alone.
bool EqualOrNaN(TSample V, TSample C) { return std::isnan(V) || V == C; }

}  // namespace

std::string SampleToStr(TSample X) { return FloatToStrGeneral(X, 7, 0); }

std::string SampleToStr(TSample X, int Digits, int Precision) { return FloatToStrGeneral(X, Precision, Digits); }

std::string FormatSample(const std::string& Mask, TSample X) {
  return Mask.empty() ? SampleToStr(X) : FormatFloat(Mask, X);
}

void FormatSample(const std::string& Mask, TSample X, std::string& Result) { Result = FormatSample(Mask, X); }

std::string CplxToStr(const TCplx& Z, int Digits, int Precision) {
  auto f = [&](TSample v) { return SampleToStr(v, Digits, Precision); };
  if (EqualOrNaN(Z.Im, 0)) return f(Z.Re);
  if (!EqualOrNaN(Z.Re, 0)) {
    if (Z.Im >= 0) return f(Z.Re) + "+" + (Z.Im == 1 ? std::string("i") : f(Z.Im) + "i");
    return f(Z.Re) + (Z.Im == -1 ? std::string("-i") : f(Z.Im) + "i");
  }
  if (Z.Im == -1) return "-i";
  if (Z.Im == 1) return "i";
  return f(Z.Im) + "i";
}

std::string FormatCplx(const TCplx& Z, const std::string& ReMask, const std::string& ImMask) {
  if (ReMask.empty() || ImMask.empty()) return CplxToStr(Z, 0, 7);
  if (EqualOrNaN(Z.Im, 0)) return FormatFloat(ReMask, Z.Re);
  if (!EqualOrNaN(Z.Re, 0)) return FormatFloat(ReMask, Z.Re) + FormatFloat(ImMask, Z.Im);
  return FormatFloat(ImMask, Z.Im);
}

std::string SampleToExactStr(TSample X) {
  if (std::isnan(X)) return std::signbit(X) ? "-NAN" : "NAN";
  if (std::isinf(X)) return X < 0 ? "-INF" : "INF";
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, X);  // shortest text that reads back exactly
  return std::string(buf, r.ptr);
}

std::string CplxToExactStr(const TCplx& Z) {
  return SampleToExactStr(Z.Re) + (std::signbit(Z.Im) ? "-" : "+") + SampleToExactStr(std::fabs(Z.Im)) + "i";
}

char DecimalSeparatorChar() { return FormatSettings.DecimalSeparator; }

TSample StrToSample(const std::string& S) {
  // Rounded once, from the text to single: through an extended value, texts near a halfway
  // point between two singles would be rounded twice.
  float v;
  if (TryStrToSingle(S, v)) return v;  // beyond the single range: +-INF
  std::string u = UpperCase(S);
  const bool negative = u.find('-') != std::string::npos;
  if (u.find("NAN") != std::string::npos) return negative ? -std::numeric_limits<TSample>::quiet_NaN()
                                                          : std::numeric_limits<TSample>::quiet_NaN();
  if (u.find("INF") != std::string::npos) return negative ? -INFINITY : INFINITY;
  const size_t sep = u.find_first_of(",.");
  if (sep != std::string::npos) u[sep] = FormatSettings.DecimalSeparator;
  return StrToSingle(u);
}

TSample TextToSample(const std::string& S) { return StrToSample(S); }

TCplx StrToCplx(const std::string& S) {
  // The imaginary unit is the first 'i' that does not begin the word "inf": "inf" and "-inf"
  // are real infinities, not i and -i.
  size_t iPos = std::string::npos;
  for (size_t p = S.find('i'); p != std::string::npos; p = S.find('i', p + 1))
    if (UpperCase(S.substr(p, 3)) != "INF") {
      iPos = p;
      break;
    }
  if (iPos == std::string::npos) return TCplx{StrToSample(S), 0};
  // The sign that starts the imaginary part: not one that follows an exponent letter.
  size_t k = std::string::npos;
  for (size_t j = iPos; j-- > 0;)
    if ((S[j] == '+' || S[j] == '-') && (j == 0 || (S[j - 1] != 'E' && S[j - 1] != 'e'))) {
      k = j;
      break;
    }
  TCplx z{0, 0};
  if (k == std::string::npos) {
    const std::string im = S.substr(0, iPos);
    z.Im = im.empty() ? 1 : StrToSample(im);
    return z;
  }
  const std::string im = S.substr(k, iPos - k);
  if (im == "+") z.Im = 1;
  else if (im == "-") z.Im = -1;
  else z.Im = StrToSample(im);
  const std::string re = S.substr(0, k);
  if (!re.empty() && re != " ") {
    try {
      z.Re = StrToSample(re);
    } catch (const Exception&) {
      z.Re = 0;  // an unreadable real part counts as 0
    }
  }
  return z;
}

int PosFrom(const std::string& Sub, const std::string& S, int Offset) {
  if (Offset < 1) RaiseKalvoError("Offset < 1");
  const int len = static_cast<int>(S.size()), sub = static_cast<int>(Sub.size());
  if (sub == 0) return Offset <= len + 1 ? Offset : 0;
  for (int p = Offset; p <= len - sub + 1; ++p)
    if (S.compare(static_cast<size_t>(p - 1), static_cast<size_t>(sub), Sub) == 0) return p;
  return 0;
}

namespace {

// The delimited-list walk shared by the real and the complex parser. An empty delimiter would
// match everywhere: the rest of the text is then one item.
template <class T, class Parse>
T ParseNext(const std::string& Text, int& Position, const std::string& Delimiter, Parse Convert, T Nothing) {
  if (Position < 1) RaiseKalvoError("Offset < 1");
  const int len = static_cast<int>(Text.size());
  if (!Delimiter.empty())
    while (PosFrom(Delimiter, Text, Position) == Position) ++Position;
  const int p = Delimiter.empty() ? 0 : PosFrom(Delimiter, Text, Position);
  if (p > Position) {
    const T v = Convert(Text.substr(static_cast<size_t>(Position - 1), static_cast<size_t>(p - Position)));
    Position = p + static_cast<int>(Delimiter.size());
    return v;
  }
  if (Position <= len) {
    const T v = Convert(Text.substr(static_cast<size_t>(Position - 1)));
    Position = len + 1;
    return v;
  }
  Position = len + 1;
  return Nothing;
}

}  // namespace

TSample ParseNextSample(const std::string& Text, int& Position, const std::string& Delimiter) {
  return ParseNext<TSample>(Text, Position, Delimiter, [](const std::string& s) { return StrToSample(s); }, 0.0f);
}

TCplx ParseNextCplx(const std::string& Text, int& Position, const std::string& Delimiter) {
  return ParseNext<TCplx>(Text, Position, Delimiter, [](const std::string& s) { return StrToCplx(s); }, TCplx{0, 0});
}

}  // namespace kalvo
