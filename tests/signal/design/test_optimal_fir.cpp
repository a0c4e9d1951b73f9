// Equiripple designs against scipy.signal.remez (tests/data/make_optimal_fir.py writes
// optimal_fir.txt), closed forms for the responses SciPy has no twin of, length estimates, the
// errors, the report of an exchange that did not converge, and the per-thread grid density.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "signal/OptimalFir.h"
#include "tests/kernels/RemezDesign.h"
#include "tests/numeric/ConvertFixture.h"

namespace kalvo::optimal_fir_test {

using testing::Raised;
using testing::TRefCase;
using testing::TRefField;

constexpr double Pi = std::numbers::pi;

const std::map<std::string, TRefCase>& Cases() {
  static const auto cases = testing::LoadReferenceCases<TRefField>("optimal_fir.txt");
  return cases;
}

std::vector<TSample> Floats(const TRefField& F) { return F.Floats(); }

/// Zero-phase amplitude of linear-phase taps at F (normalised to the sampling rate): the cosine
/// sum for symmetric taps, the sine sum for antisymmetric ones (H = e^(-jωc)·j·A then).
using remeztest::Amplitude;

std::vector<double> TapsOf(const TVec& H) { return {H.Values(), H.Values() + H.Length()}; }

/// The largest weighted error over 2001 points per band, measured as the fixture's script does
/// (scipy's terms: a differentiator's desired value is g·f with weight w/f).
double MaxError(const std::vector<double>& H, const std::vector<double>& Bands, const std::vector<double>& Gains,
                const std::vector<double>& Weights, int ExchangeType, double Fs) {
  std::vector<double> e = Bands;
  for (double& f : e) f /= Fs;
  const bool anti = ExchangeType != 0;
  const double delf = 0.5 / ((H.size() / 2) * 16.0);
  if (anti) {
    e.front() = std::max(e.front(), delf);
    if (H.size() % 2 == 1) e.back() = std::min(e.back(), 0.5 - delf);
  }
  double worst = 0;
  for (size_t b = 0; b < Gains.size(); ++b)
    for (int i = 0; i < 2001; ++i) {
      const double f = e[2 * b] + i * (e[2 * b + 1] - e[2 * b]) / 2000;
      const double a = Amplitude(H, anti, f);
      const double err = ExchangeType == rtDifferentiator ? std::fabs(a - Gains[b] * f) * Weights[b] / f
                                                          : std::fabs(a - Gains[b]) * Weights[b];
      worst = std::max(worst, err);
    }
  return worst;
}

/// H[j] = Sign·H[N-1-j] exactly, and a zero centre tap of odd antisymmetric taps.
void ExpectSymmetric(const std::vector<double>& H, double Sign) {
  const size_t n = H.size();
  for (size_t j = 0; j < n / 2; ++j) EXPECT_EQ(H[j], Sign * H[n - 1 - j]) << "tap " << j;
  if (Sign < 0 && n % 2 == 1) {
    EXPECT_EQ(H[n / 2], 0.0);
  }
}

/// Compares a design with scipy's: the same largest weighted error within 2 % and taps that
/// agree to a fraction of that error (the grids differ, so the taps are not bit-equal).
void ExpectLikeScipy(const std::vector<double>& Ours, const TRefCase& C, const std::vector<double>& Bands,
                     const std::vector<double>& Gains, const std::vector<double>& Weights, int ExchangeType,
                     double Fs) {
  const std::vector<double>& ref = C.at("h").Values;
  ASSERT_EQ(Ours.size(), ref.size());
  const double want = C.at("maxerr").Values[0];
  const double got = MaxError(Ours, Bands, Gains, Weights, ExchangeType, Fs);
  EXPECT_NEAR(got, want, 0.02 * want);
  double diff = 0, scale = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    diff = std::max(diff, std::fabs(Ours[i] - ref[i]));
    scale = std::max(scale, std::fabs(ref[i]));
  }
  EXPECT_LT(diff, 0.5 * want * (ExchangeType == rtDifferentiator ? 1.0 : scale)) << "taps differ by " << diff;
}

