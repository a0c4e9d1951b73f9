#include "platform/prims/Window.h"

#include <numbers>

#include "platform/prims/VmTable.h"

namespace kalvo::prims {
namespace {

constexpr int kBlock = 256;

// The cosine-sum windows written in s = sin^2(t/2), t = 2 pi m/(len-1): with cos t = 1 - 2s
// and cos 2t = 1 - 8s + 8s^2 a window is K + A s + B s^2, which keeps full relative accuracy
// near the ends where 1 - cos t would cancel. m is the distance from the nearer end, so both
// halves get identical values. The sines come from the vector-math loops in blocks; the factor
// and the product are formed in double and rounded once.
struct SinePoly {
  double K, A, B;
};

inline int Mirror(int n, int len) { return n < len - 1 - n ? n : len - 1 - n; }

inline void Scale(float& x, double w) { x = static_cast<float>(x * w); }
inline void Scale(Cplx& z, double w) {
  z.Re = static_cast<float>(z.Re * w);
  z.Im = static_cast<float>(z.Im * w);
}

template <class T>
void ApplySinePoly(T* data, int len, SinePoly p) {
  if (len < 2) return;
  const auto& vm = detail::Vm();
  const double half = std::numbers::pi / (len - 1);  // t/2 per step of m
  float h[kBlock], sine[kBlock];
  for (int start = 0; start < len; start += kBlock) {
    const int n = len - start < kBlock ? len - start : kBlock;
    for (int k = 0; k < n; ++k) h[k] = static_cast<float>(half * Mirror(start + k, len));
    vm.Sin(h, sine, n);
    for (int k = 0; k < n; ++k) {
      const double s = static_cast<double>(sine[k]) * sine[k];
      Scale(data[start + k], p.K + (p.A + p.B * s) * s);
    }
  }
}

template <class T>
void ApplyBartlett(T* data, int len) {
  if (len < 2) return;
  const double step = 2.0 / (len - 1);
  for (int n = 0; n < len; ++n) Scale(data[n], step * Mirror(n, len));
}

// 0.5 - 0.5 cos t = s; 0.54 - 0.46 cos t = 0.08 + 0.92 s;
// (alpha+1)/2 - 0.5 cos t - (alpha/2) cos 2t = (1 + 4 alpha) s - 4 alpha s^2.
constexpr SinePoly kHann{0.0, 1.0, 0.0};
constexpr SinePoly kHamming{0.08, 0.92, 0.0};
inline SinePoly Blackman(float alpha) { return {0.0, 1.0 + 4.0 * alpha, -4.0 * alpha}; }

}  // namespace

void WinHann_32f_I(float* srcDst, int len) { ApplySinePoly(srcDst, len, kHann); }
void WinHann_32fc_I(Cplx* srcDst, int len) { ApplySinePoly(srcDst, len, kHann); }
void WinHamming_32f_I(float* srcDst, int len) { ApplySinePoly(srcDst, len, kHamming); }
void WinHamming_32fc_I(Cplx* srcDst, int len) { ApplySinePoly(srcDst, len, kHamming); }
void WinBartlett_32f_I(float* srcDst, int len) { ApplyBartlett(srcDst, len); }
void WinBartlett_32fc_I(Cplx* srcDst, int len) { ApplyBartlett(srcDst, len); }
void WinBlackman_32f_I(float* srcDst, int len, float alpha) { ApplySinePoly(srcDst, len, Blackman(alpha)); }
void WinBlackman_32fc_I(Cplx* srcDst, int len, float alpha) { ApplySinePoly(srcDst, len, Blackman(alpha)); }

}  // namespace kalvo::prims
