// The third-order spectrum analyzer: averages X(f1)·X(f2)·conj(X(f1+f2)) of a signal over many
// blocks with a normalisation, and shows the bicoherence or the bispectrum magnitude along one
// frequency line.
#pragma once

#include <memory>
#include <vector>

#include "numeric/Kalvo.h"
#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "signal/analysis/FrequencyAnalyzer.h"

namespace kalvo {

/// What the third-order analyzer shows.
KALVO_ENUM(TBiAnalysis, hoBicoherence, hoBispectrum)
/// Normalisation of the bicoherence: the product of three powers, or the mean of |B|² per block.
KALVO_ENUM(TBicoherenceType, bctDefault, bctModified)

class TBiSpectrumAnalyzer;

/// The settings, accumulators and result of a third-order analyzer.
class TBiAnalyzer : public TPersistent {
  KALVO_CLASS(TBiAnalyzer, TPersistent)

  explicit TBiAnalyzer(TBiSpectrumAnalyzer* AOwner);
  ~TBiAnalyzer() override;
  static void DeclareProperties(TPropertyBuilder<TBiAnalyzer>& P);
  TPersistent* GetOwner() override;

  /// R from the accumulators; in block mode the accumulators are then emptied.
  void ComputeResult();

  /// Hz: the line along which the result is shown.
  TSample Frequency() const { return FFrequency; }
  /// Ignores an equal or negative value; limited to HzRes × (Length div 2) of the analyzer
  /// except while a stream is read.
  void SetFrequency(TSample Value);
  /// Frequencies (Hz) of the single lines.
  TVec* Lines() const { return FLines.get(); }
  /// Copies a different, non-nil vector.
  void SetLines(TVec* Value);
  /// Accumulates only the lines of Lines.
  bool SingleLinesOnly() const { return FSingleLinesOnly; }
  /// A change restarts averaging.
  void SetSingleLinesOnly(bool Value);
  TBiAnalysis Transform() const { return FTransform; }
  void SetTransform(TBiAnalysis Value) { FTransform = Value; }
  /// A running mean after every block; without it sums, turned into the result on request.
  bool Recursive() const { return FRecursive; }
  /// Stores the value and restarts averaging.
  void SetRecursive(bool Value);
  TBicoherenceType BicoherenceType() const { return FBicoherenceType; }
  void SetBicoherenceType(TBicoherenceType Value) { FBicoherenceType = Value; }

  /// The accumulated bispectrum (complex), normalisation and the result.
  const TKal& B() const { return FB; }
  const TKal& N() const { return FN; }
  const TKal& R() const { return FR; }

private:
  friend class TBiSpectrumAnalyzer;

  /// Rows of the third-order products of X (real or complex) in the layout of the result:
  /// principal-region rows, or one line per element of the line indices.
  void ProductRows(const TVec& X, TKal& Dst) const;

  TBiSpectrumAnalyzer* FOwner;
  std::unique_ptr<TVec> FLines;
  std::vector<int32_t> FLineIndex;  // frequency index of every single line
  TKal FB;
  TKal FN;
  TKal FR;
  TSample FFrequency = 0;
  bool FSingleLinesOnly = false;
  TBiAnalysis FTransform = hoBicoherence;
  bool FRecursive = true;
  TBicoherenceType FBicoherenceType = bctModified;
};

/// Third-order spectrum analyzer of one signal.
class TBiSpectrumAnalyzer : public TSpectrumAnalyzer {
  KALVO_CLASS(TBiSpectrumAnalyzer, TSpectrumAnalyzer)

  /// Averaging of Stats starts as avLinearInf.
  explicit TBiSpectrumAnalyzer(TComponent* AOwner);
  ~TBiSpectrumAnalyzer() override;
  static void DeclareProperties(TPropertyBuilder<TBiSpectrumAnalyzer>& P);

  std::string GetEditorFormClassName() const override { return "TBispectrumAnaForm"; }
  /// Adds the block's products to the accumulators; in recursive mode also the result.
  TPipeState InternalUpdate() override;
  /// In block mode consumers are not notified per block.
  TPipeState Update() override;

  /// Amplt := the line of the result through Frequency.
  virtual void ComputeOutput();

  TBiAnalyzer* BiAnalyzer() const { return FBiAnalyzer.get(); }
  void SetBiAnalyzer(TBiAnalyzer*) {}

  /// Fills the complex spectrum in place of the analyzer.
  TNotifyVecEvent OnGetSpectrum;
  TNotifyEvent OnUpdateSpectrum;

private:
  /// Accumulates the block matrices by the averaging of Stats.
  void Accumulate(const TKal& Bk, const TKal& Nk);
  /// The line of R through Frequency into Amplt.
  void LineOfResult();

  std::unique_ptr<TBiAnalyzer> FBiAnalyzer;
};

/// List of third-order analyzers.
class TBiSpectrumAnalyzerList : public TSpectrumList {
  KALVO_CLASS(TBiSpectrumAnalyzerList, TSpectrumList)
  explicit TBiSpectrumAnalyzerList(TComponent* AOwner) : TSpectrumList(AOwner) {}
  TKalComponent* CreateItem() override;
  TBiSpectrumAnalyzer* GetItems(int Index) const { return static_cast<TBiSpectrumAnalyzer*>(Items(Index)); }
};

}  // namespace kalvo
