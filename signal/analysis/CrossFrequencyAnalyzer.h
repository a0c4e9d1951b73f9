// The two-channel spectrum analyzer: averages the input power, the output power and the cross
// spectrum of two signals over many blocks, and shows one of them, the coherence or the
// transfer function (the H1 estimate).
#pragma once

#include <functional>
#include <memory>

#include "numeric/Kalvo.h"
#include "signal/analysis/FrequencyAnalyzer.h"

namespace kalvo {

/// Sender and a vector to fill with a complex spectrum.
using TNotifyVecEvent = std::function<void(TObject* Sender, TVec& Vec)>;

/// What the cross analyzer shows.
KALVO_ENUM(TCrossTransform, ctInputSpectrum, ctOutputSpectrum, ctCrossSpectrum, ctCoherence, ctTransferFunction)

class TCrossSpectrumAnalyzer;

/// Suspends a component's notification of its consumers while it lives (block-mode updates).
class TQuietUpdate {
public:
  explicit TQuietUpdate(TAnalysis& A) : FA(A), FSaved(A.SuspendNotifyUpdate()) { A.SetSuspendNotifyUpdate(true); }
  ~TQuietUpdate() { FA.SetSuspendNotifyUpdate(FSaved); }
  TQuietUpdate(const TQuietUpdate&) = delete;
  TQuietUpdate& operator=(const TQuietUpdate&) = delete;

private:
  TAnalysis& FA;
  bool FSaved;
};

/// Which results the editor offers; the computation does not read them.
class TCrossAnalysisSet : public TPersistent {
  KALVO_CLASS(TCrossAnalysisSet, TPersistent)
  TCrossAnalysisSet() = default;
  static void DeclareProperties(TPropertyBuilder<TCrossAnalysisSet>& P);

  bool TransferFunction() const { return FTransferFunction; }
  void SetTransferFunction(bool Value) { FTransferFunction = Value; }
  bool Coherence() const { return FCoherence; }
  void SetCoherence(bool Value) { FCoherence = Value; }

private:
  bool FTransferFunction = true;
  bool FCoherence = true;
};

/// The settings and accumulators of a cross analyzer.
class TCrossAnalyzer : public TPersistent {
  KALVO_CLASS(TCrossAnalyzer, TPersistent)

  explicit TCrossAnalyzer(TCrossSpectrumAnalyzer* AOwner);
  ~TCrossAnalyzer() override;
  static void DeclareProperties(TPropertyBuilder<TCrossAnalyzer>& P);
  TPersistent* GetOwner() override;

  TCrossTransform Transform() const { return FTransform; }
  void SetTransform(TCrossTransform Value) { FTransform = Value; }
  /// A running mean after every block; without it sums, turned into the result on request.
  bool Recursive() const { return FRecursive; }
  /// Stores the value and restarts averaging.
  void SetRecursive(bool Value);
  TCrossAnalysisSet* Analysis() const { return FAnalysis.get(); }
  /// Takes the set's values (the owned set stays).
  void SetAnalysis(TCrossAnalysisSet* Value);

  /// Y·conj(X) of the last block.
  const TVec& CrossBlock() const { return FCrossBlock; }
  /// The accumulated cross spectrum Sxy (complex), input power Sxx and output power Syy.
  const TVec& Sxy() const { return FSxy; }
  const TVec& Sxx() const { return FSxx; }
  const TVec& Syy() const { return FSyy; }

private:
  friend class TCrossSpectrumAnalyzer;

  TCrossSpectrumAnalyzer* FOwner;
  std::unique_ptr<TCrossAnalysisSet> FAnalysis;
  TVec FCrossBlock;
  TVec FSxy;
  TVec FSxx;
  TVec FSyy;
  int32_t FBlocks = 0;  // blocks in the accumulators
  int32_t FBlockPadding = 0;  // the zero padding the accumulated blocks were transformed with
  TCrossTransform FTransform = ctInputSpectrum;
  bool FRecursive = true;
};

/// Spectrum analyzer of two signals: Input x and Output y.
class TCrossSpectrumAnalyzer : public TSpectrumAnalyzer {
  KALVO_CLASS(TCrossSpectrumAnalyzer, TSpectrumAnalyzer)

