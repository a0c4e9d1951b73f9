#include "signal/analysis/TimeFrequency.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

#include <omp.h>

#include "platform/prims/Stats.h"
#include "platform/rtl/SysUtils.h"

namespace kalvo {

TKalComponent* TStaticSpectrumAnalyzerList::CreateItem() { return new TStaticSpectrumAnalyzer(nullptr); }
TKalComponent* TSpectrogramList::CreateItem() { return new TSpectrogram(nullptr); }

namespace {

bool SameDescriptor(const TSpectrumDescriptor& A, const TSpectrumDescriptor& B) {
  return A.Method == B.Method && A.Integration == B.Integration && A.Logarithmic == B.Logarithmic &&
         A.AveragesMade == B.AveragesMade && A.Averaging == B.Averaging && A.SamplingTime == B.SamplingTime &&
         A.SamplingFrequency == B.SamplingFrequency && A.AROrder == B.AROrder && A.Window == B.Window &&
         A.ScaleFactor == B.ScaleFactor && A.SpectrumType == B.SpectrumType && A.SidelobeAtt == B.SidelobeAtt &&
         A.PaddingRatio == B.PaddingRatio;
}

void CopyValues(const TSample* Src, int32_t N, TVec& Dst, bool Complex = false) {
  Dst.Size(Complex ? N / 2 : N, Complex);
  std::copy(Src, Src + N, Dst.Values());
}

/// M (Rows × Cols, row-major) := column k the Rows values from Column(k). Bands of rows go to the
/// kernel threads, each writing (and first touching) its own part of M; within a band, blocks of
/// columns keep the writes to each row contiguous.
template <class TColumnFn>
void FillColumns(TSample* M, int Rows, int Cols, TColumnFn Column) {
  constexpr int block = 16, band = 32;
  const int bands = (Rows + band - 1) / band;
#pragma omp parallel for schedule(static) if (int64_t{Rows} * Cols >= (int64_t{1} << 20))
  for (int b = 0; b < bands; ++b) {
    const int i0 = b * band, i1 = std::min(Rows, i0 + band);
    const TSample* src[block];
    for (int k0 = 0; k0 < Cols; k0 += block) {
      const int kn = std::min(block, Cols - k0);
      for (int k = 0; k < kn; ++k) src[k] = Column(k0 + k);
      for (int i = i0; i < i1; ++i) {
        TSample* row = M + static_cast<int64_t>(i) * Cols + k0;
        for (int k = 0; k < kn; ++k) row[k] = src[k][i];
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Traces

void TTraceItem::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TTraceItem*>(Source);
  if (!s || s == this) return;
  AmpltTrace.Copy(s->AmpltTrace);
  FreqTrace.Copy(s->FreqTrace);
  PhaseTrace.Copy(s->PhaseTrace);
  TimeTrace.Copy(s->TimeTrace);
}

TTraceList::~TTraceList() { Clear(); }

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
  GetItems(Index);
  FItems.erase(FItems.begin() + Index);
}

void TTraceList::Clear() {
  for (int i = GetCount() - 1; i >= 0; --i) Delete(i);
}

void TTraceList::SetCount(int N) {
  N = std::max(N, 0);
  while (GetCount() > N) Delete(GetCount() - 1);
  while (GetCount() < N) AddEmpty();
}

// ---------------------------------------------------------------------------------------------
// Sample storage

TSample* TSpectrogram::TSampleArena::Take(int32_t N) {
  if (N <= 0) return nullptr;
  for (auto& [size, runs] : FFree)
    if (size == N && !runs.empty()) {
      TSample* p = runs.back();
      runs.pop_back();
      return p;
    }
  const size_t n = static_cast<size_t>(N);
  if (FChunks.empty() || FChunkUsed + n > FChunkSize) {
    // Each chunk as large as all before it (4 runs at least, 8 MiB at most), so a long
    // spectrogram takes few chunks and a short one little memory. Chunks of 2 MiB and more are
    // whole huge pages: where the kernel can back them so without stalling, they fault once per
    // 2 MiB on first write instead of once per 4 KiB, which is most of the cost of storing a
    // spectrum on a virtual machine.
    constexpr size_t maxBytes = size_t{8} << 20, hugePage = size_t{2} << 20;
    int64_t bytes = static_cast<int64_t>(std::max(
        std::clamp(FChunkSize * FChunks.size() * sizeof(TSample), n * 4 * sizeof(TSample), maxBytes),
        n * sizeof(TSample)));
    auto* block = static_cast<TSample*>(AllocateLargeBlock(bytes, hugePage));
    if (!block) throw std::bad_alloc();
    FChunks.emplace_back(block);
    FChunkSize = static_cast<size_t>(bytes) / sizeof(TSample);
    FChunkUsed = 0;
  }
  TSample* p = FChunks.back().get() + FChunkUsed;
  FChunkUsed += n;
  return p;
}

void TSpectrogram::TSampleArena::Give(TSample* P, int32_t N) {
  if (!P) return;
  for (auto& [size, runs] : FFree)
    if (size == N) {
      runs.push_back(P);
      return;
    }
  FFree.emplace_back(N, std::vector<TSample*>{P});
}

void TSpectrogram::TSampleArena::Clear() {
  FChunks.clear();
  FFree.clear();
  FChunkUsed = FChunkSize = 0;
}

TSpectrogram::TSampleRun& TSpectrogram::TSampleRun::operator=(TSampleRun&& Other) noexcept {
  if (this != &Other) {
    Release();
    FArena = std::exchange(Other.FArena, nullptr);
    FData = std::exchange(Other.FData, nullptr);
    FSize = std::exchange(Other.FSize, 0);
  }
  return *this;
}

void TSpectrogram::TSampleRun::Assign(TSampleArena& Arena, const TSample* Src, int32_t N) {
  Reserve(Arena, N);
  if (N > 0) std::copy(Src, Src + N, FData);
}

void TSpectrogram::TSampleRun::Reserve(TSampleArena& Arena, int32_t N) {
  if (FArena == &Arena && FSize == N) return;
  Release();
  FArena = &Arena;
  FData = Arena.Take(N);
  FSize = N;
}

void TSpectrogram::TSampleRun::Release() {
  if (FArena) FArena->Give(FData, FSize);
  FArena = nullptr;
  FData = nullptr;
  FSize = 0;
}

// ---------------------------------------------------------------------------------------------
// TSpectrogram: settings and the list

TSpectrogram::TSpectrogram(TComponent* AOwner)
    : TStaticSpectrumAnalyzer(AOwner), FTraces(std::make_unique<TTraceList>()) {
  RecreateInputs();
}

TSpectrogram::~TSpectrogram() = default;

void TSpectrogram::DeclareProperties(TPropertyBuilder<TSpectrogram>& P) {
  P.Component("Input", &TSpectrogram::Input, &TSpectrogram::SetInput).Stored(&TSpectrogram::IsInputStored);
  P.Single("SpectralSamplingFrequency", &TSpectrogram::SpectralSamplingFrequency,
           &TSpectrogram::SetSpectralSamplingFrequency);
  P.Single("SpectralDt", &TSpectrogram::SpectralDt, &TSpectrogram::SetSpectralDt);
  P.Int("MaxSpectrumCount", &TSpectrogram::MaxSpectrumCount, &TSpectrogram::SetMaxSpectrumCount, 20);
  P.Enum("LogSpan", &TSpectrogram::LogSpan, &TSpectrogram::SetLogSpan, ls120);
  P.Bool("Logarithmic", &TSpectrogram::Logarithmic, &TSpectrogram::SetLogarithmic);
}

TAnalysisConnectorsCollection* TSpectrogram::CreateInputs() { return new TSpectrumCollection(this); }

TSpectrum* TSpectrogram::Input() const { return dynamic_cast<TSpectrum*>(InternalGetInput()); }

void TSpectrogram::SetSpectralSamplingFrequency(TSample Value) {
  if (Value == FSpectralSamplingFrequency) return;
  if (!(Value > 0)) throw EKalvoException("SpectralSamplingFrequency must be positive");
  FSpectralSamplingFrequency = Value;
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
  FMaxSpectrumCount = std::max(Value, 1);
  if (GetSpectrumCount() > FMaxSpectrumCount) SetSpectrumCount(FMaxSpectrumCount);
}

void TSpectrogram::SetLogSpan(TLogSpan Value) {
  FLogSpan = Value;
  FLogSpanDb = LogSpanToDb(Value);
}

TStaticSpectrumAnalyzer* TSpectrogram::GetSpectrums(int Index) const {
  if (Index < 0 || Index >= GetSpectrumCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return &Materialize(FSpectra[static_cast<size_t>(Index)]);
}

TStaticSpectrumAnalyzer& TSpectrogram::Materialize(TColumn& C) const {
  if (C.Full) return *C.Full;
  auto s = std::make_unique<TStaticSpectrumAnalyzer>(nullptr);
  // The steps of the spectrum copy in its order, so the bins come out the same.
  s->SetPhaseMode(C.PhaseMode);
  CopyValues(C.Amplt.Data(), C.Amplt.Size(), *s->Amplt());
  s->SetZeroPadding(C.ZeroPadding);
  s->SetStartFrequency(C.StartFrequency);
  s->SetSamplingFrequency(C.SamplingFrequency);
  if (C.PhaseMode != pmIgnore) CopyValues(C.Phase.Data(), C.Phase.Size(), *s->Phase());
  if (C.Descriptor) s->Descriptor()->Assign(const_cast<TSpectrumDescriptor*>(C.Descriptor.get()));
  if (C.LogFlag >= 0) s->Descriptor()->SetLogarithmic(C.LogFlag == 1);
  C.Full = std::move(s);
  C.Amplt.Release();
  C.Phase.Release();
  C.Descriptor.reset();
  return *C.Full;
}

const std::shared_ptr<const TSpectrumDescriptor>& TSpectrogram::SharedDescriptor(TSpectrumDescriptor& D) {
  // Successive spectra of one analyzer share one copy of its settings.
  if (!FLastDescriptor || !SameDescriptor(*FLastDescriptor, D)) {
    auto d = std::make_shared<TSpectrumDescriptor>();
    d->Assign(&D);
    FLastDescriptor = std::move(d);
  }
  return FLastDescriptor;
}

bool TSpectrogram::StoreLean(TColumn& C, TSpectrum& In, bool Fresh) {
  const TPhaseMode mode = Fresh ? In.PhaseMode() : C.PhaseMode;
  if (C.Full || In.Amplt()->Complex() || (mode != pmIgnore && In.Phase()->Complex())) return false;
  C.PhaseMode = mode;
  const TVec& a = *In.Amplt();
  C.Amplt.Assign(FArena, a.Values(), a.Length());
  C.ZeroPadding = In.ZeroPadding();
  C.StartFrequency = In.StartFrequency();
  C.SamplingFrequency = In.SamplingFrequency();
  if (mode != pmIgnore) {
    const TVec& p = *In.Phase();
    C.Phase.Assign(FArena, p.Values(), p.Length());
  }
  if (auto* an = dynamic_cast<TStaticSpectrumAnalyzer*>(&In)) {
    C.Descriptor = SharedDescriptor(*an->Descriptor());
    C.LogFlag = -1;
  }
  return true;
}

void TSpectrogram::InsertSpectrum(int Index) {
  if (Index < 0 || Index > GetSpectrumCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  TColumn c;
  c.Full = std::make_unique<TStaticSpectrumAnalyzer>(nullptr);
  FSpectra.insert(FSpectra.begin() + Index, std::move(c));
  UpdateCoveredTime();
}

void TSpectrogram::RotateSpectra(int N) {
  const int n = GetSpectrumCount();
  if (n == 0) return;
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
  while (GetSpectrumCount() < N) FSpectra.emplace_back().Full = std::make_unique<TStaticSpectrumAnalyzer>(nullptr);
  UpdateCoveredTime();
}

void TSpectrogram::Reset() {
  TStaticSpectrumAnalyzer::Reset();
  FSpectra.clear();
  FArena.Clear();
  FLastDescriptor.reset();
  FCoveredTime = 0;
}

// ---------------------------------------------------------------------------------------------
// The update

TPipeState TSpectrogram::InternalUpdate() {
  if (TSpectrum* in = Input())
    AddSpectrum(*in);
  else if (FLogarithmic)
    throw EKalvoException("TSpectrogram.Logarithmic = True");
  return pipeOK;
}

TSpectrogram::TColumn& TSpectrogram::NextColumn(bool& Fresh) {
  // The oldest spectrum is reused once the limit is reached.
  Fresh = GetSpectrumCount() < FMaxSpectrumCount;
  if (Fresh) {
    FSpectra.emplace_back();
  } else {
    while (GetSpectrumCount() > FMaxSpectrumCount) FSpectra.pop_back();
    RotateSpectra(-1);
  }
  return FSpectra.back();
}

void TSpectrogram::AddSpectrum(TSpectrum& Spectrum) {
  if (FLogarithmic) throw EKalvoException("TSpectrogram.Logarithmic = True");
  TSpectrum* in = &Spectrum;
  // Stored spectra keep a phase only when the input has one.
  bool fresh = false;
  TColumn& c = NextColumn(fresh);
  auto* a = dynamic_cast<TStaticSpectrumAnalyzer*>(in);
  if (!StoreLean(c, *in, fresh)) {
    if (fresh) {
      c.Full = std::make_unique<TStaticSpectrumAnalyzer>(nullptr);
      c.Full->SetPhaseMode(in->PhaseMode());
    }
    TStaticSpectrumAnalyzer& s = Materialize(c);
    s.CopyFrom(*in);
    if (a) s.Descriptor()->Assign(a->Descriptor());
  }
  if (a) Descriptor()->Assign(a->Descriptor());
  UpdateCoveredTime();
}

namespace {

/// An analyzer with a model's settings and the signal it reads its frames from.
struct TFrameWorker {
  TFrameWorker(TSpectrumAnalyzer& Model, TSample SamplingFrequency) {
    Analyzer.Assign(&Model);
    Analyzer.SetSuspendNotifyUpdate(true);
    Input.SetSamplingFrequency(SamplingFrequency);
    Analyzer.SetInput(&Input);
  }
  ~TFrameWorker() { Analyzer.SetInput(nullptr); }
  /// The spectrum of the Length values of Samples from Start.
  TSpectrumAnalyzer& Compute(TVec& Samples, int64_t Start, int32_t Length) {
    TVec& d = *Input.Data();
    d.SetSubRange(Samples, static_cast<int32_t>(Start), Length);
    Analyzer.Update();
    d.SetFullRange();
    return Analyzer;
  }
  TSignal Input{nullptr};
  TSpectrumAnalyzer Analyzer{nullptr};
  /// Spectra of a run of frames, one after the other.
  std::vector<TSample> Buffer;
};

using TFrameWorkers = std::vector<std::unique_ptr<TFrameWorker>>;

/// Calls Fill(W, K0, K1) for runs K0..K1-1 of at most Run of the frames From..Count-1, on as many
/// threads as Threads allows (0: the controller's thread count) and there are runs, thread t with
/// Workers[t] (made from Model as needed; Workers holds one already). The threads take the runs
/// as they come free, so one slowed by other work on the machine holds up no one. Rethrows the
/// first error of a thread after all have stopped.
template <class TFill>
void FillInRuns(TFrameWorkers& Workers, TSpectrumAnalyzer& Model, TSample Fs, int From, int Count, int Run,
                int32_t Threads, TFill Fill) {
  const int32_t available = Threads > 0 ? Threads : (KalvoController ? KalvoController->GetThreadCount() : 1);
  const int teams = static_cast<int>(std::clamp<int64_t>((Count - From + Run - 1) / Run, 1, std::max(available, 1)));
  while (static_cast<int>(Workers.size()) < teams) Workers.push_back(std::make_unique<TFrameWorker>(Model, Fs));
  std::atomic<int> next{From};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  auto fail = [&] {
    failed = true;
#pragma omp critical(kalvo_frame_runs)
    if (!failure) failure = std::current_exception();
  };
#pragma omp parallel num_threads(teams) if (teams > 1)
  {
    const int t = omp_get_thread_num();
    // Every thread but the caller takes its temporaries from a pool of its own while one is free.
    bool marked = false;
    try {
      marked = t != 0 && KalvoController && KalvoController->MarkThread();
      for (int k0; !failed.load(std::memory_order_relaxed) && (k0 = next.fetch_add(Run)) < Count;)
        Fill(*Workers[static_cast<size_t>(t)], k0, std::min(Count, k0 + Run));
    } catch (...) {
      fail();
    }
    try {
      if (marked) KalvoController->UnMarkThread();
    } catch (...) {
      fail();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void TSpectrogram::AddFrames(TSpectrumAnalyzer& Model, TVec& Samples, TSample SamplingFrequency, int32_t FrameLength,
                             int32_t Hop, int32_t Threads) {
  if (FLogarithmic) throw EKalvoException("TSpectrogram.Logarithmic = True");
  if (FrameLength < 1 || Hop < 1) throw EKalvoException("AddFrames: FrameLength and Hop must be positive");
  const int64_t length = Samples.Length();
  if (length < FrameLength) return;
  const int64_t frames = (length - FrameLength) / Hop + 1;
  std::vector<std::unique_ptr<TFrameWorker>> workers;
  workers.push_back(std::make_unique<TFrameWorker>(Model, SamplingFrequency));
  TFrameWorker& lead = *workers.front();
  // Columns this call has taken; they are the newest ones.
  int taken = 0;
  auto drop = [&] {
    for (; taken > 0 && !FSpectra.empty(); --taken) FSpectra.pop_back();
    UpdateCoveredTime();
  };
  if (Model.Stats()->Averaging() != avNone) {
    // Each spectrum depends on the frames before it: one after the other.
    try {
      for (int64_t k = 0; k < frames; ++k) {
        TSpectrumAnalyzer& a = lead.Compute(Samples, k * Hop, FrameLength);
        taken = std::min(taken + 1, FMaxSpectrumCount);
        AddSpectrum(a);
      }
    } catch (...) {
      drop();
      throw;
    }
    return;
  }
  // Only the newest MaxSpectrumCount frames stay.
  const int64_t first = std::max<int64_t>(0, frames - FMaxSpectrumCount);
  const int count = static_cast<int>(frames - first);
  auto start = [&](int K) { return (first + K) * Hop; };

  // The first frame goes in as an update would store it; it fixes the bin count and the fields
  // every later column shares.
  AddSpectrum(lead.Compute(Samples, start(0), FrameLength));
  taken = 1;
  if (count == 1) return;
  const TSpectrumAnalyzer& shape = lead.Analyzer;
  const int32_t bins = shape.Amplt()->Length();
  const TPhaseMode mode = shape.PhaseMode();
  const std::shared_ptr<const TSpectrumDescriptor> descriptor = SharedDescriptor(*lead.Analyzer.Descriptor());

  // The columns of the other frames in the order updates would take them, their storage
  // reserved: the threads only fill them. A column that holds an analyzer (one a caller asked
  // for) takes its spectrum as an update gives it, on this thread, after the others.
  std::vector<TColumn*> columns(static_cast<size_t>(count), nullptr);
  std::vector<std::pair<int, TColumn*>> full;
  try {
    for (int k = 1; k < count; ++k) {
      bool fresh = false;
      TColumn& c = NextColumn(fresh);
      ++taken;
      const TPhaseMode columnMode = fresh ? mode : c.PhaseMode;
      if (c.Full || shape.Amplt()->Complex() || (columnMode != pmIgnore && shape.Phase()->Complex())) {
        if (fresh) {
          c.Full = std::make_unique<TStaticSpectrumAnalyzer>(nullptr);
          c.Full->SetPhaseMode(mode);
        }
        full.emplace_back(k, &c);
        continue;
      }
      c.PhaseMode = columnMode;
      c.Amplt.Reserve(FArena, bins);
      if (columnMode != pmIgnore) c.Phase.Reserve(FArena, shape.Phase()->Length());
      c.ZeroPadding = shape.ZeroPadding();
      c.StartFrequency = shape.StartFrequency();
      c.SamplingFrequency = shape.SamplingFrequency();
      c.Descriptor = descriptor;
      c.LogFlag = -1;
      columns[static_cast<size_t>(k)] = &c;
    }
  } catch (...) {
    drop();
    throw;
  }

  try {
    // The frames are independent: the threads fill the columns they reserved.
    FillInRuns(workers, Model, SamplingFrequency, 1, count, 16, Threads, [&](TFrameWorker& W, int K0, int K1) {
      for (int k = K0; k < K1; ++k) {
        TColumn* c = columns[static_cast<size_t>(k)];
        if (!c) continue;
        const TSpectrumAnalyzer& a = W.Compute(Samples, start(k), FrameLength);
        if (a.Amplt()->Length() != bins) throw EKalvoException("CopyAmplt: Spectrums[i].Length <> Len!");
        std::copy_n(a.Amplt()->Values(), bins, c->Amplt.Data());
        if (c->PhaseMode != pmIgnore) std::copy_n(a.Phase()->Values(), c->Phase.Size(), c->Phase.Data());
      }
    });
    for (auto [k, c] : full) {
      TSpectrumAnalyzer& a = lead.Compute(Samples, start(k), FrameLength);
      TStaticSpectrumAnalyzer& s = Materialize(*c);
      s.CopyFrom(a);
      s.Descriptor()->Assign(a.Descriptor());
    }
  } catch (...) {
    drop();
    throw;
  }
  UpdateCoveredTime();
}

void TSpectrogram::FramesAmplt(TSpectrumAnalyzer& Model, TVec& Samples, TSample SamplingFrequency,
                               int32_t FrameLength, int32_t Hop, TKal& Matrix, int32_t Threads) {
  if (FrameLength < 1 || Hop < 1) throw EKalvoException("AddFrames: FrameLength and Hop must be positive");
  const int64_t length = Samples.Length();
  if (length < FrameLength || Model.Stats()->Averaging() != avNone) {
    // Nothing to spread (each averaged spectrum depends on the frames before it).
    TSpectrogram g(nullptr);
    g.SetMaxSpectrumCount(static_cast<int>(std::max<int64_t>(1, length / Hop + 1)));
    g.AddFrames(Model, Samples, SamplingFrequency, FrameLength, Hop, Threads);
    g.CopyAmplt(Matrix);
    return;
  }
  const int count = static_cast<int>((length - FrameLength) / Hop + 1);
  TFrameWorkers workers;
  workers.push_back(std::make_unique<TFrameWorker>(Model, SamplingFrequency));
  const int32_t bins = workers.front()->Compute(Samples, 0, FrameLength).Amplt()->Length();
  Matrix.Size(bins, count, false);
  TSample* m = Matrix.Values();
  // Each thread computes a run of frames into a buffer of its own and writes the run's columns
  // into the matrix in blocks, so that every row takes whole cache lines; the threads first touch
  // the parts of the matrix they write.
  constexpr int run = 64, block = 16;
  FillInRuns(workers, Model, SamplingFrequency, 0, count, run, Threads, [&](TFrameWorker& W, int K0, int K1) {
    std::vector<TSample>& buffer = W.Buffer;
    buffer.resize(static_cast<size_t>(run) * bins);
    for (int k = K0; k < K1; ++k) {
      const TSpectrumAnalyzer& a = W.Compute(Samples, int64_t{k} * Hop, FrameLength);
      if (a.Amplt()->Length() != bins) throw EKalvoException("CopyAmplt: Spectrums[i].Length <> Len!");
      std::copy_n(a.Amplt()->Values(), bins, buffer.data() + static_cast<size_t>(k - K0) * bins);
    }
    for (int j0 = K0; j0 < K1; j0 += block) {
      const int jn = std::min(block, K1 - j0);
      const TSample* src = buffer.data() + static_cast<size_t>(j0 - K0) * bins;
      for (int i = 0; i < bins; ++i) {
        TSample* row = m + static_cast<int64_t>(i) * count + j0;
        for (int j = 0; j < jn; ++j) row[j] = src[static_cast<size_t>(j) * bins + i];
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Matrices and traces

int TSpectrogram::CheckLengths() const {
  const int len = FSpectra.front().Length();
  for (const auto& s : FSpectra)
    if (s.Length() != len) throw EKalvoException("CopyAmplt: Spectrums[i].Length <> Len!");
  return len;
}

void TSpectrogram::CopyAmplt(TKal& Matrix) const {
  if (FSpectra.empty()) {
    Matrix.Size(0, 0);
    return;
  }
  const int bins = CheckLengths(), cols = GetSpectrumCount();
  Matrix.Size(bins, cols, false);
  FillColumns(Matrix.Values(), bins, cols, [&](int j) { return FSpectra[static_cast<size_t>(j)].AmpltValues(); });
}

void TSpectrogram::CopyAmpltRange(TKal& Matrix, TSample T1, TSample T2, TSample F1, TSample F2) const {
  if (FSpectra.empty()) {
    Matrix.Size(0, 0);
    return;
  }
  if (T1 > T2) std::swap(T1, T2);
  if (F1 > F2) std::swap(F1, F2);
  const int count = GetSpectrumCount();
  const int bins = FSpectra.front().Length();
  const double h = Materialize(FSpectra.front()).HzRes();
  // Truncation toward zero, clipped; a NaN or infinite quotient clips like any other.
  auto trunc = [](double X, int Lo, int Hi) {
    if (std::isnan(X)) return Lo;
    return static_cast<int>(std::clamp(std::trunc(X), static_cast<double>(Lo), static_cast<double>(std::max(Lo, Hi))));
  };
  const int a = trunc(T1 / double{FSpectralDt}, 0, count - 1);
  const int n = trunc((double{T2} - T1) / FSpectralDt, 0, count - a);
  const int c = h > 0 ? trunc(F1 / h, 0, bins - 1) : 0;
  const int d = h > 0 ? trunc((double{F2} - F1) / h, 0, bins - c) : 0;
  CheckLengths();
  Matrix.Size(d, n, false);
  FillColumns(Matrix.Values(), d, n, [&](int k) { return FSpectra[static_cast<size_t>(a + k)].AmpltValues() + c; });
}

void TSpectrogram::Trace(int MarkIndex, TVec& Vec, TSample TMarkRecord::*Field) const {
  const int n = GetSpectrumCount();
  Vec.Size(n, false);
  for (int i = 0; i < n; ++i)
    Vec.Values()[i] = Materialize(FSpectra[static_cast<size_t>(i)]).Marks().GetItems(MarkIndex)->*Field;
}

void TSpectrogram::TraceAmplt(int MarkIndex, TVec& Vec) const { Trace(MarkIndex, Vec, &TMarkRecord::Amplt); }
void TSpectrogram::TraceFreq(int MarkIndex, TVec& Vec) const { Trace(MarkIndex, Vec, &TMarkRecord::Freq); }
void TSpectrogram::TracePhase(int MarkIndex, TVec& Vec) const { Trace(MarkIndex, Vec, &TMarkRecord::Phase); }
void TSpectrogram::TraceTime(int MarkIndex, TVec& Vec) const { Trace(MarkIndex, Vec, &TMarkRecord::Time); }

void TSpectrogram::ApplyPeaksSettings() {
  for (auto& c : FSpectra) {
    TStaticSpectrumAnalyzer& s = Materialize(c);
    s.Peaks()->Assign(Peaks());
    if (Peaks()->TraceMethod() != ptNone) s.Peaks()->SetTraceMethod(ptCurrent);
  }
}

void TSpectrogram::TracePeaks() {
  if (FSpectra.empty()) return;
  TStaticSpectrumAnalyzer& first = Materialize(FSpectra.front());
  TSpectrumPeaksAnalyzer& p = *first.Peaks();
  const TPeakTraceMethod method = Peaks()->TraceMethod();
  const TPeakTraceMethod kept = p.TraceMethod();
  if (method == ptNone || method == ptCurrent || method == ptFreqHarmonics) first.Marks().CopyFrom(Marks());
  if (method == ptAmpltHarmonics) p.SetLargestCount(1);
  p.SetTraceMethod(method);
  p.Update();
  p.SetTraceMethod(kept);
  for (size_t i = 1; i < FSpectra.size(); ++i) {
    TStaticSpectrumAnalyzer& s = Materialize(FSpectra[i]);
    s.Marks().CopyFrom(FSpectra[i - 1].Full->Marks());
    s.Peaks()->Update();
  }
  Marks().CopyFrom(first.Marks());
  FTraces->SetCount(Marks().Count());
  for (int i = 0; i < FTraces->GetCount(); ++i) FTraces->GetItems(i)->MarkIndex = i;
}

void TSpectrogram::UpdateTrace(int Index) {
  TTraceItem& t = *FTraces->GetItems(Index);
  if (t.MarkIndex < 0) return;
  if (FTraces->TraceAmplt()) TraceAmplt(t.MarkIndex, t.AmpltTrace);
  if (FTraces->TracePhase) TracePhase(t.MarkIndex, t.PhaseTrace);
  if (FTraces->TraceFreq()) TraceFreq(t.MarkIndex, t.FreqTrace);
  if (FTraces->TraceTime) TraceTime(t.MarkIndex, t.TimeTrace);
}

void TSpectrogram::UpdateTraces() {
  TracePeaks();
  for (int i = 0; i < FTraces->GetCount(); ++i) UpdateTrace(i);
}

// ---------------------------------------------------------------------------------------------
// Decibel mode

void TSpectrogram::SetLogarithmic(bool Value) {
  if (Value == FLogarithmic) return;
  if (Value) {
    // Every spectrum keeps its linear amplitudes; the reference is the largest of them all.
    TSample m = 0;
    for (auto& c : FSpectra) {
      if (c.Full) {
        const TVec& a = *c.Full->Amplt();
        c.LinearComplex = a.Complex();
        c.Linear.emplace(a.Values(), a.Values() + (a.Complex() ? 2 : 1) * a.Length());
        if (a.Length() > 0) m = std::max(m, a.Max());
      } else {
        c.Linear.emplace(c.Amplt.Data(), c.Amplt.Data() + c.Amplt.Size());
        if (c.Amplt.Size() > 0) m = std::max(m, prims::Max_32f(c.Amplt.Data(), c.Amplt.Size()));
      }
    }
    for (auto& c : FSpectra) {
      if (c.Full) {
        c.Full->AmpltToLog(false, 10, FLogSpanDb, m);
        c.Full->Peaks()->MarksToLog();
      } else {
        AmpltToLogScale(c.Amplt.Data(), c.Amplt.Size(), false, 10, FLogSpanDb, m);
      }
    }
  } else {
    // Spectra inserted while in decibels have no linear amplitudes to restore.
    for (auto& c : FSpectra) {
      if (c.Full) {
        if (c.Linear)
          CopyValues(c.Linear->data(), static_cast<int32_t>(c.Linear->size()), *c.Full->Amplt(), c.LinearComplex);
        c.Full->Peaks()->MarksToLog();
      } else if (c.Linear) {
        c.Amplt.Assign(FArena, c.Linear->data(), static_cast<int32_t>(c.Linear->size()));
      }
      c.Linear.reset();
    }
  }
  for (auto& c : FSpectra) {
    if (c.Full)
      c.Full->Descriptor()->SetLogarithmic(Value);
    else
      c.LogFlag = Value ? 1 : 0;
  }
  Descriptor()->SetLogarithmic(Value);
  FLogarithmic = Value;
}

}  // namespace kalvo
