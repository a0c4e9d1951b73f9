// FIR design by window against scipy.signal.firwin and kaiser_beta (tests/data/make_routines.py),
// the closed Kaiser estimates, and frequency-response properties of the Hilbert and
// differentiator kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "signal/SignalUtils.h"
#include "tests/signal/utils/RoutinesFixture.h"

namespace kalvo::routines_test {
namespace {

using testing::TRefField;

// Returns its own vector, so a temporary passed straight into a design call lives until that call
// ends.
std::vector<double> Edges(const TRefField& F) { return {F.Values.begin(), F.Values.end()}; }

// H's response at f cycles per sample: sum h[n] exp(-i 2 pi f n).
std::complex<double> Response(const TVec& H, double f) {
  // The sum is kept in double, so rounding from the single-precision taps is all that adds to the
  // design error. The callers compare only std::abs of the result, which drops the linear phase
  // from the delay of (N - 1)/2 samples.
  std::complex<double> s = 0;
  for (int32_t n = 0; n < H.Length(); ++n) s += double(H.Values()[n]) * std::polar(1.0, -2 * kPi * f * n);
  return s;
}

TEST(FirImpulse, IdealResponsesMatchBoxcarFirwin) {
  const struct {
    const char* Name;
    TFilterType Type;
  } cases[] = {{"lowpass1", fltLowpass},   {"lowpass2", fltLowpass},   {"lowpass_even", fltLowpass},
               {"highpass1", fltHighpass}, {"highpass2", fltHighpass}, {"bandpass2", fltBandpass},
               {"bandpass4", fltBandpass}, {"bandstop2", fltBandstop}, {"bandstop4", fltBandstop}};
  for (const auto& k : cases) {
    const auto& c = RoutinesRef(std::string("fir/") + k.Name);
    TVec h;
    // FirImpulse takes its tap count from the length h already has, so h must be sized from the
    // reference before the call.
    h.Size(FieldOf(c, "h").Count());
    FirImpulse(h, Edges(FieldOf(c, "w")), FieldOf(c, "fs").Scalar(), k.Type);
    ExpectNear(h, FieldOf(c, "h"), 2e-6, true, k.Name);
  }
  TVec h;
  h.Size(5);
  // With the cutoff at half of Nyquist the centre tap is 2·2000/8000 = 0.5. The outer taps sit on
  // a zero of the sinc, sin(pi)/(2 pi), where a comparison to a few units in the last place
  // demands that both halves come out practically identical.
  FirImpulse(h, std::vector<double>{2000}, 8000, fltLowpass);
  EXPECT_FLOAT_EQ(h.Values()[2], 0.5f);
  EXPECT_FLOAT_EQ(h.Values()[0], h.Values()[4]);
  EXPECT_FLOAT_EQ(h.Values()[1], h.Values()[3]);
}

TEST(FirImpulse, FractionalPositionsFollowTheContinuousResponse) {
  for (const char* name : {"lowpass", "lowpass_offset", "bandpass"}) {
    const auto& c = RoutinesRef(std::string("firfrac/") + name);
    TVec h;
    const auto w = Edges(FieldOf(c, "w"));
    // Unlike FirImpulse, this routine takes the tap count as an argument and sizes h itself. One
    // edge selects the low-pass case and two the band-pass.
    FirImpulseFractional(FieldOf(c, "n").Int(0), h, w, FieldOf(c, "fs").Scalar(),
                         w.size() == 1 ? fltLowpass : fltBandpass, FieldOf(c, "step").Scalar(),
                         FieldOf(c, "offset").Scalar());
    ExpectNear(h, FieldOf(c, "h"), 2e-6, true, name);
  }
  // Whole steps from offset 0 give FirImpulse; a high-pass stays continuous through t = 0.
  TVec a, b;
  a.Size(9);
  const std::vector<double> w{1500};
  FirImpulse(a, w, 8000, fltHighpass);
  FirImpulseFractional(9, b, w, 8000, fltHighpass, 1.0, 0.0);
  ASSERT_EQ(b.Length(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(b.Values()[i], a.Values()[i], 1e-6) << i;
  // A step of 0.001 samples the response very densely, so the entry beside the centre lies at t =
  // 0.001 and tests the limit at t = 0.
  FirImpulseFractional(9, b, w, 8000, fltHighpass, 0.001, 0.0);
  const int32_t centre = (b.Length() - 1) / 2;
  EXPECT_NEAR(b.Values()[centre], 1 - 1500.0 / 4000, 1e-6);
  // The value at t = 0 is 1 - 0.375 = 0.625, and its neighbour must be nearly the same. A
  // high-pass built as a unit impulse minus a low-pass would agree at whole taps, yet drop to
  // about -0.375 here.
  EXPECT_NEAR(b.Values()[centre + 1], b.Values()[centre], 1e-4);
}

TEST(FirImpulse, HilbertAndDifferentiatorResponses) {
  TVec h;
  for (TFilterType t : {fltHilbertIII, fltHilbertIV}) {
    // Kind III needs an odd length and kind IV an even one, hence 201 and 200 taps.
    h.Size(t == fltHilbertIII ? 201 : 200);
    FirDesignByWindow(h, {}, 1, 1, wtHamming, t, 0);
    // Probes keep away from 0 and 0.5, because an antisymmetric filter has a forced zero at f = 0,
    // and with odd length another at f = 0.5, where a magnitude of 1 is out of reach.
    for (double f : {0.1, 0.25, 0.4}) EXPECT_NEAR(std::abs(Response(h, f)), 1.0, 0.01) << t << " " << f;
    if (t == fltHilbertIII) {
      // Antisymmetry about tap 100 means h[100] = -h[100], so the middle tap has to be exactly
      // zero and no tolerance is given.
      EXPECT_EQ(h.Values()[100], 0.0f);
    }
  }
  for (TFilterType t : {fltDifferentiatorIII, fltDifferentiatorIV}) {
    h.Size(t == fltDifferentiatorIII ? 201 : 200);
    FirDesignByWindow(h, {}, 1000, 1, wtHamming, t, 0);
    // An ideal differentiator answers i·omega·Fs.
    for (double f : {0.05, 0.2}) EXPECT_NEAR(std::abs(Response(h, f)), 2 * kPi * f * 1000, 0.01 * 2 * kPi * f * 1000);
  }
}

TEST(FirDesign, WindowedDesignsMatchFirwin) {
  const struct {
    const char* Name;
    TFilterType Type;
    TSignalWindowType Window;
  } cases[] = {{"hamming_lowpass", fltLowpass, wtHamming},
               {"hann_highpass_grows", fltHighpass, wtHanning},
               {"blackman_bandpass", fltBandpass, wtBlackman},
               {"kaiser_bandstop", fltBandstop, wtKaiser}};
  for (const auto& k : cases) {
    const auto& c = RoutinesRef(std::string("design/") + k.Name);
    TVec h;
    // The starting length is read from n and not from the count of h, which leaves room for a
    // design that ends with another length than it was given.
    h.Size(FieldOf(c, "n").Int(0));
    FirDesignByWindow(h, Edges(FieldOf(c, "w")), FieldOf(c, "fs").Scalar(), FieldOf(c, "g").Scalar(), k.Window,
                      k.Type, FieldOf(c, "p").Scalar());
    ExpectNear(h, FieldOf(c, "h"), 5e-6, true, k.Name);
  }
}

TEST(FirDesign, KaiserEstimatesAndDesigns) {
  const auto& kb = RoutinesRef("kaiser_beta");
  for (int32_t i = 0; i < FieldOf(kb, "ripple").Count(); ++i)
    EXPECT_NEAR(KaiserBetaFromRipple(FieldOf(kb, "ripple").Values[i]), FieldOf(kb, "beta").Values[i], 2e-5)
        << FieldOf(kb, "ripple").Values[i];
  // A ripple of 0.001 is 60 dB of attenuation, and Kaiser's formula above 50 dB gives 0.1102·(60 -
  // 8.7). A ripple of 0.1 is 20 dB, below the 21 dB where beta becomes zero.
  EXPECT_NEAR(KaiserBetaFromRipple(0.001), 0.1102 * 51.3, 1e-5);
  EXPECT_EQ(KaiserBetaFromRipple(0.1), 0.0f);
  // The transition of 200 Hz is 0.05 pi radians per sample, so the estimate is (60 -
  // 8)/(2.285·0.05 pi) = 144.9, rounded to 145. Without edges the answer is 0 and not an error.
  EXPECT_EQ(KaiserFirLength(std::vector<double>{1000, 1200}, 8000, 0.001), 145);
  EXPECT_EQ(KaiserFirLength({}, 8000, 0.001), 0);
  const struct {
    const char* Name;
    TFilterType Type;
  } cases[] = {{"lowpass", fltLowpass}, {"highpass", fltHighpass}, {"bandstop4", fltBandstop}};
  for (const auto& k : cases) {
    const auto& c = RoutinesRef(std::string("kaiser/") + k.Name);
    TVec h;
    // The bool after the edges asks for an odd length. The length itself comes from the edges and
    // the ripple, so h is passed in unsized.
    KaiserFirDesign(h, Edges(FieldOf(c, "w")), false, FieldOf(c, "fs").Scalar(), 1, k.Type, FieldOf(c, "r").Scalar());
    ExpectNear(h, FieldOf(c, "h"), 5e-6, true, k.Name);
  }
  TVec h;
  // The estimate of 145 is odd already, so the request for an odd length changes nothing; the 250
  // Hz transition below is the case where it does.
  KaiserFirDesign(h, std::vector<double>{1000, 1200}, true, 8000, 1, fltLowpass, 0.001);
  EXPECT_EQ(h.Length(), 145);
  KaiserFirDesign(h, std::vector<double>{1000, 1250}, true, 8000, 1, fltLowpass, 0.001);
  EXPECT_EQ(h.Length(), 117);  // the estimate 116 made odd
  // Hilbert: the band from W0 to Nyquist, doubled, at half the ripple: round((66.02 - 8)/(2.285·0.1 pi)).
  KaiserFirDesign(h, std::vector<double>{3800}, false, 8000, 1, fltHilbertIII, 0.001);
  EXPECT_EQ(h.Length(), 81);
  // Lengths stay within 4..10000 with the parity the kind needs.
  KaiserFirDesign(h, std::vector<double>{100, 3900}, false, 8000, 1, fltHighpass, 0.3);
  EXPECT_EQ(h.Length(), 5);
  // Half a hertz of transition asks for about 58000 taps. The cap of 10000 is even, so the odd
  // length is found by going down to 9999, which keeps it inside the limit.
  KaiserFirDesign(h, std::vector<double>{1000, 1000.5}, false, 8000, 1, fltHighpass, 0.001);
  EXPECT_EQ(h.Length(), 9999);
}

TEST(FirDesign, FractionalKaiserTables) {
  const std::vector<double> w{1000, 1200};
  TVec whole, table;
  KaiserFirDesign(whole, w, false, 8000, 2, fltLowpass, 0.001);
  // The return value counts taps, while table.Length() counts stored values. The two agree only
  // when the step is 1, as here.
  EXPECT_EQ(KaiserFirDesignFractional(table, w, 8000, 2, false, fltLowpass, 1.0, 0.0, 0.001), 145);
  ASSERT_EQ(table.Length(), whole.Length());
  for (int32_t i = 0; i < 145; ++i) ASSERT_NEAR(table.Values()[i], whole.Values()[i], 1e-6) << i;
  // Four steps per tap: 4·144 + 1 values; the taps fall on every fourth.
  EXPECT_EQ(KaiserFirDesignFractional(table, w, 8000, 2, false, fltLowpass, 0.25, 0.0, 0.001), 145);
  ASSERT_EQ(table.Length(), 577);
  // Stepping by 12 reaches taps 0, 72 and 144, so both ends and the centre are among those
  // compared; tap 144 is table entry 576, the last one.
  for (int32_t i = 0; i < 145; i += 12) EXPECT_NEAR(table.Values()[4 * i], whole.Values()[i], 1e-6) << i;
  // Extend: computed over 147 taps, then shifted by one tap and shortened by as much.
  EXPECT_EQ(KaiserFirDesignFractional(table, w, 8000, 2, true, fltLowpass, 0.25, 0.0, 0.001), 145);
  EXPECT_EQ(table.Length(), 4 * 146 + 1 - 4);
  // A band-pass table needs an odd length.
  KaiserFirDesignFractional(table, std::vector<double>{1000, 1250}, 8000, 1, false, fltBandpass, 1.0, 0.0, 0.001);
  EXPECT_EQ(table.Length() % 2, 1);
}

TEST(FirDesign, RefusesBadArguments) {
  TVec h;
  h.Size(3);
  const std::vector<double> one{1000}, two{1000, 2000}, three{1, 2, 3}, four{1, 2, 3, 4};
  // Three taps are one short of the minimum; h is resized to 8 afterwards so that the next checks
  // fail for their own reason.
  EXPECT_EQ(MessageOf([&] { FirDesignByWindow(h, one, 8000, 1, wtHamming, fltLowpass, 0); }), "H.Length < 4");
  h.Size(8);
  EXPECT_EQ(MessageOf([&] { FirDesignByWindow(h, one, 8000, 1, wtHamming, fltIntegratorIII, 0); }),
            "FilterType not supported!");
  EXPECT_EQ(MessageOf([&] { FirImpulse(h, four, 8000, fltLowpass); }), "not (1 < Length(W) < 2)");
  EXPECT_EQ(MessageOf([&] { FirImpulse(h, one, 8000, fltBandpass); }), "not (2 < Length(W) < 4)");
  EXPECT_EQ(MessageOf([&] { FirImpulse(h, three, 8000, fltBandstop); }), "Length(W) must be 1,2 or 4");
  // The message was checked just above; this checks the type. The handler for EKalvoException
  // comes first, because a handler for a base class placed ahead of it would take that exception
  // too.
  try {
    FirImpulse(h, three, 8000, fltBandstop);
  } catch (const EKalvoException&) {
    ADD_FAILURE() << "a plain exception expected";
  } catch (const Exception&) {
  }
  // 5000 Hz lies above the Nyquist limit of 4000 Hz for this rate.
  EXPECT_EQ(MessageOf([&] { FirImpulse(h, std::vector<double>{5000}, 8000, fltLowpass); }), "(W < 0) or (W > Fs/2)");
  EXPECT_EQ(MessageOf([&] { FirImpulseFractional(8, h, one, 8000, fltLowpass, 0, 0); }), "Step");
  EXPECT_EQ(MessageOf([&] { FirImpulseFractional(-2, h, one, 8000, fltLowpass, 1, 0); }), "N < 1");
  EXPECT_EQ(MessageOf([&] { KaiserFirLength(three, 8000, 0.01); }), "Length(W) <> 2");
  // Equal edges mean a transition of zero width, which is the divisor in the length estimate.
  EXPECT_EQ(MessageOf([&] { KaiserFirLength(std::vector<double>{1000, 1000}, 8000, 0.01); }), "W[0] = W[1]");
  EXPECT_EQ(MessageOf([&] { KaiserBetaFromRipple(0); }), "Ripple <= 0");
  // One edge is refused for a low-pass although the Hilbert design above accepts it, as a low-pass
  // needs both ends of its transition band.
  EXPECT_EQ(MessageOf([&] { KaiserFirDesign(h, one, false, 8000, 1, fltLowpass, 0.01); }),
            "(Length(W) <> 2) and (Length(W) <> 4)");
  // Two edges pass the count check, so the unsupported kind is what gets reported.
  EXPECT_EQ(MessageOf([&] { KaiserFirDesign(h, two, false, 8000, 1, fltDoubleIntegratorIV, 0.01); }),
            "FilterType not supported!");
}

}  // namespace
}  // namespace kalvo::routines_test
