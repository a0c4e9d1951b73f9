// IIR filter states: transposed direct form II in double precision, coefficients normalised by
// the first denominator coefficient. Single-precision sections drift or go unstable for the
// orders the designs produce (poles close to the unit circle), so both the coefficients and the
// delay line stay in double; samples are rounded once on output.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/prims/Filter.h"
#include "signal/utils/FilterStates.h"

namespace kalvo {

namespace {

/// y = B0·x + z1, z1 = B1·x − A1·y + z2, z2 = B2·x − A2·y.
struct TIirSection {
  double B0, B1, B2, A1, A2;
};

using TRoot = std::complex<double>;

/// A real factor of degree 1 or 2, z² + C1·z + C2 (or z + C1), with the roots it came from.
struct TRealFactor {
  int Degree;
  double C1, C2;
  TRoot R1, R2;
};

/// Groups roots into real factors: complex values with their conjugates, real values two by
/// two (the last alone when their count is odd). Empty when a complex value has no partner.
std::optional<std::vector<TRealFactor>> RealFactors(const TVec& X) {
  std::vector<TRoot> roots;
  for (int32_t i = 0; i < X.Length(); ++i) {
    const TCplx c = X.Complex() ? X.CValues()[i] : TCplx{X.Values()[i], 0.0f};
    roots.emplace_back(c.Re, c.Im);
  }
  auto tolerance = [](const TRoot& r) { return 1e-5 * std::max(1.0, std::abs(r)); };
  std::vector<TRealFactor> out;
  std::vector<double> reals;
  std::vector<bool> used(roots.size(), false);
  for (size_t i = 0; i < roots.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    const TRoot r = roots[i];
    if (std::abs(r.imag()) <= tolerance(r)) {
      reals.push_back(r.real());
      continue;
    }
    size_t best = roots.size();
    for (size_t j = i + 1; j < roots.size(); ++j)
      if (!used[j] && (best == roots.size() || std::abs(roots[j] - std::conj(r)) < std::abs(roots[best] - std::conj(r))))
        best = j;
    if (best == roots.size() || std::abs(roots[best] - std::conj(r)) > 1e3 * tolerance(r)) return std::nullopt;
    used[best] = true;
    const TRoot m = (r + std::conj(roots[best])) / 2.0;
    out.push_back({2, -2 * m.real(), std::norm(m), m, std::conj(m)});
  }
  std::sort(reals.begin(), reals.end());
  for (size_t i = 0; i < reals.size(); i += 2) {
    if (i + 1 < reals.size())
      out.push_back({2, -(reals[i] + reals[i + 1]), reals[i] * reals[i + 1], reals[i], reals[i + 1]});
    else
      out.push_back({1, -reals[i], 0.0, reals[i], reals[i]});
  }
  return out;
}

/// Second-order sections of K·Π(z − Z)/Π(z − P). Pole factors nearest the unit circle come
/// first and each takes the nearest remaining zero factor of no higher degree; the gain goes
/// into the first section.
std::optional<std::vector<TIirSection>> ZpToSections(const TVec& Z, const TVec& P, double K) {
  auto zeros = RealFactors(Z);
  auto poles = RealFactors(P);
  if (!zeros || !poles || Z.Length() > P.Length()) return std::nullopt;
  auto radius = [](const TRealFactor& f) { return std::max(std::abs(f.R1), std::abs(f.R2)); };
  std::stable_sort(poles->begin(), poles->end(), [&](const TRealFactor& a, const TRealFactor& b) {
    if (a.Degree != b.Degree) return a.Degree > b.Degree;
    return std::abs(1 - radius(a)) < std::abs(1 - radius(b));
  });
  auto distance = [](const TRealFactor& zf, const TRealFactor& pf) {
    return std::min({std::abs(zf.R1 - pf.R1), std::abs(zf.R2 - pf.R1), std::abs(zf.R1 - pf.R2), std::abs(zf.R2 - pf.R2)});
  };
  std::vector<TIirSection> out;
  std::vector<bool> taken(zeros->size(), false);
  for (const TRealFactor& pf : *poles) {
    size_t best = zeros->size();
    for (size_t j = 0; j < zeros->size(); ++j)
      if (!taken[j] && (*zeros)[j].Degree <= pf.Degree &&
          (best == zeros->size() || distance((*zeros)[j], pf) < distance((*zeros)[best], pf)))
        best = j;
    // Numerator aligned so that the section stays causal: N(z)/z^Degree in powers of 1/z.
    double b[3] = {0, 0, 0};
    const int m = best < zeros->size() ? (*zeros)[best].Degree : 0;
    const int shift = pf.Degree - m;
    const double n[3] = {1, best < zeros->size() ? (*zeros)[best].C1 : 0.0, best < zeros->size() ? (*zeros)[best].C2 : 0.0};
    for (int k = 0; k <= m; ++k) b[k + shift] = n[k];
    if (best < zeros->size()) taken[best] = true;
    out.push_back({b[0], b[1], b[2], pf.C1, pf.Degree == 2 ? pf.C2 : 0.0});
  }
  if (std::find(taken.begin(), taken.end(), false) != taken.end()) return std::nullopt;
  if (out.empty()) out.push_back({1, 0, 0, 0, 0});
  out[0].B0 *= K, out[0].B1 *= K, out[0].B2 *= K;
  return out;
}

}  // namespace

/// One IIR filter with its delay line (zeros at the start); real or complex coefficients.
class TIirHandle {
public:
  TIirHandle(const TVec& Taps, int32_t Order, bool Complex) : FOrder(Order), FComplex(Complex) {
    const size_t n = static_cast<size_t>(Order) + 1;
    FB.resize(2 * n);
    FA.resize(2 * n);
    for (size_t k = 0; k < n; ++k) {
      const TCplx b = Coefficient(Taps, k), a = Coefficient(Taps, n + k);
      FB[2 * k] = b.Re, FB[2 * k + 1] = Complex ? b.Im : 0.0;
      FA[2 * k] = a.Re, FA[2 * k + 1] = Complex ? a.Im : 0.0;
    }
    // Divide every coefficient by a0.
    const double ar = FA[0], ai = FA[1], m = ar * ar + ai * ai;
    for (std::vector<double>* v : {&FB, &FA}) {
      for (size_t k = 0; k < n; ++k) {
        const double re = (*v)[2 * k], im = (*v)[2 * k + 1];
        (*v)[2 * k] = (re * ar + im * ai) / m;
        (*v)[2 * k + 1] = (im * ar - re * ai) / m;
      }
    }
    FZ.assign(2 * static_cast<size_t>(Order), 0.0);
  }

