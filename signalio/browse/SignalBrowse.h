// TSignalBrowse shows any span of a long signal file quickly. For every browsed file it keeps two
// overview files (".peak" and ".peakk", both ".dat" files) holding the extremes of blocks of
// Increment and Increment² samples; a short span is read from the file itself, a long one from
// an overview, so a span never costs more than about SpanLimit·2 values per channel. The
// overviews are built on the progress dialog's worker the first time a file is browsed and again
// when the file is newer than they are.
#pragma once

#include <memory>
#include <string>

#include "signalio/progress/ProgressDialog.h"
#include "signalio/writer/SignalWrite.h"

namespace kalvo {

/// Browser of a long signal file through its overview files.
class TSignalBrowse : public TAnalysis {
  KALVO_CLASS(TSignalBrowse, TAnalysis)

  explicit TSignalBrowse(TComponent* AOwner);
  /// Stops a running build first.
  ~TSignalBrowse() override;
  static void DeclareProperties(TPropertyBuilder<TSignalBrowse>& P);

  /// Does nothing.
  TPipeState InternalUpdate() override { return pipeOK; }

  /// Waits (up to 10 s, keeping events flowing) for a running build, then opens FileName with
  /// its overview files, building them first when they are missing or older than the file.
  void OpenFile(const std::string& FileName);
  /// Closes the overview readers and the data reader.
  void CloseFiles();
  /// Position := Value, then reads the span there.
  void SetPosition(int64_t Value);
  int64_t Position() const { return FPosition; }
  /// Reads the span at Position again; nothing while the data reader is closed.
  void ReadSpan();
  /// The whole record as the span, from position 0.
  void ShowAll();
  void SetTimePosition(double Seconds);
  /// Time position of the reader in use (overview positions halved).
  TSample GetTimePosition() const;
  /// True when the reader in use is an overview reader.
  bool UsesOverview() const;
  /// The reader a span of SpanLength samples is read from.
  TSignalRead* ActiveReader() const;
  /// OverviewRepositoryPath joined with the file's name, or FileName itself when the path is empty.
  std::string OverviewFileBase(const std::string& FileName) const;
  std::string PeakFileName(const std::string& FileName) const;
  std::string PeakPeakFileName(const std::string& FileName) const;
  /// True when both overview files exist; otherwise deletes the one that exists.
  bool OverviewFilesExist(const std::string& FileName) const;
  void DeleteOverviewFiles(const std::string& FileName) const;
  /// Starts building the overview files of FileName (on the worker when Threaded).
  void StartOverviewBuild(const std::string& FileName);
  /// Opens the data reader and the overview readers and takes the amplitude range.
  void OpenOverviewFiles();
  /// True when the overview files of the data reader's file hold what a build of it with the
  /// current Increment writes: the signal's records, channels and rates / Increment and
  /// / Increment², the values of every padded build block, all of them present in the file.
  bool OverviewsMatchSignal();

  int GetChannelCount() const;
  TSample GetDt() const;
  int32_t GetRecordNumber() const;
  void SetRecordNumber(int32_t Value);
  TSample GetRecordTime() const;
  int32_t Increment() const { return FIncrement; }
  /// Refused while Building; values <= 0 become 1.
  void SetIncrement(int32_t Value);
  int32_t SpanLimit() const { return FSpanLimit; }
  void SetSpanLimit(int32_t Value) { FSpanLimit = Value; }
  TSample SpanTime() const { return FSpanTime; }
  void SetSpanTime(TSample Value);
  int32_t SpanLength() const { return FSpanLength; }
  void SetSpanLength(int32_t Value);
  bool Threaded() const { return FThreaded; }
  void SetThreaded(bool Value) { FThreaded = Value; }
  const std::string& OverviewRepositoryPath() const { return FOverviewRepositoryPath; }
  void SetOverviewRepositoryPath(const std::string& Value) { FOverviewRepositoryPath = Value; }
  void SetOnProgressUpdate(TProgressUpdateEvent Value) { OnProgressUpdate = std::move(Value); }

  TSignalRead& DataReader() const { return *FDataReader; }
  TSignalRead& PeakReader() const { return *FPeakReader; }
  TSignalRead& PeakPeakReader() const { return *FPeakPeakReader; }
  TKalProgressDialog& ProgressDialog() const { return *FProgressDialog; }
  /// The values of the current span (for an overview reader, max/min pairs).
  TVec& SpanData() const { return *FSpanData; }
  /// Largest and smallest value of each channel over the whole record.
  TVec& MaxValues() const { return *FMaxValues; }
  TVec& MinValues() const { return *FMinValues; }
  /// True while an overview build runs.
  bool Building() const { return FBuilding; }

  /// Phases of an overview build.
  TProgressUpdateEvent OnProgressUpdate;

private:
  void IgnoreSingle(TSample) {}
  void DoProgressUpdate(TKalProgressEvent Event);
  void OverviewProgress(TObject* Sender, TKalProgressEvent Event);
  /// The build itself (the worker's OnCompute).
  void BuildOverview(TObject* Sender);
  /// Appends the overview values of the data reader's block to the PeakFill elements of Peak
  /// (".peak") and the PeakPeakFill ones of PeakPeak, growing them where needed.
  void ComputeOverviewBlock(TVec& Peak, int32_t& PeakFill, TVec& PeakPeak, int32_t& PeakPeakFill);
  void FreeBuildObjects();
  /// Names and opens the two overview readers.
  void OpenOverviewReaders();

  int32_t FIncrement = 20;
  int32_t FSpanLimit = 40960;
  TSample FSpanTime = 0;
  int32_t FSpanLength = 16384;
  bool FThreaded = true;
  std::string FOverviewRepositoryPath;
  int64_t FPosition = 0;
  bool FBuilding = false;
  std::unique_ptr<TSignalRead> FDataReader;
  std::unique_ptr<TSignalRead> FPeakReader;
  std::unique_ptr<TSignalRead> FPeakPeakReader;
  std::unique_ptr<TVec> FSpanData;
  std::unique_ptr<TVec> FMaxValues;
  std::unique_ptr<TVec> FMinValues;
  // During a build only: the two writers and the work vectors.
  std::unique_ptr<TSignalWrite> FPeakWriter;
  std::unique_ptr<TSignalWrite> FPeakPeakWriter;
  std::unique_ptr<TVec> FWork[6];  // 0-3: one channel's reductions; 4, 5: one block's overview values (generic path)
  std::unique_ptr<TKalProgressDialog> FProgressDialog;  // last: destroyed first
};

/// One browser per slot; the browsers are no signals, so only the typed getter reads the items.
class TSignalBrowseList : public TSignalList {
  KALVO_CLASS(TSignalBrowseList, TSignalList)
  explicit TSignalBrowseList(TComponent* AOwner) : TSignalList(AOwner) {}
  TKalComponent* CreateItem() override;
  TSignalBrowse* GetItems(int Index) const { return static_cast<TSignalBrowse*>(Items(Index)); }
};

}  // namespace kalvo
