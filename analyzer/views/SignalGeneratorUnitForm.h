// The signal generator view (view 16).
#pragma once

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

class TSignalGeneratorUnitForm : public TChartForm {
public:
  TSignalGeneratorUnitForm() : TChartForm("TSignalGeneratorUnitForm") {}
  /// The view's own sound output runs.
  virtual bool SoundActive() const { return false; }
  /// Starts the view's sound output at Quantization bits.
  virtual void StartPlayback(int Quantization) {}
  /// Pauses or resumes the view's sound output.
  virtual void SetPlaybackPaused(bool Paused) {}
  /// Stops the view's sound output.
  virtual void StopPlayback() {}
  /// Opens the view's own spectrum analyzer dialog.
  virtual void EditSpectrumAnalyzer() {}
};

}  // namespace kalvo