// Every response kind that SciPy designs too. Our Hilbert transformer is the negative of
// SciPy's and our differentiator is scaled by 2π·Fs (its desired value is G·ω).
TEST(OptimalFir, RemezFirMatchesScipy) {
  for (const auto& [name, ref] : testing::CasesWithPrefix(Cases(), "fir")) {
    SCOPED_TRACE(name);
    const TRefCase& c = *ref;
    const int kind = c.at("kind").Int(0);
    const double fs = c.at("fs").Values[0], g = c.at("g").Values[0];
    const std::vector<double>& w = c.at("w").Values;
    TVec h;
    h.Size(c.at("taps").Int(0));
    EXPECT_TRUE(RemezFir(h, Floats(c.at("w")), static_cast<TSample>(fs), static_cast<TSample>(g),
                         static_cast<TFilterType>(kind)));
    std::vector<double> ours = TapsOf(h);
    const bool anti = kind >= fltHilbertIII;
    ExpectSymmetric(ours, anti ? -1.0 : 1.0);

    std::vector<double> bands, gains;
    int type = 0;
    const double nyq = fs / 2;
    switch (kind) {
      case fltLowpass: bands = {0, w[0], w[1], nyq}, gains = {g, 0}; break;
      case fltHighpass: bands = {0, w[0], w[1], nyq}, gains = {0, g}; break;
      case fltBandpass: bands = {0, w[0], w[1], w[2], w[3], nyq}, gains = {0, g, 0}; break;
      case fltBandstop: bands = {0, w[0], w[1], w[2], w[3], nyq}, gains = {g, 0, g}; break;
      case fltHilbertIII:
      case fltHilbertIV:
        bands = w, gains = {g}, type = rtHilbert;
        for (double& t : ours) t = -t;
        break;
      default:
        bands = {w[0], kind == fltDifferentiatorIV ? nyq : w[1]}, gains = {g}, type = rtDifferentiator;
        for (double& t : ours) t /= 2 * Pi * fs;
    }
    ExpectLikeScipy(ours, c, bands, gains, std::vector<double>(gains.size(), 1.0), type, fs);
  }
}

// The multiband exchange with its own gains and weights.
TEST(OptimalFir, RemezMultibandMatchesScipy) {
  for (const auto& [name, ref] : testing::CasesWithPrefix(Cases(), "remez")) {
    SCOPED_TRACE(name);
    const TRefCase& c = *ref;
    TVec h;
    h.Size(c.at("taps").Int(0));
    const int32_t iterations = Remez(h, Floats(c.at("bands")), false, c.at("fs").Scalar(), rtMultiband,
                                     Floats(c.at("weights")), Floats(c.at("gains")));
    EXPECT_GE(iterations, 1);
    EXPECT_LT(iterations, RemezIterLimit);
    const std::vector<double> ours = TapsOf(h);
    ExpectSymmetric(ours, 1.0);
    ExpectLikeScipy(ours, c, c.at("bands").Values, c.at("gains").Values, c.at("weights").Values, 0,
                    c.at("fs").Values[0]);
  }
}

// Integrators and double differentiators and integrators have no SciPy twin: the amplitude
// follows s·G·ω^p over the band (s = -1 for the integrators, whose response is G/(jω)), with
// the same relative ripple everywhere, small for these lengths.
TEST(OptimalFir, AntisymmetricResponsesFollowTheirClosedForms) {
  struct TCase {
    TFilterType Kind;
    int Taps;
    double Power, Sign, Tolerance;
  } const cases[] = {
      {fltIntegratorIII, 41, -1, -1, 0.01},          {fltIntegratorIV, 40, -1, -1, 0.01},
      {fltDoubleIntegratorIII, 41, -2, -1, 0.02},    {fltDoubleIntegratorIV, 40, -2, -1, 0.02},
      {fltDoubleDifferentiatorIII, 41, 2, 1, 0.02},  {fltDoubleDifferentiatorIV, 40, 2, 1, 0.02},
      {fltDifferentiatorIII, 41, 1, 1, 0.01},        {fltDifferentiatorIV, 40, 1, 1, 0.01},
  };
  const double fs = 1000, g = 3;
  const std::vector<TSample> w = {50, 400};
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Kind));
    TVec h;
    h.Size(c.Taps);
    EXPECT_TRUE(RemezFir(h, w, fs, g, c.Kind));
    const std::vector<double> taps = TapsOf(h);
    ExpectSymmetric(taps, -1.0);
    // The IV members of the differentiator and integrator pairs run to Nyquist; the
    // approximation is checked inside the shared part of the band.
    double worst = 0;
    for (double f = 60; f <= 390; f += 5) {
      const double want = c.Sign * g * std::pow(2 * Pi * f, c.Power);
      worst = std::max(worst, std::fabs(Amplitude(taps, true, f / fs) / want - 1));
    }
    EXPECT_LT(worst, c.Tolerance);
  }
}

