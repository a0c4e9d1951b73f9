// Binary streams of vectors, matrices and vector lists: golden bytes from make_streams.py for every
// stored precision, older versions, the "DataValues" property, files, and damaged input (every
// truncation, damaged fields, random byte changes) leaving the object as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/numeric/KalvoTestUtil.h"
#include "tests/numeric/StreamsFixture.h"
#include "numeric/Kalvo.h"
#include "platform/rtl/ComponentStream.h"

namespace kalvo {
namespace {

using testing::Bits;
using testing::Contents;
using testing::Fill;
using testing::FloatsOf;
using testing::Prefill;
using testing::TKalvoHolder;
using testing::TState;
using testing::MessageOf;
using testing::StreamCase;
using testing::StreamCasesStartingWith;
using testing::TBytes;
using testing::TStreamCase;

// The case lists its values as one flat run of floats, so a complex case of 6 floats gives a
// vector of length 3. Size has to come before the copy, since it makes the room that Values()
// points to.
void SetFromCase(TVec& V, const TStreamCase& C) {
  const std::vector<float> f = C.Floats("values");
  const bool complex = C.Int("complex") != 0;
  V.Size(static_cast<int32_t>(complex ? f.size() / 2 : f.size()), complex);
  std::copy(f.begin(), f.end(), V.Values());
  V.SetTag(C.Int("tag"));
  V.SetCaption(C.Chars("caption"));
  V.SetStorePrecision(static_cast<TPrecision>(C.Int("precision")));
  V.SetStoreRounding(static_cast<TRounding>(C.Int("rounding")));
}

// Unlike the vector version, the shape comes from the case's rows and cols and not from the number
// of floats. The case must therefore hold exactly rows × cols floats, or twice that when complex;
// with more, the copy would run past the matrix.
void SetFromCase(TKal& M, const TStreamCase& C) {
  M.Size(C.Int("rows"), C.Int("cols"), C.Int("complex") != 0);
  const std::vector<float> f = C.Floats("values");
  std::copy(f.begin(), f.end(), M.Values());
  M.SetTag(C.Int("tag"));
  M.SetCaption(C.Chars("caption"));
  M.SetStorePrecision(static_cast<TPrecision>(C.Int("precision")));
  M.SetStoreRounding(static_cast<TRounding>(C.Int("rounding")));
  M.SetAutoKalType(C.Int("autokaltype"));
  M.SetEigGenType(static_cast<TEigGenType>(C.Int("eiggentype")));
  M.SetBalance(static_cast<TBalanceType>(C.Int("balance")));
  M.SetConditionCheck(C.Int("conditioncheck"));
  M.SetConditionNumber(static_cast<TConditionNumber>(C.Int("conditionnumber")));
  M.SetRefineSolution(C.Int("refinesolution"));
  M.SetTriangleForm(static_cast<TTriangleForm>(C.Int("triangleform")));
  M.SetTriangleUnit(C.Int("triangleunit"));
  M.SetSuperDiag(C.Int("superdiag"));
  M.SetSubDiag(C.Int("subdiag"));
}

// ---- Golden streams ----

TEST(KalvoStreamGolden, VectorsInEveryPrecisionAndRounding) {
  auto cases = StreamCasesStartingWith("vec_");
  const auto complexCases = StreamCasesStartingWith("cvec_");
  cases.insert(cases.end(), complexCases.begin(), complexCases.end());
  // The fixed count guards the loop: if the cases were not found, it would run zero times and the
  // test would pass without checking anything.
  ASSERT_EQ(cases.size(), 32u);
  for (const TStreamCase* c : cases) {
    SCOPED_TRACE(c->Name);
    TVec out;
    SetFromCase(out, *c);
    TMemoryStream s;
    out.SaveToStream(s);
    EXPECT_EQ(Contents(s), c->Bytes("stream"));

    TVec in;
    // Gives the target other contents first, so that a field the load forgets to set shows up as a
    // wrong value instead of passing as a default.
    Prefill(in);
    // Loads the stored bytes of the case and not what SaveToStream just wrote, so a mistake made
    // alike in writing and reading cannot cancel itself out.
    Fill(s, c->Bytes("stream"));
    in.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(in.Complex(), c->Int("complex") != 0);
    EXPECT_EQ(in.Tag(), c->Int("tag"));
    EXPECT_EQ(in.Caption(), c->Chars("caption"));
    EXPECT_TRUE(in.ConditionCheck());
    // Checked against the case's decoded floats, not its input values, because a narrow precision
    // loses digits. Going through Bits matters as well: as plain floats, -0 equals 0 and a NaN
    // does not even equal itself.
    EXPECT_EQ(Bits(FloatsOf(in)), Bits(c->Floats("decoded")));
  }
}

TEST(KalvoStreamGolden, ExampleVectorIs62Bytes) {
  const TBytes bytes = StreamCase("vec_example").Bytes("stream");
  // 44 bytes of header and 4 for the caption's length leave 14 for the caption's characters and
  // the values.
  EXPECT_EQ(bytes.size(), 62u);
  TVec v;
  SetFromCase(v, StreamCase("vec_example"));
  TMemoryStream s;
  v.SaveToStream(s);
  EXPECT_EQ(Contents(s), bytes);
}

TEST(KalvoStreamGolden, Matrices) {
  for (const char* name : {"kal_complex", "kal_real_p4"}) {
    SCOPED_TRACE(name);
    const TStreamCase& c = StreamCase(name);
    TKal out;
    SetFromCase(out, c);
    TMemoryStream s;
    out.SaveToStream(s);
    EXPECT_EQ(Contents(s), c.Bytes("stream"));

    TKal in;
    Prefill(in);
    // Set to true on purpose, so that the check for false further down proves that loading resets
    // the flag.
    in.SetIsInteger(true);
    Fill(s, c.Bytes("stream"));
    in.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(in.Rows(), c.Int("rows"));
    EXPECT_EQ(in.Cols(), c.Int("cols"));
    EXPECT_EQ(in.Complex(), c.Int("complex") != 0);
    EXPECT_EQ(in.Quadratic(), in.Rows() == in.Cols());
    EXPECT_FALSE(in.IsInteger());
    EXPECT_EQ(in.Tag(), c.Int("tag"));
    EXPECT_EQ(in.Caption(), c.Chars("caption"));
    EXPECT_EQ(in.AutoKalType(), c.Int("autokaltype") != 0);
    EXPECT_EQ(in.EigGenType(), c.Int("eiggentype"));
    EXPECT_EQ(in.Balance(), c.Int("balance"));
    EXPECT_EQ(in.ConditionNumber(), c.Int("conditionnumber"));
    EXPECT_EQ(in.RefineSolution(), c.Int("refinesolution") != 0);
    EXPECT_EQ(in.TriangleForm(), c.Int("triangleform"));
    EXPECT_EQ(in.TriangleUnit(), c.Int("triangleunit") != 0);
    EXPECT_EQ(in.SuperDiag(), c.Int("superdiag"));
    EXPECT_EQ(in.SubDiag(), c.Int("subdiag"));
    EXPECT_EQ(Bits(FloatsOf(in)), Bits(c.Floats("decoded")));
  }
}

// Doubles are read (never written); versions 103 and 104 lack the mark, the Tag and the Caption,
// and version 103 carries two more stored values, which are consumed.
TEST(KalvoStreamGolden, ReadOnlyStreamsAndOlderVersions) {
  // Only read_double brings its own Tag and Caption. In the other rows, 42 and "before" are what
  // Prefill put into the vector: a load must leave a field alone when the stream has no value for
  // it.
  struct TRow {
    const char* Name;
    int32_t Tag;
    const char* Caption;
  } rows[] = {{"read_double", 9, "d"}, {"read_v103", 42, "before"}, {"read_v103_complex", 42, "before"},
              {"read_v104", 42, "before"}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    const TStreamCase& c = StreamCase(r.Name);
    TVec v;
    Prefill(v);
    TMemoryStream s;
    Fill(s, c.Bytes("stream"));
    v.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(v.Complex(), c.Int("complex") != 0);
    EXPECT_EQ(v.Tag(), r.Tag);
    EXPECT_EQ(v.Caption(), r.Caption);
    EXPECT_EQ(Bits(FloatsOf(v)), Bits(c.Floats("decoded")));
  }
  const TStreamCase& c = StreamCase("read_kal_v104");
  TKal m;
  Prefill(m);
  TMemoryStream s;
  Fill(s, c.Bytes("stream"));
  m.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(m.Rows(), 1);
  EXPECT_EQ(m.Cols(), 2);
  // Again the value from Prefill, kept because this older stream stores no Tag.
  EXPECT_EQ(m.Tag(), 42);
  EXPECT_EQ(m.Balance(), btFull);
  EXPECT_EQ(m.TriangleForm(), tfUpper);
  EXPECT_EQ(Bits(FloatsOf(m)), Bits(c.Floats("decoded")));
}

TEST(KalvoStreamGolden, ConversionTables) {
  for (const TStreamCase* c : StreamCasesStartingWith("table_")) {
    SCOPED_TRACE(c->Name);
    const auto p = static_cast<TPrecision>(c->Int("precision"));
    const TBytes stored = c->Bytes("stored");
    const std::vector<float> expected = c->Floats("decoded");
    const auto n = static_cast<int32_t>(expected.size());
    // An ASSERT, because the calls below take only a count: with fewer stored bytes than n values
    // need, ReadValuesFromBuffer would read past the end.
    ASSERT_EQ(stored.size(), static_cast<size_t>(n) * PrecisionBytes(p, false));
    std::vector<float> got(expected.size() + 1, 7.0f);  // a sentinel after the values
    ReadValuesFromBuffer(stored.data(), got.data(), p, false, n);
    EXPECT_EQ(got.back(), 7.0f);
    got.pop_back();
    EXPECT_EQ(Bits(got), Bits(expected));
    // The same through a stream, read as complex pairs when the count allows.
    TMemoryStream s;
    Fill(s, stored);
    std::vector<float> viaStream(expected.size());
    // A complex element is two stored numbers, so 6 floats are read as 3 pairs and 7 floats as 7
    // reals. Either way the same floats must come out as from the buffer.
    if (n % 2 == 0) ReadValuesFromStream(s, viaStream.data(), p, true, n / 2);
    else ReadValuesFromStream(s, viaStream.data(), p, false, n);
    EXPECT_EQ(Bits(viaStream), Bits(expected));
  }
  for (const TStreamCase* c : StreamCasesStartingWith("encode_")) {
    SCOPED_TRACE(c->Name);
    const auto p = static_cast<TPrecision>(c->Int("precision"));
    const std::vector<float> values = c->Floats("values");
    // The buffer has one byte per value plus a marker byte, so the encode cases must use one-byte
    // precisions; a wider one would overrun it. The marker still being 0xA5 afterwards shows that
    // nothing was written past the last value.
    TBytes got(values.size() + 1, 0xA5);
    WriteValuesToBuffer(got.data(), values.data(), p, false, static_cast<int32_t>(values.size()), rnTrunc);
    EXPECT_EQ(got.back(), 0xA5);
    got.pop_back();
    EXPECT_EQ(got, c->Bytes("stored"));
  }
}

// Long vectors cross the conversion chunks; values that the precision holds exactly come back.
TEST(KalvoStreamRoundTrip, VectorsComplexVectorsAndMatricesInEveryPrecision) {
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 rng(7);
  // prDouble is not part of this range, since SaveToStream refuses it.
  for (int p = prSingle; p <= prInt24; ++p) {
    const auto precision = static_cast<TPrecision>(p);
    SCOPED_TRACE(PrecisionName(precision));
    // Representable values: decoded from random stored bytes.
    const int32_t floats = 2 * 211 * 95;  // a 211 × 95 complex matrix
    TBytes stored(static_cast<size_t>(floats) * PrecisionBytes(precision, false));
    for (auto& b : stored) b = static_cast<uint8_t>(rng());
    // In a little-endian single the fourth byte holds the sign and the upper seven exponent bits.
    // The mask clears the sign and the top exponent bit, so the exponent can no longer be all
    // ones, which a NaN or an infinity needs. The bytes FF FF FF FF become FF FF FF 3F, a number
    // just below 2.
    if (precision == prSingle)  // no NaN patterns: they would not compare equal below
      for (size_t i = 3; i < stored.size(); i += 4) stored[i] &= 0x3F;
    std::vector<float> values(static_cast<size_t>(floats));
    // Decoding random stored bytes, instead of drawing random floats, yields numbers that the
    // precision can hold, so the round trip can be compared for equality and not within a
    // tolerance.
    ReadValuesFromBuffer(stored.data(), values.data(), precision, false, floats);

    for (bool complex : {false, true}) {
      TVec v;
      // The same 40090 floats serve both passes: as 40090 reals, then as 20045 complex values.
      v.Size(complex ? floats / 2 : floats, complex);
      std::copy(values.begin(), values.end(), v.Values());
      v.SetStorePrecision(precision);
      v.SetStoreRounding(rnRound);
      TMemoryStream s;
      v.SaveToStream(s);
      TVec back;
      // Saving leaves the position behind the last byte written, so the stream has to be rewound
      // before the load.
      s.SetPosition(0);
      back.LoadFromStream(s);
      EXPECT_EQ(back.Complex(), complex);
      EXPECT_EQ(FloatsOf(back), values);
    }
    TKal m;
    m.Size(211, 95, true);
    std::copy(values.begin(), values.end(), m.Values());
    // No rounding is chosen here, unlike for the vectors: the values are exact in this precision,
    // so the mode must make no difference.
    m.SetStorePrecision(precision);
    TMemoryStream s;
    m.SaveToStream(s);
    TKal back;
    s.SetPosition(0);
    back.LoadFromStream(s);
    EXPECT_EQ(back.Rows(), 211);
    EXPECT_EQ(back.Cols(), 95);
    EXPECT_EQ(FloatsOf(back), FloatsOf(m));
  }
}

// ---- Writing ----

TEST(KalvoStreamWrite, DoublePrecisionIsRefusedBeforeAnythingIsWritten) {
  TVec v;
  v.Size(3);
  v.SetStorePrecision(prDouble);
  TMemoryStream s;
  // Written out as try and catch because both the exception's type and its message are checked.
  try {
    v.SaveToStream(s);
    FAIL() << "no exception";
  } catch (const EKalvoInvalidArgument& e) {
    EXPECT_EQ(e.Message(), "Kalvo is in single precision!");
  }
  // The precision has to be checked before the header goes out. Otherwise a refused save would
  // leave a header without values in the stream.
  EXPECT_EQ(s.Size(), 0);
  // An empty vector has no values to refuse.
  v.Size(0);
  v.SaveToStream(s);
  // The header and a zero caption length, 48 bytes in all, with no values behind them.
  EXPECT_EQ(s.Size(), 44 + 4);
  const float nothing = 0;
  // The routine below SaveToStream refuses doubles by itself too, so a direct caller cannot get
  // round the check.
  EXPECT_THROW(WriteValuesToStream(s, &nothing, prDouble, false, 1, rnTrunc), EKalvoInvalidArgument);
}

TEST(KalvoStreamWrite, PrecisionBytesAndNames) {
  const struct {
    TPrecision P;
    int32_t Bytes;
    const char* Name;
  } rows[] = {{prDouble, 8, "float, 8 bytes"},
              {prSingle, 4, "float, 4 bytes"},
              {prInteger, 4, "integer, 4 bytes"},
              {prCardinal, 4, "unsigned integer, 4 bytes"},
              {prSmallInt, 2, "integer, 2 bytes"},
              {prWord, 2, "unsigned integer, 2 bytes"},
              {prShortInt, 1, "integer, 1 byte"},
              {prByte, 1, "unsigned integer, 1 byte"},
              {prMuLaw, 1, "MuLaw integer, 1 byte"},
              {prALaw, 1, "ALaw integer, 1 byte"},
              {prInt24, 3, "integer, 3 bytes"}};
  for (const auto& r : rows) {
    EXPECT_EQ(PrecisionBytes(r.P, false), r.Bytes);
    // A complex value is stored as two numbers of the precision, so prInt24 takes 6 bytes.
    EXPECT_EQ(PrecisionBytes(r.P, true), 2 * r.Bytes);
    EXPECT_EQ(PrecisionName(r.P), r.Name);
  }
  // Values outside the table do not raise: the size comes back as 0 and the name as "Unknown". A
  // caller that takes a precision from outside has to look for the 0 itself.
  EXPECT_EQ(PrecisionBytes(static_cast<TPrecision>(11), false), 0);
  EXPECT_EQ(PrecisionName(static_cast<TPrecision>(-1)), "Unknown");
}

// ---- The caption record ----

TEST(KalvoStreamCaption, ReadersKeep254CharactersAndStayAligned) {
  TVec v;
  v.Size(2);
  v.Values()[0] = 1.25f;
  v.Values()[1] = -8.0f;
  v.SetCaption(std::string(300, 'c'));
  TMemoryStream s;
  v.SaveToStream(s);
  // The writer does not shorten the caption: 44 + 4 + 300 + 8 = 356 bytes, the last 8 being two
  // values of 4 bytes each.
  EXPECT_EQ(s.Size(), 44 + 4 + 300 + 8);
  TVec back;
  s.SetPosition(0);
  back.LoadFromStream(s);
  // The reader keeps 254 characters but must still step over the other 46. If it stopped early,
  // the values checked next would be decoded from caption bytes.
  EXPECT_EQ(back.Caption(), std::string(254, 'c'));
  EXPECT_EQ(FloatsOf(back), (std::vector<float>{1.25f, -8.0f}));

  // A negative length reads as empty; a record the stream does not hold is a read error.
  const int32_t negative = -5;
  s.Clear();
  s.WriteBuffer(&negative, 4);
  s.SetPosition(0);
  EXPECT_EQ(StreamReadString(s), "");
  s.Clear();
  StreamWriteString(s, "abc");
  // "abc" takes 4 + 3 = 7 bytes. Cut to 6, the record still announces three characters but holds
  // two.
  s.SetSize(6);
  s.SetPosition(0);
  EXPECT_THROW(StreamReadString(s), EReadError);
}

// ---- Damaged input ----

/// Loads Bytes into X, expecting a kalvo::Exception; returns its message.
template <class T> std::string FailedLoad(T& X, const TBytes& Bytes) {
  TMemoryStream s;
  Fill(s, Bytes);
  return MessageOf([&] { X.LoadFromStream(s); });
}

TEST(KalvoStreamDamaged, EveryTruncationRaisesAndChangesNothing) {
  for (const char* name : {"vec_p2_r1", "cvec_p10", "read_v103", "vec_example"}) {
    SCOPED_TRACE(name);
    const TBytes full = StreamCase(name).Bytes("stream");
    TVec v;
    Prefill(v);
    // Taken once, before the loop. The same vector goes through each failed load, so a change made
    // by any of them shows against this state.
    const TState before(v);
    for (size_t n = 0; n < full.size(); ++n) {
      const std::string msg = FailedLoad(v, TBytes(full.begin(), full.begin() + static_cast<long>(n)));
      EXPECT_EQ(msg, "Error reading stream!") << n;
      // An ASSERT stops at the first length that changes the vector; every later length would fail
      // too and bury the cause.
      ASSERT_TRUE(TState(v) == before) << n;
    }
  }
  const TBytes full = StreamCase("kal_complex").Bytes("stream");
  TKal m;
  Prefill(m);
  const TState before(m);
  for (size_t n = 0; n < full.size(); ++n) {
    EXPECT_EQ(FailedLoad(m, TBytes(full.begin(), full.begin() + static_cast<long>(n))), "TKal: Error reading stream!")
        << n;
    ASSERT_TRUE(TState(m) == before) << n;
    // 2 is the number of rows that Prefill gave the matrix.
    EXPECT_EQ(m.Rows(), 2);
  }
  // A list checks the whole stream before any vector changes; a count the stream cannot hold
  // creates no vectors.
  TBytes list = StreamCase("veclist").Bytes("stream");
  TVecList l;
  // The stream holds three vectors and the list two, so a load that adjusted the count before it
  // had checked everything would show as a count of 3.
  l.SetCount(2);
  // The second vector is watched because a cut inside the third comes after two complete ones. A
  // load that filled vectors as it went would already have overwritten this one.
  Prefill(*l[1]);
  const TState second(*l[1]);
  for (size_t n = 0; n < list.size(); ++n) {
    const std::string msg = FailedLoad(l, TBytes(list.begin(), list.begin() + static_cast<long>(n)));
    // The count is the first 4 bytes. A shorter stream fails while the count is being read, with
    // the stream's own message; from 4 bytes on, the check of the vectors reports the error.
    EXPECT_EQ(msg, n < 4 ? "Stream read error" : "Error reading stream!") << n;
    ASSERT_EQ(l.Count(), 2);
    ASSERT_TRUE(TState(*l[1]) == second) << n;
  }
  const int32_t huge = INT32_MAX;
  std::memcpy(list.data(), &huge, 4);
  EXPECT_EQ(FailedLoad(l, list), "Error reading stream!");
  EXPECT_EQ(l.Count(), 2);
}

/// The stream of case Name with float Field of the header replaced by Value.
TBytes WithField(const char* Name, int Field, float Value) {
  TBytes b = StreamCase(Name).Bytes("stream");
  // The header is a row of 4-byte floats counted from 0, counts and enumerations included: field 5
  // covers bytes 20 to 23. The change goes into a copy, so the case itself stays intact for other
  // tests.
  std::memcpy(b.data() + 4 * Field, &Value, 4);
  return b;
}

// The message shows which check caught the damage. A field that makes no sense by itself, such as
// a NaN or negative length, is a format error. One that is possible but asks for more than the
// stream holds is a read error: a length of 2e9 still fits an int32_t, so only the comparison with
// the stream's size can refuse it.
TEST(KalvoStreamDamaged, DamagedHeaderFieldsAndHugeCounts) {
  const struct {
    const char* What;
    TBytes Bytes;
    const char* Message;
  } vecRows[] = {
      {"no mark", WithField("vec_example", 8, 0), "Wrong file format!"},
      {"NaN version", WithField("vec_example", 5, NAN), "Wrong file format!"},
      {"NaN length", WithField("vec_example", 1, NAN), "Wrong file format!"},
      {"negative length", WithField("vec_example", 1, -3), "Wrong file format!"},
      {"precision 11", WithField("vec_example", 4, 11), "Wrong file format!"},
      {"length beyond the stream", WithField("vec_example", 1, 4), "Error reading stream!"},
      {"huge length", WithField("vec_example", 1, 2e9f), "Error reading stream!"},
      {"huge caption", [] {
         TBytes b = StreamCase("vec_example").Bytes("stream");
         const int32_t n = INT32_MAX;
         // The caption's length is the integer right behind the 44-byte header, which is why
         // WithField, made for floats, is not used here.
         std::memcpy(b.data() + 44, &n, 4);
         return b;
       }(),
       "Error reading stream!"},
  };
  for (const auto& r : vecRows) {
    SCOPED_TRACE(r.What);
    // Each row starts with a fresh vector, so what one row does cannot affect the next.
    TVec v;
    Prefill(v);
    const TState before(v);
    EXPECT_EQ(FailedLoad(v, r.Bytes), r.Message);
    EXPECT_TRUE(TState(v) == before);
  }
  // The vector's format error is an invalid argument, the matrix's a plain numeric error.
  {
    TVec v;
    TMemoryStream s;
    Fill(s, WithField("vec_example", 8, 1));
    // FailedLoad gives back only the message, so the exception's type needs a load of its own.
    EXPECT_THROW(v.LoadFromStream(s), EKalvoInvalidArgument);
  }
  // The matrix header has its own field order: its mark is field 18 and its precision field 9,
  // against 8 and 4 in the vector's. The enumeration rows use numbers outside the accepted values,
  // which have to be refused before they are stored as settings.
  const struct {
    const char* What;
    TBytes Bytes;
    const char* Message;
  } kalRows[] = {
      {"no mark", WithField("kal_complex", 18, 1), "Wrong file format!"},
      {"negative rows", WithField("kal_complex", 1, -2), "Wrong file format!"},
      {"balance 4", WithField("kal_complex", 6, 4), "Wrong file format!"},
      {"eig type 3", WithField("kal_complex", 5, 3), "Wrong file format!"},
      {"triangle form 2", WithField("kal_complex", 11, 2), "Wrong file format!"},
      {"precision -1", WithField("kal_complex", 9, -1), "Wrong file format!"},
      {"huge rows", WithField("kal_complex", 1, 1e9f), "TKal: Error reading stream!"},
      {"huge rows and cols", [] {
         // Both counts fit an int32_t, but their product is 4e18. At 4 bytes an element that makes
         // 1.6e19 bytes, more than a signed 64-bit integer holds, so a size check that simply
         // multiplies could wrap round and let the stream through.
         TBytes b = WithField("kal_complex", 1, 2e9f);
         const float cols = 2e9f;
         std::memcpy(b.data() + 8, &cols, 4);
         return b;
       }(),
       "TKal: Error reading stream!"},
  };
  for (const auto& r : kalRows) {
    SCOPED_TRACE(r.What);
    TKal m;
    Prefill(m);
    const TState before(m);
    EXPECT_EQ(FailedLoad(m, r.Bytes), r.Message);
    EXPECT_TRUE(TState(m) == before);
  }
}

// Random byte changes anywhere in valid streams: each load either succeeds or raises a read or
// format error, and a failed load leaves the object as it was (the sanitizers watch the rest).
TEST(KalvoStreamDamaged, RandomByteChanges) {
  std::mt19937 rng(2024);
  const TBytes vecBytes = StreamCase("cvec_p10").Bytes("stream");
  const TBytes kalBytes = StreamCase("kal_complex").Bytes("stream");
  const TBytes listBytes = StreamCase("veclist").Bytes("stream");
  // Takes the bytes by value, so the valid stream stays whole for the next trial, and rng by
  // reference, so that each call goes on in the sequence instead of repeating the same damage. It
  // makes 1 to 3 changes; one may hit a value or write the byte already there, which is why a load
  // can succeed.
  auto damage = [&rng](TBytes b) {
    const int changes = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < changes; ++k) b[rng() % b.size()] = static_cast<uint8_t>(rng());
    return b;
  };
  int failures = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    // New objects in each trial, because a load that succeeds replaces the contents.
    TVec v;
    Prefill(v);
    const TState vb(v);
    TMemoryStream s;
    Fill(s, damage(vecBytes));
    try {
      // Only kalvo's Exception is caught. A std::bad_alloc from a damaged count would escape and
      // fail the test.
      v.LoadFromStream(s);
    } catch (const Exception&) {
      ++failures;
      ASSERT_TRUE(TState(v) == vb) << trial;
    }
    TKal m;
    Prefill(m);
    const TState mb(m);
    Fill(s, damage(kalBytes));
    try {
      m.LoadFromStream(s);
    } catch (const Exception&) {
      ++failures;
      ASSERT_TRUE(TState(m) == mb) << trial;
    }
    TVecList list;
    list.SetCount(2);
    Prefill(*list[0]);
    const TState lb(*list[0]);
    Fill(s, damage(listBytes));
    try {
      list.LoadFromStream(s);
    } catch (const Exception&) {
      ++failures;
      // Has to hold before list[0] is read in the next check.
      ASSERT_EQ(list.Count(), 2);
      ASSERT_TRUE(TState(*list[0]) == lb) << trial;
    }
  }
  // There are 9000 loads, three in each trial.
  EXPECT_GT(failures, 100);  // the damage does reach the checks
}

