// Text formats (".sgl", ".sfs", ".asc", ".txt") and the ".header" sidecar.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "numeric/scalar/KalMathText.h"
#include "signalio/SignalRead.h"

namespace kalvo {

namespace {

// Letters count too, for exponents and imaginary parts. A word such as "Time" therefore holds
// number characters and is not blanked by NormalizeTextLine.
constexpr const char* kNumberChars = "0123456789,-.EIei";

// strchr also finds the terminating zero of the list, so a zero character in the text has to be
// excluded by hand.
bool IsNumberChar(char C) { return std::strchr(kNumberChars, C) != nullptr && C != '\0'; }

// The extension is replaced, not appended: "a.raw" and "a.pcm" in one folder share "a.header".
std::string HeaderFileName(const std::string& FileName) {
  return std::filesystem::path(FileName).replace_extension(".header").string();
}

// The words before the first '=' are never checked; in the sidecar the position of a line alone
// decides its meaning.
std::string ValueAfterEquals(const std::string& Line) {
  const auto p = Line.find('=');
  return p == std::string::npos ? std::string() : Line.substr(p + 1);
}

/// Parses Lines[From ..) one value per line into Values; a line that does not parse raises the
/// numeric core's line message. Returns whether any value is complex.
bool ParseValueLines(const TStringList& Lines, int From, int Count, std::vector<TCplx>& Values) {
  // One value with an imaginary part makes the whole result complex. This is known only after the
  // last line, which is why the values are gathered as TCplx first and stored by StoreValues
  // afterwards.
  bool complex = false;
  Values.clear();
  Values.reserve(size_t(std::max(Count, 0)));
  for (int i = 0; i < Count; ++i) {
    try {
      const TCplx z = StrToCplx(Lines.Strings(From + i));
      complex = complex || z.Im != 0;
      Values.push_back(z);
    } catch (const Exception& e) {
      RaiseKalvoError("When reading line number " + IntToStr(int64_t{From} + i) + " an error occured: " + e.Message());
    }
  }
  return complex;
}

/// The values into V, complex when any imaginary part is not zero.
void StoreValues(TVec& V, const std::vector<TCplx>& Values, bool Complex) {
  // Set before the length, so that the length is applied to a vector already of the right kind;
  // value i of a complex vector takes the two samples 2i and 2i + 1.
  V.SetComplex(Complex);
  V.SetLength(int32_t(Values.size()));
  TSample* p = V.Values();
  for (size_t i = 0; i < Values.size(); ++i) {
    if (Complex) {
      p[2 * i] = Values[i].Re;
      p[2 * i + 1] = Values[i].Im;
    } else {
      p[i] = Values[i].Re;
    }
  }
}

}  // namespace

// Finds the first and last number character, then blanks what lies after them and the tabs before
// them. A tab, "1.5", two tabs and "2 s" become a space, "1.5", one tab, a space and "2" followed
// by two spaces.
std::string NormalizeTextLine(const std::string& Line) {
  size_t first = std::string::npos, last = std::string::npos;
  for (size_t i = 0; i < Line.size(); ++i)
    if (IsNumberChar(Line[i])) {
      if (first == std::string::npos) first = i;
      last = i;
    }
  if (first == std::string::npos) return std::string();
  std::string s = Line;
  // The tests look at Line, not at s, which is being changed: in a run of three tabs the third
  // would otherwise see a space before it and stay a column separator.
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > last || (i < first && Line[i] == '\t')) {
      s[i] = ' ';  // other text before the first number stays, for the parser to refuse
    } else if (i > first && Line[i] == '\t' && Line[i - 1] == '\t') {
      s[i] = ' ';  // only the first tab of a run separates columns
    }
  }
  return s;
}

