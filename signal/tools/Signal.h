// Signals and marks: TSignal holds a block of interleaved channels with its sampling frequency
// and the time and frequency parameters derived from it; marks are points picked on signals and
// spectra.
//
// Mark stream ("SignalBinaryData", "SpectrumBinaryData"): 32-byte records of four
// little-endian doubles. Record 0 is the header (0, 0, 0, number of marks n); record 1 + i holds
// mark i as frequency, amplitude, phase, time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "platform/rtl/StringList.h"
#include "signal/tools/AnalysisList.h"

namespace kalvo {

/// A point picked on a signal or spectrum; a new record is all zeros.
struct TMarkRecord {
  TSample Freq = 0;
  TSample Amplt = 0;
  TSample Phase = 0;
  TSample Time = 0;
};

/// The four doubles of one record of the mark stream.
using TMarkRecordDoubleArray = double[4];

/// List of marks that owns its records and sorts them by a selected key.
class TMarkList : public TObject {
  KALVO_CLASS(TMarkList, TObject)

  TMarkList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  /// Appends a copy of Mark; returns its index.
  int Add(const TMarkRecord& Mark);
  /// Appends a zeroed record; returns its index.
  int AddEmpty();
  /// Replaces the records by copies of Source's, in order.
  void CopyFrom(const TMarkList& Source);
  void Clear();
  /// Removes record Index; nothing for an index past the end.
  void Delete(int Index);
  /// Record Index; EListError outside 0..Count-1.
  TMarkRecord* GetItems(int Index) const;

  /// Sort key: 0 frequency, 1 amplitude, 2 phase, 3 time.
  int SortOrder() const { return FSortOrder; }
  void SetSortOrder(int Value) { FSortOrder = Value; }
  /// Ascending by the selected key (not stable).
  void Sort();
  void SortByFreq();
  void SortByAmplt();
  void SortByTime();

  /// The header record and one record per mark.
  void WriteToStream(TStream& Stream) const;
  /// Replaces the marks by those of the stream; a damaged stream raises EReadError and leaves
  /// the list as it was.
  void ReadFromStream(TStream& Stream);

private:
  void SortBy(TSample TMarkRecord::*Field);

  std::vector<std::unique_ptr<TMarkRecord>> FItems;
  int FSortOrder = 0;
};

/// Time-domain component: Data holds the samples, channels interleaved (sample k of channel c at
/// index k·ChannelCount + c).
class TSignal : public TAnalysis {
  KALVO_CLASS(TSignal, TAnalysis)

  /// Length 128, one channel, 1 Hz.
  explicit TSignal(TComponent* AOwner);
  ~TSignal() override;

  static void DeclareProperties(TPropertyBuilder<TSignal>& P);
  /// The inherited definitions, then "SignalBinaryData" (the marks), written only when
  /// StoreDataValues says so.
  void DefineProperties(TFiler& Filer) override;

  virtual int GetChannelCount() const { return FChannelCount; }
  /// Below 1 becomes 1; the sampling frequency is kept.
  virtual void SetChannelCount(int Value);
  /// Derives the time parameters; a value <= 0 is stored and changes nothing else.
  virtual void SetSamplingFrequency(TSample Value);
  virtual void WriteMarks(TStream& Stream);
  virtual void ReadMarks(TStream& Stream);
  /// Keeps the time parameters consistent when Data changes its length.
  virtual void DataSizeChanged(TObject* Sender);
  /// Time and amplitude of every mark as two text columns (header when a caption is given).
  virtual void MarksToStrings(TStringList& Strings, const std::string& TimeFormat, const std::string& ValueFormat,
                              const std::string& TimeCaption, const std::string& ValueCaption);
  /// Time i·Dt and value i for every value of Data, as two text columns.
  virtual void ValuesToStrings(TStringList& Strings, const std::string& TimeFormat, const std::string& ValueFormat,
                               const std::string& TimeCaption, const std::string& ValueCaption);

  /// ChannelCount, Complex, StartFrequency and SamplingFrequency from the input signal (item 0's
  /// with multiple inputs), only while the uses-inputs flag is set.
  void CopyInputParams() override;

  TVec* Data() const { return FData.get(); }
  /// Copies V (values, length, complex flag) unless it is nil or Data itself.
  void SetData(TVec* V);
  int Length() const { return FData->Length(); }
  void SetLength(int Value);
  bool Complex() const { return FData->Complex(); }
  void SetComplex(bool Value) { FData->SetComplex(Value); }
  int ChannelCount() const { return GetChannelCount(); }
  TSample SamplingFrequency() const { return FSamplingFrequency; }
  TSample BandWidth() const { return FBandWidth; }
  TSample SamplingTime() const { return FSamplingTime; }
  TSample Dt() const { return FDt; }
  /// 1/SamplingTime for real data, 1/(2·SamplingTime) for complex data.
  TSample FreqStep() const { return FFreqStep; }
  TSample StartTime() const { return FStartTime; }
  void SetStartTime(TSample Value) { FStartTime = Value; }
  TSample StopTime() const { return FStopTime; }
  TSample StartFrequency() const { return FStartFrequency; }
  /// Also StopFrequency := StartFrequency + BandWidth.
  void SetStartFrequency(TSample Value);
  TSample StopFrequency() const { return FStopFrequency; }
  TSample MaxAmplt() const { return FMaxAmplt; }
  TSample MinAmplt() const { return FMinAmplt; }
  TMarkList& Marks() { return FMarks; }
  const TMarkList& Marks() const { return FMarks; }

  /// Largest and smallest value of Data (magnitudes for complex data).
  void UpdateAmpltRange();

  TSignal* Input() const { return dynamic_cast<TSignal*>(InternalGetInput()); }
  void SetInput(TSignal* Value) { InternalSetInput(Value); }
  TAnalysisConnectorsCollection* Inputs() const { return InternalGetInputs(); }
  void SetInputs(TAnalysisConnectorsCollection* Value) { TAnalysis::SetInputs(Value); }

protected:
  /// The one rule that keeps the time parameters consistent, applied with a duration T.
  void SetSamplingTime(double T);

private:
  std::unique_ptr<TVec> FData;
  TMarkList FMarks;
  int FChannelCount = 1;
  int FLength = 0;  // Data's length when the parameters were last derived
  bool FComplex = false;
  TSample FSamplingFrequency = 0;
  TSample FSamplingTime = 0;
  TSample FDt = 0;
  TSample FBandWidth = 0;
  TSample FFreqStep = 0;
  TSample FStartTime = 0;
  TSample FStopTime = 0;
  TSample FStartFrequency = 0;
  TSample FStopFrequency = 0;
  TSample FMaxAmplt = 0;
  TSample FMinAmplt = 0;
};

/// List of signals; the list owns (and is the owner of) its items.
class TSignalList : public TAnalysisList {
  KALVO_CLASS(TSignalList, TAnalysisList)

  explicit TSignalList(TComponent* AOwner) : TAnalysisList(AOwner) {}
  TKalComponent* CreateItem() override;
  TSignal* GetItems(int Index) const { return static_cast<TSignal*>(Items(Index)); }
};

/// Dst's Data takes Src's values, and Dst's sampling frequency Src's.
void CopySignalData(TSignal& Dst, const TSignal& Src);

}  // namespace kalvo
