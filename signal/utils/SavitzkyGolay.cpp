// Savitzky-Golay smoothing.
//
// The fit is solved through an orthonormal basis in double precision rather than through the
// normal equations (V·W·V')·Diff = V·W: with x up to FrameSize/2 and powers up to Order, the
// normal matrix is too badly conditioned for single precision. With A = sqrt(W)·V' = Q·R (the
// columns of A scaled to x/s, s = FrameSize div 2), Diff = R^-1·Q'·sqrt(W) and
// B = sqrt(W)^-1·Q·Q'·sqrt(W), both the same least-squares solution.
#include "signal/utils/SavitzkyGolay.h"

#include <cmath>
#include <vector>

namespace kalvo {

void SavGolayDesign(TKal& B, TKal* Diff, int32_t FrameSize, const TVec* Weights, int32_t Order) {
  const int32_t f = FrameSize, p = Order;
  if (f % 2 == 0) RaiseKalvoError("not Odd(FrameSize)!");
  if (p < 0 || p > f - 1) RaiseKalvoError("not CheckRange(0,Order,FrameSize-1)");
  if (f <= 0) RaiseKalvoError("FrameSize <= 0");
  if (!Diff) RaiseKalvoError("Diff = nil");
  std::vector<double> sw(f, 1.0);
  if (Weights) {
    if (Weights->Length() != f) RaiseKalvoError("Weights.Length <> FrameSize!");
    if (Weights->Complex()) RaiseKalvoError("Weights = complex!");
    if (Weights->Min() <= 0) RaiseKalvoError("Weights.Min <= 0");
    for (int32_t i = 0; i < f; ++i) sw[i] = std::sqrt(static_cast<double>(Weights->Values()[i]));
  }
  const int32_t half = f / 2, cols = p + 1;
  const double s = half > 0 ? half : 1;
  // q: f x cols, column k = sqrt(w)·(x/s)^k, orthonormalised by Gram-Schmidt run twice.
  std::vector<double> q(static_cast<size_t>(f) * cols), r(static_cast<size_t>(cols) * cols, 0.0);
  auto Q = [&](int32_t i, int32_t k) -> double& { return q[static_cast<size_t>(i) * cols + k]; };
  auto R = [&](int32_t j, int32_t k) -> double& { return r[static_cast<size_t>(j) * cols + k]; };
  for (int32_t i = 0; i < f; ++i) {
    const double u = (i - half) / s;
    double pw = 1;
    for (int32_t k = 0; k < cols; ++k, pw *= u) Q(i, k) = sw[i] * pw;
  }
  for (int32_t k = 0; k < cols; ++k) {
    for (int pass = 0; pass < 2; ++pass)
      for (int32_t j = 0; j < k; ++j) {
        double d = 0;
        for (int32_t i = 0; i < f; ++i) d += Q(i, j) * Q(i, k);
        for (int32_t i = 0; i < f; ++i) Q(i, k) -= d * Q(i, j);
        R(j, k) += d;
      }
    double norm = 0;
    for (int32_t i = 0; i < f; ++i) norm += Q(i, k) * Q(i, k);
    norm = std::sqrt(norm);
    R(k, k) = norm;
    for (int32_t i = 0; i < f; ++i) Q(i, k) /= norm;
  }
  B.Size(f, f, false);
  for (int32_t a = 0; a < f; ++a)
    for (int32_t c = 0; c < f; ++c) {
      double v = 0;
      for (int32_t k = 0; k < cols; ++k) v += Q(a, k) * Q(c, k);
      B.SetValue(a, c, static_cast<TSample>(v * sw[c] / sw[a]));
    }
  // Diff = R^-1·Q'·sqrt(W) by back substitution, column by column; row k then divided by s^k to
  // return from x/s to x.
  Diff->Size(cols, f, false);
  std::vector<double> col(cols);
  for (int32_t c = 0; c < f; ++c) {
    for (int32_t k = cols - 1; k >= 0; --k) {
      double v = Q(c, k) * sw[c];
      for (int32_t j = k + 1; j < cols; ++j) v -= R(k, j) * col[j];
      col[k] = v / R(k, k);
    }
    for (int32_t k = 0; k < cols; ++k) Diff->SetValue(k, c, static_cast<TSample>(col[k] / std::pow(s, k)));
  }
}

void SavGolayImpulse(TVec& H, int32_t FrameSize, int32_t Order, const TVec* Weights) {
  auto [b, diff] = CreateTemps<TKal, TKal>();
  SavGolayDesign(*b, diff, FrameSize, Weights, Order);
  H.GetRow(*b, FrameSize / 2);
}

}  // namespace kalvo