// ---- The "DataValues" property ----

TEST(KalvoStreamProperty, DataValuesHoldsTheObjectStream) {
  TKalvoHolder out(nullptr);
  SetFromCase(*out.Data(), StreamCase("vec_p4_r1"));
  SetFromCase(*out.Kal(), StreamCase("kal_complex"));
  TMemoryStream s;
  WriteComponent(s, &out);
  const TBytes all = Contents(s);
  // Built from iterators, so zero bytes in the binary stream do not end the string and the search
  // reaches both properties.
  const std::string text(all.begin(), all.end());

  // "Data.DataValues", vaBinary, the size, then exactly the vector's stream.
  for (const char* name : {"Data.DataValues", "Kal.DataValues"}) {
    const size_t at = text.find(name);
    ASSERT_NE(at, std::string::npos) << name;
    const bool isVec = name[0] == 'D';
    const TBytes expected = StreamCase(isVec ? "vec_p4_r1" : "kal_complex").Bytes("stream");
    // The value follows the name directly: the type byte at valueAt, the size in the 4 bytes from
    // valueAt + 1, and the object's stream from valueAt + 5.
    const size_t valueAt = at + std::strlen(name);
    EXPECT_EQ(all[valueAt], vaBinary);
    int32_t size;
    std::memcpy(&size, all.data() + valueAt + 1, 4);
    // An ASSERT, because size sets the end of the range copied next; a wrong one could reach past
    // the end of all.
    ASSERT_EQ(size, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(TBytes(all.begin() + static_cast<long>(valueAt) + 5,
                     all.begin() + static_cast<long>(valueAt) + 5 + size),
              expected);
  }

  TKalvoHolder in(nullptr);
  s.SetPosition(0);
  ReadComponent(s, &in);
  EXPECT_EQ(Bits(FloatsOf(*in.Data())), Bits(StreamCase("vec_p4_r1").Floats("decoded")));
  EXPECT_EQ(in.Data()->Caption(), "ab");
  EXPECT_EQ(FloatsOf(*in.Kal()), FloatsOf(*out.Kal()));
  EXPECT_EQ(in.Kal()->SuperDiag(), 2);
}

// ---- Files ----

class KalvoStreamFile : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    FDir = std::filesystem::temp_directory_path() / ("kalvo_streams_" + std::to_string(::getpid()));
    std::filesystem::create_directories(FDir);
  }
  // GoogleTest also calls this after a failed ASSERT in the test body, so the files go away in
  // that case too.
  void TearDown() override { std::filesystem::remove_all(FDir); }
  std::string Path(const char* Name) const { return (FDir / Name).string(); }
  std::filesystem::path FDir;
};

