// Plain-text reports of the analyzers: settings, figures, marks, bands and values of a spectrum
// analyzer or of the time-domain analyzer, appended to a string list.
#pragma once

#include <memory>
#include <string>

#include "numeric/Kalvo.h"
#include "platform/rtl/StringList.h"

namespace kalvo {

class TSpectrum;
class TOscilan;

/// The sections and figures of a spectrum report; all off in a new set.
class TSpectrumReportSet : public TPersistent {
  KALVO_CLASS(TSpectrumReportSet, TPersistent)
  TSpectrumReportSet() = default;
  static void DeclareProperties(TPropertyBuilder<TSpectrumReportSet>& P);
  /// Any of the figures NF, SFDR, RMS, SINAD, SNR, THD, THDN.
  bool HasFigures() const { return NF || SFDR || RMS || SINAD || SNR || THD || THDN; }

  bool FrequencyLines = false;
  bool GeneralInfo = false;
  bool SFDR = false;
  bool Phase = false;
  bool THD = false;
  bool MarkedPeaks = false;
  bool BandsRMS = false;
  bool NF = false;
  bool THDN = false;
  bool SNR = false;
  bool SINAD = false;
  bool DateTime = false;
  bool RMS = false;
};

/// The report of a spectrum analyzer.
class TSpectrumReport : public TPersistent {
  KALVO_CLASS(TSpectrumReport, TPersistent)
  /// Raises "AOwner = nil" without owner.
  explicit TSpectrumReport(TSpectrum* AOwner);
  ~TSpectrumReport() override;
  static void DeclareProperties(TPropertyBuilder<TSpectrumReport>& P);
  TPersistent* GetOwner() override;

  /// Appends the chosen sections to Strings.
  virtual void ReportToStrings(TStringList& Strings);

  TSpectrumReportSet* ReportItems() const { return FReportItems.get(); }
  void SetReportItems(TSpectrumReportSet*) {}
  std::string FrequencyFormat;
  std::string AmplitudeFormat;
  std::string PhaseFormat;

private:
  TSpectrum* FOwner;
  std::unique_ptr<TSpectrumReportSet> FReportItems;
};

/// The sections and statistics of a signal report; all off in a new set.
class TSignalReportSet : public TPersistent {
  KALVO_CLASS(TSignalReportSet, TPersistent)
  TSignalReportSet() = default;
  static void DeclareProperties(TPropertyBuilder<TSignalReportSet>& P);
  /// Any of the statistics.
  bool HasStatistics() const { return Skewness || Kurtosis || Crest || StdDev || Peak || Mean || MinMax || RMS; }

  bool Mean = false;
  bool Crest = false;
  bool Skewness = false;
  bool GeneralInfo = false;
  bool SignalValues = false;
  bool Kurtosis = false;
  bool MinMax = false;
  bool MarkedValues = false;
  bool Peak = false;
  bool RMS = false;
  bool DateTime = false;
  bool StdDev = false;
};

/// The report of a time-domain analyzer.
class TSignalReport : public TPersistent {
  KALVO_CLASS(TSignalReport, TPersistent)
  /// Raises "AOwner = nil" without owner.
  explicit TSignalReport(TOscilan* AOwner);
  ~TSignalReport() override;
  static void DeclareProperties(TPropertyBuilder<TSignalReport>& P);
  TPersistent* GetOwner() override;

  /// Appends the chosen sections to Strings.
  virtual void ReportToStrings(TStringList& Strings);

  TSignalReportSet* ReportItems() const { return FReportItems.get(); }
  /// Copies the sections of Value.
  void SetReportItems(TSignalReportSet* Value);
  std::string TimeFormat;
  std::string AmplitudeFormat;

private:
  TOscilan* FOwner;
  std::unique_ptr<TSignalReportSet> FReportItems;
};

/// The current local date and time as reports print it.
std::string ReportDateTime();

}  // namespace kalvo
