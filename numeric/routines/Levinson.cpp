// The Levinson recursion: the Yule–Walker equations solved by the kernel library's Toeplitz
// solvers.
#include "numeric/routines/Levinson.h"

#include <cstring>

#include "kernels/Toeplitz.h"

namespace kalvo {

namespace {

TKernelCplx* K(TCplx* P) { return reinterpret_cast<TKernelCplx*>(P); }
const TKernelCplx* K(const TCplx* P) { return reinterpret_cast<const TKernelCplx*>(P); }

}  // namespace

void Levinson(const TVec& R, TVec& A) {
  const int32_t n = R.Length();
  if (n < 2) return;
  const bool cplx = R.Complex();
  // Checked before A is touched, so that a refused call leaves A as it was.
  if (cplx && R.CValues()[0].Im != 0) RaiseKalvoError("Levinson: R[0] must be real");
  const int32_t m = n - 1;
  // The solution goes to x first: A may be R itself, which the solver reads throughout.
  auto [w, b, h, x] = CreateTemps<TVec, TVec, TVec, TVec>();
  w->Size(2 * n, cplx);
  b->Size(m, cplx);
  x->Size(m, cplx);
  if (cplx) {
    const TCplx* r = R.CValues();
    // Hermitian Toeplitz: first row conj(R[0..m−1]) with R[0] real, first column R[0..m−1].
    h->Size(m, true);
    for (int32_t k = 0; k < m; ++k) {
      b->CValues()[k] = {-r[k + 1].Re, -r[k + 1].Im};
      h->CValues()[k] = k == 0 ? r[0] : CplxConj(r[k]);
    }
    TCplx* wk = w->CValues();
    TSLC1(K(h->CValues()), K(r + 1), K(b->CValues()), K(x->CValues()), K(wk), K(wk + n), &m);
    A.Size(n, true);
    A.CValues()[0] = CplxOne;
    std::memcpy(A.CValues() + 1, x->CValues(), m * sizeof(TCplx));
  } else {
    const TSample* r = R.Values();
    for (int32_t k = 0; k < m; ++k) b->Values()[k] = -r[k + 1];
    TSample* wk = w->Values();
    TSLS1(r, r + 1, b->Values(), x->Values(), wk, wk + n, &m);
    A.Size(n, false);
    A.Values()[0] = 1;
    std::memcpy(A.Values() + 1, x->Values(), m * sizeof(TSample));
  }
}

}  // namespace kalvo
