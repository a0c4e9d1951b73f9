// What the batch driver asks of the batch options: the wizard that edits them before a run, the
// files of the run, its thread count, and the filter and generators the processors copy. The
// options wizard implements it; the driver never sees the dialog.
#pragma once

#include <string>
#include <vector>

namespace kalvo {

class TFileAnalyzerAppState;
class TSignalFilter;
class TSignalGeneratorList;

/// One file of the batch and the slot it came from (0 for files chosen in the wizard).
struct TBatchFile {
  std::string FileName;
  int SlotIndex = 0;
};

class TBatchOptions {
public:
  virtual ~TBatchOptions() = default;
  /// Lets the user edit the settings for wizard kind Kind; true when they were confirmed.
  virtual bool Execute(int Kind) = 0;
  /// The application state whose batch settings, slots and work folder the batch uses.
  virtual TFileAnalyzerAppState* State() const = 0;
  /// The batch's files in list order.
  virtual std::vector<TBatchFile> Files() const = 0;
  /// Threads the batch runs on.
  virtual int ThreadCount() const = 0;
  /// The digital filter's settings.
  virtual TSignalFilter* SignalFilter() const = 0;
  /// The cross-correlation's filter (SignalFilter with the kernel as external taps).
  virtual TSignalFilter* KernelFilter() const = 0;
  virtual TSignalGeneratorList* SignalGenerators() const = 0;
};

}  // namespace kalvo
