// The typed value of the expression language: a double, a complex number, a vector, a matrix, a
// string or an index range, and whether it owns its vector or matrix (taken from the object cache)
// or refers to one of its caller.
#pragma once

#include <cstdint>
#include <string>

#include "numeric/Kalvo.h"

namespace kalvo {

/// The expression language's own errors.
class EKalParseError : public EKalvoException { using EKalvoException::EKalvoException; };

/// Value type codes; the numbers are stored in the "Data" stream.
enum TExprValueType : uint8_t {
  vtUndefined = 0,
  vtDouble = 1,
  vtComplex = 2,
  vtRange = 3,
  vtString = 4,
  vtLogical = 5,
  vtLogicalVector = 6,
  vtLogicalMatrix = 7,
  vtVector = 8,
  vtMatrix = 9
};

/// The name messages print for a type code ("double", "vector" ...); empty beyond code 9.
const std::string& ValueTypeName(int Code);

/// One value of the expression language.
class TValueRec : public TPersistent {
  KALVO_CLASS(TValueRec, TPersistent)

  TValueRec() = default;
  ~TValueRec() override;

  /// Vector or Matrix was taken from the object cache by this value and goes back with it.
  bool Owned = false;
  /// A vector value whose Vector holds the (start, final) or (start, step, final) of a colon
  /// range not expanded yet.
  bool RangePending = false;
  uint8_t ValueType = vtUndefined;
  double DoubleValue = 0;
  TCplx ComplexValue = {0, 0};
  TVec* Vector = nullptr;
  TKal* Matrix = nullptr;
  std::string StringValue;
  /// The rounded indexes of an index range (type 3), kept apart from the float parameters.
  TIntegerArray RangeIndexes;

  /// Releases the vector or matrix (FreeIt when owned), then type 0.
  void Clear();
  void InitDouble();
  void InitComplex();
  /// A value that owns a vector already keeps it; otherwise Clear and take one from the cache.
  void InitVector();
  /// InitVector, then marks the vector as an unexpanded range.
  void InitRange();
  /// Refers to the caller's Vec (not owned).
  void SetVector(TVec* Vec);
  void InitMatrix();
  void SetMatrix(TKal* M);
  /// Changes the type through the Init routines; codes 4 to 7 change nothing.
  void SetValueType(int Code);
  /// SetValueType for the target of an assignment: an owned vector or matrix that the new type
  /// releases is kept aside, alive, for the value's next vector or matrix type, because results
  /// of earlier assignments in a running chain may still refer to it.
  void Retype(int Code);

  /// The vector payload; an unexpanded range is expanded first.
  TVec* GetVector();
  void AssignVector(const TVec& Src);
  void AssignMatrix(const TKal& Src);

  /// Self := a copy of Src, type included (an owned object is copied, a referenced one shared).
  void Copy(TValueRec& Src);
  /// Stores Src into Self keeping Self's type.
  void AssignValue(TValueRec& Src);

  /// An unexpanded range becomes an index range (type 3) with checked, rounded indexes.
  void RangeToIndexes();
  /// Refuses a negative start or final index (the range 0:-1, a whole dimension, passes).
  void CheckIndexes() const;
  /// An index range becomes an expanded vector again.
  void RangeToVector();

  /// "Data": the binary value stream, always written.
  void DefineProperties(TFiler& Filer) override;
  void ReadBinData(TStream& Stream);
  void WriteBinData(TStream& Stream);
  /// The value as text without blanks, lines joined by "; ".
  std::string GetAsString();

protected:
  void AssignTo(TPersistent* Dest) override;

private:
  void ExpandRange();
  TVec* FSpareVector = nullptr;
  TKal* FSpareMatrix = nullptr;
};

/// Values that start with a given type.
class TDoubleValue : public TValueRec {
  KALVO_CLASS(TDoubleValue, TValueRec)
  TDoubleValue() { ValueType = vtDouble; }
};

class TComplexValue : public TValueRec {
  KALVO_CLASS(TComplexValue, TValueRec)
  TComplexValue() { ValueType = vtComplex; }
};

class TStringValue : public TValueRec {
  KALVO_CLASS(TStringValue, TValueRec)
  TStringValue() { ValueType = vtString; }
};

class TVectorValue : public TValueRec {
  KALVO_CLASS(TVectorValue, TValueRec)
  /// Owns a vector from the object cache.
  TVectorValue() { InitVector(); }
  /// Refers to Vec when it is given, else owns one.
  explicit TVectorValue(TVec* Vec) {
    if (Vec)
      SetVector(Vec);
    else
      InitVector();
  }
};

class TMatrixValue : public TValueRec {
  KALVO_CLASS(TMatrixValue, TValueRec)
  TMatrixValue() { InitMatrix(); }
};

}  // namespace kalvo
