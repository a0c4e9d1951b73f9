/*
 * Keeps a rolling history of spectra, oldest first, and reads it back as an amplitude matrix, as
 * per-mark traces over time or in decibels. An update copies the connected input over the front
 * spectrum, new or recycled, then rotates it to the back. The matrix and trace methods walk the
 * same deque, so column or element j belongs to the j-th oldest spectrum. Peak tracing passes
 * marks from each spectrum to the next and sizes the trace list to match. While decibel mode is
 * on, linear amplitudes wait in a parallel backup list and updates are refused.
 */
#include "signal/analysis/Spectrogram.h"

#include <algorithm>
#include <cmath>

namespace kalvo {

TKalComponent* TStaticSpectrumAnalyzerList::CreateItem() { return new TStaticSpectrumAnalyzer(nullptr); }

// ---------------------------------------------------------------------------------------------
// Traces

void TTraceItem::Assign(TPersistent* Source) {
  // A source of another type, a null one or the item itself leaves the traces untouched. MarkIndex
  // is not copied, so an item made by Add keeps the index a new item starts with.
  auto* s = dynamic_cast<TTraceItem*>(Source);
  if (!s || s == this) return;
  AmpltTrace.Copy(s->AmpltTrace);
  FreqTrace.Copy(s->FreqTrace);
  PhaseTrace.Copy(s->PhaseTrace);
  TimeTrace.Copy(s->TimeTrace);
}

TTraceList::~TTraceList() { Clear(); }

// The list owns its items through unique pointers, so a returned pointer survives later additions
// but not the deletion of its item.
TTraceItem* TTraceList::GetItems(int Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<size_t>(Index)].get();
}

int TTraceList::AddEmpty() {
  FItems.push_back(std::make_unique<TTraceItem>());
  return GetCount() - 1;
}

int TTraceList::Add(TTraceItem& Item) {
  const int i = AddEmpty();
  FItems.back()->Assign(&Item);
  return i;
}

void TTraceList::Delete(int Index) {
  // Called only for its range check, which throws before erase could see a bad iterator.
  GetItems(Index);
  FItems.erase(FItems.begin() + Index);
}

void TTraceList::Clear() {
  // Going from the end keeps the remaining indices valid and shifts no items.
  for (int i = GetCount() - 1; i >= 0; --i) Delete(i);
}

void TTraceList::SetCount(int N) {
  // A negative count empties the list. Items that remain keep their traces, since changes happen
  // only at the end.
  N = std::max(N, 0);
  while (GetCount() > N) Delete(GetCount() - 1);
  while (GetCount() < N) AddEmpty();
}

// ---------------------------------------------------------------------------------------------
// TSpectrogram: settings and the list

TSpectrogram::TSpectrogram(TComponent* AOwner)
    : TStaticSpectrumAnalyzer(AOwner), FTraces(std::make_unique<TTraceList>()) {
  RecreateInputs();
}

TSpectrogram::~TSpectrogram() = default;

void TSpectrogram::DeclareProperties(TPropertyBuilder<TSpectrogram>& P) {
  P.Single("SpectralSamplingFrequency", &TSpectrogram::SpectralSamplingFrequency,
           &TSpectrogram::SetSpectralSamplingFrequency);
  P.Single("SpectralDt", &TSpectrogram::SpectralDt, &TSpectrogram::SetSpectralDt);
  P.Int("MaxSpectrumCount", &TSpectrogram::MaxSpectrumCount, &TSpectrogram::SetMaxSpectrumCount, 20);
  P.Enum("LogSpan", &TSpectrogram::LogSpan, &TSpectrogram::SetLogSpan, ls120);
  P.Bool("Logarithmic", &TSpectrogram::Logarithmic, &TSpectrogram::SetLogarithmic);
}

TAnalysisConnectorsCollection* TSpectrogram::CreateInputs() { return new TSpectrumCollection(this); }

// Null when nothing is connected or the input is no TSpectrum; InternalUpdate then stores nothing.
TSpectrum* TSpectrogram::Input() const { return dynamic_cast<TSpectrum*>(InternalGetInput()); }

void TSpectrogram::SetSpectralSamplingFrequency(TSample Value) {
  if (Value == FSpectralSamplingFrequency) return;
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(Value > 0)) throw EKalvoException("SpectralSamplingFrequency must be positive");
  FSpectralSamplingFrequency = Value;
  // Step and rate are kept as reciprocals, each setter deriving the other: a rate of 50 gives a
  // step of 0.02, and 100 stored spectra then cover 2 seconds.
  FSpectralDt = 1 / Value;
  UpdateCoveredTime();
}