// KeepWeights keeps the band weights as given: a differentiator's absolute error is then level
// over the band; without it the error is level relative to the slope, small at low frequencies.
TEST(OptimalFir, KeepWeightsLevelsTheAbsoluteError) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    TVec h;
    h.Size(31);
    EXPECT_LT(Remez(h, std::vector<TSample>{0, 0.4f}, keep, 1, rtDifferentiator, std::vector<TSample>{1},
                    std::vector<TSample>{1}),
              RemezIterLimit);
    const std::vector<double> taps = TapsOf(h);
    auto worst = [&](double f1, double f2) {
      double w = 0;
      for (double f = f1; f <= f2; f += 0.001) w = std::max(w, std::fabs(Amplitude(taps, true, f) - 2 * Pi * f));
      return w;
    };
    const double ratio = worst(0.01, 0.1) / worst(0.3, 0.39);
    if (keep) {
      EXPECT_GT(ratio, 0.5);
    } else {
      EXPECT_LT(ratio, 0.5);
    }
  }
}

// The lengths the exchange accepts, the messages of the set-up, and the estimator's arguments.
TEST(OptimalFir, Errors) {
  const std::vector<TSample> lp = {0.2f, 0.3f};
  auto design = [&](int32_t n) {
    return Raised([&] {
      TVec h;
      h.Size(n);
      RemezFir(h, lp, 1, 1, fltLowpass);
    });
  };
  EXPECT_EQ(design(2).Message, "Too long/short filter specified!");
  EXPECT_EQ(design(10001).Message, "Too long/short filter specified!");
  const testing::TRaised empty = design(0);
  EXPECT_EQ(empty.Message, "");
  EXPECT_EQ(empty.Type, &typeid(EKalvoException));
  EXPECT_EQ(design(3).Message, "no exception");
  // The longest filter is accepted; bands too narrow for its reference give no exchange and
  // are reported as not converged.
  TVec longest;
  longest.Size(10000);
  EXPECT_EQ(Remez(longest, std::vector<TSample>{0, 0.001f}, false, 1, rtMultiband, std::vector<TSample>{1},
                  std::vector<TSample>{1}),
            RemezIterLimit + 1);

  TVec h, weights;
  h.Size(21);
  struct TCase {
    std::function<void()> Call;
    std::string Message;
  } const cases[] = {
      {[&] { RemezFir(h, std::vector<TSample>{0.1f, 0.2f, 0.3f}, 1, 1, fltLowpass); },
       "(Length(W) <> 4) and (Length(W) <> 2)"},
      {[&] { RemezLength(std::vector<TSample>{0.1f}, fltLowpass, 1, 0.01f); }, "(Length(W) <> 4) and (Length(W) <> 2)"},
      {[&] { Remez(h, std::vector<TSample>{0, 0.3f, 0.2f, 0.5f}, false, 1, rtMultiband, std::vector<TSample>{1, 1},
                   std::vector<TSample>{1, 0}); },
       "Remez: Overlapping bands!"},
      {[&] { Remez(h, std::vector<TSample>{0, 0.2f, 0.3f, 0.5f}, false, 1, rtMultiband, std::vector<TSample>{1},
                   std::vector<TSample>{1, 0}); },
       "Length(weights) <> Length(gains)"},
      {[&] { Remez(h, std::vector<TSample>{0, 0.2f, 0.3f}, false, 1, rtMultiband, std::vector<TSample>{1, 1},
                   std::vector<TSample>{1, 0}); },
       "Length(bands) <> 2*Length(gains)"},
      {[&] { RemezOrder(std::vector<TSample>{0, 0.2f, 0.3f, 0.5f}, std::vector<TSample>{1, 0},
                        std::vector<TSample>{0.01f}, 1, weights); },
       "Length(gains) <> Length(weigth)"},
      {[&] { RemezOrder(std::vector<TSample>{0, 0.2f, 0.3f}, std::vector<TSample>{1, 0},
                        std::vector<TSample>{0.01f, 0.01f}, 1, weights); },
       "Length(bands) <> 2*Length(gains)"},
  };
  for (const TCase& c : cases) {
    const testing::TRaised r = Raised(c.Call);
    EXPECT_EQ(r.Message, c.Message);
    EXPECT_EQ(r.Type, &typeid(EKalvoException)) << c.Message;
  }
}

// The exchange also stops silently when its deviation stops growing. A 151-tap lowpass with the
// wide transition 0.15-0.35 stalls so on an extremal set that is far from optimal; the design
// must then not report success.
TEST(OptimalFir, StalledExchangeIsNotReportedAsSuccess) {
  TVec h;
  h.Size(151);
  const std::vector<TSample> w = {0.15f, 0.35f};
  const bool converged = RemezFir(h, w, 1, 1, fltLowpass);
  const std::vector<double> taps = TapsOf(h);
  double worst = 0;
  for (double f = 0; f <= 0.5; f += 0.001)
    if (f <= 0.15 || f >= 0.35) worst = std::max(worst, std::fabs(Amplitude(taps, false, f) - (f <= 0.15 ? 1 : 0)));
  // Either the taps meet the bands to single precision, or the design says it failed.
  EXPECT_FALSE(converged && worst >= 1e-5) << "reported success with an error of " << worst;
}

