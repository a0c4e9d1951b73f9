/*
 * Turns the values of the analysis enumerations into display text. Every function keeps a static
 * table of literals and hands it to NameOf, which takes the value's ordinal as the index, so a
 * table must list its texts in the order of the enumerators in the header. An enumerator inserted
 * in the middle shifts the texts after it unless the table gets its entry at the same place.
 */
#include "signal/analysis/AnalysisTypes.h"

#include <array>

namespace kalvo {

namespace {

// The cast to an unsigned index turns a negative value into a huge one, so the single comparison
// with N rejects values on both sides of the table. N comes from the table itself and follows its
// size.
template <class E, size_t N> void NameOf(E Value, const std::array<const char*, N>& Names, std::string& Result) {
  const auto i = static_cast<size_t>(Value);
  if (i < N) Result = Names[i];
}

}  // namespace

// The enumerators count decimal digits, the texts give the resulting step: ip6 is ordinal 2 and
// yields "1E-6".
void InterpolationPrecisionName(TInterpolationPrecision Value, std::string& Result) {
  static const std::array<const char*, 4> names = {"1/100", "1/10000", "1E-6", "1E-8"};
  NameOf(Value, names, Result);
}

void TimeTransformName(TTimeTransform Value, std::string& Result) {
  static const std::array<const char*, 7> names = {"Window",
                                                   "Autocorreation",
                                                   "Cross correlation",
                                                   "Discrete cosine transform",
                                                   "Inverse discrete cosine transform",
                                                   "Real cepstrum",
                                                   "Complex cepstrum"};
  Result.clear();
  NameOf(Value, names, Result);
}

void AutoCorrTypeName(TAutoCorrType Value, std::string& Result) {
  static const std::array<const char*, 3> names = {"Normal", "Biased", "Unbiased"};
  NameOf(Value, names, Result);
}

void InterpolationMethodName(TInterpolationMethod Value, std::string& Result) {
  static const std::array<const char*, 7> names = {"None",           "Numeric",         "Quadratic", "Barycentric",
                                                   "Quinn''s first", "Quinn''s second", "Jain''s"};
  NameOf(Value, names, Result);
}

void SpectrumMethodName(TSpectrumMethod Value, std::string& Result) {
  static const std::array<const char*, 6> names = {"FFT",        "Yule-Walker",         "Burg",
                                                   "Covariance", "Modified covariance", "Chirp-Z transform"};
  NameOf(Value, names, Result);
}

// Modes that differ only in whether they run endlessly share a text: avLinearInf (1) and avLinear
// (3) both give "Linear". The text therefore cannot be turned back into a value.
void AveragingName(TAveraging Value, std::string& Result) {
  static const std::array<const char*, 10> names = {"None",           "Linear",         "Exponential",
                                                    "Linear",         "Peak-hold",      "Peak-hold",
                                                    "Peak and decay", "Complex linear", "Complex linear",
                                                    "Complex exponential"};
  NameOf(Value, names, Result);
}

void IntegrationName(TIntegration Value, std::string& Result) {
  static const std::array<const char*, 5> names = {"None", "Integrate 1x", "Integrate 2x", "Differentiate 1x",
                                                   "Differentiate 2x"};
  NameOf(Value, names, Result);
}

}  // namespace kalvo