void TSpectrogram::SetSpectralDt(TSample Value) {
  if (Value == FSpectralDt) return;
  if (!(Value > 0)) throw EKalvoException("SpectralDt must be positive");
  FSpectralDt = Value;
  FSpectralSamplingFrequency = 1 / Value;
  UpdateCoveredTime();
}

void TSpectrogram::UpdateCoveredTime() {
  FCoveredTime = static_cast<TSample>(GetSpectrumCount() * double{FSpectralDt});
}

void TSpectrogram::SetMaxSpectrumCount(int Value) {
  if (Value == FMaxSpectrumCount) return;
  // Zero and negative limits become 1, so an update has at least one spectrum to write into.
  FMaxSpectrumCount = std::max(Value, 1);
  if (GetSpectrumCount() > FMaxSpectrumCount) SetSpectrumCount(FMaxSpectrumCount);
}

// Affects the next switch to decibels; spectra already converted are not rescaled.
void TSpectrogram::SetLogSpan(TLogSpan Value) {
  FLogSpan = Value;
  FLogSpanDb = LogSpanToDb(Value);
}

TStaticSpectrumAnalyzer* TSpectrogram::GetSpectrums(int Index) const {
  if (Index < 0 || Index >= GetSpectrumCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FSpectra[static_cast<size_t>(Index)].get();
}

// An Index equal to the count appends. The limit is not applied here; the next update trims any
// excess.
void TSpectrogram::InsertSpectrum(int Index) {
  if (Index < 0 || Index > GetSpectrumCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  FSpectra.insert(FSpectra.begin() + Index, std::make_unique<TStaticSpectrumAnalyzer>(nullptr));
  UpdateCoveredTime();
}

void TSpectrogram::RotateSpectra(int N) {
  const int n = GetSpectrumCount();
  if (n == 0) return;
  // The double modulo brings negative N into 0..n-1, as % keeps the sign of its left operand. With
  // N = -1 and n = 5, k is 4, so the second loop runs once and moves the front spectrum to the
  // back.
  const int k = ((N % n) + n) % n;  // the last k move to the front
  // Moving the shorter side keeps the usual step (one spectrum to the end) constant in time.
  if (k <= n - k) {
    for (int i = 0; i < k; ++i) {
      FSpectra.push_front(std::move(FSpectra.back()));
      FSpectra.pop_back();
    }
  } else {
    for (int i = 0; i < n - k; ++i) {
      FSpectra.push_back(std::move(FSpectra.front()));
      FSpectra.pop_front();
    }
  }
}

void TSpectrogram::SetSpectrumCount(int N) {
  N = std::max(N, 0);
  if (N == GetSpectrumCount()) return;
  while (GetSpectrumCount() > N) FSpectra.pop_back();
  while (GetSpectrumCount() < N) FSpectra.push_back(std::make_unique<TStaticSpectrumAnalyzer>(nullptr));
  UpdateCoveredTime();
}

void TSpectrogram::Reset() {
  TStaticSpectrumAnalyzer::Reset();
  FSpectra.clear();
  FBackup.clear();
  FCoveredTime = 0;
}

// ---------------------------------------------------------------------------------------------
// The update

TPipeState TSpectrogram::InternalUpdate() {
  // The history holds decibels relative to one shared maximum, so a new linear spectrum would not
  // fit beside it, nor have a backup. The check comes before the input is looked up, so it throws
  // even with none connected.
  if (FLogarithmic) throw EKalvoException("TSpectrogram.Logarithmic = True");
  TSpectrum* in = Input();
  if (!in) return pipeOK;
  // Below the limit a new spectrum goes to the front; at the limit the front one, the oldest, is
  // overwritten in place. Pointers from GetSpectrums therefore stay valid, but their contents
  // change once that spectrum is recycled.
  if (GetSpectrumCount() < FMaxSpectrumCount) {
    FSpectra.push_front(std::make_unique<TStaticSpectrumAnalyzer>(nullptr));
    // Stored spectra keep a phase only when the input has one.
    FSpectra.front()->SetPhaseMode(in->PhaseMode());
  } else {
    while (GetSpectrumCount() > FMaxSpectrumCount) FSpectra.pop_back();
  }
  TStaticSpectrumAnalyzer& s = *FSpectra.front();
  s.CopyFrom(*in);
  // A plain TSpectrum is not an analyzer with a descriptor to take over, so both descriptors then
  // stay as they are.
  if (auto* a = dynamic_cast<TStaticSpectrumAnalyzer*>(in)) {
    s.Descriptor()->Assign(a->Descriptor());
    Descriptor()->Assign(a->Descriptor());
  }
  // Restores oldest-first order. With a limit of 3 and A B C stored, D overwrites A, giving D B C,
  // and the rotation makes it B C D.
  RotateSpectra(-1);
  UpdateCoveredTime();
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// Matrices and traces

int TSpectrogram::CheckLengths() const {
  // Needs at least one spectrum, so callers handle the empty list first. Equal lengths matter
  // because the copy loops read the same number of bins from each raw array.
  const int len = FSpectra.front()->Length();
  for (const auto& s : FSpectra)
    if (s->Length() != len) throw EKalvoException("CopyAmplt: Spectrums[i].Length <> Len!");
  return len;
}

void TSpectrogram::CopyAmplt(TKal& Matrix) const {
  if (FSpectra.empty()) {
    Matrix.Size(0, 0);
    return;
  }
  const int bins = CheckLengths(), cols = GetSpectrumCount();
  Matrix.Size(bins, cols, false);
  TSample* m = Matrix.Values();
  for (int j = 0; j < cols; ++j) {
    const TSample* a = FSpectra[static_cast<size_t>(j)]->Amplt()->Values();
    // Rows are bins and columns are spectra, stored row by row: with 4 spectra, bin 2 of spectrum
    // 1 lands at 2 * 4 + 1 = 9. The 64-bit product keeps large matrices from overflowing int.
    for (int i = 0; i < bins; ++i) m[static_cast<int64_t>(i) * cols + j] = a[i];
  }
}

void TSpectrogram::CopyAmpltRange(TKal& Matrix, TSample T1, TSample T2, TSample F1, TSample F2) const {
  if (FSpectra.empty()) {
    Matrix.Size(0, 0);
    return;
  }
  if (T1 > T2) std::swap(T1, T2);
  if (F1 > F2) std::swap(F1, F2);
  const int count = GetSpectrumCount();
  const int bins = FSpectra.front()->Length();
  const double h = FSpectra.front()->HzRes();
  // Truncation toward zero, clipped; a NaN or infinite quotient clips like any other.
  auto trunc = [](double X, int Lo, int Hi) {
    if (std::isnan(X)) return Lo;
    // Clamping happens before the cast because converting an out-of-range double to int is
    // undefined. The inner max keeps the bounds ordered when Hi falls below Lo, as with bins - 1
    // for empty spectra.
    return static_cast<int>(std::clamp(std::trunc(X), static_cast<double>(Lo), static_cast<double>(std::max(Lo, Hi))));
  };
  // Here a is the first column and n the number of columns, with the end excluded: a step of 0.5,
  // 10 spectra and times 1 to 3 give a = 2 and n = 4, so columns 2 to 5.
  const int a = trunc(T1 / double{FSpectralDt}, 0, count - 1);
  const int n = trunc((double{T2} - T1) / FSpectralDt, 0, count - a);
  // The same scheme for rows, using the first spectrum's bin width for all; a width that is not
  // positive yields no rows.
  const int c = h > 0 ? trunc(F1 / h, 0, bins - 1) : 0;
  const int d = h > 0 ? trunc((double{F2} - F1) / h, 0, bins - c) : 0;
  CheckLengths();
  Matrix.Size(d, n, false);
  TSample* m = Matrix.Values();
  for (int k = 0; k < n; ++k) {
    const TSample* src = FSpectra[static_cast<size_t>(a + k)]->Amplt()->Values() + c;
    for (int i = 0; i < d; ++i) m[static_cast<int64_t>(i) * n + k] = src[i];
  }
}

// Shared by the four trace methods, which differ only in the mark field they pass. Vec receives
// one value per stored spectrum, oldest first.
void TSpectrogram::Trace(int MarkIndex, TVec& Vec, TSample TMarkRecord::*Field) const {
  const int n = GetSpectrumCount();
  Vec.Size(n, false);
  for (int i = 0; i < n; ++i) Vec.Values()[i] = FSpectra[static_cast<size_t>(i)]->Marks().GetItems(MarkIndex)->*Field;
}

void TSpectrogram::TraceAmplt(int MarkIndex, TVec& Vec) const { Trace(MarkIndex, Vec, &TMarkRecord::Amplt); }
void TSpectrogram::TraceFreq(int MarkIndex, TVec& Vec) const { Trace(MarkIndex, Vec, &TMarkRecord::Freq); }
void TSpectrogram::TracePhase(int MarkIndex, TVec& Vec) const { Trace(MarkIndex, Vec, &TMarkRecord::Phase); }
void TSpectrogram::TraceTime(int MarkIndex, TVec& Vec) const { Trace(MarkIndex, Vec, &TMarkRecord::Time); }

void TSpectrogram::ApplyPeaksSettings() {
  for (auto& s : FSpectra) {
    s->Peaks()->Assign(Peaks());
    // Spectra follow the marks handed to them rather than repeat the spectrogram's own search
    // method, which TracePeaks applies to the first spectrum alone.
    if (Peaks()->TraceMethod() != ptNone) s->Peaks()->SetTraceMethod(ptCurrent);
  }
}

void TSpectrogram::TracePeaks() {
  if (FSpectra.empty()) return;
  TStaticSpectrumAnalyzer& first = *FSpectra.front();
  TSpectrumPeaksAnalyzer& p = *first.Peaks();
  const TPeakTraceMethod method = Peaks()->TraceMethod();
  const TPeakTraceMethod kept = p.TraceMethod();
  // For these methods the first spectrum starts from the spectrogram's own marks.
  if (method == ptNone || method == ptCurrent || method == ptFreqHarmonics) first.Marks().CopyFrom(Marks());
  if (method == ptAmpltHarmonics) p.SetLargestCount(1);
  p.SetTraceMethod(method);
  p.Update();
  // The borrowed method is put back, so the first spectrum's analyzer keeps its own setting
  // between traces.
  p.SetTraceMethod(kept);
  for (size_t i = 1; i < FSpectra.size(); ++i) {
    // Order matters: each spectrum starts from the marks its predecessor has just updated, which
    // lets a mark follow a drifting peak. TracePeaks does not push settings itself; these
    // analyzers run with the method they already hold.
    FSpectra[i]->Marks().CopyFrom(FSpectra[i - 1]->Marks());
    FSpectra[i]->Peaks()->Update();
  }
  Marks().CopyFrom(first.Marks());
  FTraces->SetCount(Marks().Count());
  // Trace i is tied to mark i again on every run, replacing any index set before.
  for (int i = 0; i < FTraces->GetCount(); ++i) FTraces->GetItems(i)->MarkIndex = i;
}

void TSpectrogram::UpdateTrace(int Index) {
  TTraceItem& t = *FTraces->GetItems(Index);
  // A negative index means the trace is tied to no mark, and its vectors stay unchanged.
  if (t.MarkIndex < 0) return;
  if (FTraces->TraceAmplt()) TraceAmplt(t.MarkIndex, t.AmpltTrace);
  if (FTraces->TracePhase) TracePhase(t.MarkIndex, t.PhaseTrace);
  if (FTraces->TraceFreq()) TraceFreq(t.MarkIndex, t.FreqTrace);
  if (FTraces->TraceTime) TraceTime(t.MarkIndex, t.TimeTrace);
}

void TSpectrogram::UpdateTraces() {
  // Must run first, as it sets both the marks and the number of traces the loop reads.
  TracePeaks();
  for (int i = 0; i < FTraces->GetCount(); ++i) UpdateTrace(i);
}

// ---------------------------------------------------------------------------------------------
// Decibel mode

void TSpectrogram::SetLogarithmic(bool Value) {
  if (Value == FLogarithmic) return;
  if (Value) {
    FBackup.clear();
    TSample m = 0;
    // The first pass saves the linear values and finds the largest amplitude of all spectra before
    // the second overwrites anything. One common reference keeps levels comparable: with maxima of
    // 2 and 8, both spectra are scaled against 8.
    for (size_t i = 0; i < FSpectra.size(); ++i) {
      const TVec& a = *FSpectra[i]->Amplt();
      FBackup.push_back(std::make_unique<TVec>());
      FBackup.back()->Copy(a);
      if (a.Length() > 0) m = std::max(m, a.Max());
    }
    for (auto& s : FSpectra) {
      s->AmpltToLog(false, 10, FLogSpanDb, m);
      s->Peaks()->MarksToLog();
    }
  } else {
    // Backups pair with spectra by position, so they are copied back only while the counts agree.
    if (FBackup.size() == FSpectra.size())
      for (size_t i = 0; i < FSpectra.size(); ++i) FSpectra[i]->Amplt()->Copy(*FBackup[i]);
    FBackup.clear();
    for (auto& s : FSpectra) s->Peaks()->MarksToLog();
  }
  for (auto& s : FSpectra) s->Descriptor()->SetLogarithmic(Value);
  Descriptor()->SetLogarithmic(Value);
  FLogarithmic = Value;
}

}  // namespace kalvo
