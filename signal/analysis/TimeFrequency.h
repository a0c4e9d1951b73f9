// The spectrogram: the most recent spectra of an input spectrum kept as a time sequence, with
// peaks traced from spectrum to spectrum, amplitudes copied into matrices for drawing, and all
// stored spectra switched between linear and decibel amplitudes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "numeric/Kalvo.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/tools/AnalysisList.h"

namespace kalvo {

/// List of static spectrum analyzers; its items have no owner.
class TStaticSpectrumAnalyzerList : public TAnalysisList {
  KALVO_CLASS(TStaticSpectrumAnalyzerList, TAnalysisList)
  explicit TStaticSpectrumAnalyzerList(TComponent* AOwner) : TAnalysisList(AOwner) {}
  TKalComponent* CreateItem() override;
  TStaticSpectrumAnalyzer* GetItems(int Index) const { return static_cast<TStaticSpectrumAnalyzer*>(Items(Index)); }
};

/// The amplitude, frequency, phase and time of one mark over the stored spectra.
class TTraceItem : public TPersistent {
  KALVO_CLASS(TTraceItem, TPersistent)
  TTraceItem() = default;
  /// The four traces of another trace item; any other source is ignored.
  void Assign(TPersistent* Source) override;

  /// The mark traced; -1 for none.
  int MarkIndex = -1;
  TVec AmpltTrace;
  TVec FreqTrace;
  TVec PhaseTrace;
  TVec TimeTrace;
};

/// The traces of a spectrogram and which of their fields are filled.
class TTraceList : public TPersistent {
  KALVO_CLASS(TTraceList, TPersistent)
  TTraceList() = default;
  ~TTraceList() override;

  int GetCount() const { return static_cast<int>(FItems.size()); }
  /// Item Index; EListError outside 0..GetCount-1.
  TTraceItem* GetItems(int Index) const;
  /// Appends an empty item; returns its index.
  int AddEmpty();
  /// Appends a copy of Item; returns its index.
  int Add(TTraceItem& Item);
  void Delete(int Index);
  /// Deletes from the last item.
  void Clear();
  /// Deletes from the end, then appends empty items, until N remain.
  void SetCount(int N);

  bool TraceAmplt() const { return FTraceAmplt; }
  void SetTraceAmplt(bool Value) { FTraceAmplt = Value; }
  bool TraceFreq() const { return FTraceFreq; }
  void SetTraceFreq(bool Value) { FTraceFreq = Value; }
  bool TracePhase = false;
  bool TraceTime = false;

private:
  std::vector<std::unique_ptr<TTraceItem>> FItems;
  bool FTraceAmplt = false;
  bool FTraceFreq = false;
};

/// The most recent spectra of the input spectrum, the oldest first.
class TSpectrogram : public TStaticSpectrumAnalyzer {
  KALVO_CLASS(TSpectrogram, TStaticSpectrumAnalyzer)
  explicit TSpectrogram(TComponent* AOwner);
  ~TSpectrogram() override;
  static void DeclareProperties(TPropertyBuilder<TSpectrogram>& P);

  TAnalysisConnectorsCollection* CreateInputs() override;
  /// Stores a copy of the input spectrum as the newest; raises "TSpectrogram.Logarithmic = True"
  /// in decibel mode.
  TPipeState InternalUpdate() override;
  /// Stores a copy of Spectrum as the newest, as an update with it as the input does (spectra
  /// computed apart from the graph, in time order); raises as the update does.
  void AddSpectrum(TSpectrum& Spectrum);
  /// Appends the spectra of the frames of Samples (FrameLength values each, one every Hop values
  /// from the first, as many as fit) that an analyzer with Model's settings computes of a signal
  /// sampled at SamplingFrequency: the spectrogram ends as updating such an analyzer with each
  /// frame in turn, and the spectrogram after it, leaves it. Frames older than the MaxSpectrumCount
  /// newest are skipped. Threads share the frames, each with a copy of Model (0: the controller's
  /// thread count): without averaging the frames do not depend on each other and the results
  /// equal those of one thread bit for bit; with averaging every frame runs in order on one copy,
  /// which starts its own average. Model is left unchanged and its event handlers are not called.
  /// On an error none of the call's spectra are kept. Raises as the update does, and for a frame
  /// length or hop below 1.
  void AddFrames(TSpectrumAnalyzer& Model, TVec& Samples, TSample SamplingFrequency, int32_t FrameLength,
                 int32_t Hop, int32_t Threads = 0);
  /// Matrix := the amplitudes of the spectra of the frames of Samples, as AddFrames into an empty
  /// spectrogram with room for every frame and then CopyAmplt give them (bins × frames), without
  /// storing the spectra: each thread writes its frames' amplitudes into their columns.
  static void FramesAmplt(TSpectrumAnalyzer& Model, TVec& Samples, TSample SamplingFrequency, int32_t FrameLength,
                          int32_t Hop, TKal& Matrix, int32_t Threads = 0);
  /// The inherited reset, then every stored spectrum deleted.
  void Reset() override;

