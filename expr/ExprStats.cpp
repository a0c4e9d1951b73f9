// Reductions of a value to one number (sum, product, min, max, mean), the size queries and the
// statistics of real data. A matrix is reduced over all its elements.
#include "expr/ExprElementFamilies.h"
#include "expr/ExprElements.h"
#include "expr/KalExpression.h"

namespace kalvo {

namespace {

using N = TExprRec*;

/// Dispatch on operand 1 with a double result; a body with a complex result retypes it.
void Reduce(N Node, const TUnaryBodies& Table) {
  const int t = Node->Args[0] ? int(Node->Args[0]->ValueType) : int(vtUndefined);
  int slot = t == vtDouble ? 0 : t == vtComplex ? 1 : t == vtVector ? 2 : t == vtMatrix ? 3 : -1;
  const TExprFunc body = slot < 0 ? nullptr : Table[static_cast<size_t>(slot)];
  if (!body) RaiseUnsupportedType(Node, t);
  Node->Result.InitDouble();
  Node->GuardCount = 0;
  Node->Guard(0);
  Node->Callback = body;
  body(Node);
}

/// The vector or matrix operand 1.
TKalvo& Data(N n) { return n->Args[0]->ValueType == vtVector ? static_cast<TKalvo&>(ArgVec(n, 0)) : ArgKal(n, 0); }

void SetComplexResult(N n, const TCplx& V) {
  n->Result.InitComplex();
  n->Result.ComplexValue = V;
}

/// Table of a reduction: a scalar is its own result; real data give Real(x), complex data the
/// complex Cplx(x).
template <TSample (*Real)(const TKalvo&), void (*Cplx)(const TKalvo&, TCplx&)>
TUnaryBodies ReductionTable() {
  const TExprFunc data = +[](N n) {
    const TKalvo& x = Data(n);
    if (x.Complex()) {
      TCplx c;
      Cplx(x, c);
      SetComplexResult(n, c);
    } else {
      n->Result.DoubleValue = Real(x);
    }
  };
  return {+[](N n) { n->Result.DoubleValue = ArgDouble(n, 0); },
          +[](N n) { SetComplexResult(n, ArgCplx(n, 0)); }, data, data};
}

TSample SumOf(const TKalvo& x) { return x.Sum(); }
void CSumOf(const TKalvo& x, TCplx& c) { x.Sum(c); }
TSample ProductOf(const TKalvo& x) { return x.Product(); }
void CProductOf(const TKalvo& x, TCplx& c) { x.Product(c); }
TSample MinOf(const TKalvo& x) { return x.Min(); }
void CMinOf(const TKalvo& x, TCplx& c) { x.Min(c); }
TSample MaxOf(const TKalvo& x) { return x.Max(); }
void CMaxOf(const TKalvo& x, TCplx& c) { x.Max(c); }
TSample MeanOf(const TKalvo& x) { return x.Mean(); }
void CMeanOf(const TKalvo& x, TCplx& c) { x.Mean(c); }

const TUnaryBodies kSum = ReductionTable<SumOf, CSumOf>();
const TUnaryBodies kProduct = ReductionTable<ProductOf, CProductOf>();
const TUnaryBodies kMin = ReductionTable<MinOf, CMinOf>();
const TUnaryBodies kMax = ReductionTable<MaxOf, CMaxOf>();
const TUnaryBodies kMean = ReductionTable<MeanOf, CMeanOf>();

const TUnaryBodies kLength = {nullptr, nullptr, +[](N n) { n->Result.DoubleValue = Data(n).Length(); },
                              +[](N n) { n->Result.DoubleValue = Data(n).Length(); }};

const TUnaryBodies kRows = {+[](N n) { n->Result.DoubleValue = 1; }, +[](N n) { n->Result.DoubleValue = 1; },
                            +[](N n) { n->Result.DoubleValue = 1; },
                            +[](N n) { n->Result.DoubleValue = ArgKal(n, 0).Rows(); }};

const TUnaryBodies kCols = {+[](N n) { n->Result.DoubleValue = 1; }, +[](N n) { n->Result.DoubleValue = 1; },
                            +[](N n) { n->Result.DoubleValue = ArgVec(n, 0).Length(); },
                            +[](N n) { n->Result.DoubleValue = ArgKal(n, 0).Cols(); }};

const TUnaryBodies kIsComplex = {+[](N n) { n->Result.DoubleValue = 0; }, +[](N n) { n->Result.DoubleValue = 1; },
                                 +[](N n) { n->Result.DoubleValue = Data(n).Complex() ? 1 : 0; },
                                 +[](N n) { n->Result.DoubleValue = Data(n).Complex() ? 1 : 0; }};

// ---- Statistics of real data ----

/// Dispatch on a vector or matrix operand 1 that holds real values; the result is a double.
void RealStatistic(N Node, TExprFunc Body) {
  Reduce(Node, {nullptr, nullptr, Body, Body});
}

/// Refuses complex data with the word's own message; checked at dispatch only, the numeric
/// core's routines check again on later runs.
void RefuseComplex(N Node) {
  if (Data(Node).Complex()) throw EKalParseError(Node->Word->Name + ": Complex parameter not possible!");
}

template <TSample (*F)(const TKalvo&)>
void StatisticCallback(N Node) {
  const int t = Node->Args[0] ? int(Node->Args[0]->ValueType) : int(vtUndefined);
  if (t == vtVector || t == vtMatrix) RefuseComplex(Node);
  RealStatistic(Node, +[](N n) { n->Result.DoubleValue = F(Data(n)); });
}

TSample StdDevOf(const TKalvo& x) { return x.StdDev(); }
TSample RmsOf(const TKalvo& x) { return x.RMS(); }

/// Kurtosis or skewness around the data's own mean and the deviation around it.
template <bool IsKurtosis>
TSample MomentOf(const TKalvo& x) {
  const TSample m = x.Mean(), s = x.StdDev(m);
  return IsKurtosis ? x.Kurtosis(m, s) : x.Skewness(m, s);
}

/// The three-argument forms: the mean and the deviation are given as doubles.
template <bool IsKurtosis>
void GivenMomentCallback(N Node) {
  const int t2 = Node->ArgCount >= 3 ? int(Node->Args[1]->ValueType) : int(vtUndefined);
  const int t3 = Node->ArgCount >= 3 ? int(Node->Args[2]->ValueType) : int(vtUndefined);
  if (t2 != vtDouble || t3 != vtDouble)
    throw EKalParseError(std::string(IsKurtosis ? "Kurtosis" : "Skewness") +
                         ": Second and Third parameter are not real scalar: " + ValueTypeName(t2) + ", " +
                         ValueTypeName(t3));
  const int t = Node->Args[0] ? int(Node->Args[0]->ValueType) : int(vtUndefined);
  if (t == vtVector || t == vtMatrix) RefuseComplex(Node);
  RealStatistic(Node, +[](N n) {
    const TKalvo& x = Data(n);
    const auto m = static_cast<TSample>(ArgDouble(n, 1)), s = static_cast<TSample>(ArgDouble(n, 2));
    n->Result.DoubleValue = IsKurtosis ? x.Kurtosis(m, s) : x.Skewness(m, s);
  });
}

}  // namespace

void RegisterStatistics(TKalExpression& E) {
  E.AddFunction("sum", [](N n) { Reduce(n, kSum); }, 1, "sum(x): sum of elements in x");
  E.AddFunction("product", [](N n) { Reduce(n, kProduct); }, 1, "product(x): product of elements in x");
  E.AddFunction("min", [](N n) { Reduce(n, kMin); }, 1, "min(x): smallest element in x");
  E.AddFunction("max", [](N n) { Reduce(n, kMax); }, 1, "max(x): largest element in x");
  E.AddFunction("mean", [](N n) { Reduce(n, kMean); }, 1, "mean(x): average value of elements in x");
  E.AddFunction("rms", StatisticCallback<RmsOf>, 1, "rms(x): root mean square of elements in x");
  E.AddFunction("stddev", StatisticCallback<StdDevOf>, 1, "stddev(x): standard deviation of elements in x");
  E.AddFunction("length", [](N n) { Reduce(n, kLength); }, 1, "length(x): element count in vector/matrix x");
  E.AddFunction("rows", [](N n) { Reduce(n, kRows); }, 1, "rows(x): row count of matrix x");
  E.AddFunction("cols", [](N n) { Reduce(n, kCols); }, 1, "cols(x): column count of matrix x");
  E.AddFunction("iscomplex", [](N n) { Reduce(n, kIsComplex); }, 1,
                "iscomplex(x): returns 1 if x is complex and 0 otherwise");
  E.AddFunction("kurtosis", StatisticCallback<MomentOf<true>>, 1,
                "kurtosis(x): computes the fourth moment from the data in x.");
  E.AddFunction("kurtosis", GivenMomentCallback<true>, 3,
                "kurtosis(x, mean, stddev): computes the fourth moment from data in x and stddev(x) and mean(x).");
  E.AddFunction("skewness", StatisticCallback<MomentOf<false>>, 1,
                "skewness(x): computes the third moment from the data in x.");
  E.AddFunction("skewness", GivenMomentCallback<false>, 3,
                "skewness(x, mean, stddev): computes the third moment from data in x with the given mean and "
                "stddev.");
}

}  // namespace kalvo