  /// A cascade of sections with real coefficients.
  TIirHandle(std::vector<TIirSection> Sections, bool Complex)
      : FOrder(0), FComplex(Complex), FSections(std::move(Sections)) {
    FZ.assign(6 * FSections.size(), 0.0);
  }

  void Filter(const TSample* Src, TSample* Dst, int32_t Len) {
    if (!FSections.empty()) return FilterSections(Src, Dst, Len, 1, 0);
    switch (FOrder) {
      case 1: return FilterReal<1>(Src, Dst, Len);
      case 2: return FilterReal<2>(Src, Dst, Len);
      case 3: return FilterReal<3>(Src, Dst, Len);
      case 4: return FilterReal<4>(Src, Dst, Len);
      case 5: return FilterReal<5>(Src, Dst, Len);
      case 6: return FilterReal<6>(Src, Dst, Len);
      case 7: return FilterReal<7>(Src, Dst, Len);
      case 8: return FilterReal<8>(Src, Dst, Len);
      case 9: return FilterReal<9>(Src, Dst, Len);
      case 10: return FilterReal<10>(Src, Dst, Len);
      case 11: return FilterReal<11>(Src, Dst, Len);
      case 12: return FilterReal<12>(Src, Dst, Len);
      default: return FilterReal<0>(Src, Dst, Len);
    }
  }

