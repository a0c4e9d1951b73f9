// The objects a spectrum analyzer owns beside its averaging: the record of the settings that
// produced a spectrum, the chirp-z settings, the peak and band analyzers with their
// normalisations, and the report.
#pragma once

#include "numeric/Kalvo.h"
#include "signal/analysis/AnalysisTypes.h"
#include "signal/analysis/FrequencyBands.h"
#include "signal/analysis/FrequencyDescriptor.h"
#include "signal/analysis/FrequencyNormalize.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "signal/analysis/FrequencyReport.h"

namespace kalvo {

/// Frequency range, step and radii of the chirp z-transform.
class TSpectrumCZT : public TPersistent {
  KALVO_CLASS(TSpectrumCZT, TPersistent)
  TSpectrumCZT() = default;
  static void DeclareProperties(TPropertyBuilder<TSpectrumCZT>& P);

  TSample StartFrequency() const { return FStartFrequency; }
  /// A value above StopFrequency raises it too.
  void SetStartFrequency(TSample Value);
  TSample StopFrequency() const { return FStopFrequency; }
  /// A value below StartFrequency lowers it too.
  void SetStopFrequency(TSample Value);
  TSample FrequencyStep() const { return FFrequencyStep; }
  /// Negative gives 0.
  void SetFrequencyStep(TSample Value) { FFrequencyStep = Value < 0 ? 0 : Value; }
  TSample StartRadius() const { return FStartRadius; }
  /// 0 or below gives 0.
  void SetStartRadius(TSample Value) { FStartRadius = Value <= 0 ? 0 : Value; }
  TSample StopRadius() const { return FStopRadius; }
  void SetStopRadius(TSample Value) { FStopRadius = Value; }

private:
  TSample FStartFrequency = 0;
  TSample FStopFrequency = 0.5f;
  TSample FFrequencyStep = 0.0078125f;
  TSample FStartRadius = 1;
  TSample FStopRadius = 1;
};

}  // namespace kalvo
