#include "signal/analysis/AnalyzerCompanions.h"

namespace kalvo {

void TSpectrumCZT::DeclareProperties(TPropertyBuilder<TSpectrumCZT>& P) {
  P.Single("StartFrequency", &TSpectrumCZT::StartFrequency, &TSpectrumCZT::SetStartFrequency);
  P.Single("StopFrequency", &TSpectrumCZT::StopFrequency, &TSpectrumCZT::SetStopFrequency);
  P.Single("FrequencyStep", &TSpectrumCZT::FrequencyStep, &TSpectrumCZT::SetFrequencyStep);
  P.Single("StartRadius", &TSpectrumCZT::StartRadius, &TSpectrumCZT::SetStartRadius);
  P.Single("StopRadius", &TSpectrumCZT::StopRadius, &TSpectrumCZT::SetStopRadius);
}

void TSpectrumPeakInterpolation::DeclareProperties(TPropertyBuilder<TSpectrumPeakInterpolation>& P) {
  P.Enum("Method", &TSpectrumPeakInterpolation::Method, &TSpectrumPeakInterpolation::SetMethod, imNumeric);
  P.Enum("Precision", &TSpectrumPeakInterpolation::Precision, &TSpectrumPeakInterpolation::SetPrecision, ip6);
  P.Bool("Harmonics", &TSpectrumPeakInterpolation::Harmonics, &TSpectrumPeakInterpolation::SetHarmonics, false);
}

void TNormalizedAmplt::DeclareProperties(TPropertyBuilder<TNormalizedAmplt>& P) {
  P.Enum("Tracing", &TNormalizedAmplt::Tracing, &TNormalizedAmplt::SetTracing, otNone);
  P.Int("PeakNumber", &TNormalizedAmplt::PeakNumber, &TNormalizedAmplt::SetPeakNumber, 1);
}

void TNormalizedFreq::DeclareProperties(TPropertyBuilder<TNormalizedFreq>& P) {
  P.Single("DefaultHzRes", &TNormalizedFreq::DefaultHzRes, &TNormalizedFreq::SetDefaultHzRes);
  P.Single("DefaultFS", &TNormalizedFreq::DefaultFS, &TNormalizedFreq::SetDefaultFS);
}

void TSpectrumPeaksAnalyzer::DeclareProperties(TPropertyBuilder<TSpectrumPeaksAnalyzer>& P) {
  P.Object("Interpolation", &TSpectrumPeaksAnalyzer::Interpolation, &TSpectrumPeaksAnalyzer::SetInterpolation);
  P.Object("NormalizedFreq", &TSpectrumPeaksAnalyzer::NormalizedFreq);
  P.Object("NormalizedAmplt", &TSpectrumPeaksAnalyzer::NormalizedAmplt);
}

void TSpectrumPeaksAnalyzer::SetInterpolation(TSpectrumPeakInterpolation* Value) {
  if (!Value || Value == FInterpolation.get()) return;
  FInterpolation->SetMethod(Value->Method());
  FInterpolation->SetPrecision(Value->Precision());
  FInterpolation->SetHarmonics(Value->Harmonics());
}

}  // namespace kalvo
