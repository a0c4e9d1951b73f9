/*
 * Holds one expression value as a type code plus the payload that the code selects, and converts,
 * copies, assigns, streams and prints it. Changing the type goes through Clear, which releases an
 * owned vector or matrix and merely forgets a referenced one. A colon range starts as a vector
 * holding its two or three parameters with RangePending set. From there GetVector expands it into
 * values, or RangeToIndexes turns it into rounded indexes, which RangeToVector can expand later.
 * Code that needs the elements must therefore go through GetVector rather than read Vector
 * directly.
 */
#include "expr/ExprValue.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "numeric/scalar/KalMathText.h"
#include "platform/rtl/ComponentStream.h"

namespace kalvo {

namespace {

// The position is the type code, so the order must follow TExprValueType: index 3 is "range",
// index 8 is "vector".
const std::array<std::string, 10> kTypeNames = {"undefined", "double", "complex", "range", "string",
                                                "logical", "logical vector", "logical matrix", "vector", "matrix"};

// Ten times the single-precision epsilon: keeps counts such as 0:0.1:1 from losing their last
// element to rounding. Its product with start is signed, so -3:-1 counts 2 elements.
constexpr long double kRangeEps = 1.192093E-6L;

/// The element count of a range, refused when no vector can hold it.
int32_t RangeCount(long double Count) {
  // Written as a negated "less than" so that NaN is refused too. A range with step 0 ends here,
  // because its division gives infinity or NaN.
  if (!(Count < static_cast<long double>(INT32_MAX) + 1)) RaiseKalvoError("colon: range too long");
  return static_cast<int32_t>(Count);  // truncates; Count is never negative here
}

/// Nearest integer, halves to even (the default rounding mode).
int32_t RoundIndex(TSample X) {
  const long double r = std::nearbyint(static_cast<long double>(X));
  // NaN fails both comparisons and also ends here. The negative result makes CheckIndexes refuse
  // it as a start or final index.
  if (!(r >= INT32_MIN && r <= INT32_MAX)) return INT32_MIN;  // the integer indefinite of the FPU
  return static_cast<int32_t>(r);
}

}  // namespace

const std::string& ValueTypeName(int Code) {
  static const std::string empty;
  return Code >= 0 && Code < 10 ? kTypeNames[static_cast<size_t>(Code)] : empty;
}

TValueRec::~TValueRec() {
  Clear();
  FreeIt(FSpareVector);
  FreeIt(FSpareMatrix);
}

// Index ranges keep their parameters in Vector, so they release it as vectors do. DoubleValue,
// ComplexValue, StringValue and the spares set aside by Retype are left alone.
void TValueRec::Clear() {
  if (ValueType == vtRange || ValueType == vtVector) {
    if (Owned) FreeIt(Vector);
    Vector = nullptr;
  } else if (ValueType == vtMatrix) {
    if (Owned) FreeIt(Matrix);
    Matrix = nullptr;
  }
  RangeIndexes.clear();
  Owned = false;
  RangePending = false;
  ValueType = vtUndefined;
}

void TValueRec::InitDouble() {
  Clear();
  ValueType = vtDouble;
}

void TValueRec::InitComplex() {
  Clear();
  ValueType = vtComplex;
}

void TValueRec::InitVector() {
  if (ValueType == vtVector && Owned) return;
  Clear();
  // A vector set aside by Retype is reused before a new one is taken; clearing the spare pointer
  // keeps the destructor from freeing the same vector twice.
  if (FSpareVector) {
    Vector = FSpareVector;
    FSpareVector = nullptr;
  } else {
    CreateIt(Vector);
  }
  ValueType = vtVector;
  Owned = true;
}

void TValueRec::InitRange() {
  InitVector();
  // Must follow InitVector, whose Clear resets the flag.
  RangePending = true;
}

// Vec must not be the vector this value owns, because Clear frees that one first. The caller keeps
// Vec alive while the value refers to it.
void TValueRec::SetVector(TVec* Vec) {
  Clear();
  ValueType = vtVector;
  Owned = false;
  Vector = Vec;
}

void TValueRec::InitMatrix() {
  if (ValueType == vtMatrix && Owned) return;
  Clear();
  if (FSpareMatrix) {
    Matrix = FSpareMatrix;
    FSpareMatrix = nullptr;
  } else {
    CreateIt(Matrix);
  }
  ValueType = vtMatrix;
  Owned = true;
}

void TValueRec::SetMatrix(TKal* M) {
  Clear();
  ValueType = vtMatrix;
  Owned = false;
  Matrix = M;
}

void TValueRec::SetValueType(int Code) {
  if (Code == ValueType) return;
  switch (Code) {
    case vtUndefined: Clear(); break;
    case vtDouble: InitDouble(); break;
    case vtComplex: InitComplex(); break;
    // Ends as vtVector with RangePending set; it is RangeToIndexes that turns such a value into
    // type 3.
    case vtRange: InitRange(); break;
    case vtVector: InitVector(); break;
    case vtMatrix: InitMatrix(); break;
    default: break;
  }
}

void TValueRec::Retype(int Code) {
  // String and logical codes must leave before the parking below: SetValueType ignores them, and
  // the value would stay a vector without its Vector.
  if (Code == ValueType || Code < 0 || (Code >= vtString && Code <= vtLogicalMatrix)) return;
  // With Vector null, the Clear inside SetValueType has nothing to free. Going from vector to
  // double and back to vector thus returns the same object through InitVector. There is one spare
  // of each kind; when it is taken, the current object is released as usual.
  if (Owned && ValueType == vtVector && !FSpareVector) {
    FSpareVector = Vector;
    Vector = nullptr;
  } else if (Owned && ValueType == vtMatrix && !FSpareMatrix) {
    FSpareMatrix = Matrix;
    Matrix = nullptr;
  }
  SetValueType(Code);
}

TVec* TValueRec::GetVector() {
  if (RangePending && ValueType == vtVector) ExpandRange();
  return Vector;
}

void TValueRec::ExpandRange() {
  TVec& v = *Vector;
  long double start = 0, step = 0;
  int32_t count = 0;
  if (v.Length() == 2 && !v.Complex()) {
    start = v.Values()[0];
    const long double final = v.Values()[1];
    step = start > final ? -1 : 1;
    // For 5:2 the step is -1 and |2 - 5| + 1 gives 4 elements: 5, 4, 3, 2.
    count = RangeCount(std::trunc(std::fabs(final - start) + 1 + kRangeEps * start));
  } else if (v.Length() == 3 && !v.Complex()) {
    start = v.Values()[0];
    step = v.Values()[1];
    const long double final = v.Values()[2];
    // For 1:2:7 this is (7 - 1 + 2) / 2 = 4, giving 1, 3, 5, 7. Parameters of another length, or
    // complex ones, skip both branches and leave count at 0.
    count = RangeCount(std::trunc(std::fabs((final - start + step) / step + kRangeEps * start)));
  }
  // A range that cannot be expanded (no memory for its values) stays a range: the next
  // evaluation fails again rather than reading its parameters as values.
  std::array<TSample, 3> params{};
  // The parameters lie in the same vector that is about to be resized, so they are saved first to
  // be put back if Size throws.
  const int32_t n = std::min(v.Length(), 3);
  for (int32_t k = 0; k < n; ++k) params[static_cast<size_t>(k)] = v.Values()[k];
  try {
    v.Size(count);
  } catch (...) {
    v.Size(n);
    for (int32_t k = 0; k < n; ++k) v.Values()[k] = params[static_cast<size_t>(k)];
    throw;
  }
  RangePending = false;
  v.Ramp(static_cast<TSample>(start), static_cast<TSample>(step));
}

void TValueRec::AssignVector(const TVec& Src) { Vector->Assign(const_cast<TVec*>(&Src)); }

void TValueRec::AssignMatrix(const TKal& Src) { Matrix->Assign(const_cast<TKal*>(&Src)); }

void TValueRec::Copy(TValueRec& Src) {
  // Without this, Clear would release the vector or matrix that is about to be copied.
  if (&Src == this) return;
  switch (Src.ValueType) {
    case vtUndefined: Clear(); break;
    case vtDouble:
      Clear();
      ValueType = vtDouble;
      DoubleValue = Src.DoubleValue;
      break;
    case vtComplex:
      Clear();
      ValueType = vtComplex;
      ComplexValue = Src.ComplexValue;
      break;
    case vtRange:
    case vtVector: {
      // Expanded before Clear, so a range that fails to expand leaves this value unchanged.
      TVec* src = Src.GetVector();
      Clear();
      ValueType = Src.ValueType;
      if (Src.Owned) {
        Owned = true;
        CreateIt(Vector);
        Vector->Assign(src);
      } else {
        Vector = src;
      }
      RangeIndexes = Src.RangeIndexes;
      break;
    }
    case vtMatrix:
      Clear();
      ValueType = vtMatrix;
      if (Src.Owned) {
        Owned = true;
        CreateIt(Matrix);
        Matrix->Assign(Src.Matrix);
      } else {
        Matrix = Src.Matrix;
      }
      break;
    default:
      throw EKalParseError("TValueRec.Copy: Unexpected value type: " + ValueTypeName(Src.ValueType));
  }
}

void TValueRec::AssignValue(TValueRec& Src) {
  const int dst = ValueType, src = Src.ValueType;
  switch (dst) {
    case vtDouble:
      if (src == vtDouble) {
        DoubleValue = Src.DoubleValue;
        return;
      }
      break;
    case vtComplex:
      if (src == vtDouble) {
        ComplexValue = {static_cast<TSample>(Src.DoubleValue), 0};
        return;
      }
      if (src == vtComplex) {
        ComplexValue = Src.ComplexValue;
        return;
      }
      break;
    case vtVector:
    case vtMatrix: {
      // The target keeps its type: a scalar source fills the existing elements, while a vector or
      // matrix source is copied over them.
      TKalvo& d = dst == vtVector ? static_cast<TKalvo&>(*GetVector()) : *Matrix;
      if (src == vtDouble) {
        d.FillValue(static_cast<TSample>(Src.DoubleValue));
        return;
      }
      if (src == vtComplex) {
        d.SetVal(Src.ComplexValue);
        return;
      }
      if (src == vtVector || src == vtMatrix) {
        const TKalvo& s = src == vtVector ? static_cast<TKalvo&>(*Src.GetVector()) : *Src.Matrix;
        // Two values may refer to the same caller's object, which then needs no copy.
        if (&s != &d) d.Copy(s);
        return;
      }
      break;
    }
    default: break;
  }
  if (dst == vtUndefined || src == vtUndefined) throw EKalParseError("Unrecognized function or undefined variable!");
  throw EKalParseError("assign: Incompatible value types: Src:" + ValueTypeName(src) + ", Dst:" + ValueTypeName(dst));
}

void TValueRec::RangeToIndexes() {
  if (!RangePending) return;
  ValueType = vtRange;
  RangePending = false;
  const TVec& v = *Vector;
  RangeIndexes.resize(static_cast<size_t>(v.Length()));
  for (int32_t i = 0; i < v.Length(); ++i) RangeIndexes[static_cast<size_t>(i)] = RoundIndex(v.Values()[i]);
  CheckIndexes();
}

// With three indexes the middle one is the step and may be negative, so 5:-1:0 passes. With two,
// 0:-1 passes but 3:-1 is refused.
void TValueRec::CheckIndexes() const {
  const size_t n = RangeIndexes.size();
  if (n > 0 && RangeIndexes[0] < 0) RaiseKalvoError("colon: start index must be >= 0");
  if (n == 2 && RangeIndexes[1] < 0 && !(RangeIndexes[0] == 0 && RangeIndexes[1] == -1))
    RaiseKalvoError("colon: final index must be >= 0");
  if (n == 3 && RangeIndexes[2] < 0) RaiseKalvoError("colon: final index must be >= 0");
}

void TValueRec::RangeToVector() {
  if (ValueType != vtRange) return;
  ValueType = vtVector;
  // GetVector expands only a vtVector value with this flag set, and it reads the parameters from
  // Vector, so the rounded indexes are written there first. A range 0:4.5 was rounded to 0 and 4
  // and comes back as 0, 1, 2, 3, 4.
  RangePending = true;
  TVec& v = *Vector;
  const size_t n = std::min<size_t>(RangeIndexes.size(), 3);
  v.Size(static_cast<int32_t>(n));
  for (size_t i = 0; i < n; ++i) v.Values()[i] = static_cast<TSample>(RangeIndexes[i]);
  RangeIndexes.clear();
  GetVector();
  v.SetCaption("");
}

void TValueRec::AssignTo(TPersistent* Dest) {
  if (auto* d = dynamic_cast<TValueRec*>(Dest)) {
    d->Copy(*this);
    return;
  }
  TPersistent::AssignTo(Dest);
}

void TValueRec::DefineProperties(TFiler& Filer) {
  TPersistent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "Data", [this](TStream& S) { ReadBinData(S); }, [this](TStream& S) { WriteBinData(S); }, true);
}

