// The files of a batch that did not complete, and why: a run that fails on its worker or is
// cancelled ends only that file, and the batch reports every such file when it has finished.
#pragma once

#include <string>
#include <vector>

namespace kalvo {

/// One file that did not complete.
struct TFileRunError {
  std::string SourceFile;       // empty for a generator run
  std::string DestinationFile;  // the destination asked for
  std::string Reason;
};

/// The failed files of one batch, in the order their runs ended (main thread only).
class TFileRunErrors {
public:
  void Add(TFileRunError Error) { FItems.push_back(std::move(Error)); }
  void Clear() { FItems.clear(); }
  bool Empty() const { return FItems.empty(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::vector<TFileRunError>& Items() const { return FItems; }
  /// "Processing has finished." and, when files failed, one line per file:
  /// "<source or destination>: <reason>".
  std::string Report() const;

private:
  std::vector<TFileRunError> FItems;
};

}  // namespace kalvo