  void Filter(const TCplx* Src, TCplx* Dst, int32_t Len) {
    if (!FSections.empty()) {
      // Real coefficients: the real and imaginary parts run apart, each with its own memory.
      const auto* src = reinterpret_cast<const TSample*>(Src);
      auto* dst = reinterpret_cast<TSample*>(Dst);
      FilterSections(src, dst, Len, 2, 0);
      FilterSections(src + 1, dst + 1, Len, 2, 3);
      return;
    }
    const int32_t n = FOrder;
    const double* b = FB.data();
    const double* a = FA.data();
    double* z = FZ.data();
    for (int32_t i = 0; i < Len; ++i) {
      const double xr = Src[i].Re, xi = Src[i].Im;
      double yr = b[0] * xr - b[1] * xi, yi = b[0] * xi + b[1] * xr;
      if (n > 0) yr += z[0], yi += z[1];
      for (int32_t k = 1; k <= n; ++k) {
        const double br = b[2 * k], bi = b[2 * k + 1], ar = a[2 * k], ai = a[2 * k + 1];
        double zr = br * xr - bi * xi - (ar * yr - ai * yi);
        double zi = br * xi + bi * xr - (ar * yi + ai * yr);
        if (k < n) zr += z[2 * k], zi += z[2 * k + 1];
        z[2 * (k - 1)] = zr;
        z[2 * (k - 1) + 1] = zi;
      }
      Dst[i] = TCplx{static_cast<TSample>(yr), static_cast<TSample>(yi)};
    }
  }

private:
  // Every sample of Src[0], Src[Stride], ... through the whole cascade in double. Each section
  // keeps q = B1·x[i-1] + z2[i-2], z2[i-1] and its last output, so that y[i] = (B0·x[i] + q) −
  // A1·y[i-1]: only one product and one subtraction lie between a section's consecutive outputs,
  // and the sections of neighbouring samples overlap in the processor. Section s keeps its memory
  // in FZ[6·s + Memory ..], three values per part.
  void FilterSections(const TSample* Src, TSample* Dst, int32_t Len, int32_t Stride, int32_t Memory) {
    if (Stride == 1 && Len >= kLanesMin && FSections.size() <= 8) return FilterInLanes(Src, Dst, Len);
    switch (FSections.size()) {
      case 1: return CascadeOf<1>(Src, Dst, Len, Stride, Memory);
      case 2: return CascadeOf<2>(Src, Dst, Len, Stride, Memory);
      case 3: return CascadeOf<3>(Src, Dst, Len, Stride, Memory);
      case 4: return CascadeOf<4>(Src, Dst, Len, Stride, Memory);
      case 5: return CascadeOf<5>(Src, Dst, Len, Stride, Memory);
      case 6: return CascadeOf<6>(Src, Dst, Len, Stride, Memory);
      default: return CascadeOf<0>(Src, Dst, Len, Stride, Memory);
    }
  }

  // Long real blocks: a single cascade waits on each output before the next, so the block is cut
  // into prims::kIirLanes stretches filtered side by side, the first from the filter's memory
  // and the others from rest. The filter is linear: the true output of a stretch is the one from
  // rest plus the response to the memory the previous stretch left, which dies away as the
  // filter rings down. So each later stretch is run again from its true memory, beside that
  // ringing alone, until the ringing is negligible against the true memory (or to the stretch's
  // end); from there on the output from rest stands, and the stretch's true memory at its end is
  // the one from rest.
  static constexpr int32_t kLanesMin = 1 << 15;