TEST_F(KalvoStreamFile, SaveAppendAndLoad) {
  TVec a, b;
  SetFromCase(a, StreamCase("vec_example"));
  SetFromCase(b, StreamCase("cvec_p4"));
  const std::string path = Path("two.vec");
  a.SaveToFile(path);
  b.SaveToFile(path, true);
  EXPECT_EQ(std::filesystem::file_size(path), StreamCase("vec_example").Bytes("stream").size() +
                                                  StreamCase("cvec_p4").Bytes("stream").size());
  TVec first, second;
  {
    TFileStream f(path, fmOpenRead);
    // Nothing separates the two vectors in the file. The second load works only if the first stops
    // exactly at the end of its own bytes.
    first.LoadFromStream(f);
    second.LoadFromStream(f);
    EXPECT_EQ(f.Position(), f.Size());
  }
  EXPECT_EQ(FloatsOf(first), FloatsOf(a));
  EXPECT_EQ(Bits(FloatsOf(second)), Bits(StreamCase("cvec_p4").Floats("decoded")));

  // Saving without Append replaces the file.
  a.SaveToFile(path);
  TVec again;
  again.LoadFromFile(path);
  EXPECT_EQ(FloatsOf(again), FloatsOf(a));
  EXPECT_EQ(std::filesystem::file_size(path), 62u);
}

