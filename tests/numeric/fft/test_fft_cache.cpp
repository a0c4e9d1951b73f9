/*
 * Checks the raw-array transforms against stored reference spectra, then the descriptor cache that
 * serves them, then both under many threads. The transform tests use the global cache, while the
 * cache tests borrow and return descriptors by hand on a private instance, so that entry order,
 * plan counts and error texts can be predicted. A borrowed descriptor has to be returned before
 * the cache can be emptied, and most tests depend on that pairing. The threaded tests count
 * failures in atomics and assert once the workers have joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "numeric/Kalvo.h"
#include "numeric/fft/FftCache.h"
#include "tests/support/FftFixture.h"

namespace kalvo {
namespace {

using testing::Close;
using testing::TFftReference;
using testing::TGuardedFloats;

// Views the floats as interleaved pairs, so complex element k is floats 2k and 2k+1 and a buffer
// for n complex values needs 2n floats.
TCplx* Cplx(TGuardedFloats& b) { return reinterpret_cast<TCplx*>(b.Data()); }

// Returns a fixed text when nothing is thrown, so a missing error shows up as a readable string
// mismatch. Only the library's Exception is caught; another type passes through and fails the
// test.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no exception";
}

// The result is also the key prefix of the reference data, as in "ccs_x" or "pack_y", so these
// spellings must match the reference names.
const char* FormatName(TFFTStorageFormat f) { return f == fsfCCS ? "ccs" : f == fsfPack ? "pack" : "perm"; }

// Transforms through the global cache, which each test starts and leaves empty.
class FftTransforms : public ::testing::Test {
protected:
  void SetUp() override { FreeDFTIDescriptorCache(); }
  // Freeing is refused with an exception while a descriptor is lent, so a test that forgets to
  // return one fails here.
  void TearDown() override { FreeDFTIDescriptorCache(); }
};

// Every transform of raw arrays against NumPy and SciPy, with sentinels around every output.
TEST_F(FftTransforms, ComplexForwardAndInverseMatchNumpy) {
  const auto& ref = TFftReference::Get();
  for (int n : ref.Lengths()) {
    SCOPED_TRACE("N=" + std::to_string(n));
    const auto z = ref.Floats("z", n);
    // One src feeds all three out-of-place calls, so a call that wrote to its input would spoil
    // the later results as well as the final comparison.
    TGuardedFloats inPlace(z), src(z), dst(2 * n), inv(2 * n), unscaled(2 * n);
    FFTCplx(Cplx(inPlace), n, false, "TVec.FFT: ");
    EXPECT_TRUE(Close(inPlace.Data(), ref.Values("fft_z", n)));
    FFTCplx(Cplx(src), Cplx(dst), n, false, "TVec.FFT: ");
    EXPECT_TRUE(Close(dst.Data(), ref.Values("fft_z", n)));
    IFFTCplx(Cplx(src), Cplx(inv), n, false, false, "TVec.IFFT: ");
    EXPECT_TRUE(Close(inv.Data(), ref.Values("ifft_z", n)));
    IFFTCplx(Cplx(src), Cplx(unscaled), n, true, false, "TVec.IFFT: ");
    // The last argument scales the expected values: without the 1/N factor the inverse is n times
    // the NumPy result, for example 8 times at N = 8.
    EXPECT_TRUE(Close(unscaled.Data(), ref.Values("ifft_z", n), n));
    EXPECT_EQ(src.Values(), z);
    for (auto* b : {&inPlace, &src, &dst, &inv, &unscaled}) EXPECT_TRUE(b->GuardsIntact());
  }
}

// The conjugate-extended spectrum of real samples is the full NumPy spectrum: element N - k is
// the conjugate of element k (N = 7 and 8 among the lengths).
TEST_F(FftTransforms, RealConjExtendGivesTheFullSpectrum) {
  const auto& ref = TFftReference::Get();
  for (int n : ref.Lengths()) {
    SCOPED_TRACE("N=" + std::to_string(n));
    const auto x = ref.Floats("x", n);
    std::vector<float> start(x);
    // In place, the n samples occupy the first half of the array and the n complex results need
    // all 2n floats.
    start.resize(2 * n, 0.0f);
    TGuardedFloats inPlace(start), src(x), dst(2 * n, 2);
    FFTRealConjExtend(inPlace.Data(), n, "TVec.FFT: ");
    EXPECT_TRUE(Close(inPlace.Data(), ref.Values("fft_x", n)));
    FFTRealConjExtend(src.Data(), Cplx(dst), n, "TVec.FFT: ");
    EXPECT_TRUE(Close(dst.Data(), ref.Values("fft_x", n)));
    EXPECT_EQ(src.Values(), x);
    for (auto* b : {&inPlace, &src, &dst}) EXPECT_TRUE(b->GuardsIntact());
  }
}

TEST_F(FftTransforms, RealToAndFromEveryStorageFormatMatchNumpy) {
  const auto& ref = TFftReference::Get();
  for (int n : ref.Lengths())
    for (TFFTStorageFormat format : {fsfCCS, fsfPack, fsfPerm}) {
      const std::string layout = FormatName(format);
      SCOPED_TRACE("N=" + std::to_string(n) + " " + layout);
      // CCS stores n/2 + 1 complex values, which is 8 floats for n = 7 and 10 for n = 8; pack and
      // perm fit the spectrum into n floats.
      const size_t spectrum = format == fsfCCS ? 2 * (n / 2 + 1) : n;
      const auto x = ref.Floats("x", n);
      std::vector<float> start(x);
      start.resize(spectrum, 0.0f);
      TGuardedFloats inPlace(start), src(x), dst(spectrum, 1);
      FFTFromReal(inPlace.Data(), n, format, false, "TVec.FFT: ");
      EXPECT_TRUE(Close(inPlace.Data(), ref.Values(layout + "_x", n)));
      FFTFromReal(src.Data(), dst.Data(), n, format, false, "TVec.FFT: ");
      EXPECT_TRUE(Close(dst.Data(), ref.Values(layout + "_x", n)));

      // The three layouts of y are checked against the same "irfft_y" values, so they must
      // describe one spectrum in different orders.
      const auto y = ref.Floats(layout + "_y", n);
      TGuardedFloats spec(y), back(n), unscaled(n, 1);
      IFFTToReal(spec.Data(), back.Data(), n, format, false, false, "TVec.IFFTToReal: ");
      EXPECT_TRUE(Close(back.Data(), ref.Values("irfft_y", n)));
      IFFTToReal(spec.Data(), unscaled.Data(), n, format, true, false, "TVec.IFFTToReal: ");
      EXPECT_TRUE(Close(unscaled.Data(), ref.Values("irfft_y", n), n));
      // Both inverses read the same spec, so using the spectrum as scratch space would break the
      // unscaled call too.
      EXPECT_EQ(spec.Values(), y) << "spectrum changed";
      for (auto* b : {&inPlace, &src, &dst, &spec, &back, &unscaled}) EXPECT_TRUE(b->GuardsIntact());
    }
}

TEST_F(FftTransforms, InverseOfRealSourceAndCosineTransforms) {
  const auto& ref = TFftReference::Get();
  for (int n : ref.Lengths()) {
    SCOPED_TRACE("N=" + std::to_string(n));
    const auto x = ref.Floats("x", n);
    TGuardedFloats src(x), dst(2 * n), dct(n), idct(n);
    IFFTRealToCplx(src.Data(), Cplx(dst), n, false, false, "TVec.IFFT: ");
    EXPECT_TRUE(Close(dst.Data(), ref.Values("ifft_x", n)));
    DCTForward(src.Data(), dct.Data(), n, "TVec.DCT: ");
    EXPECT_TRUE(Close(dct.Data(), ref.Values("dct_x", n)));
    DCTInverse(src.Data(), idct.Data(), n, "TVec.IDCT: ");
    EXPECT_TRUE(Close(idct.Data(), ref.Values("idct_x", n)));
    for (auto* b : {&src, &dst, &dct, &idct}) EXPECT_TRUE(b->GuardsIntact());
  }
}

TEST_F(FftTransforms, RoundTripsAndLengthZero) {
  // Length 0 touches nothing and takes no descriptor.
  TGuardedFloats none(0);
  FFTCplx(Cplx(none), 0, false, "");
  // Source and destination are the same pointer here, which must not be reported as an overlap
  // when there is nothing to transform.
  FFTFromReal(none.Data(), none.Data(), 0, fsfPack, false, "");
  IFFTToReal(none.Data(), none.Data(), 0, fsfCCS, false, false, "");
  DCTForward(none.Data(), none.Data(), 0, "");
  EXPECT_TRUE(none.GuardsIntact());
  EXPECT_TRUE(GetDFTIDescriptorCache().Entries().empty());

  const int n = 4099;  // prime
  std::vector<float> x(2 * n);
  // The product is evaluated from the left in double, so i * i is never formed as an int.
  for (int i = 0; i < 2 * n; i++) x[i] = static_cast<float>(std::sin(0.01 * i * i));
  const std::vector<double> want(x.begin(), x.end());
  std::vector<float> spec(2 * n), back(2 * n);
  FFTCplx(reinterpret_cast<TCplx*>(x.data()), reinterpret_cast<TCplx*>(spec.data()), n, false, "");
  IFFTCplx(reinterpret_cast<TCplx*>(spec.data()), reinterpret_cast<TCplx*>(back.data()), n, false, false, "");
  EXPECT_TRUE(Close(back, want));
  // Reads spec a second time, so it also relies on the first inverse having left its source
  // unchanged.
  IFFTCplx(reinterpret_cast<TCplx*>(spec.data()), reinterpret_cast<TCplx*>(back.data()), n, true, false, "");
  EXPECT_TRUE(Close(back, want, n));
  DCTForward(x.data(), spec.data(), n, "");
  DCTInverse(spec.data(), back.data(), n, "");
  // The cosine pair treats the first n floats as real samples and writes only n, so the comparison
  // stops there; the rest of back still holds the unscaled inverse.
  EXPECT_TRUE(Close(back.data(), std::vector<double>(want.begin(), want.begin() + n)));
}

TEST_F(FftTransforms, FailedComputationRaisesWithPrefixAndReturnsTheDescriptor) {
  std::vector<float> a(64);
  auto* z = reinterpret_cast<TCplx*>(a.data());
  // Input covers complex elements 0 to 15 and output 1 to 16, so they share 15 elements while both
  // stay inside the 32 that the buffer holds.
  EXPECT_EQ(MessageOf([&] { FFTCplx(z, z + 1, 16, false, "TVec.FFT: "); }),
            "TVec.FFT: Input and output arrays of an out-of-place transform overlap");
  EXPECT_EQ(MessageOf([&] { IFFTToReal(a.data(), a.data() + 4, 16, fsfPerm, false, false, "TVec.IFFTToReal: "); }),
            "TVec.IFFTToReal: Input and output arrays of an out-of-place transform overlap");
  for (const auto& e : GetDFTIDescriptorCache().Entries()) EXPECT_FALSE(e.InUse);
  // The complex and the real transform need different descriptors, and a failed computation leaves
  // its entry cached for reuse.
  EXPECT_EQ(GetDFTIDescriptorCache().Entries().size(), 2u);
}

// The cache itself, on its own instance.
class DescriptorCache : public ::testing::Test {
protected:
  TFftDescriptor* Take(int32_t N, uint16_t Flags) { return Cache.GetDescriptor(N, Flags); }
  // Borrows and returns at once. The pointer then serves to compare identity or query settings,
  // and it stays meaningful only until the entry is rebuilt or removed.
  TFftDescriptor* Use(int32_t N, uint16_t Flags) {
    TFftDescriptor* h = Cache.GetDescriptor(N, Flags);
    Cache.RemoveDscr(h);
    return h;
  }
  std::vector<int32_t> Lengths() {
    std::vector<int32_t> result;
    for (const auto& e : Cache.Entries()) result.push_back(e.N1);
    return result;
  }
  TDFTIDescriptorCache Cache;
};

TEST_F(DescriptorCache, MostRecentlyUsedFirstAndHitsReuseTheDescriptor) {
  TFftDescriptor* h8 = Use(8, 0x06);
  Use(16, 0x06);
  Use(32, 0x06);
  EXPECT_EQ(Lengths(), (std::vector<int32_t>{32, 16, 8}));
  const uint64_t plans = FftPlanCount();
  // Length 8 is last in the list at this point; the hit moves it to the front, turning 32, 16, 8
  // into 8, 32, 16.
  EXPECT_EQ(Use(8, 0x06), h8);
  EXPECT_EQ(FftPlanCount(), plans) << "a hit must not plan";
  EXPECT_EQ(Lengths(), (std::vector<int32_t>{8, 32, 16}));
  Use(16, 0x06);
  EXPECT_EQ(Lengths(), (std::vector<int32_t>{16, 8, 32}));
}

// The controller's thread count reaches the cache's long transforms only.
TEST_F(DescriptorCache, ThreadsOnlyForLongTransforms) {
  TKalvoController& c = *KalvoController;
  const int32_t old = c.GetThreadCount();
  // The controller is shared by the whole process, so the old count is put back before the results
  // are checked. This cache starts empty, so both descriptors are made while the count is 4.
  c.SetThreadCount(4);
  int32_t shortThreads = 0, longThreads = 0;
  EXPECT_EQ(FftGetThreadCount(Use(4096, 0x06), shortThreads), fstOK);
  EXPECT_EQ(FftGetThreadCount(Use(1 << 18, 0x06), longThreads), fstOK);
  c.SetThreadCount(old);
  EXPECT_EQ(shortThreads, 1);
  EXPECT_EQ(longThreads, 4);
}

TEST_F(DescriptorCache, KeepsFifteenAndRebuildsTheLeastRecentlyUsed) {
  // The sixteenth length finds fifteen entries, so the oldest one, length 1, gives up its place.
  for (int32_t n = 1; n <= 16; n++) Use(n, 0x04);
  auto lengths = Lengths();
  ASSERT_EQ(lengths.size(), 15u);
  EXPECT_EQ(lengths.front(), 16);
  EXPECT_EQ(lengths.back(), 2);  // length 1 was rebuilt for length 16
  uint64_t plans = FftPlanCount();
  Use(9, 0x04);
  EXPECT_EQ(FftPlanCount(), plans);
  Use(1, 0x04);
  // Requires only that the count rises, not by how much, so it does not depend on how many plans
  // one build counts.
  EXPECT_GT(FftPlanCount(), plans);
  lengths = Lengths();
  EXPECT_EQ(lengths.size(), 15u);
  EXPECT_EQ(lengths.front(), 1);
  EXPECT_EQ(lengths.back(), 3);  // length 2 made room
}

TEST_F(DescriptorCache, ForwardAndBackwardShareOneDescriptorUnlessScrambled) {
  TFftDescriptor* fwd = Use(64, 0x04);
  // The keys differ only in bit 0x20, the direction, which the cache ignores unless 0x40 is also
  // set, as the 0x44 and 0x64 pair below shows.
  EXPECT_EQ(Use(64, 0x24), fwd);        // IFFT(Vec) and FFT(Vec)
  TFftDescriptor* inPlace = Use(64, 0x06);
  EXPECT_EQ(Use(64, 0x26), inPlace);    // IFFT of a real source and FFT in place
  EXPECT_EQ(Use(64, 0x25), Use(64, 0x05));  // IFFTToReal and FFTFromReal(Vec)
  TFftDescriptor* scrambledFwd = Use(64, 0x44);
  EXPECT_NE(Use(64, 0x64), scrambledFwd);
  EXPECT_NE(Use(64, 0x85), Use(64, 0x105));  // pack and perm differ
  // The seven are 0x04, 0x06, 0x05, 0x44, 0x64, 0x85 and 0x105; the backward requests 0x24, 0x26
  // and 0x25 add none.
  EXPECT_EQ(Cache.Entries().size(), 7u);
}

// A lent descriptor is lent to one transform only: the same key gets another one, and a lent last
// entry is never rebuilt (the list then grows past the limit).
TEST_F(DescriptorCache, LentDescriptorsAreNeverSharedNorRebuilt) {
  TFftDescriptor* first = Take(128, 0x06);
  TFftDescriptor* second = Take(128, 0x06);
  EXPECT_NE(first, second);
  Cache.RemoveDscr(first);
  Cache.RemoveDscr(second);

  std::vector<TFftDescriptor*> lent;
  // Two free entries of length 128 remain from above. Lengths 1 to 13 fill the list to fifteen,
  // then 14 and 15 rebuild those two, so all fifteen are lent when length 100 arrives and a
  // sixteenth entry is the only way out.
  for (int32_t n = 1; n <= 15; n++) lent.push_back(Take(n, 0x04));
  Take(100, 0x04);
  EXPECT_EQ(Cache.Entries().size(), 16u);
  for (auto* h : lent) Cache.RemoveDscr(h);
}

TEST_F(DescriptorCache, ErrorsInTheSystemsWords) {
  TFftDescriptor* stranger = nullptr;
  ASSERT_EQ(FftCreateDescriptor(stranger, fdComplex, 4), fstOK);
  EXPECT_EQ(MessageOf([&] { Cache.RemoveDscr(stranger); }), "TDFTIDescriptorCache.RemoveDscr; Descriptor was not found");
  // The cache refuses a descriptor it did not make and does not free it, so the test still owns
  // it.
  FftFreeDescriptor(stranger);

  // The message names FindOrCreateDscr although GetDescriptor was called, because the build
  // happens there; the library's own text follows the prefix.
  EXPECT_EQ(MessageOf([&] { Take(-3, 0x04); }),
            "TDFTIDescriptorCache.FindOrCreateDscr: Can't create descriptor: "
            "Invalid transform length: the length must be at least 1");
  EXPECT_EQ(MessageOf([&] {
              // FindOrCreateDscr is called here with the lock already held by the caller. The
              // handler releases it before rethrowing, otherwise the expected exception would
              // leave the cache locked for the rest of the test.
              Cache.Lock();
              try {
                Cache.FindOrCreateDscr(4, 8, 0x0C);
              } catch (...) {
                Cache.Unlock();
                throw;
              }
              Cache.Unlock();
            }),
            "TDFTIDescriptorCache.FindOrCreateDscr: Can't create descriptor: "
            "Multiple and multidimensional transforms are not supported");
  EXPECT_TRUE(Cache.Entries().empty()) << "a failed build leaves no entry";

  TFftDescriptor* h = Take(8, 0x06);
  EXPECT_EQ(MessageOf([&] { Cache.RemoveChain(); }),
            "TDFTIDescriptorCache.RemoveChain: Descriptor is used by other thread!");
  // A refused RemoveChain must leave the entry in place, so the descriptor can still be returned
  // and the second attempt succeeds.
  EXPECT_EQ(Cache.Entries().size(), 1u);
  Cache.RemoveDscr(h);
  Cache.RemoveChain();
  EXPECT_TRUE(Cache.Entries().empty());
}

TEST_F(FftTransforms, FreeRefusedWhileLentAndRecreatedAfterwards) {
  TDFTIDescriptorCache& cache = GetDFTIDescriptorCache();
  TFftDescriptor* h = cache.GetDescriptor(32, 0x04);
  EXPECT_EQ(MessageOf([] { FreeDFTIDescriptorCache(); }),
            "TDFTIDescriptorCache.RemoveChain: Descriptor is used by other thread!");
  EXPECT_EQ(&GetDFTIDescriptorCache(), &cache);
  cache.RemoveDscr(h);
  FreeDFTIDescriptorCache();
  std::vector<float> z(64, 1.0f);
  FFTCplx(reinterpret_cast<TCplx*>(z.data()), 32, false, "TVec.FFT: ");
  // All 32 complex values are 1 + i, so the real part of the DC term is exactly 32.
  EXPECT_EQ(z[0], 32.0f);
  // The earlier descriptor was for an out-of-place key and this transform is in place, so a
  // surviving old entry would make the size 2.
  EXPECT_EQ(GetDFTIDescriptorCache().Entries().size(), 1u);
}

// Many threads transforming at once through the global cache, over more lengths than it keeps, so
// that descriptors are lent, returned and rebuilt concurrently; every result must be right.
TEST_F(FftTransforms, ConcurrentTransformsGetCorrectResults) {
  constexpr int kThreads = 8, kRounds = 60;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([t, &failures] {
      for (int r = 0; r < kRounds; r++) {
        // Lengths run from 16 to 35. Since 3 and 20 share no factor, each thread meets all twenty
        // in any 20 consecutive rounds, and over 60 rounds it pairs every length with every value
        // of r % 3 once.
        const int32_t n = 16 + (t * 7 + r * 3) % 20;  // 20 lengths
        const auto format = static_cast<TFFTStorageFormat>(r % 3);
        // The largest layout, CCS, needs at most n + 2 floats, so spec is big enough for each
        // format.
        std::vector<float> x(n), spec(2 * n + 2), back(n);
        for (int i = 0; i < n; i++) x[i] = static_cast<float>(std::sin(0.3 * i + t) + r);
        FFTFromReal(x.data(), spec.data(), n, format, false, "TVec.FFT: ");
        // DC term: sum of the samples, the first float in every format.
        double sum = 0;
        for (float v : x) sum += v;
        // The relative part covers sums that grow with r, and the absolute part covers round 0,
        // where the sines may nearly cancel.
        if (std::fabs(spec[0] - sum) > 1e-4 * std::fabs(sum) + 1e-4) failures++;
        IFFTToReal(spec.data(), back.data(), n, format, false, false, "TVec.IFFTToReal: ");
        // The tolerance grows with r because the samples are shifted by r; stopping at the first
        // bad sample counts a wrong inverse once.
        for (int i = 0; i < n; i++)
          if (std::fabs(back[i] - x[i]) > 1e-4 * (1 + r)) {
            failures++;
            break;
          }
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  const auto entries = GetDFTIDescriptorCache().Entries();
  // A lower bound, because the list may pass fifteen when its last entry is lent at the moment a
  // new length is needed.
  EXPECT_GE(entries.size(), 15u);
  for (const auto& e : entries) EXPECT_FALSE(e.InUse);
}

// Threads lend again, without the lock, the descriptors they used last. Eight threads transform
// one length through descriptors with a scratch block (packed spectra, out-of-place inverse)
// while others push that length's entries out of the cache (twenty more lengths) and empty it
// (FreeDFTIDescriptorCache, refused while anything is lent): a descriptor lent twice at once
// fails its transform or mixes two threads' scratch, and one freed under a thread is a use after
// free for the address sanitizer. Every result must equal the one-thread result.
TEST_F(FftTransforms, ThreadsNeverShareOrOutliveADescriptor) {
  constexpr int kThreads = 8, kRounds = 300, kN = 256;
  // Each thread gets its own frequency and offset, so data leaking from another thread changes the
  // result visibly.
  auto input = [](int T) {
    std::vector<float> x(kN);
    for (int i = 0; i < kN; i++) x[i] = static_cast<float>(std::sin(0.05 * i * (T + 1)) + 0.1 * T);
    return x;
  };
  auto run = [](const std::vector<float>& X, std::vector<float>& Spec, std::vector<float>& Back) {
    FFTFromReal(X.data(), Spec.data(), kN, fsfPack, false, "TVec.FFT: ");
    IFFTToReal(Spec.data(), Back.data(), kN, fsfPack, false, false, "TVec.IFFTToReal: ");
  };
  std::vector<std::vector<float>> wantSpec(kThreads, std::vector<float>(kN)), wantBack = wantSpec;
  // The expected results are computed before any worker starts, with nothing competing for
  // descriptors.
  for (int t = 0; t < kThreads; t++) run(input(t), wantSpec[t], wantBack[t]);
  auto differs = [](const std::vector<float>& A, const std::vector<float>& B) {
    for (size_t i = 0; i < A.size(); i++)
      if (std::fabs(A[i] - B[i]) > 1e-4f * (1 + std::fabs(B[i]))) return true;
    return false;
  };

  // running tells the freeing thread when to stop: it starts at the number of workers, and each
  // worker lowers it once.
  std::atomic<int> failures{0}, running{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([&, t] {
      const auto x = input(t);
      // other is only a load generator: its result is never checked, and its lengths of 8 to 27
      // never coincide with kN.
      std::vector<float> spec(kN), back(kN), other(64);
      for (int r = 0; r < kRounds; r++) {
        // Catching inside the loop turns an error into a counted failure and lets the worker reach
        // the decrement of running. An exception escaping the thread would end the whole program.
        try {
          run(x, spec, back);
          if (differs(spec, wantSpec[t]) || differs(back, wantBack[t])) failures++;
          // Threads 0 and 1 also use twenty other lengths, crowding the hot entries out.
          if (t < 2) FFTFromReal(other.data(), 8 + (r + 7 * t) % 20, fsfPerm, false, "TVec.FFT: ");
        } catch (const std::exception&) {
          failures++;
        }
      }
      running--;
    });
  std::thread freer([&] {
    while (running > 0) {
      try {
        FreeDFTIDescriptorCache();
      } catch (const Exception&) {
        // Refused while a descriptor is lent: the usual case here.
      }
      std::this_thread::yield();
    }
  });
  for (auto& th : threads) th.join();
  freer.join();
  EXPECT_EQ(failures.load(), 0);
  // A descriptor that a thread keeps for quick reuse must not count as lent between transforms, so
  // no entry may be marked once all the threads are done.
  for (const auto& e : GetDFTIDescriptorCache().Entries()) EXPECT_FALSE(e.InUse);
}

}  // namespace
}  // namespace kalvo