  void FilterInLanes(const TSample* Src, TSample* Dst, int32_t Len) {
    const size_t n = FSections.size();
    constexpr int lanes = prims::kIirLanes;
    const int32_t stretch = Len / lanes;
    std::vector<double> coeffs(5 * n), state(12 * n, 0.0);
    for (size_t s = 0; s < n; ++s) {
      const TIirSection& c = FSections[s];
      coeffs[5 * s] = c.B0, coeffs[5 * s + 1] = c.B1, coeffs[5 * s + 2] = c.B2, coeffs[5 * s + 3] = c.A1,
                coeffs[5 * s + 4] = c.A2;
      for (int v = 0; v < 3; ++v) state[12 * s + 4 * v] = FZ[6 * s + v];  // lane 0: the filter's memory
    }
    prims::IirSectionsLanes_64f(coeffs.data(), static_cast<int>(n), state.data(), Src, Dst, stretch);
    // Memory as q, z2, yp per section: the true one at the start of each stretch, and the ringing.
    std::vector<double> mem(3 * n), ring(3 * n);
    auto laneMemory = [&](int Lane) {
      for (size_t s = 0; s < n; ++s)
        for (int v = 0; v < 3; ++v) mem[3 * s + v] = state[12 * s + 4 * v + Lane];
    };
    auto step = [&](std::vector<double>& m, double x) {
      for (size_t s = 0; s < n; ++s) {
        const TIirSection& c = FSections[s];
        const double y = (c.B0 * x + m[3 * s]) - c.A1 * m[3 * s + 2];
        m[3 * s] = c.B1 * x + m[3 * s + 1];
        m[3 * s + 1] = c.B2 * x - c.A2 * y;
        m[3 * s + 2] = y;
        x = y;
      }
      return x;
    };
    auto largest = [](const std::vector<double>& m) {
      double a = 0;
      for (const double v : m) a = std::max(a, std::abs(v));
      return a;
    };
    laneMemory(0);
    for (int lane = 1; lane < lanes; ++lane) {
      ring = mem;
      const int32_t start = lane * stretch;
      int32_t i = 0;
      for (; i < stretch; ++i) {
        // Every 32 samples: done once the ringing lies far below the rounding of the memory.
        if (i % 32 == 0) {
          const double r = largest(ring);
          if (r == 0 || r <= 1e-17 * largest(mem)) break;
        }
        Dst[start + i] = static_cast<TSample>(step(mem, Src[start + i]));
        step(ring, 0.0);
      }
      if (i < stretch) laneMemory(lane);
    }
    // The samples left over after the whole stretches, from the last stretch's true memory.
    for (int32_t i = lanes * stretch; i < Len; ++i) Dst[i] = static_cast<TSample>(step(mem, Src[i]));
    for (size_t s = 0; s < n; ++s)
      for (int v = 0; v < 3; ++v) FZ[6 * s + v] = mem[3 * s + v];
  }

  // Sections > 0 fixes the count at compile time (the memory lives in registers); 0 reads it.
  template <size_t Sections>
  void CascadeOf(const TSample* Src, TSample* Dst, int32_t Len, int32_t Stride, int32_t Memory) {
    constexpr size_t kFixed = Sections > 0 ? Sections : 1;
    const size_t n = Sections > 0 ? Sections : FSections.size();
    std::conditional_t<(Sections > 0), std::array<double, kFixed>, std::vector<double>> q{}, z2{}, yp{};
    if constexpr (Sections == 0) q.resize(n), z2.resize(n), yp.resize(n);
    const TIirSection* c = FSections.data();
    double* m = FZ.data() + Memory;
    for (size_t s = 0; s < n; ++s) q[s] = m[6 * s], z2[s] = m[6 * s + 1], yp[s] = m[6 * s + 2];
    for (int32_t i = 0; i < Len; ++i) {
      double x = Src[static_cast<size_t>(i) * Stride];
      for (size_t s = 0; s < n; ++s) {
        const double y = (c[s].B0 * x + q[s]) - c[s].A1 * yp[s];
        q[s] = c[s].B1 * x + z2[s];
        z2[s] = c[s].B2 * x - c[s].A2 * y;
        yp[s] = y;
        x = y;
      }
      Dst[static_cast<size_t>(i) * Stride] = static_cast<TSample>(x);
    }
    for (size_t s = 0; s < n; ++s) m[6 * s] = q[s], m[6 * s + 1] = z2[s], m[6 * s + 2] = yp[s];
  }