void TSignalRead::LoadTextLines() {
  FStrings.Clear();
  FStrings.LoadFromFile(FFileName);
  FFileSize = static_cast<int64_t>(std::filesystem::file_size(FFileName));
  // Lines without a number become empty but are not removed, so line positions still match the
  // file. OpenSfs depends on that; OpenAsc and OpenTxt delete the empty ones themselves.
  for (int i = 0; i < FStrings.Count(); ++i) FStrings.Put(i, NormalizeTextLine(FStrings.Strings(i)));
}

// The sidecar is optional: without it the current settings stay. Lines are applied one by one, so
// when one fails, those before it have already taken effect.
void TSignalRead::ReadHeaderFile() {
  const std::string name = HeaderFileName(FFileName);
  if (!std::filesystem::is_regular_file(name)) return;
  TStringList lines;
  lines.LoadFromFile(name);
  if (lines.Count() != 4) RaiseKalvoError("The header file must have 4 lines!");
  for (int i = 0; i < 4; ++i) {
    const std::string value = ValueAfterEquals(lines.Strings(i));
    try {
      switch (i) {
        case 0: SetSamplingFrequency(TextToSample(value)); break;
        case 1: SetChannelCount(StrToInt(Trim(value))); break;
        case 2: {
          const int32_t p = StrToInt(Trim(value));
          // Tested before the cast, so no number outside the enumeration reaches FPrecision. The
          // throw lands in the catch below, which adds the line number and text.
          if (p < prDouble || p > prInt24) throw EConvertError("'" + Trim(value) + "' is not a valid precision");
          SetPrecision(TPrecision(p));
          break;
        }
        default: {
          const std::string b = UpperCase(Trim(value));
          if (b != "TRUE" && b != "FALSE") throw EConvertError("'" + Trim(value) + "' is not a valid boolean value");
          // Kept over the switch between real and complex, so the block still holds the same
          // number of values.
          const int32_t len = Length();
          SetComplex(b == "TRUE");
          SetLength(len);
        }
      }
    } catch (const Exception& e) {
      RaiseKalvoError("Error occured while reading the header file at line number " + std::to_string(i + 1) +
                      ". The line contains \" " + lines.Strings(i) + " \" and raised the error message: " +
                      e.Message());
    }
  }
}

// The order of the lines must match the cases of ReadHeaderFile, which goes by position. Precision
// is written as the enumerator's number, so renumbering TPrecision would change the meaning of
// existing sidecars.
void TSignalRead::WriteHeaderFile() {
  TStringList lines;
  lines.Add("Sampling frequency = " + SampleToStr(SamplingFrequency()));
  lines.Add("Number of channels = " + std::to_string(ChannelCount()));
  lines.Add("Precision = " + std::to_string(int(FPrecision)));
  lines.Add(std::string("Complex = ") + (Complex() ? "true" : "false"));
  lines.SaveToFile(HeaderFileName(FFileName));
}

void TSignalRead::OpenSgl() {
  FStrings.Clear();
  FStrings.LoadFromFile(FFileName);
  FFileSize = static_cast<int64_t>(std::filesystem::file_size(FFileName));
  // A record is three lines: count, duration and the values separated by semicolons. Lines left
  // over at the end are ignored, so 7 lines give 2 records. No values are parsed until
  // SelectSglRecord.
  FNumberOfRecords = FStrings.Count() / 3;
  SetChannelCount(1);
  FPrecision = prDouble;
  FRecordNumber = -1;
}

