// Values of the expression language: range expansion and index ranges, ownership, copying and
// assignment between types, the "Data" stream and the text form.
#include <cmath>

#include "ExprTestUtil.h"
#include "platform/rtl/Classes.h"

namespace kalvo::testing {
namespace {

// Stores the operands of a colon expression as real floats without expanding them: two for
// start:end, three for start:step:end. The expansion waits until a caller such as GetVector or
// WriteBinData needs the elements.
TValueRec& MakeRange(TValueRec& v, std::initializer_list<float> params) {
  v.InitRange();
  v.Vector->SetIt(false, params);
  return v;
}

TEST(ExprValue, RangesExpandWithTheSignedEpsilonTerm) {
  struct Case {
    std::initializer_list<float> params;
    std::vector<float> expected;
  };
  // Two operands imply a step of 1, or -1 when the end lies below the start, so {5, 1} counts
  // down. An end that is not hit exactly is left out: {8, -3, 0} stops at 2, since the next value
  // would be -1. With a start of 0 the epsilon term is 0 as well and cannot rescue the last
  // element of {0, 0.1, 1}. Four operands give an empty vector.
  const Case cases[] = {
      {{1, 5}, {1, 2, 3, 4, 5}},
      {{5, 1}, {5, 4, 3, 2, 1}},
      {{0, -1}, {0, -1}},
      {{2, 2}, {2}},
      {{1, 0.5f, 3}, {1, 1.5f, 2, 2.5f, 3}},
      // The product of epsilon and start is signed: a negative start loses the last element.
      {{-3, -1}, {-3, -2}},
      {{-3, 1, -1}, {-3, -2}},
      // 1.1/0.1 in single precision falls just below 11.
      {{0, 0.1f, 1}, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}},
      {{8, -3, 0}, {8, 5, 2}},
      {{1, 2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    TValueRec v;
    MakeRange(v, c.params);
    const std::vector<float> got = ValuesOf(*v.GetVector());
    ASSERT_EQ(got.size(), c.expected.size()) << c.params.begin()[0];
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-6) << i;
    EXPECT_FALSE(v.RangePending);
  }
}

TEST(ExprValue, RangeTooLongForAVectorIsRefused) {
  TValueRec v;
  // The range would need about ten billion elements, more than a signed 32-bit count can hold.
  // Building it is harmless; the error comes from the expansion in GetVector.
  MakeRange(v, {0, 1e10f});
  EXPECT_EQ(ErrorOf([&] { v.GetVector(); }), "EKalvoException: colon: range too long");
}

// RangeToIndexes rounds the operands into RangeIndexes and leaves the floats in Vector as they
// were. Halves go to the even neighbour, so 1.5 and 2.5 both become 2.
TEST(ExprValue, IndexRangesKeepIntegersApartFromTheFloats) {
  TValueRec v;
  MakeRange(v, {1.5f, 2.5f});
  v.RangeToIndexes();
  EXPECT_EQ(v.ValueType, vtRange);
  EXPECT_EQ(v.RangeIndexes, (TIntegerArray{2, 2}));
  EXPECT_EQ(ValuesOf(*v.Vector), (std::vector<float>{1.5f, 2.5f}));
  v.RangeToIndexes();  // already an index range: nothing happens
  EXPECT_EQ(v.RangeIndexes, (TIntegerArray{2, 2}));
  // Once indexes exist, the expansion uses them and not the floats: 2:2 gives the single element
  // 2, where 1.5:2.5 would have given two elements.
  v.RangeToVector();
  EXPECT_EQ(v.ValueType, vtVector);
  EXPECT_EQ(ValuesOf(*v.Vector), (std::vector<float>{2}));

  struct Case {
    std::initializer_list<float> params;
    const char* error;
  };
  // The start and the end are checked separately, with or without a step. A final index of -1 is
  // accepted after a start of 0, whereas -2 and -3 are refused.
  const Case cases[] = {
      {{-1, 3}, "EKalvoException: colon: start index must be >= 0"},
      {{2, -3}, "EKalvoException: colon: final index must be >= 0"},
      {{1, 1, -2}, "EKalvoException: colon: final index must be >= 0"},
      {{0, -1}, "no exception"},
  };
  for (const Case& c : cases) {
    TValueRec r;
    MakeRange(r, c.params);
    EXPECT_EQ(ErrorOf([&] { r.RangeToIndexes(); }), c.error);
    // A refused conversion leaves the value a range.
    EXPECT_EQ(r.ValueType, vtRange);
  }
  TValueRec plain;
  plain.InitVector();
  // On a value that is not a range the call does nothing, so callers need not test the type first.
  plain.RangeToIndexes();
  EXPECT_EQ(plain.ValueType, vtVector);
}

// Owned decides who frees the vector. Copying a bound value shares the caller's pointer, while
// copying an owning value duplicates the data, so a write to that copy cannot reach the source.
TEST(ExprValue, ValuesNeverFreeWhatTheyDoNotOwn) {
  TVec caller;
  SetValues(caller, {1, 2, 3});
  {
    TVectorValue bound(&caller);
    EXPECT_FALSE(bound.Owned);
    TValueRec copy;
    copy.Copy(bound);  // shares the caller's vector
    EXPECT_EQ(copy.Vector, &caller);
    // This and the two type changes below each make a value drop the shared vector by a different
    // route. The block then ends, so the destructors have run too before the caller's data is
    // checked.
    copy.InitDouble();
    bound.SetValueType(vtMatrix);
    bound.Retype(vtDouble);
  }
  EXPECT_EQ(ValuesOf(caller), (std::vector<float>{1, 2, 3}));

  TVectorValue owner;
  SetValues(*owner.Vector, {4, 5});
  TValueRec copy;
  copy.Copy(owner);
  EXPECT_TRUE(copy.Owned);
  EXPECT_NE(copy.Vector, owner.Vector);
  copy.Vector->Values()[0] = 9;
  EXPECT_EQ(ValuesOf(*owner.Vector), (std::vector<float>{4, 5}));

  // An owned vector stays with the value while it stays a vector.
  TVec* kept = owner.Vector;
  // Reusing the object keeps pointers to it valid across a repeated InitVector.
  owner.InitVector();
  EXPECT_EQ(owner.Vector, kept);
}

// The destination keeps its type, but its size and complexity may change. A scalar fills the
// existing length, a complex scalar also makes the vector complex, and a vector source brings its
// own length, here 5 down to 3.
TEST(ExprValue, AssignValueKeepsTheDestinationType) {
  TDoubleValue two;
  two.DoubleValue = 2;
  TComplexValue c;
  c.ComplexValue = {1, -1};
  TVectorValue v3;
  SetValues(*v3.Vector, {1, 2, 3});

  TVectorValue v5;
  v5.Vector->Size(5);
  v5.AssignValue(two);
  EXPECT_EQ(ValuesOf(*v5.Vector), (std::vector<float>{2, 2, 2, 2, 2}));
  v5.AssignValue(c);
  EXPECT_TRUE(v5.Vector->Complex());
  EXPECT_EQ(v5.Vector->Length(), 5);
  // The last of the five elements is checked to show that the fill reaches the end.
  EXPECT_EQ(v5.Vector->CValues()[4].Im, -1);
  v5.AssignValue(v3);
  EXPECT_EQ(ValuesOf(*v5.Vector), (std::vector<float>{1, 2, 3}));

  TComplexValue dst;
  dst.AssignValue(two);
  EXPECT_EQ(dst.ComplexValue.Re, 2);
  EXPECT_EQ(dst.ComplexValue.Im, 0);

  TMatrixValue m;
  m.Matrix->Size(2, 2);
  m.AssignValue(two);
  EXPECT_EQ(ValuesOf(*m.Matrix), (std::vector<float>{2, 2, 2, 2}));

  TDoubleValue d;
  TValueRec undefined;
  TStringValue s;
  // Nothing is narrowed to a scalar, and an undefined value is refused both as source and as
  // destination.
  EXPECT_EQ(ErrorOf([&] { d.AssignValue(v3); }), "EKalParseError: assign: Incompatible value types: Src:vector, Dst:double");
  EXPECT_EQ(ErrorOf([&] { d.AssignValue(s); }), "EKalParseError: assign: Incompatible value types: Src:string, Dst:double");
  EXPECT_EQ(ErrorOf([&] { undefined.AssignValue(two); }), "EKalParseError: Unrecognized function or undefined variable!");
  EXPECT_EQ(ErrorOf([&] { d.AssignValue(undefined); }), "EKalParseError: Unrecognized function or undefined variable!");
}

TEST(ExprValue, RefusedTypesAndTheirMessages) {
  TStringValue s;
  TValueRec r;
  EXPECT_EQ(ErrorOf([&] { r.Copy(s); }), "EKalParseError: TValueRec.Copy: Unexpected value type: string");
  MakeRange(r, {1, 2});
  r.RangeToIndexes();
  // An index range has no text form. This message gives the type as a number, unlike the one from
  // Copy, which names it.
  EXPECT_EQ(ErrorOf([&] { r.GetAsString(); }), "Exception: TValueRec.GetAsString: Unexpected value type: 3");
  TMemoryStream m;
  EXPECT_EQ(ErrorOf([&] { s.WriteBinData(m); }), "EKalParseError: TValueRec.WriteBinData: Unexpected value type");
}

// Containers start with their size and a True or False flag for complex data, and a comma follows
// every element, the last one included.
TEST(ExprValue, TextHasNoBlanksAndJoinsLines) {
  TComplexValue c;
  c.ComplexValue = {1, -2};
  EXPECT_EQ(c.GetAsString(), "1-2i");
  TDoubleValue d;
  d.DoubleValue = 1.0 / 3;
  EXPECT_EQ(d.GetAsString(), "0.3333333");
  TValueRec u;
  EXPECT_EQ(u.GetAsString(), "Undefined");
  TMatrixValue m;
  m.Matrix->SetIt(2, 2, false, {1, 2, 3, 4});
  EXPECT_EQ(m.GetAsString(), "2x2,False,1,2,3,4,");
  TVectorValue v;
  v.Vector->SetIt({TCplx{1, 2}});
  EXPECT_EQ(v.GetAsString(), "Len=1,True,1+2i,");
}

TEST(ExprValue, DataStreamRoundTripsEveryStoredType) {
  // Writing leaves the position at the end, so the stream is rewound before reading. The final
  // check proves that the reader consumes exactly what the writer produced, which matters when
  // several values follow each other in one stream.
  auto roundTrip = [](TValueRec& src, TValueRec& dst) {
    TMemoryStream m;
    src.WriteBinData(m);
    m.SetPosition(0);
    dst.ReadBinData(m);
    EXPECT_EQ(m.Position(), m.Size());
  };
  TDoubleValue d;
  d.DoubleValue = 1.0 / 3;  // the full double travels
  TValueRec d2;
  roundTrip(d, d2);
  EXPECT_EQ(d2.ValueType, vtDouble);
  EXPECT_EQ(d2.DoubleValue, 1.0 / 3);

  TComplexValue c;
  c.ComplexValue = {1.5f, -INFINITY};
  TVectorValue c2;  // a vector that becomes a complex value gives its vector back
  roundTrip(c, c2);
  EXPECT_EQ(c2.ValueType, vtComplex);
  EXPECT_EQ(c2.Vector, nullptr);
  EXPECT_EQ(c2.ComplexValue.Im, -INFINITY);

  // A pending range is stored as its expanded elements, so it comes back as an ordinary vector
  // that owns its data.
  TValueRec range;
  MakeRange(range, {1, 4});
  TValueRec r2;
  roundTrip(range, r2);
  EXPECT_EQ(r2.ValueType, vtVector);
  EXPECT_FALSE(r2.RangePending);
  EXPECT_TRUE(r2.Owned);
  EXPECT_EQ(ValuesOf(*r2.Vector), (std::vector<float>{1, 2, 3, 4}));

  TVec caller;
  TVectorValue bound(&caller);
  roundTrip(range, bound);  // a bound value loads into the caller's vector
  EXPECT_EQ(ValuesOf(caller), (std::vector<float>{1, 2, 3, 4}));

  TMatrixValue m;
  // The four floats are two complex elements, (1,2) and (3,4), in a 2x1 matrix.
  m.Matrix->SetIt(2, 1, true, {1, 2, 3, 4});
  TValueRec m2;
  roundTrip(m, m2);
  ASSERT_EQ(m2.ValueType, vtMatrix);
  EXPECT_EQ(m2.Matrix->Rows(), 2);
  EXPECT_EQ(CplxValuesOf(*m2.Matrix), (std::vector<float>{1, 2, 3, 4}));

  TValueRec u;
  // Loading an undefined value replaces the double that was there.
  TDoubleValue u2;
  roundTrip(u, u2);
  EXPECT_EQ(u2.ValueType, vtUndefined);
}

// A read that fails must leave both the type and the number as they were, so nothing may be
// overwritten before the stored data has proved readable.
TEST(ExprValue, DamagedDataLeavesTheValue) {
  TDoubleValue d;
  d.DoubleValue = 7;
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{4}, std::vector<uint8_t>{1, 0, 0}, std::vector<uint8_t>{}}) {
    TMemoryStream m;
    // An empty vector may return a null data pointer, so the write is skipped for it.
    if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    m.SetPosition(0);
    EXPECT_NE(ErrorOf([&] { d.ReadBinData(m); }), "no exception");
    EXPECT_EQ(d.ValueType, vtDouble);
    EXPECT_EQ(d.DoubleValue, 7);
  }
  TMemoryStream m;
  const uint8_t code = 4;
  m.WriteBuffer(&code, 1);
  m.SetPosition(0);
  EXPECT_EQ(ErrorOf([&] { d.ReadBinData(m); }), "EKalParseError: TValueRec.ReadBinData: Unexpected value type");
}

}  // namespace
}  // namespace kalvo::testing
