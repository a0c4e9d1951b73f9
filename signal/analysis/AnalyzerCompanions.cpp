/*
 * Registers the chirp-z settings as named properties and keeps the start frequency from exceeding
 * the stop frequency.
 */
#include "signal/analysis/AnalyzerCompanions.h"

namespace kalvo {

void TSpectrumCZT::DeclareProperties(TPropertyBuilder<TSpectrumCZT>& P) {
  P.Single("StartFrequency", &TSpectrumCZT::StartFrequency, &TSpectrumCZT::SetStartFrequency);
  P.Single("StopFrequency", &TSpectrumCZT::StopFrequency, &TSpectrumCZT::SetStopFrequency);
  P.Single("FrequencyStep", &TSpectrumCZT::FrequencyStep, &TSpectrumCZT::SetFrequencyStep);
  P.Single("StartRadius", &TSpectrumCZT::StartRadius, &TSpectrumCZT::SetStartRadius);
  P.Single("StopRadius", &TSpectrumCZT::StopRadius, &TSpectrumCZT::SetStopRadius);
}

// With the initial range 0 to 0.5, a start of 0.7 gives 0.7 to 0.7. An ordered pair arrives intact
// whichever end is set first.
void TSpectrumCZT::SetStartFrequency(TSample Value) {
  FStartFrequency = Value;
  if (FStopFrequency < Value) FStopFrequency = Value;
}

void TSpectrumCZT::SetStopFrequency(TSample Value) {
  FStopFrequency = Value;
  if (FStartFrequency > Value) FStartFrequency = Value;
}

}  // namespace kalvo
