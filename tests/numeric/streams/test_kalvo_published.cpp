// Published properties of vectors and matrices through the component stream writer and reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "platform/rtl/ComponentStream.h"

namespace kalvo {
namespace {

/// A component that publishes a vector and a matrix, as the signal components do.
class TKalvoHolder : public TComponent {
  KALVO_CLASS(TKalvoHolder, TComponent)

  explicit TKalvoHolder(TComponent* AOwner) : TComponent(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TKalvoHolder>& P) {
    P.Object("Data", &TKalvoHolder::Data);
    P.Object("Kal", &TKalvoHolder::Kal);
  }
  TVec* Data() const { return &FData; }
  TKal* Kal() const { return &FKal; }

private:
  mutable TVec FData;
  mutable TKal FKal;
};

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

}  // namespace
}  // namespace kalvo
