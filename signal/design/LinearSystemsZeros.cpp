// Invariant zeros of a state-space system: the system matrix [B A; D C] is reduced by Householder
// reflections to a pencil whose finite generalized eigenvalues are the zeros (the staircase
// reduction of Emami-Naeini and Van Dooren). Indices are 1-based, as the reduction is written.
#include <algorithm>
#include <cmath>
#include <vector>

#include "signal/design/LinearSystems.h"
#include "signal/design/LinearSystemsCommon.h"

namespace kalvo {

using namespace linsys;

namespace {

/// A reflection I - Factor·u·uᵀ that maps a segment onto its pivot position.
struct THouseholder {
  std::vector<long double> U;
  long double Factor = 0;

  /// Takes the segment X with its pivot at position Pivot (0-based). False, and nothing to
  /// apply, when the segment's norm is at most Zero.
  bool Make(std::vector<long double> X, size_t Pivot, long double Zero) {
    long double s = 0;
    for (long double x : X) s += x * x;
    const long double norm = std::sqrt(s);
    if (norm <= Zero) return false;
    const long double sigma = X[Pivot] > 0 ? -norm : norm;
    Factor = 1.0L / (s - X[Pivot] * sigma);
    X[Pivot] -= sigma;
    U = std::move(X);
    return true;
  }

  /// From the left to rows R1 .. R1+|u|-1 over columns C1 .. C2.
  void ReflectRows(const TOneBased& S, int32_t R1, int32_t C1, int32_t C2) const {
    for (int32_t j = C1; j <= C2; ++j) {
      long double t = 0;
      for (size_t i = 0; i < U.size(); ++i) t += U[i] * S(R1 + static_cast<int32_t>(i), j);
      t *= Factor;
      for (size_t i = 0; i < U.size(); ++i) {
        TSample& s = S(R1 + static_cast<int32_t>(i), j);
        s = static_cast<TSample>(s - t * U[i]);
      }
    }
  }

