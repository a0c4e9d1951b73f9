// The report object: vectors, matrices and values formatted as text lines at the end of a text
// stream. One global instance exists from the numeric core's start-up to its shut-down.
#pragma once

#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StringList.h"

namespace kalvo {

/// Text stream that vectors, matrices and values are printed into; every print appends at the
/// end, lines end with CR LF. Not for use from two threads at once.
class TKalvoReport : public TStringStream {
  KALVO_CLASS(TKalvoReport, TStringStream)

  /// Starts with Text; masks " 0.0000;-0.0000" and "+0.0000i;-0.0000i", a tab as delimiter.
  explicit TKalvoReport(const std::string& Text = std::string());

  /// For each vector: "Name (Nx1) =  " (or "Vec (...)"), an empty line, one value per line, an
  /// empty line; one more empty line after the last.
  virtual void PrintVectors(const std::vector<TVec*>& Vectors, const std::vector<std::string>& Names);
  /// For each matrix: "Name (RxC) =  " (or "Kal (...)"), an empty line, one delimited row per
  /// line, an empty line; one more empty line after the last.
  virtual void PrintMatrices(const std::vector<TKal*>& Matrices, const std::vector<std::string>& Names);
  /// "Name = value" (or "CplxVar = ...") per value, then an empty line.
  virtual void PrintCplxValues(const std::vector<TCplx>& Values, const std::vector<std::string>& Names);
  /// "Name = value" (or "Var = ...") per value, then an empty line.
  virtual void PrintValues(const std::vector<TSample>& Values, const std::vector<std::string>& Names);
  /// Caption (or "Array (1xN)"), an empty line, one value per line, an empty line.
  virtual void PrintArray(const std::vector<TSample>& Values, const std::string& Caption);
  virtual void PrintCplxArray(const std::vector<TCplx>& Values, const std::string& Caption);

  const std::string& ReFormat() const { return FReFormat; }
  void SetReFormat(const std::string& Value) { FReFormat = Value; }
  const std::string& ImFormat() const { return FImFormat; }
  void SetImFormat(const std::string& Value) { FImFormat = Value; }
  const std::string& Delimiter() const { return FDelimiter; }
  void SetDelimiter(const std::string& Value) { FDelimiter = Value; }
  /// Appends the lines of List, each ended by CR LF.
  void WriteStrings(const TStringList& List);
  /// Appends CR LF.
  void NewLine();

private:
  /// Appends Text at the end of the stream.
  void Append(const std::string& Text);

  std::string FReFormat = " 0.0000;-0.0000";
  std::string FImFormat = "+0.0000i;-0.0000i";
  std::string FDelimiter = "\t";
  TStringList FWork;
};

/// The global report object; nullptr before the numeric core's start-up and after its shut-down.
extern TKalvoReport* KalvoReport;

}  // namespace kalvo