TEST_F(KalvoStreamFile, MissingFilesAndRefusedPrecisionLeaveFilesAlone) {
  TVec v;
  EXPECT_THROW(v.LoadFromFile(Path("missing.vec")), EFOpenError);
  // Appending needs an existing file; it does not create one.
  EXPECT_THROW(v.SaveToFile(Path("missing.vec"), true), EFOpenError);
  const std::string path = Path("kept.vec");
  SetFromCase(v, StreamCase("vec_example"));
  v.SaveToFile(path);
  v.SetStorePrecision(prDouble);
  // The refusal must come before the file is replaced. The size of 62 checked next shows that the
  // earlier contents survived.
  EXPECT_THROW(v.SaveToFile(path), EKalvoInvalidArgument);
  EXPECT_EQ(std::filesystem::file_size(path), 62u);
  TKal m;
  const std::string damaged = Path("damaged.kal");
  {
    // The inner block closes the file before LoadFromFile opens it again. One byte is left out at
    // the end, the smallest possible truncation.
    TFileStream f(damaged, fmCreate);
    const TBytes b = StreamCase("kal_complex").Bytes("stream");
    f.WriteBuffer(b.data(), static_cast<int64_t>(b.size()) - 1);
  }
  EXPECT_EQ(MessageOf([&] { m.LoadFromFile(damaged); }), "TKal: Error reading stream!");
  EXPECT_EQ(m.Rows(), 0);
}

