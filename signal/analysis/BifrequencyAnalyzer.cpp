/*
 * Estimates bispectra and bicoherence from successive signal blocks and shows one line of the
 * result as an ordinary amplitude spectrum. InternalUpdate takes a block's complex spectrum,
 * ProductRows forms its triple products, and Accumulate merges them into FB and the normaliser
 * into FN. ComputeResult turns both into the real matrix FR, from which LineOfResult picks the
 * line at the chosen frequency. In recursive mode this whole path runs for every accepted block;
 * otherwise blocks are only summed, and ComputeResult must be called to end the run.
 */
#include "signal/analysis/BifrequencyAnalyzer.h"

#include <algorithm>
#include <cmath>

#include "numeric/KalMath.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/utils/Bifrequency.h"
#include "signal/utils/FrequencyUtils.h"

namespace kalvo {

namespace {

TSample SqrMag(const TCplx& Z) { return Z.Re * Z.Re + Z.Im * Z.Im; }

bool SameShape(const TKal& A, const TKal& B) { return A.Rows() == B.Rows() && A.Cols() == B.Cols(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TBiAnalyzer

TBiAnalyzer::TBiAnalyzer(TBiSpectrumAnalyzer* AOwner) : FOwner(AOwner), FLines(std::make_unique<TVec>()) {}

TBiAnalyzer::~TBiAnalyzer() = default;

TPersistent* TBiAnalyzer::GetOwner() { return FOwner; }

void TBiAnalyzer::DeclareProperties(TPropertyBuilder<TBiAnalyzer>& P) {
  P.Single("Frequency", &TBiAnalyzer::Frequency, &TBiAnalyzer::SetFrequency);
  P.Object("Lines", &TBiAnalyzer::Lines, &TBiAnalyzer::SetLines);
  P.Bool("SingleLinesOnly", &TBiAnalyzer::SingleLinesOnly, &TBiAnalyzer::SetSingleLinesOnly, false);
  P.Enum("Transform", &TBiAnalyzer::Transform, &TBiAnalyzer::SetTransform, hoBicoherence);
  P.Bool("Recursive", &TBiAnalyzer::Recursive, &TBiAnalyzer::SetRecursive, true);
  P.Enum("BicoherenceType", &TBiAnalyzer::BicoherenceType, &TBiAnalyzer::SetBicoherenceType, bctModified);
}

// Negative and unchanged values are ignored. The upper limit is half the bins times the
// resolution: 256 bins of 2 Hz allow at most 256 Hz.
void TBiAnalyzer::SetFrequency(TSample Value) {
  if (Value == FFrequency || Value < 0) return;
  // A stream is read into an analyzer that holds no spectrum yet: its range would cut a stored
  // frequency down to nothing. The line search finds nothing beyond the range anyway.
  if (FOwner->ComponentState().Contains(csLoading)) {
    FFrequency = Value;
    return;
  }
  FFrequency = std::min(Value, FOwner->HzRes() * static_cast<TSample>(FOwner->Length() / 2));
}

void TBiAnalyzer::SetLines(TVec* Value) {
  if (!Value || Value == FLines.get()) return;
  FLines->Copy(*Value);
}

// The two settings give product matrices of different layout, so blocks averaged under one cannot
// be continued under the other.
void TBiAnalyzer::SetSingleLinesOnly(bool Value) {
  if (Value == FSingleLinesOnly) return;
  FSingleLinesOnly = Value;
  FOwner->Stats()->SetAveraged(0);
}

// FB and FN hold running averages in recursive mode but plain sums in block mode, so averaging has
// to restart when the mode changes.
void TBiAnalyzer::SetRecursive(bool Value) {
  if (Value == FRecursive) return;
  FRecursive = Value;
  FOwner->ResetAveraging();
}

// Fills Dst in one of two layouts that LineOfResult relies on. The full one has h + 1 rows and h
// columns, h being half the bins: 8 bins give 5 by 4. The other has one row per requested line and
// a column per bin, and needs FLineIndex filled beforehand. ComputeResult also passes averaged
// power through here, to get a normaliser of the same shape as FB.
void TBiAnalyzer::ProductRows(const TVec& X, TKal& Dst) const {
  const int32_t n = X.Length();
  TKalvoTemp<TVec> row;
  if (!FSingleLinesOnly) {
    const int32_t h = n / 2;
    Dst.Size(h + 1, h, X.Complex());
    for (int32_t f1 = 0; f1 <= h; ++f1) {
      BispectrumRow(*row, X, f1, true);
      Dst.SetRow(*row, f1);
    }
    return;
  }
  const auto lines = static_cast<int32_t>(FLineIndex.size());
  Dst.Size(lines, n, X.Complex());
  for (int32_t r = 0; r < lines; ++r) {
    BispectrumTriangleRow(*row, X, FLineIndex[static_cast<size_t>(r)], true);
    Dst.SetRow(*row, r);
  }
}

// In block mode this call consumes the accumulated sums, so a second call without new blocks
// leaves FR empty.
void TBiAnalyzer::ComputeResult() {
  const TSpectrumStats& stats = *FOwner->Stats();
  const TAveraging averaging = stats.Averaging();
  const double n = stats.Averaged();
  // Sums of a block-mode run become means here.
  const bool blockScaling = !FRecursive && (averaging == avLinearInf || averaging == avLinear) && n > 0;
  const int32_t count = FB.Rows() * FB.Cols();
  if (FTransform == hoBicoherence) {
    TKalvoTemp<TKal> built;
    const TKal* norm = &FN;
    if (FBicoherenceType == bctDefault) {
      // The triple products of the averaged power go into a matrix of their own: the
      // accumulated power must survive for the blocks still to come.
      TKalvoTemp<TVec> p;
      if (FN.Rows() > 0) p->GetRow(FN, 0);
      else p->Size(0, false);
      // Each product has three power factors, so this scales it by 1/n²; for n = 8 the factor is
      // 1/4 and its cube 1/64. Together with the scaling of FB below, the ratio becomes that of
      // the means.
      if (blockScaling) p->Mul(static_cast<TSample>(std::pow(1 / n, 2.0 / 3.0)));
      ProductRows(*p, *built);
      norm = built.Get();
    }
    // Squaring FB later turns this into 1/n, which is all the ratio needs while the normaliser
    // stays a sum. Four equal products of 2 sum to 8, scaled to 4 and squared to 16; their squared
    // magnitudes also sum to 16, so the bicoherence is 1.
    if (blockScaling) FB.Mul(static_cast<TSample>(std::sqrt(1 / n)));
    // The shapes differ when, for instance, the bicoherence type was changed after the blocks were
    // gathered; the result is then empty.
    if (SameShape(FB, *norm)) {
      FR.Size(FB.Rows(), FB.Cols(), false);
      for (int32_t i = 0; i < count; ++i) FR.Values()[i] = SqrMag(FB.CValues()[i]) / norm->Values()[i];
    } else {
      FR.Size(0, 0, false);
    }
  } else {
    if (blockScaling) FB.Mul(static_cast<TSample>(1 / n));
    FR.Size(FB.Rows(), FB.Cols(), false);
    // The cube root of the magnitude brings a product of three amplitudes back to the scale of
    // one: 8i has squared magnitude 64, magnitude 8 and result 2.
    for (int32_t i = 0; i < count; ++i) FR.Values()[i] = std::cbrt(std::sqrt(SqrMag(FB.CValues()[i])));
  }
  // The emptied matrices no longer match the next block's shape, which makes Accumulate start a
  // new count.
  if (!FRecursive) {
    FB.Size(0, 0, true);
    FN.Size(0, 0, false);
  }
}

// ---------------------------------------------------------------------------------------------
// TBiSpectrumAnalyzer

TBiSpectrumAnalyzer::TBiSpectrumAnalyzer(TComponent* AOwner)
    : TSpectrumAnalyzer(AOwner), FBiAnalyzer(std::make_unique<TBiAnalyzer>(this)) {
  // A single block gives a bicoherence of 1 wherever its products are not zero; only averaging
  // over blocks makes the figure informative.
  Stats()->SetAveraging(avLinearInf);
}

TBiSpectrumAnalyzer::~TBiSpectrumAnalyzer() = default;

void TBiSpectrumAnalyzer::DeclareProperties(TPropertyBuilder<TBiSpectrumAnalyzer>& P) {
  P.Object("BiAnalyzer", &TBiSpectrumAnalyzer::BiAnalyzer, &TBiSpectrumAnalyzer::SetBiAnalyzer);
  P.Event("OnGetSpectrum");
  P.Event("OnUpdateSpectrum");
}

TPipeState TBiSpectrumAnalyzer::Update() {
  if (FBiAnalyzer->Recursive()) return TSpectrumAnalyzer::Update();
  TQuietUpdate quiet(*this);
  return TSpectrumAnalyzer::Update();
}

TPipeState TBiSpectrumAnalyzer::InternalUpdate() {
  TBiAnalyzer& b = *FBiAnalyzer;
  // A frozen result takes no new block, but the line is picked again, so a changed Frequency still
  // takes effect.
  if (ResultFrozen()) {
    ComputeOutput();
    return pipeOK;
  }
  const TSpectrumStats& stats = *Stats();
  // Once the requested number of blocks is in, later blocks are left out of the average.
  if (stats.Averaging() == avLinear && stats.Averaged() >= stats.Averages()) {
    if (b.FRecursive) ComputeOutput();
    return pipeOK;
  }
  SetMethod(smFFT);
  auto [spectrum, x, bk, nk] = CreateTemps<TVec, TVec, TKal, TKal>();
  if (OnGetSpectrum) {
    OnGetSpectrum(this, *spectrum);
  } else {
    TSignal* in = Input();
    ComputeComplexSpectrum(in ? in->Length() : 0, spectrum);
  }
  // An even count of bins: the real transform brings the Nyquist bin as one more.
  const int32_t n = spectrum->Length() - spectrum->Length() % 2;
  x->Size(n, spectrum->Complex());
  if (n > 0) x->Copy(*spectrum, 0, 0, n);
  SetLength(n);
  FSpectrumType = spAmplt;

  // The indices are worked out anew for each block because they depend on the current resolution:
  // a 50 Hz line at 0.5 Hz per bin is index 100, cut to 63 when there are 128 bins.
  b.FLineIndex.clear();
  for (int32_t i = 0; i < b.FLines->Length(); ++i) {
    const auto f1 = static_cast<int32_t>(std::lround(b.FLines->Values()[i] / HzRes()));
    b.FLineIndex.push_back(std::min(n / 2 - 1, f1));
  }
  b.ProductRows(*x, *bk);
  // The modified type averages the squared magnitude of each product, a matrix as large as the
  // products. Otherwise one row of bin powers is enough, and ComputeResult multiplies them out
  // later.
  if (b.FBicoherenceType == bctModified) {
    nk->Size(bk->Rows(), bk->Cols(), false);
    const int32_t count = bk->Rows() * bk->Cols();
    for (int32_t i = 0; i < count; ++i) nk->Values()[i] = SqrMag(bk->CValues()[i]);
  } else {
    nk->Size(1, n, false);
    for (int32_t i = 0; i < n; ++i) nk->Values()[i] = SqrMag(x->Complex() ? x->CValues()[i] : TCplx{x->Values()[i], 0});
  }
  Accumulate(*bk, *nk);
  if (b.FRecursive) {
    b.ComputeResult();
    ComputeOutput();
  }
  return pipeOK;
}

// A change of shape in either matrix restarts the count. Averaging modes other than the three
// handled here keep just the latest block, with the count left at 0.
void TBiSpectrumAnalyzer::Accumulate(const TKal& Bk, const TKal& Nk) {
  TBiAnalyzer& b = *FBiAnalyzer;
  TSpectrumStats& stats = *Stats();
  if (!SameShape(b.FB, Bk) || !SameShape(b.FN, Nk)) stats.SetAveraged(0);
  const TAveraging averaging = stats.Averaging();
  if (averaging != avLinearInf && averaging != avExponentInf && averaging != avLinear) {
    stats.SetAveraged(0);
    b.FB.Copy(Bk);
    b.FN.Copy(Nk);
    return;
  }
  const auto n = static_cast<int32_t>(stats.Averaged());
  if (b.FRecursive) {
    // Linear averaging passes the number of blocks including this one, the fourth block giving 4;
    // exponential averaging passes its fixed decay setting.
    const int32_t k = averaging == avExponentInf ? stats.ExpDecay() : n + 1;
    RunningAverage(b.FB, Bk, n, k);
    RunningAverage(b.FN, Nk, n, k);
  } else if (n == 0) {
    b.FB.Copy(Bk);
    b.FN.Copy(Nk);
  } else {
    b.FB.Add(Bk);
    b.FN.Add(Nk);
  }
  stats.SetAveraged(static_cast<uint32_t>(n) + 1);
}

void TBiSpectrumAnalyzer::LineOfResult() {
  const TBiAnalyzer& b = *FBiAnalyzer;
  const TKal& r = b.FR;
  const int32_t rows = r.Rows(), cols = r.Cols();
  TVec& amplt = *Amplt();
  const TSample hzRes = HzRes();
  if (!b.FSingleLinesOnly) {
    const int32_t length = Length();
    amplt.Size(length, false);
    amplt.SetZero();
    // Without a resolution the index becomes -1, and the check below leaves the spectrum all zero.
    const long i = hzRes > 0 ? std::lround(b.FFrequency / hzRes) : -1;
    if (rows * cols == 0 || i < 0 || i >= length || i >= cols) return;
    const auto c = static_cast<int32_t>(i);
    // Column c holds the pairs (k, c) up to the Nyquist row; the mirrored rows beyond it hold
    // the pairs (k, c) for k past the Nyquist index, at row k - rows, column k - rows + 1 + c.
    for (int32_t k = c; k < rows; ++k) amplt.Values()[k] = r.Values()[int64_t{k} * cols + c];
    // With 5 rows, 4 columns and c = 1, the first loop fills bins 1 to 4 and this one bins 5 and
    // 6, from row 0, column 2 and row 1, column 3. The bound 2 * cols - c keeps the column inside
    // the matrix.
    for (int32_t k = rows; k < std::min(2 * cols - c, length); ++k)
      amplt.Values()[k] = r.Values()[int64_t{k - rows} * cols + (k - rows + 1 + c)];
    return;
  }
  const int32_t length = cols > 0 ? cols : Length();
  amplt.Size(length, false);
  amplt.SetZero();
  const int32_t index = NearestIndex(*b.FLines, b.FFrequency);
  // The nearest line counts only within one bin of the frequency; the negated comparison also
  // rejects NaN.
  if (index < 0 || index >= rows || !(std::fabs(b.FLines->Values()[index] - b.FFrequency) <= hzRes)) return;
  const long c = hzRes > 0 ? std::lround(b.FLines->Values()[index] / hzRes) : 0;
  // Bins stay zero below the line's own index and where the sum of both indices would reach the
  // length: 128 bins and c = 10 fill 10 to 117.
  for (int32_t k = static_cast<int32_t>(std::max(c, 0L)); k < length - c; ++k)
    amplt.Values()[k] = r.Values()[int64_t{index} * cols + k];
}

// The line is extracted first, and the peak normalisation gets the current sampling rate and
// resolution before peaks and bands are updated.
void TBiSpectrumAnalyzer::ComputeOutput() {
  LineOfResult();
  Peaks()->NormalizedFreq()->SetDefaultFS(SamplingFrequency());
  Peaks()->NormalizedFreq()->SetDefaultHzRes(HzRes());
  FillDescriptor();
  UpdatePeaksAndBands();
  UpdateRange();
}

TKalComponent* TBiSpectrumAnalyzerList::CreateItem() { return new TBiSpectrumAnalyzer(nullptr); }

namespace {
// The comma expression calls LinkAnalysisClasses during static initialisation and makes this unit
// refer to it; the constant's value is not used.
[[maybe_unused]] const bool kLinksAnalysisClasses = (LinkAnalysisClasses(), true);
}  // namespace

}  // namespace kalvo
