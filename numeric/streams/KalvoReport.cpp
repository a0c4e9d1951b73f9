/*
 * Builds a text report in a string stream, with all output going through Append. Vectors, matrices
 * and arrays are first collected as lines in FWork, which each block clears and then appends as
 * one text, while single values are appended directly. Because FWork is shared by these methods,
 * one report must not print from two threads at once. A static object owns the global report.
 */
#include "numeric/streams/KalvoReport.h"

#include "numeric/scalar/KalMathText.h"

namespace kalvo {

namespace {

/// Names[Index], or Default when the names run out first.
std::string NameOr(const std::vector<std::string>& Names, size_t Index, const char* Default) {
  // With the single name "A", three vectors are headed A, Vec and Vec; surplus names are ignored.
  return Index < Names.size() ? Names[Index] : std::string(Default);
}

}  // namespace

TKalvoReport::TKalvoReport(const std::string& Text) : TStringStream(Text) {}

void TKalvoReport::Append(const std::string& Text) {
  // Moves to the end before each write, so that text already in the report is not overwritten
  // after the position was moved for reading.
  Seek(0, soEnd);
  WriteString(Text);
}

void TKalvoReport::WriteStrings(const TStringList& List) { Append(List.Text()); }

void TKalvoReport::NewLine() { Append("\r\n"); }

void TKalvoReport::PrintVectors(const std::vector<TVec*>& Vectors, const std::vector<std::string>& Names) {
  for (size_t i = 0; i < Vectors.size(); ++i) {
    const TVec& v = *Vectors[i];
    FWork.Clear();
    FWork.Add(NameOr(Names, i, "Vec") + " (" + IntToStr(v.Length()) + "x1) =  ");
    FWork.Add("");
    v.ValuesToStrings(FWork, FReFormat, FImFormat);
    FWork.Add("");
    WriteStrings(FWork);
  }
  // Written once after the last vector, and also when there are no vectors at all.
  NewLine();
}

void TKalvoReport::PrintMatrices(const std::vector<TKal*>& Matrices, const std::vector<std::string>& Names) {
  for (size_t i = 0; i < Matrices.size(); ++i) {
    const TKal& m = *Matrices[i];
    FWork.Clear();
    FWork.Add(NameOr(Names, i, "Kal") + " (" + IntToStr(m.Rows()) + "x" + IntToStr(m.Cols()) + ") =  ");
    FWork.Add("");
    m.ValuesToStrings(FWork, FDelimiter, FReFormat, FImFormat);
    FWork.Add("");
    WriteStrings(FWork);
  }
  NewLine();
}

void TKalvoReport::PrintCplxValues(const std::vector<TCplx>& Values, const std::vector<std::string>& Names) {
  for (size_t i = 0; i < Values.size(); ++i)
    Append(NameOr(Names, i, "CplxVar") + " = " + FormatCplx(Values[i], FReFormat, FImFormat) + "\r\n");
  NewLine();
}

void TKalvoReport::PrintValues(const std::vector<TSample>& Values, const std::vector<std::string>& Names) {
  for (size_t i = 0; i < Values.size(); ++i)
    Append(NameOr(Names, i, "Var") + " = " + FormatSample(FReFormat, Values[i]) + "\r\n");
  NewLine();
}

void TKalvoReport::PrintArray(const std::vector<TSample>& Values, const std::string& Caption) {
  FWork.Clear();
  // Three values without a caption are headed "Array (1x3)"; a given caption stands alone, without
  // the count.
  FWork.Add(Caption.empty() ? "Array (1x" + IntToStr(static_cast<int64_t>(Values.size())) + ")" : Caption);
  FWork.Add("");
  for (const TSample x : Values) FWork.Add(FormatSample(FReFormat, x));
  FWork.Add("");
  // No NewLine follows, unlike in PrintVectors, so only the empty last entry of the list separates
  // this block from the next.
  WriteStrings(FWork);
}

void TKalvoReport::PrintCplxArray(const std::vector<TCplx>& Values, const std::string& Caption) {
  FWork.Clear();
  FWork.Add(Caption.empty() ? "Array (1x" + IntToStr(static_cast<int64_t>(Values.size())) + ")" : Caption);
  FWork.Add("");
  for (const TCplx& z : Values) FWork.Add(FormatCplx(z, FReFormat, FImFormat));
  FWork.Add("");
  WriteStrings(FWork);
}

TKalvoReport* KalvoReport = nullptr;

namespace {

/// Creates the report object before the object cache (priority 110) and frees it after.
struct TReportUnit {
  TReportUnit() { KalvoReport = new TKalvoReport; }
  ~TReportUnit() {
    delete KalvoReport;
    KalvoReport = nullptr;
  }
};

}  // namespace

// Lower priorities are constructed first and destroyed last, so 109 must stay below the object
// cache's 110.
[[maybe_unused]] static TReportUnit ReportUnit __attribute__((init_priority(109)));

}  // namespace kalvo
