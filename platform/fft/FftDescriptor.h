// Descriptors of one-dimensional single-precision Fourier transforms, and orthonormal cosine
// transforms, over FFTW.
//
// A descriptor is created for a domain and a length, configured, committed (the expensive step:
// the plans are made) and then computes forward and backward transforms on the caller's arrays
// as often as needed. Every routine returns a status; 0 is success and FftErrorMessage gives the
// text of the others. Complex data are interleaved floats (real part, imaginary part).
//
// Forward: X[k] = sf * sum x[n] exp(-2 pi i k n / N); backward: x[n] = sb * sum X[k] exp(+2 pi i k n / N).
//
// Real-domain storage of the N/2 + 1 meaningful spectrum values R0+i0, R1+iI1, ...:
// - CCS:  R0, 0, R1, I1, ..., R(N/2), I(N/2)          (2*(N/2+1) floats: N + 2 for even N, N + 1 for odd N)
// - pack: R0, R1, I1, ..., R(N/2-1), I(N/2-1), R(N/2) (N even) or R0, R1, I1, ..., R(m), I(m), m = (N-1)/2
//         (N odd); N floats
// - perm: R0, R(N/2), R1, I1, ..., R(N/2-1), I(N/2-1)  (N even); as pack for odd N; N floats
// Real input of a forward and real output of a backward transform are N floats. In place, a CCS
// transform works on one array of 2*(N/2+1) floats whose first N hold the samples.
#pragma once

#include <cstdint>
#include <string>

namespace kalvo {

/// Result of every descriptor routine.
enum TFftStatus : int32_t {
  fstOK = 0,
  fstNilHandle,
  fstInvalidLength,
  fstInvalidValue,
  fstInconsistentValue,
  fstNotCommitted,
  fstNilArray,
  fstPlacementMismatch,
  fstArraysOverlap,
  fstPlanFailed,
  fstNoMemory,
  fstBusy,
  fstUnsupported
};

/// Domain of the forward transform's input.
enum TFftDomain : int32_t { fdComplex, fdReal };
/// Whether input and output share one array.
enum TFftPlacement : int32_t { fpInPlace, fpNotInPlace };
/// Storage of real-domain spectra (see the file comment).
enum TFftPackedFormat : int32_t { fpfCCS, fpfPack, fpfPerm };
/// Order of spectrum values. This implementation's scrambled order is the natural order, a valid
/// choice of permutation: scrambled forward and backward transforms still invert each other and
/// products of two scrambled spectra still transform back correctly.
enum TFftOrdering : int32_t { foOrdered, foBackwardScrambled };

/// Opaque descriptor; created by FftCreateDescriptor, released by FftFreeDescriptor.
struct TFftDescriptor;

/// New uncommitted descriptor of the given domain and length (at least 1). Defaults: in place,
/// CCS, ordered, both scales 1, the process-wide thread count from 2^18 points on (one thread
/// below, where threads cost more than they save).
TFftStatus FftCreateDescriptor(TFftDescriptor*& Handle, TFftDomain Domain, int32_t Length);
TFftStatus FftSetPlacement(TFftDescriptor* Handle, TFftPlacement Placement);
/// Storage of real-domain spectra; a complex descriptor accepts only CCS.
TFftStatus FftSetPackedFormat(TFftDescriptor* Handle, TFftPackedFormat Format);
TFftStatus FftSetOrdering(TFftDescriptor* Handle, TFftOrdering Ordering);
/// Factor applied to forward results (finite).
TFftStatus FftSetForwardScale(TFftDescriptor* Handle, float Scale);
/// Factor applied to backward results (finite), e.g. 1/N for an inverse transform.
TFftStatus FftSetBackwardScale(TFftDescriptor* Handle, float Scale);
/// Worker threads FFTW may use for this descriptor's transforms (at least 1).
TFftStatus FftSetThreadCount(TFftDescriptor* Handle, int32_t Threads);
/// The descriptor's thread count.
TFftStatus FftGetThreadCount(const TFftDescriptor* Handle, int32_t& Threads);
/// Makes the plans. Changing a value afterwards uncommits the descriptor.
TFftStatus FftCommitDescriptor(TFftDescriptor* Handle);

/// In-place transforms on Data.
TFftStatus FftComputeForward(TFftDescriptor* Handle, float* Data);
TFftStatus FftComputeBackward(TFftDescriptor* Handle, float* Data);
/// Out-of-place transforms; In is left unchanged and must not overlap Out.
TFftStatus FftComputeForward(TFftDescriptor* Handle, const float* In, float* Out);
TFftStatus FftComputeBackward(TFftDescriptor* Handle, const float* In, float* Out);

/// Releases the descriptor and sets Handle to nil; nil is accepted.
TFftStatus FftFreeDescriptor(TFftDescriptor*& Handle);

/// Text of a status.
const char* FftErrorMessage(int32_t Status);

/// Thread count that new descriptors take (at least 1; initially 1).
void FftSetDefaultThreadCount(int32_t Threads);
int32_t FftDefaultThreadCount();
/// Number of FFTW plans this process has made (descriptors and cosine transforms).
uint64_t FftPlanCount();

// Measured plans. A transform whose plan FFTW has measured before (its "wisdom") gets the measured
// plan; any other gets the quick plan at once and is remembered, so that FftMeasurePendingPlans,
// run when the program is idle, can measure it. Wisdom lives in a file per machine and library
// version in the user's cache folder, read before the first plan and rewritten when it grows.

/// Uses Path as the wisdom file from the next plan on (empty: none), forgetting the wisdom read so far.
void FftSetWisdomFile(const std::string& Path);
/// The wisdom file in use: by default $XDG_CACHE_HOME/kalvo/fftw-wisdom-<host>-<version>.txt.
std::string FftWisdomFile();
/// Measures the plans of transforms that got quick plans, one after another until none is left or
/// BudgetSeconds have passed (one measurement may overrun it), and saves the wisdom; returns how
/// many were measured. Descriptors change to the measured plans at their next transform.
int32_t FftMeasurePendingPlans(double BudgetSeconds);
/// Transforms waiting for FftMeasurePendingPlans.
int32_t FftPendingPlanCount();
/// Number of plans made from wisdom (measured plans in use).
uint64_t FftMeasuredPlanCount();

/// State of an orthonormal cosine transform of one length: the forward transform is the DCT of
/// type II, the inverse the DCT of type III, each scaled to be orthonormal.
struct TDCTState;
/// Forward (type II) or inverse (type III) orthonormal cosine transform.
enum TDCTKind : int32_t { dkForward, dkInverse };

/// A new state for transforms of Length values, or the status that refused it.
TFftStatus DCTCreate(TDCTState*& State, TDCTKind Kind, int32_t Length);
/// Src to Dst (Length floats each); Src may equal Dst.
TFftStatus DCTCompute(TDCTState* State, const float* Src, float* Dst);
/// Frees the state and clears the variable.
TFftStatus DCTFree(TDCTState*& State);

}  // namespace kalvo