  // Real recursion; Order > 0 fixes the order at compile time, so that the delay line lives in
  // registers and only the product with the new output lies on the path from sample to sample.
  // Order 0 reads the order at run time (and also serves order 0 itself).
  template <int Order> void FilterReal(const TSample* Src, TSample* Dst, int32_t Len) {
    if constexpr (Order > 0) {
      // y[i] = b0·x[i] + z0 with z0 = (b1·x[i-1] + z1) - a1·y[i-1]: the part p = b0·x[i] +
      // b1·x[i-1] + z1 does not wait for y[i-1], so only a1·y[i-1] and one subtraction lie
      // between consecutive outputs.
      double b[Order + 1], a[Order + 1], z[Order];
      for (int k = 0; k <= Order; ++k) b[k] = FB[2 * k], a[k] = FA[2 * k];
      for (int k = 0; k < Order; ++k) z[k] = FZ[2 * k];
      if (Len <= 0) return;
      double y = b[0] * Src[0] + z[0];
      for (int32_t i = 0;; ++i) {
        const double x = Src[i];
        Dst[i] = static_cast<TSample>(y);
        // The delay line after sample i, but for z0's term -a1·y, which the next output takes.
        const double p1 = b[1] * x + z[1 % Order];
        for (int k = 1; k + 1 < Order; ++k) z[k] = b[k + 1] * x + z[k + 1] - a[k + 1] * y;
        if (Order > 1) z[Order - 1] = b[Order] * x - a[Order] * y;
        if (i + 1 == Len) {
          z[0] = (Order > 1 ? p1 : b[1] * x) - a[1] * y;
          break;
        }
        y = (b[0] * Src[i + 1] + (Order > 1 ? p1 : b[1] * x)) - a[1] * y;
      }
      for (int k = 0; k < Order; ++k) FZ[2 * k] = z[k];
    } else {
      // Coefficients and delay line in the real slots of their pairs.
      const int32_t n = FOrder;
      const double* b = FB.data();
      const double* a = FA.data();
      double* z = FZ.data();
      for (int32_t i = 0; i < Len; ++i) {
        const double x = Src[i];
        const double y = b[0] * x + (n > 0 ? z[0] : 0.0);
        for (int32_t k = 0; k + 1 < n; ++k) z[2 * k] = b[2 * (k + 1)] * x + z[2 * (k + 1)] - a[2 * (k + 1)] * y;
        if (n > 0) z[2 * (n - 1)] = b[2 * n] * x - a[2 * n] * y;
        Dst[i] = static_cast<TSample>(y);
      }
    }
  }

  static TCplx Coefficient(const TVec& Taps, size_t K) {
    const int32_t k = static_cast<int32_t>(K);
    return Taps.Complex() ? Taps.CValues()[k] : TCplx{Taps.Values()[k], 0.0f};
  }

  int32_t FOrder;
  bool FComplex;
  // Coefficients and delay line as (real, imaginary) pairs; the real form reads the real parts.
  // In the sections form FZ holds three values per section and part.
  std::vector<double> FB, FA, FZ;
  std::vector<TIirSection> FSections;
};

void TFilterHandleDeleter::operator()(TIirHandle* Handle) const { delete Handle; }

void IirInit(const TVec& Taps, TIirState& State, bool Complex) {
  if (Taps.Length() == 0) RaiseKalvoError("Taps.Length = 0");
  const int32_t order = Taps.Length() / 2 - 1;
  // A filter needs a numerator and a denominator of at least one coefficient each, and a
  // denominator that can be normalised.
  if (order < 0) RaiseKalvoError("IirInit: Taps.Length < 2");
  const TCplx a0 = Taps.Complex() ? Taps.CValues()[order + 1] : TCplx{Taps.Values()[order + 1], 0.0f};
  if (a0.Re == 0) RaiseKalvoError("IirInit: Taps[Order+1] = 0");
  State.RealState.reset(new TIirHandle(Taps, order, false));
  State.ComplexState.reset(Complex ? new TIirHandle(Taps, order, true) : nullptr);
  State.ComplexImpulse = Complex;
  State.Initialized = 1;
}

bool IirInitZp(const TVec& Z, const TVec& P, double K, TIirState& State, bool Complex) {
  auto sections = ZpToSections(Z, P, K);
  if (!sections) return false;
  State.RealState.reset(new TIirHandle(*sections, false));
  State.ComplexState.reset(Complex ? new TIirHandle(std::move(*sections), true) : nullptr);
  State.ComplexImpulse = Complex;
  State.Initialized = 1;
  return true;
}

void IirFree(TIirState& State) {
  if (!State.Initialized) return;
  State.RealState.reset();
  State.ComplexState.reset();
  State.ComplexImpulse = 0;
  State.Initialized = 0;
}

void IirFilter(const TVec& Src, TVec& Dst, TIirState& State) {
  if (Src.Length() == 0) {
    Dst.Size(Src);
    return;
  }
  if (!State.Initialized) RaiseKalvoError("not IirState.Initialized");
  if (Src.Complex() && !State.ComplexImpulse) RaiseKalvoError("Src.Complex and not IirState.ComplexImpulse");
  // Each sample is read before its output is written, so Src may be Dst.
  Dst.Size(Src);
  if (Src.Complex()) State.ComplexState->Filter(Src.CValues(), Dst.CValues(), Src.Length());
  else State.RealState->Filter(Src.Values(), Dst.Values(), Src.Length());
}

}  // namespace kalvo