  /// From the right to rows R1 .. R2 over columns C1 .. C1+|u|-1.
  void ReflectColumns(const TOneBased& S, int32_t R1, int32_t R2, int32_t C1) const {
    for (int32_t i = R1; i <= R2; ++i) {
      long double t = 0;
      for (size_t j = 0; j < U.size(); ++j) t += S(i, C1 + static_cast<int32_t>(j)) * U[j];
      t *= Factor;
      for (size_t j = 0; j < U.size(); ++j) {
        TSample& s = S(i, C1 + static_cast<int32_t>(j));
        s = static_cast<TSample>(s - t * U[j]);
      }
    }
  }
};

std::vector<long double> ColumnSegment(const TOneBased& S, int32_t Col, int32_t R1, int32_t R2) {
  std::vector<long double> x;
  for (int32_t i = R1; i <= R2; ++i) x.push_back(S(i, Col));
  return x;
}

std::vector<long double> RowSegment(const TOneBased& S, int32_t Row, int32_t C1, int32_t C2) {
  std::vector<long double> x;
  for (int32_t j = C1; j <= C2; ++j) x.push_back(S(Row, j));
  return x;
}

/// Index of the largest of Sum[From .. To], the first on ties.
int32_t MaxIndexFrom(const std::vector<long double>& Sum, int32_t From, int32_t To) {
  int32_t best = From;
  for (int32_t j = From + 1; j <= To; ++j)
    if (Sum[j] > Sum[best]) best = j;
  return best;
}

/// Staircase reduction of the system matrix S with M inputs, N states and P outputs (rows 1..N
/// the states, then the outputs; columns 1..M the inputs, then the states). Mu receives the
/// normal rank, Nu the order of the part whose pencil holds the finite zeros.
void ReduceSystemMatrix(const TOneBased& S, int32_t M, int32_t N, int32_t P, long double Zero, int32_t Rho,
                        int32_t Sigma, int32_t& Mu, int32_t& Nu) {
  Mu = P;
  Nu = N;
  std::vector<long double> sum(static_cast<size_t>(M + N + P + 2), 0.0L);
  THouseholder h;
  while (Mu != 0) {
    // Compress the rows below the states over the input columns.
    int32_t rho1 = Rho;
    int32_t mnu = M + Nu;
    if (M != 0) {
      rho1 += 1;
      int32_t irow = Nu;
      for (int32_t icol = 1; icol <= Sigma - 1; ++icol) {
        if (h.Make(ColumnSegment(S, icol, irow + 1, irow + rho1), 0, Zero)) h.ReflectRows(S, irow + 1, icol, mnu);
        ++irow;
      }
      if (Sigma == 0) {
        Sigma = 1;
        rho1 -= 1;
      }
      if (Sigma != M)
        for (int32_t j = Sigma; j <= M; ++j) {
          sum[j] = 0;
          for (int32_t i = irow + 1; i <= irow + rho1; ++i) sum[j] += static_cast<long double>(S(i, j)) * S(i, j);
        }
      for (int32_t icol = Sigma; icol <= M; ++icol) {
        if (icol != M) {
          const int32_t q = MaxIndexFrom(sum, icol, M);
          if (q != icol) {
            std::swap(sum[q], sum[icol]);
            for (int32_t i = 1; i <= Nu + Mu; ++i) std::swap(S(i, q), S(i, icol));
          }
        }
        if (!h.Make(ColumnSegment(S, icol, irow + 1, irow + rho1), 0, Zero)) break;
        if (rho1 == 1) return;
        h.ReflectRows(S, irow + 1, icol, mnu);
        ++irow;
        --rho1;
        for (int32_t j = icol; j <= M; ++j) sum[j] -= static_cast<long double>(S(irow, j)) * S(irow, j);
      }
    }

    const int32_t tau = rho1;
    Sigma = Mu - tau;
    if (Nu <= 0) {
      Mu = Sigma;
      Nu = 0;
      return;
    }

    // Compress the columns of the remaining output rows over the states, by similarity.
    const int32_t i1 = Nu + Sigma;
    int32_t kappa = Nu;
    if (tau != 1)
      for (int32_t i = 1; i <= tau; ++i) {
        sum[i] = 0;
        for (int32_t j = M + 1; j <= mnu; ++j) sum[i] += static_cast<long double>(S(i1 + i, j)) * S(i1 + i, j);
      }
    bool completed = true;
    for (int32_t r = 1; r <= tau; ++r) {
      Rho = r - 1;
      const int32_t i = tau - Rho;
      const int32_t i2 = i1 + i;
      if (i != 1) {
        const int32_t q = MaxIndexFrom(sum, 1, i);
        if (q != i) {
          std::swap(sum[q], sum[i]);
          for (int32_t j = M + 1; j <= mnu; ++j) std::swap(S(i2, j), S(i1 + q, j));
        }
      }
      if (!h.Make(RowSegment(S, i2, M + 1, M + kappa), static_cast<size_t>(kappa - 1), Zero)) {
        completed = false;
        break;
      }
      if (kappa != 1) {
        h.ReflectColumns(S, 1, i2, M + 1);
        h.ReflectRows(S, 1, 1, M + kappa);
        for (int32_t k = 1; k <= i; ++k)
          sum[k] -= static_cast<long double>(S(i1 + k, M + kappa)) * S(i1 + k, M + kappa);
        --mnu;
      }
      --kappa;
    }
    if (completed) Rho = tau;
    Nu -= Rho;
    Mu = Sigma + Rho;
    if (Rho == 0) return;
  }
}

}  // namespace

void SsZeros(const TKal& A, const TVec& B, const TVec& C, TSample D, TVec& Z, TSample& K) {
  if (A.Rows() != B.Length()) throw Exception("a.Rows <> b.Length");
  if (B.Length() != C.Length()) throw Exception("b.Length <> c.Length");
  // The reduction reads A as n×n; a wider or narrower A would be read outside its values.
  if (A.Cols() != A.Rows()) throw Exception("a.Rows <> a.Cols");
  const int32_t n = A.Rows();
  constexpr int32_t m = 1, p = 1;
  if (n == 0) {
    Z.Size(0, true);
    K = D;
    return;
  }

  auto [s, af, bf, bf11, af11, y] = CreateTemps<TKal, TKal, TKal, TKal, TKal, TKal>();
  const long double zero = 2.384186e-7L * A.NormL2();

  // S = [B A; D C]: column 1 the input, rows 1..n the states, row n+1 the output.
  s->Size(n + 1, n + 1, false);
  const TOneBased S(*s);
  for (int32_t i = 1; i <= n; ++i) {
    S(i, 1) = B.Values()[i - 1];
    for (int32_t j = 1; j <= n; ++j) S(i, j + 1) = A.Values()[static_cast<int64_t>(i - 1) * n + (j - 1)];
  }
  S(n + 1, 1) = D;
  for (int32_t j = 1; j <= n; ++j) S(n + 1, j + 1) = C.Values()[j - 1];

  int32_t rank = 0, nu = 0;
  ReduceSystemMatrix(S, m, n, p, zero, p, 0, rank, nu);

  // Gain from the staircase the first reduction left.
  long double gain = S(nu + 1, 1);
  for (int32_t i = nu + 2; i <= n + 1; ++i) gain *= S(i, i);
  K = static_cast<TSample>(gain);

  // A system whose transfer function is identically zero has no finite zeros; its pencil would
  // be singular.
  if (nu == 0 || rank == 0) {
    Z.Size(0, true);
    return;
  }

  // Pertransposed pencil of the reduced part.
  int32_t mu = rank;
  af->Size(m + nu, nu + mu, false);
  const TOneBased Af(*af);
  for (int32_t j = 1; j <= nu + mu; ++j)
    for (int32_t k = 1; k <= m + nu; ++k) Af(m + nu + 1 - k, nu + mu + 1 - j) = S(j, k);
  if (mu != m) {
    const int32_t first = mu;
    ReduceSystemMatrix(Af, first, nu, m, zero, m - first, first, mu, nu);
    if (nu == 0) {
      Z.Size(0, true);
      return;
    }
  }

  bf->Size(nu, nu + m, false);
  bf->SetZero();
  const TOneBased Bf(*bf);
  for (int32_t i = 1; i <= nu; ++i) Bf(i, m + i) = 1;
  THouseholder h;
  for (int32_t i = 1; i <= m; ++i) {
    const int32_t i0 = m - i;
    const int32_t i1 = nu + mu - (i - 1);
    if (!h.Make(RowSegment(Af, i1, i0 + 1, i0 + nu + 1), static_cast<size_t>(nu), zero)) continue;
    h.ReflectColumns(Af, 1, i1, i0 + 1);
    h.ReflectColumns(Bf, 1, nu, i0 + 1);
  }

  // Zeros: eigenvalues of Bf⁻¹·Af over the leading ν×ν blocks (similar to Af·Bf⁻¹).
  af11->Size(nu, nu, false);
  bf11->Size(nu, nu, false);
  const TOneBased Af11(*af11), Bf11(*bf11);
  for (int32_t i = 1; i <= nu; ++i)
    for (int32_t j = 1; j <= nu; ++j) {
      Af11(i, j) = Af(i, j);
      Bf11(i, j) = Bf(i, j);
    }
  bf11->Solve(*af11, *y, ktGeneral, opNone);
  y->Eig(Z, ktGeneral);
  CheckSolved(*y);
  if (!Z.Complex()) Z.ExtendToComplex(true);
}

}  // namespace kalvo
