// Floating-point text of the run-time library: the general format, format masks and the
// locale-dependent conversion of text to a number. The decimal separator written and accepted
// is FormatSettings.DecimalSeparator; the C library's locale plays no part.
#pragma once

#include <string>

namespace kalvo {

/// General format: Value rounded to Precision significant digits (1..18; half away from zero),
/// trailing zeros and a bare decimal separator removed. Fixed notation when the rounded value
/// has at most Precision digits before the separator and is at least 0.00001 in magnitude,
/// otherwise scientific: mantissa, "E", "-" for negative exponents (no "+"), the exponent with
/// at least Digits (0..4) digits. Zero is "0"; NaN, +inf and -inf are "NAN", "INF", "-INF".
std::string FloatToStrGeneral(double Value, int Precision, int Digits);
/// General format with 15 significant digits.
std::string FloatToStr(double Value);

/// Value formatted by a mask: up to three sections separated by ';' (positive; negative; zero;
/// an empty or missing section falls back to the first, a negative value then gets a '-').
/// In a section: '0' a digit always written, '#' a digit written when significant, '.' the
/// decimal separator (written when digits follow), ',' anywhere among the digit placeholders
/// groups thousands, "E+" "E-" "e+" "e-" followed by '0's scientific notation with at least that
/// many exponent digits ('+' also writes the plus sign), text in '...' or "..." literally, and
/// any other character as it is. A value that rounds to zero uses the zero section and carries
/// no sign. An empty mask gives the general format with 15 digits; NaN and infinities are
/// written as in the general format.
std::string FormatFloat(const std::string& Mask, double Value);

/// Converts decimal text with the locale's separator: optional blanks, sign, digits with at
/// most one separator, optional exponent (E or e, sign, digits), optional blanks. False for any
/// other text and for magnitudes beyond the extended range.
bool TryStrToFloat(const std::string& S, long double& Value);
/// As TryStrToFloat; raises EConvertError "'S' is not a valid floating point value".
long double StrToFloat(const std::string& S);
/// TryStrToFloat's syntax, rounded once from the text to single precision (correctly rounded);
/// beyond the single range +-INF, or 0 below it. False for what TryStrToFloat refuses.
bool TryStrToSingle(const std::string& S, float& Value);
/// As TryStrToSingle; raises StrToFloat's EConvertError.
float StrToSingle(const std::string& S);

}  // namespace kalvo
