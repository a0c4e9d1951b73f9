// Fuzz driver of the component-stream reader ("TPF0"): components with every property kind,
// sub-objects, collections, children and references; components publishing a vector and a
// matrix; and component lists with their item data. Beyond the sanitizers it checks that a
// load never sizes a vector or matrix beyond two floats per byte of its input.
#include <string>

#include "numeric/Kalvo.h"
#include "numeric/component/KalBaseComp.h"
#include "tests/fuzz/FuzzHarness.h"
#include "tests/numeric/KalComponentFixtures.h"
#include "tests/numeric/StreamsFixture.h"
#include "tests/platform/StreamFixtures.h"

namespace kalvo::fuzz {
namespace {

using testing::TKalvoHolder;

enum TKind { kComponent, kHolder, kList };

int64_t FloatsOf(const TKalvo& X) { return (X.Complex() ? 2 : 1) * int64_t{X.Length()}; }

TBytes HolderBytes(bool Complex, TPrecision Precision) {
  TKalvoHolder h(nullptr);
  h.Data()->Size(6, Complex);
  for (int i = 0; i < (Complex ? 12 : 6); ++i) h.Data()->Values()[i] = 0.5f * static_cast<float>(i) - 1;
  h.Data()->SetStorePrecision(Precision);
  h.Data()->SetCaption("data");
  h.Kal()->Size(2, 3, Complex);
  h.Kal()->SetTag(3);
  return test::SaveComponent(&h);
}

std::vector<TSeed> Corpus() {
  std::vector<TSeed> c;
  {
    test::TTestComponent root(nullptr);
    root.SetName("Root");
    root.SetCount(123456);
    root.SetMode(test::tmFast);
    root.SetOptions({test::toB, test::toD});
    root.SetWide(1.0L / 3);
    root.SetCaption("caption");
    root.Settings()->SetLabel("sub");
    root.Settings()->Blob = {1, 2, 3};
    for (int i = 0; i < 2; ++i) static_cast<test::TTestItem*>(root.Items()->Add())->SetValue(i + 1);
    root.Lines()->SetText("a\r\nb\r\n");
    root.Samples = {0.5f, -1.0f};
    auto* child = new test::TTestComponent(&root);
    child->SetName("Child");
    child->SetPeer(&root);
    c.push_back({kComponent, test::SaveComponent(&root)});
  }
  c.push_back({kHolder, HolderBytes(false, prSingle)});
  c.push_back({kHolder, HolderBytes(true, prSmallInt)});
  c.push_back({kHolder, HolderBytes(false, prByte)});
  // The oversized stored lengths that once made a few dozen bytes reserve gigabytes.
  for (const int32_t n : {0x20000000, 0x7ffffffe})
    for (const char* name : {"Data.Length", "Kal.Cols", "Kal.Rows", "Kal.LeadingCols"})
      c.push_back({kHolder, testing::HolderStream({{name, n}})});
  {
    test::TTestKalList list(nullptr);
    list.SetCount(2);
    for (int i = 0; i < 2; ++i) test::Fill(*list.Item(i), i + 1);
    c.push_back({kList, test::Save(list)});
  }
  return c;
}

void Check(int Kind, const TBytes& Input) {
  switch (Kind) {
    case kComponent: {
      test::TTestComponent root(nullptr);
      test::LoadComponent(Input, &root);
      break;
    }
    case kHolder: {
      TKalvoHolder h(nullptr);
      try {
        test::LoadComponent(Input, &h);
      } catch (const Exception&) {
      }
      // Loaded or refused, the objects hold no more floats than two per byte of the input (one
      // complex element per byte, which a change of the complex flag may turn into two reals).
      const auto bytes = static_cast<int64_t>(Input.size());
      if (FloatsOf(*h.Data()) > 2 * bytes || FloatsOf(*h.Kal()) > 2 * bytes)
        throw TFuzzFailure{"a stream sized an object beyond its own bytes"};
      break;
    }
    case kList: {
      test::TTestKalList list(nullptr);
      test::Load(list, Input);
      break;
    }
  }
}

}  // namespace
}  // namespace kalvo::fuzz

int main(int argc, char** argv) {
  using namespace kalvo;
  test::RegisterFixtureClasses();
  test::RegisterKalFixtures();
  RegisterClass(kalvo::testing::TKalvoHolder::StaticClass());
  return fuzz::RunFuzzer("fuzz_component_stream", KALVO_FUZZ_FOUND "/component_stream",
                         {"component", "holder", "list"}, fuzz::Corpus(), fuzz::Check, argc, argv);
}
