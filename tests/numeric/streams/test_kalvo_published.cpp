// Published properties of vectors and matrices through the component stream writer and reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "platform/rtl/ComponentStream.h"
#include "tests/numeric/StreamsFixture.h"

namespace kalvo {
namespace {

using testing::HolderStream;
using testing::TKalvoHolder;

std::vector<std::string> PropertyNames(const TClassInfo& Class) {
  std::vector<std::string> names;
  for (const auto& p : Class.Properties()) names.push_back(p->Name);
  return names;
}

TEST(KalvoStream, PropertyTablesInDeclarationOrder) {
  const std::vector<std::string> vec = {"Length", "ConditionCheck", "Caption", "Tag", "Complex", "IsInteger"};
  EXPECT_EQ(PropertyNames(TVec::StaticClass()), vec);
  std::vector<std::string> kal = vec;
  kal.insert(kal.end(), {"AutoKalType", "Balance", "Cols", "ConditionNumber", "EigGenType", "RefineSolution", "Rows",
                         "LeadingCols", "SuperDiag", "SubDiag", "TriangleForm", "TriangleUnit"});
  EXPECT_EQ(PropertyNames(TKal::StaticClass()), kal);
}

TEST(KalvoStream, PublishedPropertiesRoundTrip) {
  TKalvoHolder out(nullptr);
  TVec& v = *out.Data();
  v.Size(5, false, true);
  v.SetCaption("ab");
  v.SetTag(-7);
  v.SetConditionCheck(false);
  TKal& m = *out.Kal();
  m.Size(3, 4, true);
  m.SetCaption(std::string(300, 'k'));  // a long string
  m.SetAutoKalType(true);
  m.SetBalance(btScale);
  m.SetConditionNumber(cnNormInf);
  m.SetEigGenType(etABz);
  m.SetRefineSolution(true);
  m.SetSuperDiag(2);
  m.SetSubDiag(3);
  m.SetTriangleForm(tfLower);
  m.SetTriangleUnit(true);

  TMemoryStream stream;
  WriteComponent(stream, &out);
  const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
  EXPECT_NE(bytes.find("Data.Length"), std::string::npos);
  EXPECT_EQ(bytes.find("Kal.Length"), std::string::npos);  // a matrix is sized by Rows and Cols

  TKalvoHolder in(nullptr);
  stream.SetPosition(0);
  ReadComponent(stream, &in);
  const TVec& rv = *in.Data();
  EXPECT_EQ(rv.Length(), 5);
  EXPECT_EQ(rv.Caption(), "ab");
  EXPECT_EQ(rv.Tag(), -7);
  EXPECT_FALSE(rv.ConditionCheck());
  EXPECT_TRUE(rv.IsInteger());
  EXPECT_FALSE(rv.Complex());
  const TKal& rm = *in.Kal();
  EXPECT_EQ(rm.Rows(), 3);
  EXPECT_EQ(rm.Cols(), 4);
  EXPECT_TRUE(rm.Complex());
  EXPECT_EQ(rm.Length(), 12);
  // The caption record of "DataValues", read after the published Caption, keeps 254 characters.
  EXPECT_EQ(rm.Caption(), m.Caption().substr(0, 254));
  EXPECT_TRUE(rm.AutoKalType());
  EXPECT_EQ(rm.Balance(), btScale);
  EXPECT_EQ(rm.ConditionNumber(), cnNormInf);
  EXPECT_EQ(rm.EigGenType(), etABz);
  EXPECT_TRUE(rm.RefineSolution());
  EXPECT_EQ(rm.SuperDiag(), 2);
  EXPECT_EQ(rm.SubDiag(), 3);
  EXPECT_EQ(rm.TriangleForm(), tfLower);
  EXPECT_TRUE(rm.TriangleUnit());
}

// Loading resets every property to its declared default first; a matrix's defaults make it
// 0 × 0, and the values that have no default keep theirs.
TEST(KalvoStream, ResetToDefaultsBeforeLoading) {
  TKal m;
  m.Size(3, 3);
  m.SetBalance(btNone);
  m.SetTag(5);
  ResetPropertiesToDefaults(m);
  EXPECT_EQ(m.Rows(), 0);
  EXPECT_EQ(m.Cols(), 0);
  EXPECT_EQ(m.Balance(), btFull);
  EXPECT_EQ(m.Tag(), 5);
}

void ReadHolder(const testing::TBytes& Bytes, TKalvoHolder& Holder) {
  TMemoryStream s;
  testing::Fill(s, Bytes);
  ReadComponent(s, &Holder);
}

// A stored size may not ask for more storage than the bytes left in its stream could fill: the
// values always follow in "DataValues", at least one byte each. The refusal comes before any
// allocation, and the object keeps its size.
TEST(KalvoStream, StoredSizesAreBoundedByTheStream) {
  const struct {
    std::vector<std::pair<std::string, int32_t>> Ints;
    std::string Message;
  } refused[] = {
      {{{"Data.Length", 0x20000000}}, "Invalid value for property Data.Length"},
      {{{"Data.Length", 0x7ffffffe}}, "Invalid value for property Data.Length"},
      {{{"Data.Length", 3}}, "Invalid value for property Data.Length"},  // the stream ends 2 bytes on
      {{{"Kal.Cols", 0x7ffffffe}, {"Kal.Rows", 1}}, "Invalid value for property Kal.Rows"},
      {{{"Kal.Rows", 0x4000}, {"Kal.Cols", 0x8000}}, "Invalid value for property Kal.Cols"},
      {{{"Kal.Rows", 2}, {"Kal.LeadingCols", 0x4b0e}}, "Invalid value for property Kal.LeadingCols"},
  };
  for (const auto& c : refused) {
    TKalvoHolder h(nullptr);
    h.Data()->Size(1);
    try {
      ReadHolder(HolderStream(c.Ints), h);
      ADD_FAILURE() << c.Message;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(h.Data()->Length(), 1);
    EXPECT_EQ(h.Kal()->Length(), 0);
  }

  // Within the bytes left, or no larger than the object already is: taken as before.
  TKalvoHolder h(nullptr);
  ReadHolder(HolderStream({{"Data.Length", 2}}), h);
  EXPECT_EQ(h.Data()->Length(), 2);
  h.Data()->Size(5000);
  ReadHolder(HolderStream({{"Data.Length", 4000}, {"Kal.Cols", 0x7ffffffe}}), h);  // 0 rows: nothing to hold
  EXPECT_EQ(h.Data()->Length(), 4000);
  EXPECT_EQ(h.Kal()->Cols(), 0x7ffffffe);
  EXPECT_EQ(h.Kal()->Length(), 0);

  // A large vector in the smallest stored form still loads.
  TKalvoHolder out(nullptr);
  out.Data()->Size(100000);
  std::fill_n(out.Data()->Values(), 100000, 1.0f);
  out.Data()->SetStorePrecision(prByte);
  TMemoryStream stream;
  WriteComponent(stream, &out);
  stream.SetPosition(0);
  TKalvoHolder in(nullptr);
  ReadComponent(stream, &in);
  EXPECT_EQ(in.Data()->Length(), 100000);
  EXPECT_EQ(in.Data()->Values()[99999], 1);
}

}  // namespace
}  // namespace kalvo