  int GetSpectrumCount() const { return static_cast<int>(FSpectra.size()); }
  /// Stored spectrum Index (0 the oldest); EListError outside the list.
  TStaticSpectrumAnalyzer* GetSpectrums(int Index) const;
  /// A new empty spectrum at Index (0..count).
  void InsertSpectrum(int Index);
  /// Positive N moves the last N spectra to the front, negative N the first |N| to the end.
  void RotateSpectra(int N);
  /// Deletes the newest spectra or appends empty ones until N remain.
  void SetSpectrumCount(int N);

  /// Matrix := bins × spectra, column j the amplitudes of spectrum j; 0 × 0 without spectra.
  /// Raises "CopyAmplt: Spectrums[i].Length <> Len!" for spectra of different lengths.
  void CopyAmplt(TKal& Matrix) const;
  /// The bins from F1 to F2 of the spectra from T1 to T2 (times from the oldest spectrum,
  /// frequencies from bin 0; each pair in either order).
  void CopyAmpltRange(TKal& Matrix, TSample T1, TSample T2, TSample F1, TSample F2) const;
  /// Vec := that field of mark MarkIndex of every stored spectrum.
  void TraceAmplt(int MarkIndex, TVec& Vec) const;
  void TraceFreq(int MarkIndex, TVec& Vec) const;
  void TracePhase(int MarkIndex, TVec& Vec) const;
  void TraceTime(int MarkIndex, TVec& Vec) const;
  /// Every stored spectrum's peaks take the spectrogram's peak settings (tracing as ptCurrent).
  void ApplyPeaksSettings();
  /// Traces the marks from the oldest spectrum to the newest; the spectrogram's marks become
  /// those of the oldest and the trace list gets one item per mark.
  void TracePeaks();
  /// Fills the switched-on traces of item Index.
  void UpdateTrace(int Index);
  /// TracePeaks, then every trace.
  void UpdateTraces();

  TSpectrum* Input() const;
  void SetInput(TSpectrum* Value) { InternalSetInput(Value); }
  TSample SpectralSamplingFrequency() const { return FSpectralSamplingFrequency; }
  /// Also SpectralDt := 1/Value; raises for a value that is not positive.
  void SetSpectralSamplingFrequency(TSample Value);
  /// Time between spectra.
  TSample SpectralDt() const { return FSpectralDt; }
  /// Also SpectralSamplingFrequency := 1/Value; raises for a value that is not positive.
  void SetSpectralDt(TSample Value);
  int MaxSpectrumCount() const { return FMaxSpectrumCount; }
  /// At least 1; a smaller value deletes the newest spectra at once.
  void SetMaxSpectrumCount(int Value);
  TLogSpan LogSpan() const { return FLogSpan; }
  void SetLogSpan(TLogSpan Value);
  /// The span of LogSpan in dB.
  TSample LogSpanDb() const { return FLogSpanDb; }
  /// All stored spectra in decibels (the linear amplitudes are kept and restored).
  bool Logarithmic() const { return FLogarithmic; }
  void SetLogarithmic(bool Value);
  /// Number of stored spectra times SpectralDt.
  TSample CoveredTime() const { return FCoveredTime; }
  TTraceList* Traces() const { return FTraces.get(); }

private:
  /// Equal-sized runs of samples cut from large chunks; a returned run is reused for the next run
  /// of its size, so storing a spectrum costs no heap allocation once the chunks exist.
  class TSampleArena {
  public:
    TSample* Take(int32_t N);
    void Give(TSample* P, int32_t N);
    /// Frees every chunk; only when no run is in use.
    void Clear();

  private:
    struct TFree {
      void operator()(TSample* P) const { std::free(P); }
    };
    std::vector<std::unique_ptr<TSample, TFree>> FChunks;
    size_t FChunkUsed = 0;
    size_t FChunkSize = 0;
    /// Returned runs by size.
    std::vector<std::pair<int32_t, std::vector<TSample*>>> FFree;
  };

