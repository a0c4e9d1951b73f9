// Enumerations of the analysis components and their display names, as reports and editor forms
// show them.
#pragma once

#include <string>

#include "numeric/Kalvo.h"

namespace kalvo {

/// Integration or differentiation of a block before its analysis.
KALVO_ENUM(TIntegration, inNone, inOnce, inTwice, diffOnce, diffTwice)
/// How a spectrum is estimated.
KALVO_ENUM(TSpectrumMethod, smFFT, smYuleWalker, smBurg, smCov, smMCov, smCZT)
/// Averaging mode of a spectrum analyzer's statistics.
KALVO_ENUM(TAveraging, avNone, avLinearInf, avExponentInf, avLinear, avPeakHold, avPeakHoldInf, avPeakAndDecay,
           avCplxLinear, avCplxLinearInf, avCplxExponentInf)
/// Spectral peak interpolation method.
KALVO_ENUM(TInterpolationMethod, imNone, imNumeric, imQuadratic, imBarycentric, imQuinnFirst, imQuinnSecond, imJain)
/// Precision of the numeric peak interpolation.
KALVO_ENUM(TInterpolationPrecision, ip2, ip4, ip6, ip8)
/// The output of the time-domain analyzer.
KALVO_ENUM(TTimeTransform, ttWindow, ttAutoCorr, ttCrossCorr, ttDct, ttInverseDct, ttRealCepstrum, ttCplxCepstrum)
/// Normalisation of the auto-correlation.
KALVO_ENUM(TAutoCorrType, ctNormal, ctBiased, ctUnbiased)

// Display names: each sets Result to the text of Value; a value outside the enumeration leaves
// Result unchanged (TimeTransformName clears it first).
void InterpolationPrecisionName(TInterpolationPrecision Value, std::string& Result);
void TimeTransformName(TTimeTransform Value, std::string& Result);
void AutoCorrTypeName(TAutoCorrType Value, std::string& Result);
void InterpolationMethodName(TInterpolationMethod Value, std::string& Result);
void SpectrumMethodName(TSpectrumMethod Value, std::string& Result);
void AveragingName(TAveraging Value, std::string& Result);
void IntegrationName(TIntegration Value, std::string& Result);

}  // namespace kalvo