bool TSignalRead::SelectSglRecord() {
  if (FStrings.Count() == 0) RaiseKalvoError(FFileName + ": Strings.Count = 0!");
  const int r = FRecordNumber;
  if (3 * r + 2 >= FStrings.Count()) return false;
  const int32_t n = StrToInt(Trim(FStrings.Strings(3 * r)));
  // The count only limits the values: the line itself bounds what is parsed.
  const std::string& line = FStrings.Strings(3 * r + 2);
  std::vector<TCplx> values;
  bool complex = false;
  // Positions in the line count from 1, hence the "<=" against its size. ParseNextCplx moves pos
  // on, which is what ends the loop.
  int pos = 1;
  while (int32_t(values.size()) < n && pos <= int(line.size())) {
    const TCplx z = ParseNextCplx(line, pos, ";");
    complex = complex || z.Im != 0;
    values.push_back(z);
  }
  StoreValues(*FRecord, values, complex);
  FTextColumns = 1;
  FRecordTime = TextToSample(FStrings.Strings(3 * r + 1));
  // The number of values found, not the count stated: a count of 5 with 3 values on the line gives
  // 3, and over 1.5 s a rate of 2.
  FRecordLength = int64_t(values.size());
  FComplexValues = complex;
  if (FRecordTime > 0) SetSamplingFrequency(TSample(double(FRecordLength) / FRecordTime));
  FLastParsedRecord = r;
  return true;
}

// Reads the count from the first line, the duration from the second and values from the fourth on;
// the third is not used. FRecord is changed only after all of these have parsed.
void TSignalRead::OpenSfs() {
  LoadTextLines();
  // The messages quote the lines as the file holds them, before normalisation.
  TStringList raw;
  raw.LoadFromFile(FFileName);
  const std::string line1 = raw.Count() > 0 ? raw.Strings(0) : std::string();
  int32_t n = 0;
  try {
    n = StrToInt(Trim(FStrings.Count() > 0 ? FStrings.Strings(0) : std::string()));
  } catch (const Exception& e) {
    RaiseKalvoError(
        "And error occured when reading the first line of .sfs file format. The first line should contain the number "
        "of samples in the signal, but currently reads \" " + line1 + " \". The error message reported is " +
        e.Message());
  }
  std::vector<TCplx> values;
  // The stated count is held to the lines present: 100 stated in a file of 10 lines reads 7. The
  // inner max keeps the upper bound from going below 0, which std::clamp does not allow.
  const bool complex = ParseValueLines(FStrings, 3, std::clamp(n, 0, std::max(FStrings.Count() - 3, 0)), values);
  const std::string line2 = raw.Count() > 1 ? raw.Strings(1) : std::string();
  double duration = 0;
  try {
    duration = TextToSample(FStrings.Count() > 1 ? FStrings.Strings(1) : std::string());
  } catch (const Exception& e) {
    RaiseKalvoError(
        "And error occured when reading the second line of .sfs file format. The second line should contain the "
        "duration of signal in seconds, but currently reads \" " + line2 + " \". The error message reported is " +
        e.Message());
  }
  StoreValues(*FRecord, values, complex);
  FTextColumns = 1;
  FRecordLength = int64_t(values.size());
  FRecordTime = TSample(duration);
  SetChannelCount(1);
  FPrecision = prDouble;
  FComplexValues = complex;
  if (FRecordTime > 0) SetSamplingFrequency(TSample(double(FRecordLength) / FRecordTime));
}

