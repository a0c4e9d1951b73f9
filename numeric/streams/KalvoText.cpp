// Values of vectors and matrices as text: lines of values, delimited rows, one-line summaries and
// the MatrixMarket writer.
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "kernels/MatrixKernels.h"
#include "numeric/Kalvo.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/rtl/StringList.h"

namespace kalvo {

namespace {

/// Values a summary shows at most.
constexpr int32_t kSummaryValues = 1000;

/// "; " where the decimal separator is a comma (it would be ambiguous beside ", "), else ", ".
const char* SummarySeparator() { return DecimalSeparatorChar() == ',' ? "; " : ", "; }

/// The first min(Length, 1000) floats of Values (a complex object's floats, pairs unsplit), each
/// with 4 significant digits and a separator, then "..." when values were left out.
void AppendRealSummary(std::string& Text, const TSample* Values, int32_t Length) {
  const char* sep = SummarySeparator();
  const int32_t n = std::min(Length, kSummaryValues);
  for (int32_t i = 0; i < n; ++i) Text += SampleToStr(Values[i], 0, 4) + sep;
  if (Length > kSummaryValues) Text += "...";
}

/// The same with complex elements; a real object's values count as complex numbers with zero
/// imaginary parts.
void AppendCplxSummary(std::string& Text, const TKalvo& X) {
  const char* sep = SummarySeparator();
  const int32_t n = std::min(X.Length(), kSummaryValues);
  for (int32_t i = 0; i < n; ++i) {
    const TCplx z = X.Complex() ? X.CValues()[i] : TCplx{X.Values()[i], 0};
    Text += CplxToStr(z, 0, 4) + sep;
  }
  if (X.Length() > kSummaryValues) Text += "...";
}

std::string ComplexWord(bool Complex) { return Complex ? "True, " : "False, "; }

std::string FormatValue(const TKalvo& X, int64_t Index, const std::string& ReFormat, const std::string& ImFormat) {
  return X.Complex() ? FormatCplx(X.CValues()[Index], ReFormat, ImFormat) : FormatSample(ReFormat, X.Values()[Index]);
}

/// Lines ListIndex .. ListIndex+ListLen-1 into a complex ListLen × Cols block (elements a short
/// line leaves out are 0). A line with more than Cols items, or an item that does not parse,
/// raises "When reading line number n an error occured: ...". Returns whether any imaginary
/// part is not 0.
bool ParseRows(const TStringList& Strings, int32_t ListIndex, int32_t ListLen, int32_t Cols,
               const std::string& Delimiter, TKal& Block) {
  Block.Size(ListLen, Cols, true);
  std::fill(Block.Values(), Block.Values() + 2 * Block.Length(), 0.0f);
  bool imaginary = false;
  for (int32_t i = 0; i < ListLen; ++i) {
    try {
      const std::string& line = Strings.Strings(ListIndex + i);
      const int len = static_cast<int>(line.size());
      TCplx* row = Block.CValues() + int64_t{i} * Cols;
      int position = 1;
      for (int32_t j = 0;; ++j) {
        // Delimiters before an item are passed over; delimiters at the end of a line end it.
        if (!Delimiter.empty())
          while (PosFrom(Delimiter, line, position) == position) position += static_cast<int>(Delimiter.size());
        if (position > len) break;
        if (j > Cols - 1) RaiseKalvoError("k > AKal.Cols-1");
        row[j] = ParseNextCplx(line, position, Delimiter);
        imaginary = imaginary || row[j].Im != 0;
      }
    } catch (const Exception& e) {
      RaiseKalvoError("When reading line number " + IntToStr(int64_t{ListIndex} + i) + " an error occured: " +
                      e.Message() + ".");
    }
  }
  return imaginary;
}

/// A real vector or matrix becomes complex with its values as real parts. A view refuses before
/// anything changes (its length could not follow).
void MakeComplex(TKalvo& X) {
  if (X.IsSubRange()) RaiseKalvoError("IsSubRange = True!");
  X.ExtendToComplex(true);
}

/// Copies the parsed block into X at (Row, Col): complex, or the real parts into a real X.
void StoreBlock(TKal& X, const TKal& Block, int32_t Row, int32_t Col) {
  if (X.Complex()) {
    CopySubMatrixc_s(reinterpret_cast<const TKernelCplx*>(Block.CValues()), reinterpret_cast<TKernelCplx*>(X.CValues()),
                     0, 0, Row, Col, Block.Rows(), Block.Cols(), Block.Cols(), X.Cols());
    return;
  }
  for (int32_t i = 0; i < Block.Rows(); ++i) {
    const TCplx* src = Block.CValues() + int64_t{i} * Block.Cols();
    TSample* dst = X.Values() + (int64_t{Row} + i) * X.Cols() + Col;
    for (int32_t j = 0; j < Block.Cols(); ++j) dst[j] = src[j].Re;
  }
}

/// The value in general format with 7 digits and a '.' whatever the locale: MatrixMarket files
/// are read by programs that know no other decimal separator.
std::string MarketNumber(TSample X) {
  std::string s = SampleToStr(X);
  const char sep = DecimalSeparatorChar();
  if (sep != '.') std::replace(s.begin(), s.end(), sep, '.');
  return s;
}

/// Today's date in the short date format of the user's locale.
std::string ShortDateText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (!loc) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  char text[128];
  const size_t n = loc ? strftime_l(text, sizeof text, "%x", &local, loc) : std::strftime(text, sizeof text, "%x", &local);
  if (loc) freelocale(loc);
  return std::string(text, n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TVec

void TVec::ValuesToStrings(TStringList& Strings, const std::string& ReFormat, const std::string& ImFormat) const {
  Strings.BeginUpdate();
  for (int32_t i = 0; i < FLength; ++i) Strings.Add(FormatValue(*this, i, ReFormat, ImFormat));
  Strings.EndUpdate();
}

void TVec::StringsToValues(const TStringList& Strings) {
  // Parsed before the vector changes, so that a line that does not parse leaves it as it was.
  const int32_t n = Strings.Count();
  TKalvoTemp<TVec> parsed;
  parsed->Size(n, true);
  bool imaginary = false;
  for (int32_t i = 0; i < n; ++i) {
    const TCplx z = StrToCplx(Strings.Strings(i));
    parsed->CValues()[i] = z;
    imaginary = imaginary || z.Im != 0;
  }
  if (imaginary && FIsSubRange && !FComplex) RaiseKalvoError("IsSubRange = True!");
  Size(n, FComplex || imaginary, FIsInteger);
  for (int32_t i = 0; i < n; ++i) {
    if (FComplex) CValues()[i] = parsed->CValues()[i];
    else Values()[i] = parsed->CValues()[i].Re;
  }
}

void TVec::StringsToValues(const TStringList& Strings, int32_t ListIndex, int32_t Index, int32_t Len) {
  if (Len < 0) Len = Strings.Count();
  if (Index < 0 || int64_t{Index} + Len > FLength) RaiseKalvoError("(Index + Len) > fLength");
  if (ListIndex < 0 || int64_t{ListIndex} + Len > Strings.Count()) RaiseKalvoError("ListIndex + Len > AList.Count");
  TKalvoTemp<TVec> parsed;
  parsed->Size(Len, true);
  bool imaginary = false;
  for (int32_t i = 0; i < Len; ++i) {
    const TCplx z = StrToCplx(Strings.Strings(ListIndex + i));
    parsed->CValues()[i] = z;
    imaginary = imaginary || z.Im != 0;
  }
  if (imaginary && !FComplex) MakeComplex(*this);
  for (int32_t i = 0; i < Len; ++i) {
    if (FComplex) CValues()[Index + i] = parsed->CValues()[i];
    else Values()[Index + i] = parsed->CValues()[i].Re;
  }
}

void TVec::RealValuesToText(std::string& Text) const {
  Text = "Len = " + IntToStr(FLength) + ", " + ComplexWord(FComplex);
  AppendRealSummary(Text, Values(), FLength);
}

void TVec::CplxValuesToText(std::string& Text) const {
  Text = "Len = " + IntToStr(FLength) + ", " + ComplexWord(FComplex);
  AppendCplxSummary(Text, *this);
}

// ---------------------------------------------------------------------------------------------
// TKal

void TKal::ValuesToStrings(TStringList& Strings, const std::string& Delimiter, const std::string& ReFormat,
                           const std::string& ImFormat) const {
  ValuesToStrings(Strings, Strings.Count(), 0, 0, FRows, FCols, Delimiter, ReFormat, ImFormat);
}

void TKal::ValuesToStrings(TStringList& Strings, int32_t ListIndex, int32_t Row, int32_t Col, int32_t RowCount,
                           int32_t ColCount, const std::string& Delimiter, const std::string& ReFormat,
                           const std::string& ImFormat) const {
  if (Row < 0 || RowCount < 0 || int64_t{RowCount} + Row > FRows)
    RaiseKalvoError("TKal.ValuesToStrings: (Row + RowCount) > FRows");
  if (Col < 0 || ColCount < 0 || int64_t{ColCount} + Col > FCols)
    RaiseKalvoError("TKal.ValuesToStrings: (Col + ColCount) > FCols");
  Strings.BeginUpdate();
  for (int32_t k = 0; k < RowCount; ++k) {
    std::string line;
    const int64_t start = (int64_t{Row} + k) * FCols + Col;
    for (int32_t j = 0; j < ColCount; ++j) {
      if (j > 0) line += Delimiter;
      line += FormatValue(*this, start + j, ReFormat, ImFormat);
    }
    const int32_t index = ListIndex + k;
    if (index < Strings.Count()) Strings.Put(index, line);
    else Strings.Add(line);
  }
  Strings.EndUpdate();
}

void TKal::StringsToValues(const TStringList& Strings, const std::string& Delimiter) {
  // Parsed before the matrix changes, so that a line that does not parse leaves it as it was.
  const int32_t cols = StringColumnCount(Strings, 0, Delimiter);
  const int32_t rows = Strings.Count();
  TKalvoTemp<TKal> block;
  const bool imaginary = ParseRows(Strings, 0, rows, cols, Delimiter, *block);
  Size(rows, cols, imaginary, false);
  StoreBlock(*this, *block, 0, 0);
}

void TKal::StringsToValues(const TStringList& Strings, int32_t ListIndex, int32_t ListLen, int32_t Row, int32_t Col,
                           const std::string& Delimiter) {
  const int32_t cols = StringColumnCount(Strings, ListIndex, Delimiter);
  // Checked whatever ConditionCheck says: the block's width comes from the text.
  if (Row < 0 || ListLen < 0 || int64_t{Row} + ListLen > FRows) RaiseKalvoError("(Row + ListLen-1) > fRows");
  if (Col < 0 || int64_t{Col} + cols > FCols) RaiseKalvoError("(Col + ColumnCount) > fCols");
  if (ListIndex < 0 || int64_t{ListIndex} + ListLen > Strings.Count())
    RaiseKalvoError("(ListIndex+ListLen-1) > Alist.Count");
  TKalvoTemp<TKal> block;
  const bool imaginary = ParseRows(Strings, ListIndex, ListLen, cols, Delimiter, *block);
  if (imaginary && !FComplex) MakeComplex(*this);
  StoreBlock(*this, *block, Row, Col);
}

void TKal::WriteMatrixMarket(const std::string& FileName) const {
  TStringList lines;
  lines.Add(std::string("%%MatrixMarket matrix array ") + (FComplex ? "complex " : "real ") + "general ");
  lines.Add("%Created with Kalvo version " + IntToStr(StreamVersion));
  lines.Add("%Date: " + ShortDateText());
  lines.Add(IntToStr(FRows) + " " + IntToStr(FCols) + " ");
  // Column by column: the values of the transposed matrix.
  for (int32_t c = 0; c < FCols; ++c)
    for (int32_t r = 0; r < FRows; ++r) {
      const int64_t k = int64_t{r} * FCols + c;
      if (FComplex) lines.Add(MarketNumber(CValues()[k].Re) + " " + MarketNumber(CValues()[k].Im));
      else lines.Add(MarketNumber(Values()[k]));
    }
  lines.SaveToFile(FileName);
}

void TKal::RealValuesToText(std::string& Text) const {
  Text = IntToStr(FRows) + "x" + IntToStr(FCols) + ", " + ComplexWord(FComplex);
  AppendRealSummary(Text, Values(), FLength);
}

void TKal::CplxValuesToText(std::string& Text) const {
  Text = IntToStr(FRows) + "x" + IntToStr(FCols) + ", " + ComplexWord(FComplex);
  AppendCplxSummary(Text, *this);
}

}  // namespace kalvo