void TValueRec::WriteBinData(TStream& Stream) {
  const uint8_t code = ValueType;
  switch (code) {
    case vtUndefined: Stream.WriteBuffer(&code, 1); break;
    case vtDouble:
      Stream.WriteBuffer(&code, 1);
      StreamWriteDouble(Stream, DoubleValue);
      break;
    case vtComplex:
      Stream.WriteBuffer(&code, 1);
      StreamWriteDouble(Stream, ComplexValue.Re);
      StreamWriteDouble(Stream, ComplexValue.Im);
      break;
    case vtVector: {
      // Expanded before the code byte is written, so a range that fails to expand adds nothing to
      // the stream.
      TVec* v = GetVector();
      Stream.WriteBuffer(&code, 1);
      v->SaveToStream(Stream);
      break;
    }
    case vtMatrix:
      Stream.WriteBuffer(&code, 1);
      Matrix->SaveToStream(Stream);
      break;
    default: throw EKalParseError("TValueRec.WriteBinData: Unexpected value type");
  }
}

void TValueRec::ReadBinData(TStream& Stream) {
  uint8_t code = 0;
  Stream.ReadBuffer(&code, 1);
  if (code != vtUndefined && code != vtDouble && code != vtComplex && code != vtVector && code != vtMatrix)
    throw EKalParseError("TValueRec.ReadBinData: Unexpected value type");
  // The payload is read before the value changes, so a short stream leaves it as it was.
  double d[2] = {0, 0};
  if (code == vtDouble) Stream.ReadBuffer(d, 8);
  if (code == vtComplex) Stream.ReadBuffer(d, 16);
  // A value of the same type keeps its vector or matrix and loads into it, even when that object
  // belongs to the caller.
  if (code != ValueType) Clear();
  switch (code) {
    case vtDouble:
      ValueType = vtDouble;
      DoubleValue = d[0];
      break;
    case vtComplex:
      ValueType = vtComplex;
      ComplexValue = {static_cast<TSample>(d[0]), static_cast<TSample>(d[1])};
      break;
    case vtVector:
      if (!Vector) {
        CreateIt(Vector);
        Owned = true;
      }
      ValueType = vtVector;
      // The stream holds expanded values; with the flag left set, GetVector would take them for
      // range parameters.
      RangePending = false;
      Vector->LoadFromStream(Stream);
      break;
    case vtMatrix:
      if (!Matrix) {
        CreateIt(Matrix);
        Owned = true;
      }
      ValueType = vtMatrix;
      Matrix->LoadFromStream(Stream);
      break;
    default: break;
  }
}

std::string TValueRec::GetAsString() {
  std::string text;
  switch (ValueType) {
    case vtUndefined: return "Undefined";
    case vtDouble: text = SampleToStr(static_cast<TSample>(DoubleValue)); break;
    case vtComplex: text = CplxToStr(ComplexValue, 0, 7); break;
    case vtVector: {
      const TVec* v = GetVector();
      if (v->Complex())
        v->CplxValuesToText(text);
      else
        v->RealValuesToText(text);
      break;
    }
    case vtMatrix:
      if (Matrix->Complex())
        Matrix->CplxValuesToText(text);
      else
        Matrix->RealValuesToText(text);
      break;
    default: throw Exception("TValueRec.GetAsString: Unexpected value type: " + std::to_string(ValueType));
  }
  std::string out;
  out.reserve(text.size());
  // Blanks go first and the separator brings its own, so "1.5\r\n 2" becomes "1.5; 2". A carriage
  // return without a line feed is kept.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "; ";
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace kalvo
