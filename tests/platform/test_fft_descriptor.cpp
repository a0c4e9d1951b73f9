/*
 * Checks the FFT descriptors and the DCT against reference values, closed forms and round trips. A
 * descriptor is created for a domain and length, given its settings, committed, and only then used
 * to compute; Make runs that sequence and CheckTransform runs one transform on guarded arrays.
 * Complex data is stored as real and imaginary pairs, so N points take 2N floats. The plan counter
 * and the default thread count are shared by the whole process, so tests compare differences of
 * the first and put the second back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "platform/fft/FftDescriptor.h"
#include "tests/support/FftFixture.h"

namespace kalvo {
namespace {

using testing::Close;
using testing::TFftReference;
using testing::TGuardedFloats;

// FftFreeDescriptor sets the handle it is given to null; here that is only the local copy h.
struct TFreeDescriptor {
  void operator()(TFftDescriptor* h) const { FftFreeDescriptor(h); }
};
using TDescriptorPtr = std::unique_ptr<TFftDescriptor, TFreeDescriptor>;

// Tests fill this by position, as in {fdReal, placement, format, 1.0f / n}, so the order of the
// fields matters. Fields left out keep the defaults given here.
struct TConfig {
  TFftDomain Domain;
  TFftPlacement Placement;
  TFftPackedFormat Format = fpfCCS;
  float BackwardScale = 1.0f;
  int32_t Threads = 1;
};

// Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
// function that returns one. A failed step is recorded and the remaining steps still run.
TDescriptorPtr Make(int32_t N, const TConfig& c) {
  TFftDescriptor* h = nullptr;
  EXPECT_EQ(FftCreateDescriptor(h, c.Domain, N), fstOK);
  EXPECT_EQ(FftSetPlacement(h, c.Placement), fstOK);
  // A complex descriptor has to keep fpfCCS here, since fpfPack on one is refused with
  // fstInconsistentValue.
  EXPECT_EQ(FftSetPackedFormat(h, c.Format), fstOK);
  EXPECT_EQ(FftSetBackwardScale(h, c.BackwardScale), fstOK);
  // Set even when it is 1, because a descriptor of 2^18 points or more would otherwise start with
  // the default thread count.
  EXPECT_EQ(FftSetThreadCount(h, c.Threads), fstOK);
  // Comes last, since a value changed after the commit makes the descriptor uncommitted again.
  EXPECT_EQ(FftCommitDescriptor(h), fstOK);
  return TDescriptorPtr(h);
}

// The names double as prefixes of the reference data, such as "ccs_x" or "perm_y", so they must
// match its keys.
const char* FormatName(TFftPackedFormat f) { return f == fpfCCS ? "ccs" : f == fpfPack ? "pack" : "perm"; }

// Runs one transform through the descriptor on guarded copies of In, at the given misalignment,
// and checks the result against Want, the sentinels and (out of place) the untouched input.
// In place, the array is Size floats long (In at its start).
void CheckTransform(TFftDescriptor* h, bool Forward, bool InPlace, const std::vector<float>& In, size_t OutCount,
                    size_t Size, size_t Offset, const std::vector<double>& Want) {
  if (InPlace) {
    std::vector<float> start(In);
    // A real spectrum can be longer than its samples: 8 samples in fpfCCS need 10 floats, so the
    // array is padded with zeros to hold the result.
    start.resize(Size, 0.0f);
    TGuardedFloats data(start, Offset);
    // A failed ASSERT leaves only this function; the calling test goes on with its next check.
    ASSERT_EQ(Forward ? FftComputeForward(h, data.Data()) : FftComputeBackward(h, data.Data()), fstOK);
    // A bare pointer carries no length, so Want decides how many floats are compared. After a
    // backward transform in place, the spare floats behind the samples are not looked at.
    EXPECT_TRUE(Close(data.Data(), Want));
    EXPECT_TRUE(data.GuardsIntact());
  } else {
    TGuardedFloats in(In, Offset), out(OutCount, Offset);
    ASSERT_EQ(Forward ? FftComputeForward(h, in.Data(), out.Data()) : FftComputeBackward(h, in.Data(), out.Data()),
              fstOK);
    EXPECT_TRUE(Close(out.Data(), Want));
    EXPECT_TRUE(out.GuardsIntact());
    EXPECT_TRUE(in.GuardsIntact());
    EXPECT_EQ(in.Values(), In) << "input changed";
  }
}

TEST(FftDescriptor, ComplexTransformsMatchNumpy) {
  const auto& ref = TFftReference::Get();
  for (int n : ref.Lengths())
    for (TFftPlacement placement : {fpInPlace, fpNotInPlace})
      for (size_t offset : {0, 2}) {  // 2 floats: a complex array starting 8 bytes off alignment
        SCOPED_TRACE("N=" + std::to_string(n) + (placement == fpInPlace ? " in place" : " out of place") +
                     " offset " + std::to_string(offset));
        // NumPy leaves the forward transform unscaled and divides the inverse by N, hence the
        // backward scale of 1/N.
        auto h = Make(n, {fdComplex, placement, fpfCCS, 1.0f / n});
        const auto z = ref.Floats("z", n);
        // Both directions start from z and have their own reference, so an error in one cannot be
        // cancelled by the other.
        CheckTransform(h.get(), true, placement == fpInPlace, z, 2 * n, 2 * n, offset, ref.Values("fft_z", n));
        CheckTransform(h.get(), false, placement == fpInPlace, z, 2 * n, 2 * n, offset, ref.Values("ifft_z", n));
      }
}

TEST(FftDescriptor, RealTransformsMatchNumpyInEveryFormat) {
  const auto& ref = TFftReference::Get();
  for (int n : ref.Lengths())
    for (TFftPackedFormat format : {fpfCCS, fpfPack, fpfPerm})
      for (TFftPlacement placement : {fpInPlace, fpNotInPlace})
        for (size_t offset : {0, 1}) {
          // Offset 1 shifts the arrays by a single float, 4 bytes, which a real array allows and a
          // complex one would split a pair by.
          SCOPED_TRACE("N=" + std::to_string(n) + " " + FormatName(format) +
                       (placement == fpInPlace ? " in place" : " out of place") + " offset " + std::to_string(offset));
          auto h = Make(n, {fdReal, placement, format, 1.0f / n});
          const std::string layout = FormatName(format);
          // fpfCCS stores n/2 + 1 complex values, so n = 8 takes 10 floats and n = 5 takes 6. The
          // other two formats pack the spectrum into n floats.
          const size_t spectrum = format == fpfCCS ? 2 * (n / 2 + 1) : n;
          const bool inPlace = placement == fpInPlace;
          CheckTransform(h.get(), true, inPlace, ref.Floats("x", n), spectrum, spectrum, offset,
                         ref.Values(layout + "_x", n));
          // The output is n samples, but in place the array must still be large enough for the
          // spectrum it starts with.
          CheckTransform(h.get(), false, inPlace, ref.Floats(layout + "_y", n), n, spectrum, offset,
                         ref.Values("irfft_y", n));
        }
}

// Forward then backward with scale 1/N gives the samples back, for long and awkward lengths too.
TEST(FftDescriptor, RoundTripsOfLongTransforms) {
  // 1000 is 2^3 * 5^3 and 4099 is prime, so lengths other than powers of two are covered as well.
  for (int n : {1024, 1000, 4099, 65536, 1 << 20}) {
    std::vector<float> x(2 * n);
    // 1.9 * i * i is evaluated from the left in double. Writing i * i first would overflow int, as
    // i goes up to 2^21 - 1.
    for (int i = 0; i < 2 * n; i++) x[i] = static_cast<float>(std::sin(0.37 * i) + 0.25 * std::cos(1.9 * i * i));
    const std::vector<double> want(x.begin(), x.end());
    for (TConfig c : {TConfig{fdComplex, fpNotInPlace}, TConfig{fdReal, fpNotInPlace, fpfCCS},
                      TConfig{fdReal, fpInPlace, fpfPerm}}) {
      SCOPED_TRACE("N=" + std::to_string(n) + " domain " + std::to_string(c.Domain) + " " + FormatName(c.Format));
      // c is a copy of the list element, so the scale can be set for each length.
      c.BackwardScale = 1.0f / n;
      auto h = Make(n, c);
      const size_t samples = c.Domain == fdComplex ? 2 * n : n;
      // a has no spare room, which is enough in place only because fpfPerm keeps the spectrum in n
      // floats; fpfCCS would need more. The size of spectrum covers both domains.
      std::vector<float> a(x.begin(), x.begin() + samples), spectrum(2 * (n / 2 + 1) + 2 * n), back(samples + 2);
      if (c.Placement == fpInPlace) {
        ASSERT_EQ(FftComputeForward(h.get(), a.data()), fstOK);
        ASSERT_EQ(FftComputeBackward(h.get(), a.data()), fstOK);
        back.assign(a.begin(), a.end());
      } else {
        ASSERT_EQ(FftComputeForward(h.get(), a.data(), spectrum.data()), fstOK);
        ASSERT_EQ(FftComputeBackward(h.get(), spectrum.data(), back.data()), fstOK);
      }
      // Error grows like log N; 1e-5 of the peak holds up to a million points.
      EXPECT_TRUE(Close(back.data(), std::vector<double>(want.begin(), want.begin() + samples), 1.0, 1e-5));
    }
  }
}

// Closed forms: an impulse, a constant, a cosine on a bin, and linearity.
TEST(FftDescriptor, ImpulseDcSineAndLinearity) {
  // 256 is 2^8 and 243 is 3^5, giving one even and one odd length.
  for (int n : {256, 243}) {
    SCOPED_TRACE("N=" + std::to_string(n));
    const double twoPi = 2 * std::numbers::pi;
    auto cplx = Make(n, {fdComplex, fpInPlace});
    // Impulse at sample 3: X[k] = exp(-2 pi i 3 k / N).
    std::vector<float> z(2 * n, 0.0f);
    // Index 6 is the real part of sample 3.
    z[6] = 1.0f;
    ASSERT_EQ(FftComputeForward(cplx.get(), z.data()), fstOK);
    std::vector<double> want(2 * n);
    for (int k = 0; k < n; k++) {
      want[2 * k] = std::cos(twoPi * 3 * k / n);
      want[2 * k + 1] = -std::sin(twoPi * 3 * k / n);
    }
    EXPECT_TRUE(Close(z, want));

    auto real = Make(n, {fdReal, fpNotInPlace, fpfCCS});
    // 258 floats for n = 256 and 244 for n = 243.
    const size_t half = 2 * (n / 2 + 1);
    // Constant 2.5: only X[0] = 2.5 N.
    std::vector<float> x(n, 2.5f), spec(half);
    ASSERT_EQ(FftComputeForward(real.get(), x.data(), spec.data()), fstOK);
    std::vector<double> dc(half, 0.0);
    dc[0] = 2.5 * n;
    EXPECT_TRUE(Close(spec, dc));
    // cos(2 pi 5 n / N): X[5] = N/2, all else 0.
    for (int i = 0; i < n; i++) x[i] = static_cast<float>(std::cos(twoPi * 5 * i / n));
    ASSERT_EQ(FftComputeForward(real.get(), x.data(), spec.data()), fstOK);
    std::vector<double> bin(half, 0.0);
    // Index 10 is the real part of X[5], 128 for n = 256. The other half of the cosine's energy
    // lies in bin N - 5, which the half spectrum does not store.
    bin[10] = n / 2.0;
    EXPECT_TRUE(Close(spec, bin));

    // Linearity in the pack format: F(2a - 3b) = 2 F(a) - 3 F(b).
    auto pack = Make(n, {fdReal, fpNotInPlace, fpfPack});
    std::vector<float> a(n), b(n), mix(n), fa(n), fb(n), fmix(n);
    for (int i = 0; i < n; i++) {
      a[i] = static_cast<float>(std::sin(0.1 * i * i));
      b[i] = static_cast<float>(std::cos(0.7 * i) - 0.5);
      mix[i] = 2 * a[i] - 3 * b[i];
    }
    ASSERT_EQ(FftComputeForward(pack.get(), a.data(), fa.data()), fstOK);
    ASSERT_EQ(FftComputeForward(pack.get(), b.data(), fb.data()), fstOK);
    ASSERT_EQ(FftComputeForward(pack.get(), mix.data(), fmix.data()), fstOK);
    // The expected values come from the computed spectra of a and b, so this checks linearity
    // alone and not the transform itself.
    std::vector<double> lin(n);
    for (int i = 0; i < n; i++) lin[i] = 2.0 * fa[i] - 3.0 * fb[i];
    EXPECT_TRUE(Close(fmix, lin));
  }
}

TEST(FftDescriptor, ForwardScaleAndThreadCount) {
  const int n = 65536;
  std::vector<float> z(2 * n);
  for (int i = 0; i < 2 * n; i++) z[i] = static_cast<float>(std::sin(0.001 * i * i));
  std::vector<float> one(2 * n), four(2 * n);
  auto h1 = Make(n, {fdComplex, fpNotInPlace});
  ASSERT_EQ(FftComputeForward(h1.get(), z.data(), one.data()), fstOK);
  auto h4 = Make(n, {fdComplex, fpNotInPlace, fpfCCS, 1.0f, 4});
  // Make has already committed h4, so the new scale takes effect only through the second commit
  // below.
  ASSERT_EQ(FftSetForwardScale(h4.get(), 0.5f), fstOK);
  ASSERT_EQ(FftCommitDescriptor(h4.get()), fstOK);
  ASSERT_EQ(FftComputeForward(h4.get(), z.data(), four.data()), fstOK);
  // Four threads with a forward scale of 0.5 must give half of what one thread gives unscaled,
  // hence the 0.5 passed to Close.
  EXPECT_TRUE(Close(four, std::vector<double>(one.begin(), one.end()), 0.5));
}

// New descriptors take the default thread count from 2^18 points on and one thread below it;
// an explicit count holds at any length.
TEST(FftDescriptor, DefaultThreadsOnlyForLongTransforms) {
  // Kept so that the last lines can restore it for the tests that follow.
  const int32_t old = FftDefaultThreadCount();
  FftSetDefaultThreadCount(4);
  struct TCase {
    TFftDomain Domain;
    int32_t Length;
    int32_t Threads;
  };
  // 2^18 - 1 and 2^18 lie on either side of the limit. It counts points and not floats: 65536
  // complex points stay on one thread.
  for (const TCase& c : {TCase{fdReal, 1024, 1}, TCase{fdComplex, 65536, 1}, TCase{fdReal, (1 << 18) - 1, 1},
                         TCase{fdComplex, 1 << 18, 4}, TCase{fdReal, 1 << 20, 4}}) {
    TFftDescriptor* h = nullptr;
    ASSERT_EQ(FftCreateDescriptor(h, c.Domain, c.Length), fstOK);
    // Takes ownership before the next ASSERT, so an early return still frees the descriptor.
    TDescriptorPtr owned(h);
    int32_t threads = 0;
    ASSERT_EQ(FftGetThreadCount(h, threads), fstOK);
    EXPECT_EQ(threads, c.Threads) << c.Length;
    ASSERT_EQ(FftSetThreadCount(h, 3), fstOK);
    ASSERT_EQ(FftGetThreadCount(h, threads), fstOK);
    EXPECT_EQ(threads, 3) << c.Length;
  }
  FftSetDefaultThreadCount(old);
  int32_t threads = 0;
  EXPECT_EQ(FftGetThreadCount(nullptr, threads), fstNilHandle);
}

// An aligned call after the commit plans nothing; the first misaligned call plans once.
TEST(FftDescriptor, PlansOnlyAtCommitAndOnceForMisalignedArrays) {
  const int n = 512;
  // Earlier tests have planned too, so only the difference from this value means anything.
  const uint64_t before = FftPlanCount();
  auto h = Make(n, {fdComplex, fpInPlace});
  EXPECT_EQ(FftPlanCount() - before, 2u);  // forward and backward
  TGuardedFloats aligned(2 * n), shifted(2 * n, 2);
  for (int i = 0; i < 10; i++) ASSERT_EQ(FftComputeForward(h.get(), aligned.Data()), fstOK);
  ASSERT_EQ(FftComputeBackward(h.get(), aligned.Data()), fstOK);
  EXPECT_EQ(FftPlanCount() - before, 2u);
  // The first of these calls adds one plan, 2 + 1 = 3, and the other two reuse it.
  for (int i = 0; i < 3; i++) ASSERT_EQ(FftComputeForward(h.get(), shifted.Data()), fstOK);
  EXPECT_EQ(FftPlanCount() - before, 3u);
}

TEST(FftDescriptor, StatusesOfMisuse) {
  TFftDescriptor* h = nullptr;
  EXPECT_EQ(FftCreateDescriptor(h, fdComplex, 0), fstInvalidLength);
  // A failed creation leaves the handle null, so there is nothing to free.
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(FftCreateDescriptor(h, fdReal, -5), fstInvalidLength);
  EXPECT_EQ(FftSetPlacement(nullptr, fpInPlace), fstNilHandle);
  // Handle and array are both null, and the handle is reported first.
  EXPECT_EQ(FftComputeForward(nullptr, static_cast<float*>(nullptr)), fstNilHandle);

  ASSERT_EQ(FftCreateDescriptor(h, fdComplex, 8), fstOK);
  TDescriptorPtr owner(h);
  // 8 complex points are 16 floats.
  std::vector<float> a(16), b(16);
  EXPECT_EQ(FftSetPackedFormat(h, fpfPack), fstInconsistentValue);
  EXPECT_EQ(FftSetBackwardScale(h, INFINITY), fstInvalidValue);
  EXPECT_EQ(FftSetThreadCount(h, 0), fstInvalidValue);
  EXPECT_EQ(FftSetPlacement(h, static_cast<TFftPlacement>(7)), fstInvalidValue);
  EXPECT_EQ(FftComputeForward(h, a.data()), fstNotCommitted);
  // The refused settings above left no trace: the commit succeeds and the descriptor still
  // computes in place.
  ASSERT_EQ(FftCommitDescriptor(h), fstOK);  // in place by default
  EXPECT_EQ(FftComputeForward(h, a.data(), b.data()), fstPlacementMismatch);
  EXPECT_EQ(FftComputeForward(h, static_cast<float*>(nullptr)), fstNilArray);
  EXPECT_EQ(FftComputeForward(h, a.data()), fstOK);
  // A changed value needs a new commit.
  ASSERT_EQ(FftSetPlacement(h, fpNotInPlace), fstOK);
  EXPECT_EQ(FftComputeForward(h, a.data(), b.data()), fstNotCommitted);
  ASSERT_EQ(FftCommitDescriptor(h), fstOK);
  EXPECT_EQ(FftComputeForward(h, a.data(), b.data()), fstOK);
  EXPECT_EQ(FftComputeForward(h, a.data(), a.data()), fstArraysOverlap);
  // The input covers floats 0 to 15 and the output would start at 15. The call has to be refused
  // before it writes, since the output would run past the end of a.
  EXPECT_EQ(FftComputeBackward(h, a.data(), a.data() + 15), fstArraysOverlap);  // one float shared
  EXPECT_EQ(FftComputeForward(h, a.data()), fstPlacementMismatch);

  TFftDescriptor* freed = h;
  // Gives up ownership, so that the explicit free below is not followed by a second one when owner
  // goes out of scope.
  owner.release();
  EXPECT_EQ(FftFreeDescriptor(freed), fstOK);
  EXPECT_EQ(freed, nullptr);
  EXPECT_EQ(FftFreeDescriptor(freed), fstOK);  // nil is accepted
}

TEST(FftDescriptor, EveryStatusHasItsOwnText) {
  std::set<std::string> texts;
  // Relies on the statuses being consecutive from fstOK to fstUnsupported. One added after
  // fstUnsupported would not be checked until this bound is moved.
  for (int32_t s = fstOK; s <= fstUnsupported; s++) {
    const std::string t = FftErrorMessage(s);
    EXPECT_FALSE(t.empty());
    // insert reports false in second when the text is already in the set.
    EXPECT_TRUE(texts.insert(t).second) << "repeated text: " << t;
  }
  EXPECT_EQ(std::string(FftErrorMessage(9999)), "Unknown status");
}

TEST(FftDescriptor, ScrambledOrderRoundTrips) {
  const int n = 64;
  auto h = Make(n, {fdComplex, fpNotInPlace, fpfCCS, 1.0f / n});
  // Make committed with the default order, so the change needs the new commit that follows.
  ASSERT_EQ(FftSetOrdering(h.get(), foBackwardScrambled), fstOK);
  ASSERT_EQ(FftCommitDescriptor(h.get()), fstOK);
  const auto& ref = TFftReference::Get();
  const auto z = ref.Floats("z", n);
  std::vector<float> spec(2 * n), back(2 * n);
  ASSERT_EQ(FftComputeForward(h.get(), z.data(), spec.data()), fstOK);
  ASSERT_EQ(FftComputeBackward(h.get(), spec.data(), back.data()), fstOK);
  // Only the round trip is compared. The order of the values in spec is left open.
  EXPECT_TRUE(Close(back, ref.Values("z", n)));
}

TEST(DCT, OrthonormalForwardAndInverseMatchScipy) {
  const auto& ref = TFftReference::Get();
  for (int n : ref.Lengths())
    for (TDCTKind kind : {dkForward, dkInverse}) {
      SCOPED_TRACE("N=" + std::to_string(n) + (kind == dkForward ? " DCT" : " IDCT"));
      const auto& want = ref.Values(kind == dkForward ? "dct_x" : "idct_x", n);
      TDCTState* s = nullptr;
      ASSERT_EQ(DCTCreate(s, kind, n), fstOK);
      // in is placed at the default offset and out one float further, so the two arrays differ in
      // alignment.
      TGuardedFloats in(ref.Floats("x", n)), out(n, 1);
      ASSERT_EQ(DCTCompute(s, in.Data(), out.Data()), fstOK);
      EXPECT_TRUE(Close(out.Data(), want));
      EXPECT_TRUE(out.GuardsIntact());
      // The in-place call below uses the same array, so its samples have to be unchanged at this
      // point.
      EXPECT_EQ(in.Values(), ref.Floats("x", n));
      ASSERT_EQ(DCTCompute(s, in.Data(), in.Data()), fstOK);  // in place
      EXPECT_TRUE(Close(in.Data(), want));
      // DCTFree also clears the pointer, as the next line checks.
      EXPECT_EQ(DCTFree(s), fstOK);
      EXPECT_EQ(s, nullptr);
    }
  TDCTState* s = nullptr;
  EXPECT_EQ(DCTCreate(s, dkForward, 0), fstInvalidLength);
}

}  // namespace
}  // namespace kalvo