// Each line is a time and a value. The times serve only to find the sampling frequency, from the
// first two lines; the rest are dropped.
void TSignalRead::OpenAsc() {
  LoadTextLines();
  // Runs backwards because a deletion moves the later lines down. A line under two characters has
  // no room for both a time and a delimiter.
  for (int i = FStrings.Count() - 1; i >= 0; --i)
    if (FStrings.Strings(i).size() < 2) FStrings.Delete(i);
  const std::string first = FStrings.Count() > 0 ? FStrings.Strings(0) : std::string();
  std::string delimiter;
  // Tab is tried first, so spaces around a tab do not split the line. The first line decides for
  // the whole file.
  if (first.find('\t') != std::string::npos)
    delimiter = "\t";
  else if (first.find(' ') != std::string::npos)
    delimiter = " ";
  else
    RaiseKalvoError("Delimiter for .asc must be tab or space!");
  if (FStrings.Count() >= 2) {
    int p1 = 1, p2 = 1;
    const double t1 = ParseNextSample(FStrings.Strings(0), p1, delimiter);
    const double t2 = ParseNextSample(FStrings.Strings(1), p2, delimiter);
    // Times 0 and 0.01 give 100. With a single line there is no step to measure and the rate stays
    // as it was.
    TSignal::SetSamplingFrequency(TSample(1 / std::abs(t2 - t1)));
  }
  // The value of each line is the text after its first delimiter (the time before it).
  for (int i = 0; i < FStrings.Count(); ++i) {
    const std::string& s = FStrings.Strings(i);
    // Delimiters before the time are skipped, or the time itself would be taken for the value: "
    // 0.5 2" split at spaces gives "2".
    const size_t p = s.find_first_not_of(delimiter);
    const size_t d = p == std::string::npos ? std::string::npos : s.find(delimiter, p);
    FStrings.Put(i, d == std::string::npos ? std::string() : s.substr(d + 1));
  }
  std::vector<TCplx> values;
  const bool complex = ParseValueLines(FStrings, 0, FStrings.Count(), values);
  StoreValues(*FRecord, values, complex);
  FTextColumns = 1;
  FRecordLength = int64_t(values.size());
  FRecordTime = SamplingFrequency() > 0 ? TSample(double(FRecordLength) / SamplingFrequency()) : 0;
  SetChannelCount(1);
  FPrecision = prDouble;
  FComplexValues = complex;
}

// Reads the text as a matrix with a row per sample and a tab-separated column per channel, and
// keeps it whole in FRecord.
void TSignalRead::OpenTxt() {
  LoadTextLines();
  for (int i = FStrings.Count() - 1; i >= 0; --i) {
    const std::string& s = FStrings.Strings(i);
    if (s.empty() || s == "\t" || s == " ") FStrings.Delete(i);
  }
  TKal m;
  // An empty file skips the parsing and leaves m as constructed; the max below still gives one
  // column, so the channel count is not 0.
  if (FStrings.Count() > 0) m.StringsToValues(FStrings, "\t");
  FRecord->SetComplex(m.Complex());
  FRecord->SetLength(m.Rows() * m.Cols());
  // The values go over in the order m holds them, two samples for each complex one. ReadTextBlock
  // finds row P at P times the column count, so rows must lie one after another.
  std::copy_n(m.Values(), int64_t{m.Rows()} * m.Cols() * (m.Complex() ? 2 : 1), FRecord->Values());
  FTextColumns = std::max(m.Cols(), 1);
  FRecordLength = m.Rows();
  SetChannelCount(FTextColumns);
  FPrecision = prDouble;
  FComplexValues = m.Complex();
  if (!(SamplingFrequency() > 0)) TSignal::SetSamplingFrequency(1);
  FRecordTime = TSample(double(FRecordLength) / SamplingFrequency());
}

// Serves blocks from FRecord, which holds the parsed record, so the file is not read again. With
// 100 rows of 3 columns, P = 90 and a Length of 64, copying starts at value 270, takes 30 and
// leaves 34 zeros.
void TSignalRead::ReadTextBlock(int64_t P) {
  const int32_t len = Length();
  if (Complex() != FComplexValues) {
    Data()->SetComplex(FComplexValues);
    SetLength(len);
  }
  // Past the record's last row nothing is left (and the product cannot overflow).
  const int64_t start = std::min(P, FRecordLength) * FTextColumns;
  const int64_t available = std::max<int64_t>(FRecord->Length() - start, 0);
  const auto n = static_cast<int32_t>(std::min<int64_t>(available, len));
  if (n > 0) Data()->Copy(*FRecord, static_cast<int32_t>(start), 0, n);
  if (n < len) Data()->SetZero(n, len - n);
  if (FRecordTime > 0) SetSamplingFrequency(TSample(double(FRecordLength) / double(FRecordTime)));
}

}  // namespace kalvo