  /// Averaging of Stats starts as avLinearInf.
  explicit TCrossSpectrumAnalyzer(TComponent* AOwner);
  ~TCrossSpectrumAnalyzer() override;
  static void DeclareProperties(TPropertyBuilder<TCrossSpectrumAnalyzer>& P);

  std::string GetEditorFormClassName() const override { return "TCrossSpectrumAnaForm"; }
  /// Adds the block to the accumulators; in recursive mode also derives the output.
  TPipeState InternalUpdate() override;
  /// In block mode consumers are not notified per block.
  TPipeState Update() override;
  /// Phase over frequency: the delay of every bin in seconds.
  void ComputePhaseDelay() override;
  /// With pm360 and UnwrapPhase, unwraps Phase over the whole spectrum.
  void ApplyPhaseUnwrap() override;
  /// ComputeOutput, OnUpdateSpectrum and the consumers, without freezing the result.
  void Recalculate() override;

  /// Amplt and Phase from the accumulators, by Transform and SpectrumType.
  virtual void ComputeOutput();
  /// Ends a block-mode run: freezes the result, derives the output and notifies.
  void UpdateSpectrum();
  /// Takes Source's accumulators, averaging count and bin placement (sampling and start
  /// frequency, complex, and the zero padding the accumulated blocks had), freezing the result;
  /// its own Transform, spectrum type and display settings stay. The output is not derived here.
  void TakeResults(const TCrossSpectrumAnalyzer& Source);

  TCrossAnalyzer* CrossAnalyzer() const { return FCrossAnalyzer.get(); }
  void SetCrossAnalyzer(TCrossAnalyzer*) {}

  /// Fills the input's complex spectrum in place of the analyzer.
  TNotifyVecEvent OnGetInputSpectrum;
  /// Fills the output's complex spectrum in place of the analyzer.
  TNotifyVecEvent OnGetoutputSpectrum;
  TNotifyEvent OnUpdateSpectrum;

private:
  /// X and Y of the block (from the events or the analyzer), each times its result scale.
  void BlockSpectra(TSignal& In, TSignal& Out, TVec& X, TVec& Y);
  /// Adds the block values to the accumulators by the averaging of Stats.
  void Accumulate(const TVec& X2, const TVec& Y2);
  /// Amplt (and Phase) by SpectrumType from the accumulators scaled by Factor.
  void OutputOf(TSample Factor);
  /// Amplt holding a power to the amplitude of SpectrumType, integrated; with KeepPower it stays
  /// a power (integrated as an amplitude).
  void PowerToType(bool KeepPower);

  std::unique_ptr<TCrossAnalyzer> FCrossAnalyzer;
};

/// List of cross analyzers: item i analyses Inputs item i against Outputs item i.
class TCrossSpectrumAnalyzerList : public TSpectrumList {
  KALVO_CLASS(TCrossSpectrumAnalyzerList, TSpectrumList)

  explicit TCrossSpectrumAnalyzerList(TComponent* AOwner) : TSpectrumList(AOwner) {}
  ~TCrossSpectrumAnalyzerList() override;
  static void DeclareProperties(TPropertyBuilder<TCrossSpectrumAnalyzerList>& P);
  TKalComponent* CreateItem() override;
  void ReferenceDestroyed(TComponent* AComponent) override;
  /// Needs Inputs and Outputs of equal counts; analyzer i gets Outputs item i as its Output.
  void ConnectInputs() override;

  TCrossSpectrumAnalyzer* GetItems(int Index) const { return static_cast<TCrossSpectrumAnalyzer*>(Items(Index)); }
  TSignalList* Outputs() const { return FOutputs; }
  /// A non-nil value clears Output.
  void SetOutputs(TSignalList* Value);
  TSignal* Output() const { return FOutput; }
  /// A non-nil value clears Outputs.
  void SetOutput(TSignal* Value);

private:
  void DropOutputs();
  void DropOutput();

  TSignalList* FOutputs = nullptr;
  TSignal* FOutput = nullptr;
};

}  // namespace kalvo
