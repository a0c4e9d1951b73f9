// Spectrum utilities: type names, logarithmic scale, band RMS, averaging steps, searches used by
// the marking tools, and the texts that describe a signal's format.
#pragma once

#include <cstdint>
#include <string>

#include "numeric/Kalvo.h"

namespace kalvo {

/// What a spectrum's amplitude holds (ordinals are stored).
KALVO_ENUM(TSpectrumType, spAmplt, spRMS, spPower, spPeakPeak, spRealCepstrum, spComplex)

/// Display name of a spectrum type ("Peak amplitude", ...), the value taken modulo 128; empty
/// for other values.
std::string SpectrumTypeName(TSpectrumType SpectrumType);

/// Converts the magnitudes in Amplt to logarithms to the base Base^0.05 (decibels for Base 10)
/// in place, floored Span below the reference, and returns the floor. Normalize scales by
/// 1/Reference first (floor -Span); otherwise the floor is log(Reference) - Span. A Reference
/// of 0 or below fills Amplt with -Span.
TSample AmpltToLogScale(TVec& Amplt, bool Normalize, TSample Base, TSample Span, TSample Reference);
/// The same for the N values at A.
TSample AmpltToLogScale(TSample* A, int32_t N, bool Normalize, TSample Base, TSample Span, TSample Reference);

/// RMS figure of Amplt[Index .. Index+Len-1] (Len = -1: to the end) read as a spectrum of
/// SpectrumType (spAmplt when not UseType), in signal units.
TSample BandRMS(const TVec& Amplt, TSpectrumType SpectrumType, bool UseType, int32_t Len, int32_t Index);

/// Dst := element-wise standard deviation of N vectors from their sum X and sum of squares SumSq.
void StdDevFromSums(const TVec& SumSq, const TVec& X, int32_t N, TVec& Dst);

/// One step of a running mean: Avg := Src when there is nothing to average yet (Count <= 0, or
/// Length and Count below 1), else Avg := (Avg·(Length-1) + Src)/Length; a Length of 1 or below
/// becomes Count + 1.
void RunningAverage(TVec& Avg, const TVec& Src, int32_t Count, int32_t Length);
void RunningAverage(TKal& Avg, const TKal& Src, int32_t Count, int32_t Length);

/// Index of the element nearest to Value (by magnitude of the difference; the first on ties);
/// -1 for empty Data.
int32_t NearestIndex(const TVec& Data, TSample Value);

/// Searches from the sample nearest to Position along the local slope for the segment that
/// crosses Level; Position and Value become its start (or, with Interpolate, the crossing on the
/// line through the segment). Real data of at least two samples.
void FindLevelCrossing(const TVec& Data, TSample& Position, TSample& Value, bool Interpolate, TSample Level);
/// FindLevelCrossing with Level 0.
void FindZeroCrossing(const TVec& Data, TSample& Position, TSample& Value, bool Interpolate);

/// Climbs from Position to the nearest local maximum of real Data; true when it lies inside
/// (not at either end).
bool LocalMaximumNear(const TVec& Data, int32_t& Position);
/// Descends from Position to the nearest local minimum of real Data; true when inside.
bool LocalMinimumNear(const TVec& Data, int32_t& Position);

/// Complex conjugate in place; real data is taken as interleaved (re, im) pairs.
void ConjugateSpectrum(TVec& X);

/// "<fs> Hz, <precision name>, Ch: <channels>" and ", Records: <count>" when RecordCount > 0.
void SignalFormatDescription(TPrecision Precision, int32_t ChannelCount, int32_t RecordCount, std::string& Text,
                             TSample SamplingFrequency);
/// Text padded with blanks to Width: Alignment 0 after, 1 before, 2 half on each side.
void PadText(const std::string& Text, int32_t Width, int32_t Alignment, std::string& Result);

}  // namespace kalvo