// Length estimates: bounds, parities, and lengths that meet the deviation they were made for.
TEST(OptimalFir, LengthEstimates) {
  const TSample fs = 1000;
  for (int kind = fltLowpass; kind <= fltDoubleIntegratorIV; ++kind) {
    SCOPED_TRACE(kind);
    const bool band = kind == fltBandpass || kind == fltBandstop;
    const std::vector<TSample> wide = band ? std::vector<TSample>{50, 200, 300, 450} : std::vector<TSample>{50, 450};
    const std::vector<TSample> narrow = band ? std::vector<TSample>{100, 100.01f, 300, 300.01f}
                                             : std::vector<TSample>{100, 100.01f};
    for (const auto& w : {wide, narrow})
      for (TSample delta : {0.1f, 0.001f, 1e-6f}) {
        const int32_t l = RemezLength(w, static_cast<TFilterType>(kind), fs, delta);
        EXPECT_GE(l, 4);
        EXPECT_LE(l, 10001);
        if (kind >= fltHilbertIII) {
          EXPECT_EQ(l % 2, kind % 2 == 1 ? 0 : 1);
        }
      }
  }
  // Very wide transitions need the shortest filter, very narrow ones the longest.
  EXPECT_EQ(RemezLength(std::vector<TSample>{10, 490}, fltLowpass, fs, 0.1f), 4);
  EXPECT_EQ(RemezLength(std::vector<TSample>{100, 100.001f}, fltLowpass, fs, 1e-4f), 10000);

  // A highpass (last band with gain) always gets an odd length.
  TVec weights;
  for (TSample width : {0.01f, 0.013f, 0.02f, 0.031f}) {
    const int32_t l = RemezOrder(std::vector<TSample>{0, 0.2f, 0.2f + width, 0.5f}, std::vector<TSample>{0, 1},
                                 std::vector<TSample>{0.001f, 0.01f}, 1, weights);
    EXPECT_EQ(l % 2, 1) << width;
  }
  EXPECT_EQ(weights.Length(), 2);
  EXPECT_FLOAT_EQ(weights.Values()[0], 10.0f);
  EXPECT_FLOAT_EQ(weights.Values()[1], 1.0f);
  // No finite estimate for a zero-width transition.
  EXPECT_EQ(RemezOrder(std::vector<TSample>{0, 0.2f, 0.2f, 0.5f}, std::vector<TSample>{1, 0},
                       std::vector<TSample>{0.01f, 0.01f}, 1, weights),
            0);

  // The estimate is close: designs of that length miss the deviation by little, or meet it.
  for (TSample delta : {0.01f, 0.001f}) {
    TVec h;
    RemezFirAutoLength(h, std::vector<TSample>{100, 150}, true, fs, 1, fltLowpass, delta);
    EXPECT_EQ(h.Length() % 2, 1);
    const std::vector<double> taps = TapsOf(h);
    double worst = 0;
    for (double f = 0; f <= 0.5; f += 0.0005)
      if (f <= 0.1 || f >= 0.15) worst = std::max(worst, std::fabs(Amplitude(taps, false, f) - (f <= 0.1 ? 1 : 0)));
    EXPECT_LT(worst, 1.3 * delta) << "length " << h.Length();
  }
}

// Each thread designs with its own grid density: concurrent designs with different densities
// give exactly what each gives alone.
TEST(OptimalFir, GridDensityIsPerThread) {
  auto design = [](int32_t density, std::vector<double>& taps, int32_t& seen) {
    RemezGridDensity = density;
    TVec h;
    h.Size(63);
    RemezFir(h, std::vector<TSample>{0.2f, 0.25f}, 1, 1, fltLowpass);
    taps = TapsOf(h);
    seen = RemezGridDensity;
  };
  std::vector<double> alone8, alone32, with8, with32;
  int32_t seen = 0, seen8 = 0, seen32 = 0;
  design(8, alone8, seen);
  design(32, alone32, seen);
  RemezGridDensity = 16;
  ASSERT_NE(alone8, alone32);  // the density matters for this design
  for (int round = 0; round < 4; ++round) {
    std::thread a([&] { design(8, with8, seen8); });
    std::thread b([&] { design(32, with32, seen32); });
    a.join();
    b.join();
    EXPECT_EQ(with8, alone8);
    EXPECT_EQ(with32, alone32);
    EXPECT_EQ(seen8, 8);
    EXPECT_EQ(seen32, 32);
  }
  // A new thread starts from the initial density.
  std::thread([&] { seen = RemezGridDensity; }).join();
  EXPECT_EQ(seen, 16);
}

}  // namespace kalvo::optimal_fir_test
