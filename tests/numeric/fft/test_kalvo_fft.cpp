// Fourier and cosine transforms of vectors against NumPy and SciPy (tests/data/fft_reference.txt,
// made by make_fft.py): every length kind and storage format, in place and out of place, sizes
// and flags of the results, views at unaligned starts, round trips, descriptor keys and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/support/FftFixture.h"

namespace kalvo {
namespace {

using testing::Close;
using testing::MessageOf;
using testing::TFftReference;

const char* FormatName(TFFTStorageFormat f) { return f == fsfCCS ? "ccs" : f == fsfPack ? "pack" : "perm"; }

// Vector of the given floats (complex: interleaved pairs).
void Load(TVec& V, const std::vector<float>& Floats, bool Complex) {
  V.Size(static_cast<int32_t>(Complex ? Floats.size() / 2 : Floats.size()), Complex);
  std::copy(Floats.begin(), Floats.end(), V.Values());
}

std::vector<float> FloatsOf(const TVec& V) {
  return std::vector<float>(V.Values(), V.Values() + (V.Complex() ? 2 : 1) * V.Length());
}

std::vector<double> Doubles(const std::vector<float>& F) { return std::vector<double>(F.begin(), F.end()); }

// Each test starts from an empty descriptor cache and leaves none lent.
class KalvoFFT : public testing::KalvoCacheTest {
protected:
  void SetUp() override {
    testing::KalvoCacheTest::SetUp();
    FreeDFTIDescriptorCache();
  }
  void TearDown() override {
    for (const auto& e : GetDFTIDescriptorCache().Entries()) EXPECT_FALSE(e.InUse);
    FreeDFTIDescriptorCache();
    testing::KalvoCacheTest::TearDown();
  }
};

TEST_F(KalvoFFT, ComplexTransformsMatchNumpy) {
  const auto& ref = TFftReference::Get();
  for (int n : ref.Lengths()) {
    SCOPED_TRACE("N=" + std::to_string(n));
    TVec z, y, w, inPlace;
    Load(z, ref.Floats("z", n), true);
    y.FFT(z);
    EXPECT_TRUE(y.Complex() && y.Length() == n);
    EXPECT_TRUE(Close(FloatsOf(y), ref.Values("fft_z", n)));
    Load(inPlace, ref.Floats("z", n), true);
    inPlace.FFT();
    EXPECT_TRUE(Close(FloatsOf(inPlace), ref.Values("fft_z", n)));
    w.IFFT(z);
    EXPECT_TRUE(w.Complex() && w.Length() == n);
    EXPECT_TRUE(Close(FloatsOf(w), ref.Values("ifft_z", n)));
    w.IFFT(z, true);
    EXPECT_TRUE(Close(FloatsOf(w), ref.Values("ifft_z", n), n));
    w.IFFT(y);  // round trip
    EXPECT_TRUE(Close(FloatsOf(w), Doubles(ref.Floats("z", n))));
    EXPECT_EQ(FloatsOf(z), ref.Floats("z", n)) << "source changed";
  }
}

TEST_F(KalvoFFT, RealTransformsMatchNumpy) {
  const auto& ref = TFftReference::Get();
  for (int n : ref.Lengths()) {
    SCOPED_TRACE("N=" + std::to_string(n));
    const auto xf = ref.Floats("x", n);
    TVec x, y, inPlace;
    Load(x, xf, false);
    // The full spectrum by conjugate extension, out of place and in place.
    y.SetFFTScrambled(true);  // cleared: the extended transform is never scrambled
    y.FFT(x, true);
    EXPECT_TRUE(y.Complex() && y.Length() == n && !y.FFTScrambled());
    EXPECT_TRUE(Close(FloatsOf(y), ref.Values("fft_x", n)));
    Load(inPlace, xf, false);
    inPlace.FFT(true);
    EXPECT_TRUE(inPlace.Complex() && inPlace.Length() == n);
    EXPECT_TRUE(Close(FloatsOf(inPlace), ref.Values("fft_x", n)));
    // A real source of IFFT is taken with zero imaginary parts.
    y.IFFT(x);
    EXPECT_TRUE(y.Complex() && y.Length() == n);
    EXPECT_TRUE(Close(FloatsOf(y), ref.Values("ifft_x", n)));
    // Cosine transforms and their round trip.
    y.DCT(x);
    EXPECT_TRUE(!y.Complex() && y.Length() == n);
    EXPECT_TRUE(Close(FloatsOf(y), ref.Values("dct_x", n)));
    inPlace.IDCT(y);
    EXPECT_TRUE(Close(FloatsOf(inPlace), Doubles(xf)));
    y.IDCT(x);
    EXPECT_TRUE(Close(FloatsOf(y), ref.Values("idct_x", n)));
    EXPECT_EQ(FloatsOf(x), xf) << "source changed";
  }
}

TEST_F(KalvoFFT, RealSpectraInEveryStorageFormatMatchNumpy) {
  const auto& ref = TFftReference::Get();
  for (int n : ref.Lengths())
    for (TFFTStorageFormat format : {fsfCCS, fsfPack, fsfPerm}) {
      const std::string layout = FormatName(format);
      SCOPED_TRACE("N=" + std::to_string(n) + " " + layout);
      const bool ccs = format == fsfCCS;
      const auto xf = ref.Floats("x", n);
      TVec x, spec, back, inPlace, viaFFT;
      Load(x, xf, false);
      for (TVec* v : {&spec, &back, &inPlace, &viaFFT}) v->SetFFTStorageFormat(format);

      spec.FFTFromReal(x);
      EXPECT_EQ(spec.Complex(), ccs);
      EXPECT_EQ(spec.Length(), ccs ? n / 2 + 1 : n);
      if (ccs) {
        EXPECT_EQ(spec.RealFFTOddLength(), n % 2 == 1);
      }
      EXPECT_TRUE(Close(FloatsOf(spec), ref.Values(layout + "_x", n)));
      viaFFT.FFT(x);  // a real source without conjugate extension
      EXPECT_TRUE(Close(FloatsOf(viaFFT), ref.Values(layout + "_x", n)));

      // In place the CCS vector holds the samples plus the floats the half spectrum needs.
      std::vector<float> start(xf);
      if (ccs) start.resize(n % 2 ? n + 1 : n + 2, 0.0f);
      Load(inPlace, start, false);
      inPlace.SetRealFFTOddLength(n % 2 == 1);
      inPlace.FFTFromReal();
      EXPECT_EQ(inPlace.Complex(), ccs);
      EXPECT_TRUE(Close(FloatsOf(inPlace), ref.Values(layout + "_x", n)));

      back.IFFTToReal(spec);  // round trip
      EXPECT_TRUE(!back.Complex() && back.Length() == n);
      EXPECT_TRUE(Close(FloatsOf(back), Doubles(xf)));

      TVec y;
      Load(y, ref.Floats(layout + "_y", n), ccs);
      y.SetRealFFTOddLength(n % 2 == 1);
      back.IFFTToReal(y);
      EXPECT_EQ(back.Length(), n);
      EXPECT_TRUE(Close(FloatsOf(back), ref.Values("irfft_y", n)));
      back.IFFTToReal(y, true);
      EXPECT_TRUE(Close(FloatsOf(back), ref.Values("irfft_y", n), n));
    }
}

// In-place transforms of views that start anywhere in a larger vector: the plans for unaligned
// arrays give the same values, and nothing outside the view is written (the packed layouts are
// easy to overrun by one).
TEST_F(KalvoFFT, ViewsAtUnalignedStartsKeepTheirNeighbours) {
  const auto& ref = TFftReference::Get();
  constexpr float sentinel = -7.25e29f;
  for (int n : {7, 8, 16, 17, 97})
    for (int offset : {1, 3}) {
      SCOPED_TRACE("N=" + std::to_string(n) + " offset " + std::to_string(offset));
      TVec store, view, y;
      auto check = [&](const char* what, int floats, const std::vector<double>& want) {
        EXPECT_TRUE(Close(FloatsOf(view), want)) << what;
        for (int i = 0; i < store.Length(); i++)
          if (i < offset || i >= offset + floats) {
            ASSERT_EQ(store.Values()[i], sentinel) << what << " float " << i;
          }
      };
      const auto xf = ref.Floats("x", n);
      for (TFFTStorageFormat format : {fsfPack, fsfPerm, fsfCCS}) {
        const int floats = format == fsfCCS ? 2 * (n / 2 + 1) : n;
        store.Size(floats + 2 * offset + 8);
        std::fill_n(store.Values(), store.Length(), sentinel);
        std::copy(xf.begin(), xf.end(), store.Values() + offset);
        view.SetSubRange(store, offset, floats);
        view.SetFFTStorageFormat(format);
        view.SetRealFFTOddLength(n % 2 == 1);
        view.FFTFromReal();
        check(FormatName(format), floats, ref.Values(std::string(FormatName(format)) + "_x", n));
        view.SetFullRange();
      }
      // Complex values at an odd float offset, and an unaligned view as source.
      const auto zf = ref.Floats("z", n);
      store.Size(2 * n + 2 * offset + 8);
      std::fill_n(store.Values(), store.Length(), sentinel);
      std::copy(zf.begin(), zf.end(), store.Values() + offset);
      view.SetSubRange(store, offset, 2 * n);
      view.SetComplex(true);
      y.FFT(view);
      EXPECT_TRUE(Close(FloatsOf(y), ref.Values("fft_z", n)));
      view.FFT();
      check("complex", 2 * n, ref.Values("fft_z", n));
      view.SetFullRange();
    }
}

TEST_F(KalvoFFT, EdgeCases) {
  TVec v, y;
  v.FFT();  // empty: becomes complex and calls nothing
  EXPECT_TRUE(v.Complex() && v.Length() == 0);
  v.Size(0);
  v.FFT(true);
  EXPECT_TRUE(v.Complex() && v.Length() == 0);
  v.Size(0);
  y.FFTFromReal(v);
  EXPECT_TRUE(y.Complex() && y.Length() == 0);
  v.Size(0, true);
  y.IFFTToReal(v);
  EXPECT_TRUE(!y.Complex() && y.Length() == 0);
  EXPECT_TRUE(GetDFTIDescriptorCache().Entries().empty());

  // Conjugate extension of Length 8 and 7: element N - k is the conjugate of element k.
  for (int n : {8, 7}) {
    v.Size(n);
    for (int i = 0; i < n; i++) v.Values()[i] = static_cast<float>(i * i % 5) - 1.5f;
    v.FFT(true);
    for (int k = 1; k <= 3; k++) {
      EXPECT_EQ(v.CValues()[n - k].Re, v.CValues()[k].Re);
      EXPECT_EQ(v.CValues()[n - k].Im, -v.CValues()[k].Im);
    }
    if (n == 8) {
      EXPECT_EQ(v.CValues()[4].Im, 0.0f);
    }
  }

  // In place with CCS: Length 10 treats 8 samples, or 9 with RealFFTOddLength; 5 values either way.
  // A constant 1 has the spectrum N at DC and nothing elsewhere.
  for (bool odd : {false, true}) {
    v.Size(10);
    std::fill_n(v.Values(), 10, 1.0f);
    v.SetRealFFTOddLength(odd);
    v.FFTFromReal();
    EXPECT_EQ(v.Length(), 5);
    EXPECT_EQ(v.CValues()[0].Re, odd ? 9.0f : 8.0f);
    EXPECT_NEAR(std::abs(v.CValues()[1].Re) + std::abs(v.CValues()[1].Im), 0.0, 1e-6);
  }
  // Length 2 with CCS holds no sample: its single value is the empty sum 0.
  v.SetRealFFTOddLength(false);
  v.Size(2);
  v.Values()[0] = v.Values()[1] = 3;
  v.FFTFromReal();
  EXPECT_TRUE(v.Complex() && v.Length() == 1 && v.CValues()[0].Re == 0 && v.CValues()[0].Im == 0);

  // Out of place: 9 samples give 5 values and the odd-length flag; back to 9. 8 give 5, back 8.
  for (int n : {9, 8}) {
    TVec x, back;
    x.Size(n);
    for (int i = 0; i < n; i++) x.Values()[i] = static_cast<float>(i) - 2;
    y.FFTFromReal(x);
    EXPECT_EQ(y.Length(), 5);
    EXPECT_EQ(y.RealFFTOddLength(), n == 9);
    back.IFFTToReal(y);
    EXPECT_EQ(back.Length(), n);
    EXPECT_EQ(back.RealFFTOddLength(), n == 9);
    EXPECT_TRUE(Close(FloatsOf(back), Doubles(FloatsOf(x))));
  }

  // Without ConditionCheck an odd CCS length is transformed as Length - 2 samples when that fits,
  // and refused when the odd-length flag would make the spectrum overrun the vector.
  v.Size(9);
  std::fill_n(v.Values(), 9, 1.0f);
  v.SetConditionCheck(false);
  v.FFTFromReal();
  EXPECT_EQ(v.Length(), 4);
  EXPECT_EQ(v.CValues()[0].Re, 7.0f);
  v.Size(9);
  v.SetRealFFTOddLength(true);
  EXPECT_EQ(MessageOf([&] { v.FFTFromReal(); }), "TVec.FFTFromReal: Invalid Length: 9");
}

TEST_F(KalvoFFT, ArgumentErrors) {
  TVec r, c, self;
  r.Size(9);
  c.Size(4, true);
  TVec pack, ccs;
  pack.SetFFTStorageFormat(fsfPack);
  struct Case {
    const char* What;
    std::function<void()> Call;
    const char* Message;
  };
  const Case cases[] = {
      {"FFT(Vec) self", [&] { r.FFT(r, true); }, "Self = Vec"},
      {"FFTFromReal complex", [&] { c.FFTFromReal(); }, "FFTFromReal: Self is Complex"},
      {"FFTFromReal odd length", [&] { r.FFTFromReal(); }, "TVec.FFTFromReal: Invalid Length: 9"},
      {"FFT real, odd length", [&] { r.FFT(); }, "TVec.FFTFromReal: Invalid Length: 9"},
      {"FFTFromReal(Vec) self", [&] { r.FFTFromReal(r); }, "Self = Vec"},
      {"FFTFromReal(Vec) complex", [&] { self.FFTFromReal(c); }, "FFTFromReal: Vec is Complex"},
      {"IFFT self", [&] { c.IFFT(c); }, "Self = Vec"},
      {"IFFTToReal self", [&] { c.IFFTToReal(c); }, "TVec.IFFTToReal: Self = Vec"},
      {"IFFTToReal pack of complex", [&] { pack.IFFTToReal(c); }, "TVec.IFFTToReal: Vec is Complex"},
      {"IFFTToReal CCS of real", [&] { ccs.IFFTToReal(r); }, "TVec.IFFTToReal: Vec is not Complex"},
      {"DCT complex", [&] { self.DCT(c); }, "TVec.DCT: Vec.Complex is True"},
      {"DCT complex self", [&] { c.DCT(c); }, "TVec.DCT: Vec.Complex is True"},
      {"DCT self", [&] { r.DCT(r); }, "TVec.DCT: Self = Vec"},
      {"IDCT complex", [&] { self.IDCT(c); }, "TVec.IDCT: Vec.Complex is True"},
      {"IDCT self", [&] { r.IDCT(r); }, "TVec.IDCT: Self = Vec"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(MessageOf(k.Call), k.Message) << k.What;
    EXPECT_TRUE(r.Length() == 9 && !r.Complex() && c.Length() == 4 && c.Complex()) << k.What << ": operand changed";
  }
  EXPECT_THROW(r.FFT(r), EKalvoInvalidArgument);

  // Self as its own source is refused also without ConditionCheck: sizing Self would lose the
  // values; so is a real CCS spectrum, which holds half the floats the transform reads.
  r.SetConditionCheck(false);
  c.SetConditionCheck(false);
  ccs.SetConditionCheck(false);
  EXPECT_EQ(MessageOf([&] { r.FFTFromReal(r); }), "Self = Vec");
  EXPECT_EQ(MessageOf([&] { c.IFFTToReal(c); }), "TVec.IFFTToReal: Self = Vec");
  EXPECT_EQ(MessageOf([&] { ccs.IFFTToReal(r); }), "TVec.IFFTToReal: Vec is not Complex");
  EXPECT_EQ(MessageOf([&] { r.FFT(r); }), "Self = Vec");
  EXPECT_EQ(r.Length(), 9);
}

// A failing computation (here: output viewing the input's values) raises the operation's prefix
// and the library's text, and gives the descriptor back.
TEST_F(KalvoFFT, LibraryFailuresRaiseWithThePrefix) {
  const std::string overlap = FftErrorMessage(fstArraysOverlap);
  TVec src, view;
  src.Size(16, true);
  std::fill_n(src.Values(), 32, 1.0f);
  view.SetSubRange(src, 0, 16);
  EXPECT_EQ(MessageOf([&] { view.FFT(src); }), "TVec.FFT: " + overlap);
  EXPECT_EQ(MessageOf([&] { view.IFFT(src); }), "TVec.IFFT: " + overlap);
  view.SetFullRange();
  src.Size(16);
  std::fill_n(src.Values(), 16, 1.0f);
  view.SetSubRange(src, 0, 16);
  view.SetFFTStorageFormat(fsfPerm);
  EXPECT_EQ(MessageOf([&] { view.FFTFromReal(src); }), "TVec.FFT: " + overlap);
  EXPECT_EQ(MessageOf([&] { view.IFFTToReal(src); }), "TVec.IFFTToReal: " + overlap);
  EXPECT_EQ(src.Values()[15], 1.0f) << "the source is left alone";
  EXPECT_FALSE(GetDFTIDescriptorCache().Entries().empty());
}

// The descriptor each operation asks for (after normalisation): forward and backward transforms
// of one length and placement share one, unless scrambled.
TEST_F(KalvoFFT, DescriptorKeysOfTheOperations) {
  // Operands: 16 real samples, 9 complex values (also the CCS spectrum of 16 samples), and 16
  // reals standing for a pack or perm spectrum.
  struct TOperands {
    TVec R, C, P;
  };
  auto copy = [](TVec& Dst, const TVec& Src) { Load(Dst, FloatsOf(Src), Src.Complex()); };
  struct Case {
    const char* What;
    std::function<void(TVec& Self, TOperands& X)> Run;
    uint16_t Flags;
    bool Format;    // takes the pack or perm bit of the storage format
    bool Inverse;   // keeps the backward bit when scrambled
    bool Extended;  // never scrambled
  };
  const Case cases[] = {
      {"FFT complex in place", [&](TVec& s, TOperands& x) { copy(s, x.C); s.FFT(); }, 0x06, false, false, false},
      {"FFT real extended in place", [&](TVec& s, TOperands& x) { copy(s, x.R); s.FFT(true); }, 0x03, false, false, true},
      {"FFT(Vec) complex", [](TVec& s, TOperands& x) { s.FFT(x.C); }, 0x04, false, false, false},
      {"FFT(Vec) real extended", [](TVec& s, TOperands& x) { s.FFT(x.R, true); }, 0x01, false, false, true},
      {"FFTFromReal in place", [&](TVec& s, TOperands& x) { copy(s, x.R); s.FFTFromReal(); }, 0x07, true, false, false},
      {"FFTFromReal(Vec)", [](TVec& s, TOperands& x) { s.FFTFromReal(x.R); }, 0x05, true, false, false},
      {"IFFT complex", [](TVec& s, TOperands& x) { s.IFFT(x.C); }, 0x04, false, true, false},
      {"IFFT complex unscaled", [](TVec& s, TOperands& x) { s.IFFT(x.C, true); }, 0x00, false, true, false},
      {"IFFT real", [](TVec& s, TOperands& x) { s.IFFT(x.R); }, 0x06, false, true, false},
      {"IFFT real unscaled", [](TVec& s, TOperands& x) { s.IFFT(x.R, true); }, 0x02, false, true, false},
      {"IFFTToReal", [](TVec& s, TOperands& x) { s.IFFTToReal(s.FFTStorageFormat() == fsfCCS ? x.C : x.P); },
       0x05, true, true, false},
      {"IFFTToReal unscaled",
       [](TVec& s, TOperands& x) { s.IFFTToReal(s.FFTStorageFormat() == fsfCCS ? x.C : x.P, true); }, 0x01, true,
       true, false},
  };
  for (bool scrambled : {false, true})
    for (TFFTStorageFormat format : {fsfCCS, fsfPack, fsfPerm})
      for (const Case& k : cases) {
        if (format != fsfCCS && !k.Format) continue;
        SCOPED_TRACE(std::string(k.What) + " " + FormatName(format) + (scrambled ? " scrambled" : ""));
        TVec self;
        TOperands x;
        x.R.Size(16);
        x.P.Size(16);
        x.C.Size(9, true);
        for (TVec* v : {&x.R, &x.P, &x.C}) std::fill_n(v->Values(), v->Complex() ? 18 : 16, 0.5f);
        for (TVec* v : {&self, &x.R, &x.P, &x.C}) {
          v->SetFFTStorageFormat(format);
          v->SetFFTScrambled(scrambled);
        }
        FreeDFTIDescriptorCache();
        k.Run(self, x);
        const auto entries = GetDFTIDescriptorCache().Entries();
        ASSERT_EQ(entries.size(), 1u);
        uint16_t want = k.Flags;
        if (k.Format) want |= format == fsfPack ? dfPack : format == fsfPerm ? dfPerm : 0;
        if (scrambled && !k.Extended) want |= dfScrambled | (k.Inverse ? dfBackward : 0);
        EXPECT_EQ(entries[0].Flags, want);
      }
}

}  // namespace
}  // namespace kalvo
