// Rows of the bispectrum.
#include "signal/utils/Bifrequency.h"

namespace kalvo {

namespace {

// Computes single rows of products X[a]·X[b]·conj(X[c]) with c = a + b. Both row functions check
// Index, size Dst and fill it through one helper, with loop limits that keep c inside X. Dst is
// sized before X is read, so the two must be separate vectors.
TCplx Mul(const TCplx& A, const TCplx& B) { return {A.Re * B.Re - A.Im * B.Im, A.Re * B.Im + A.Im * B.Re}; }

// X[a]·X[b]·conj(X[c]) into Dst[i], complex or real as Dst is.
void Triple(TVec& Dst, int32_t I, const TVec& X, int32_t A, int32_t B, int32_t C) {
  if (X.Complex()) {
    const TCplx* x = X.CValues();
    Dst.CValues()[I] = Mul(Mul(x[A], x[B]), TCplx{x[C].Re, -x[C].Im});
  } else {
    const TSample* x = X.Values();
    Dst.Values()[I] = x[A] * x[B] * x[C];
  }
}

void CheckIndex(int32_t Index) {
  if (Index < 0) RaiseKalvoError("Index < 0");
}

}  // namespace

void BispectrumRow(TVec& Dst, const TVec& X, int32_t Index, bool Full) {
  CheckIndex(Index);
  const int32_t n = X.Length();
  if (!Full) {
    if (Index > n - 1) RaiseKalvoError("Index > (Spectrum.Length-1)");
    // The row stops at j = Index or where Index + j would leave X: for n = 8, row 3 has 4 values
    // and row 5 has 3.
    const int32_t len = Index < n / 2 ? Index + 1 : n - Index;
    Dst.Size(len, X.Complex());
    for (int32_t j = 0; j < len; ++j) Triple(Dst, j, X, Index, j, Index + j);
    return;
  }
  const int32_t h = n / 2;
  if (Index > h) RaiseKalvoError("Index > (Spectrum.Length div 2)");
  Dst.Size(h, X.Complex());
  Dst.SetZero();
  // Row h drops its value j = h, as Dst has only h places. For n = 8, Index = 1: c = 2, m = 6, and
  // Dst holds B(1, 0), B(1, 1), B(6, 0), B(6, 1).
  const int32_t c = Index == h ? Index : Index + 1;
  for (int32_t j = 0; j < c; ++j) Triple(Dst, j, X, Index, j, Index + j);
  const int32_t m = Index == h ? Index + h : Index + h + 1;
  if (m < n)
    for (int32_t j = 0; j < h - c; ++j) Triple(Dst, c + j, X, m, j, m + j);
}

void BispectrumTriangleRow(TVec& Dst, const TVec& X, int32_t Index, bool Full) {
  CheckIndex(Index);
  const int32_t n = X.Length();
  // Comes before the range check, which would reject every Index here because n / 2 - 1 is -1.
  if (n <= 1) {
    Dst.Size(0, true);
    return;
  }
  if (Index > n / 2 - 1) RaiseKalvoError("Index > (Spectrum.Length div 2) -1");
  if (!Full) {
    Dst.Size(n - 2 * Index, X.Complex());
    for (int32_t j = 0; j < n - 2 * Index; ++j) Triple(Dst, j, X, Index, Index + j, 2 * Index + j);
    return;
  }
  Dst.Size(n, X.Complex());
  Dst.SetZero();
  for (int32_t k = Index; k < n - Index; ++k) Triple(Dst, k, X, Index, k, Index + k);
}

}  // namespace kalvo
