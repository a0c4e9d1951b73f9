// Time-domain analyzer: prepares up to two input blocks (mean removal, running integration or
// differentiation, rotation) and outputs the windowed block, a correlation, a cosine transform
// or a cepstrum of them.
#pragma once

#include <memory>

#include "signal/analysis/AnalysisTypes.h"
#include "signal/analysis/FrequencyReport.h"
#include "signal/tools/Signal.h"
#include "signal/utils/Cepstrum.h"
#include "signal/utils/FilterStates.h"
#include "signal/utils/Windows.h"

namespace kalvo {

class TOscilan : public TSignal {
  KALVO_CLASS(TOscilan, TSignal)

  explicit TOscilan(TComponent* AOwner);
  ~TOscilan() override;
  static void DeclareProperties(TPropertyBuilder<TOscilan>& P);

  std::string GetEditorFormClassName() const override { return "TTimeAnaForm"; }
  TPipeState InternalUpdate() override;

  bool RemoveDC() const { return FRemoveDC; }
  void SetRemoveDC(bool Value) { FRemoveDC = Value; }
  TAutoCorrType AutoCorrType() const { return FAutoCorrType; }
  void SetAutoCorrType(TAutoCorrType Value) { FAutoCorrType = Value; }
  /// Lags of the auto-correlation, the upper lag of the cross-correlation; at least 2, and
  /// CorrTaps2 stays below it.
  int CorrTaps1() const { return FCorrTaps1; }
  void SetCorrTaps1(int Value);
  /// Lower lag argument of the cross-correlation; taken only with exactly two inputs.
  int CorrTaps2() const { return FCorrTaps2; }
  void SetCorrTaps2(int Value);
  /// Sidelobe attenuation of the Kaiser and Chebyshev windows, 13..300 dB.
  TSample SidelobeAtt() const { return FSidelobeAtt; }
  void SetSidelobeAtt(TSample Value);
  TSample ScaleFactor() const { return FScaleFactor; }
  void SetScaleFactor(TSample Value) { FScaleFactor = Value; }
  TSignalWindowType Window() const { return FWindowType; }
  /// Stores the type and rebuilds the window for the current input.
  void SetWindow(TSignalWindowType Value);
  TTimeTransform Transform() const { return FTransform; }
  void SetTransform(TTimeTransform Value) { FTransform = Value; }
  TIntegration Integration() const { return FIntegration; }
  void SetIntegration(TIntegration Value) { FIntegration = Value; }
  /// Final value of the exponential window.
  TSample ExpWindow() const { return FExpWindow; }
  void SetExpWindow(TSample Value) { FExpWindow = Value; }
  /// Circular rotation of every prepared block, in samples.
  int Rotation() const { return FRotation; }
  void SetRotation(int Value) { FRotation = Value; }

  TSignalReport* Report() const { return FReport.get(); }
  void SetReport(TSignalReport*) {}
  /// The prepared blocks of the last update (at most two).
  const TVecList& Blocks() const { return FBlocks; }

private:
  void PrepareInputs();
  /// The window vector for item 0's input: valid while its length and complex flag match.
  bool WindowValid() const;
  void BuildWindow();

  TVec FWindow;
  bool FWindowValid = false;
  TVecList FBlocks;
  TIntegrateState FIntegrators[2][2];
  TDiffState FDifferentiators[2][2];
  bool FRemoveDC = false;
  TAutoCorrType FAutoCorrType = ctNormal;
  int FCorrTaps1 = 100;
  int FCorrTaps2 = 0;
  TSample FSidelobeAtt = 40;
  TSample FScaleFactor = 1;
  TSignalWindowType FWindowType = wtRectangular;
  TTimeTransform FTransform = ttWindow;
  TIntegration FIntegration = inNone;
  TSample FExpWindow = 0.01f;
  int FRotation = 0;
  std::unique_ptr<TSignalReport> FReport;
};

/// List of time-domain analyzers.
class TOscilanList : public TSignalList {
  KALVO_CLASS(TOscilanList, TSignalList)
  explicit TOscilanList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TOscilanList>& P);
  TKalComponent* CreateItem() override;
  TOscilan* GetItems(int Index) const { return static_cast<TOscilan*>(Items(Index)); }
};

}  // namespace kalvo