  /// A run of samples from an arena, given back when released or destroyed.
  class TSampleRun {
  public:
    TSampleRun() = default;
    TSampleRun(TSampleRun&& Other) noexcept { *this = std::move(Other); }
    TSampleRun& operator=(TSampleRun&& Other) noexcept;
    ~TSampleRun() { Release(); }
    /// The N values at Src, in a run of the arena (the own run when it has that size).
    void Assign(TSampleArena& Arena, const TSample* Src, int32_t N);
    /// A run of N values of the arena (the own run when it has that size), values unset.
    void Reserve(TSampleArena& Arena, int32_t N);
    void Release();
    TSample* Data() const { return FData; }
    int32_t Size() const { return FSize; }

  private:
    TSampleArena* FArena = nullptr;
    TSample* FData = nullptr;
    int32_t FSize = 0;
  };

  /// One stored spectrum: the amplitudes (and the phase, when the input has one) with the fields that
  /// rebuild it as an analyzer, or that analyzer itself once a caller asked for it.
  struct TColumn {
    /// The analyzer; when set it alone holds the spectrum and the fields below are unused.
    std::unique_ptr<TStaticSpectrumAnalyzer> Full;
    TSampleRun Amplt;
    /// Empty with PhaseMode pmIgnore.
    TSampleRun Phase;
    /// The linear amplitudes (complex pairs when LinearComplex) while in decibel mode.
    std::optional<std::vector<TSample>> Linear;
    bool LinearComplex = false;
    /// Shared by the columns of one analyzer setting; null when the input is no analyzer.
    std::shared_ptr<const TSpectrumDescriptor> Descriptor;
    TSample StartFrequency = 0;
    TSample SamplingFrequency = 0;
    int ZeroPadding = 1;
    TPhaseMode PhaseMode = pmIgnore;
    /// The decibel flag set on this column after its descriptor was taken: -1 none, else 0 or 1.
    int8_t LogFlag = -1;

    int Length() const { return Full ? Full->Length() : Amplt.Size(); }
    const TSample* AmpltValues() const { return Full ? Full->Amplt()->Values() : Amplt.Data(); }
  };

  void UpdateCoveredTime();
  /// The common bin count; raises when the spectra differ.
  int CheckLengths() const;
  void Trace(int MarkIndex, TVec& Vec, TSample TMarkRecord::*Field) const;
  /// The analyzer of column C, built from its stored fields on first use.
  TStaticSpectrumAnalyzer& Materialize(TColumn& C) const;
  /// Stores the input into column C without building an analyzer; false when C holds an
  /// analyzer or the input has complex values, which take the analyzer's own copy.
  bool StoreLean(TColumn& C, TSpectrum& In, bool Fresh);
  /// The stored copy of an analyzer's settings that equals D, made anew when the last one differs.
  const std::shared_ptr<const TSpectrumDescriptor>& SharedDescriptor(TSpectrumDescriptor& D);
  /// The column the next spectrum goes into, moved to the newest place as AddSpectrum moves it: a
  /// new one while the list is below its limit, else the oldest. Fresh: the column is new.
  TColumn& NextColumn(bool& Fresh);

  /// The values of the stored spectra; declared before them, so it outlives them.
  TSampleArena FArena;
  /// The stored spectra; a double-ended queue keeps the newest-in, oldest-out step constant in
  /// time however many spectra are kept. Mutable: asking for a column as an analyzer builds it.
  mutable std::deque<TColumn> FSpectra;
  /// The descriptor most recently stored, shared by the columns it matches.
  std::shared_ptr<const TSpectrumDescriptor> FLastDescriptor;
  std::unique_ptr<TTraceList> FTraces;
  TSample FSpectralSamplingFrequency = 1;
  TSample FSpectralDt = 1;
  int FMaxSpectrumCount = 20;
  TLogSpan FLogSpan = ls120;
  TSample FLogSpanDb = 120;
  bool FLogarithmic = false;
  TSample FCoveredTime = 0;
};

class TSpectrogramList : public TSpectrumList {
  KALVO_CLASS(TSpectrogramList, TSpectrumList)
  explicit TSpectrogramList(TComponent* AOwner) : TSpectrumList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSpectrogramList>& P) { DeclareListInputs(P); }
  TKalComponent* CreateItem() override;
  TSpectrogram* GetItems(int Index) const { return static_cast<TSpectrogram*>(Items(Index)); }
};

}  // namespace kalvo