// ---- Single arrays ----

TEST(KalvoStreamSingles, ReadAndWriteWholeArrays) {
  TMemoryStream s;
  EXPECT_TRUE(WriteSingles(s, {1.5f, -2.0f, 3.25f}));
  s.SetPosition(0);
  TSingleArray a;
  EXPECT_TRUE(ReadSingles(s, 3, a));
  EXPECT_EQ(a, (TSingleArray{1.5f, -2.0f, 3.25f}));
  // More floats than the stream holds: nothing is read or allocated.
  s.SetPosition(4);
  // From position 4 only two floats are left. Failure is told by the result and not by an
  // exception; the array loses the three values of the earlier read, so they cannot be taken for
  // new ones.
  EXPECT_FALSE(ReadSingles(s, INT32_MAX, a));
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(s.Position(), 4);
  EXPECT_FALSE(ReadSingles(s, -1, a));
}

// ---- Vector lists ----

TEST(KalvoVecList, GoldenStream) {
  const TStreamCase& c = StreamCase("veclist");
  TVecList out;
  out.Add();
  out.Add();
  out.Add();
  const std::vector<float> v1 = c.Floats("values1"), v2 = c.Floats("values2");
  out[0]->Size(2);
  std::copy(v1.begin(), v1.end(), out[0]->Values());
  out[0]->SetTag(1);
  out[0]->SetCaption("one");
  out[1]->Size(1, true);
  std::copy(v2.begin(), v2.end(), out[1]->Values());
  out[1]->SetTag(2);
  out[1]->SetCaption("two");
  // This vector is stored in a narrower precision than the first, so it is compared with decoded2
  // after loading, while the first must come back exactly as v1.
  out[1]->SetStorePrecision(prSmallInt);
  out[1]->SetStoreRounding(rnRound);
  // Left empty on purpose: a vector without values must still take its place in the stream and
  // come back with its Tag.
  out[2]->SetTag(3);
  TMemoryStream s;
  out.SaveToStream(s);
  EXPECT_EQ(Contents(s), c.Bytes("stream"));

  TVecList in;
  s.SetPosition(0);
  in.LoadFromStream(s);
  ASSERT_EQ(in.Count(), 3);
  EXPECT_EQ(FloatsOf(*in[0]), v1);
  EXPECT_EQ(FloatsOf(*in[1]), c.Floats("decoded2"));
  EXPECT_TRUE(in[1]->Complex());
  EXPECT_EQ(in[2]->Length(), 0);
  EXPECT_EQ(in[2]->Tag(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(in[i]->Owned());
}

// A list of three loaded from a stream of one keeps its first vector (reloaded) and frees the
// owned rest; a vector it only references stays alive (the leak checker sees the frees).
TEST(KalvoVecList, LoadingFewerVectorsDeletesFromTheEnd) {
  // Declared before the list, so it is destroyed after it; the list holds only a pointer to it.
  TVec outside;
  outside.SetCaption("outside");
  TVecList list;
  list.Add();
  TVec* first = list[0];
  list.Add();
  list.Add(&outside, false);
  EXPECT_FALSE(outside.Owned());

  TVecList one;
  one.Add();
  one[0]->Size(1);
  one[0]->Values()[0] = 9.5f;
  TMemoryStream s;
  one.SaveToStream(s);
  s.SetPosition(0);
  list.LoadFromStream(s);
  ASSERT_EQ(list.Count(), 1);
  // Loading fills the vector object that is already there instead of replacing it, so pointers to
  // a vector that stays in the list remain valid.
  EXPECT_EQ(list[0], first);
  EXPECT_EQ(list[0]->Values()[0], 9.5f);
  EXPECT_EQ(outside.Caption(), "outside");

  // A short count is the stream's read error; a negative one is refused. Nothing changes.
  Fill(s, TBytes{1, 0});
  // Two of the count's four bytes are present.
  EXPECT_THROW(list.LoadFromStream(s), EReadError);
  Fill(s, TBytes{0xFF, 0xFF, 0xFF, 0xFF});
  // Four bytes of FF read as a count of -1.
  EXPECT_EQ(MessageOf([&] { list.LoadFromStream(s); }), "Error reading stream!");
  EXPECT_EQ(list.Count(), 1);
}

TEST(KalvoVecList, OwnershipCountDeleteAndAssign) {
  TVecList list;
  EXPECT_EQ(MessageOf([&] { list.Add(nullptr, false); }), "TVecList.Add: Src = nil");
  auto* owned = new TVec;
  EXPECT_EQ(list.Add(owned, true), 0);
  EXPECT_TRUE(owned->Owned());
  // A second owning entry would have the vector deleted twice, so it is refused and the count
  // stays at 1.
  EXPECT_EQ(MessageOf([&] { list.Add(owned, true); }), "TVecList.Add: Src.Owned already true!");
  EXPECT_EQ(list.Count(), 1);

  // Referenced in a second list: that list never frees it, and it stays owned by the first.
  {
    TVecList other;
    other.Add(owned, false);
    EXPECT_TRUE(owned->Owned());
    // The vector's Owned flag is true here, yet this list must not delete it. The flag alone
    // therefore does not decide; the list also has to know that its own entry is just a reference.
    other.Delete(0);
  }
  EXPECT_EQ(list[0], owned);

  list.SetCount(4);
  EXPECT_EQ(list.Count(), 4);
  // Growing the list creates the vectors as well, so the new entries can be used at once.
  list[3]->Size(3);
  list.SetCount(2);
  EXPECT_EQ(list.Count(), 2);
  // With a count of 2 the valid indexes are 0 and 1.
  EXPECT_THROW(list.Items(2), EListError);
  EXPECT_THROW(list.SetCount(-1), EListError);

  // A vector whose flag is cleared has been taken out of the list's care.
  TVec* taken = list[1];
  // The order matters: the pointer is fetched while the list still has it, the flag is cleared
  // before Delete so that the list does not free the vector, and from then on the caller must
  // delete it.
  taken->SetOwned(false);
  list.Delete(1);
  delete taken;

  TVecList src;
  src.SetCount(3);
  src[1]->Size(2, true);
  src[1]->SetCaption("second");
  // Grows the list from one vector to three and copies shape and caption. The vectors stay
  // separate objects, so src can be shortened afterwards.
  list.Assign(src);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[1]->Length(), 2);
  EXPECT_TRUE(list[1]->Complex());
  EXPECT_EQ(list[1]->Caption(), "second");
  src.SetCount(1);
  list.Assign(src);
  EXPECT_EQ(list.Count(), 1);
  // The first vector is still the object added at the start: both assignments copied into it
  // instead of replacing it.
  EXPECT_EQ(list[0], owned);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace kalvo
