// Single and complex values as text and back: general format with 7 significant digits, number
// masks, tolerant parsing (NAN, INF, either decimal separator), and delimited-list parsing.
// Positions are 1-based, as in the text routines of the rest of the library.
#pragma once

#include <string>

#include "numeric/KalMath.h"

namespace kalvo {

/// X in general format, 7 significant digits, minimal exponent digits ("1.5E-10", "1E20", "NAN").
std::string SampleToStr(TSample X);
/// X in general format with the given minimum exponent digits and significant digits.
std::string SampleToStr(TSample X, int Digits, int Precision);
/// The value comes first: (Digits, Precision, X) is refused at compile time.
std::string SampleToStr(int Digits, int Precision, TSample X) = delete;
/// X formatted by Mask; an empty Mask gives SampleToStr(X).
std::string FormatSample(const std::string& Mask, TSample X);
void FormatSample(const std::string& Mask, TSample X, std::string& Result);
/// Z as real part, signed imaginary part and "i" ("1+2i", "1-i", "3i", "i", "-i", "2.5", "0");
/// each part in general format with Digits and Precision.
std::string CplxToStr(const TCplx& Z, int Digits, int Precision);
/// Z with separate masks for the real and the imaginary part (the imaginary mask writes the sign
/// and the "i" itself); either mask empty gives CplxToStr(Z, 0, 7).
std::string FormatCplx(const TCplx& Z, const std::string& ReMask, const std::string& ImMask);
/// The shortest text that reads back as exactly X (sign of zero included; NaN as "NAN" or
/// "-NAN", infinities as "INF", "-INF"); '.' is the decimal separator whatever the locale, so the
/// text stays readable beside any delimiter. For files and the clipboard, where no bit may be lost.
std::string SampleToExactStr(TSample X);
/// Z as "re+imi" or "re-imi" with both parts written exactly (StrToCplx reads it back).
std::string CplxToExactStr(const TCplx& Z);
/// The decimal separator of the user's locale.
char DecimalSeparatorChar();

/// Tolerant conversion: the locale's number format, else NAN / INF anywhere in the text (a '-'
/// anywhere makes it negative), else the first '.' or ',' read as the decimal separator;
/// otherwise EConvertError. Values beyond the single range become infinities.
TSample StrToSample(const std::string& S);
TSample TextToSample(const std::string& S);
/// The complex number written in S (the forms CplxToStr writes); text after the "i" is ignored.
TCplx StrToCplx(const std::string& S);

/// 1-based position of Sub in S at or after Offset, 0 when absent; Offset < 1 raises
/// EKalvoException "Offset < 1".
int PosFrom(const std::string& Sub, const std::string& S, int Offset);
/// The next Delimiter-separated number of Text from Position (leading delimiters skipped);
/// Position moves past it. 0 (and Position past the end) when nothing is left.
TSample ParseNextSample(const std::string& Text, int& Position, const std::string& Delimiter);
TCplx ParseNextCplx(const std::string& Text, int& Position, const std::string& Delimiter);

}  // namespace kalvo
