// The gallery of series and tools: listed under their gallery names with page and editor page,
// found by class or gallery name, created by name; wrong classes and unknown names refused.
#include <algorithm>

#include "tests/visual/VisualFixture.h"
#include "visual/chart/gallery/ChartGallery.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/MarkTools.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/chart/tools/SignalMarkTool.h"

namespace kalvo::testing {
namespace {

class ChartGallery : public VisualTest {
protected:
  void SetUp() override {
    VisualTest::SetUp();
    RegisterChartGallery();
  }
  void TearDown() override { UnRegisterChartGallery(); }
};

TEST_F(ChartGallery, ListsTheSystemsSeriesAndToolsWithTheirEditors) {
  struct TCase {
    const char* Name;
    const char* ClassName;
    TGalleryKind Kind;
    const char* Page;
    const char* Editor;
    int Samples;
  } cases[] = {
      {"Signal Point", "TSignalDiscreteSeries", gkSeries, "Veltar Research", "TSignalDiscreteSeriesEditor", 2},
      {"Signal High-Low", "TSignalHighLowSeries", gkSeries, "Veltar Research", "", 2},
      {"Kal Grid", "TKalGridSeries", gkSeries, "Veltar Research", "", 1},
      {"Kal Fast Line", "TKalFastLineSeries", gkSeries, "Veltar Research", "", 1},
      {"Spectrum mark cursor", "TSpectrumMarkTool", gkTool, "", "TSpectrumMarkToolEditor", 1},
      {"Signal mark cursor", "TSignalMarkTool", gkTool, "", "TSignalMarkToolEditor", 1},
      {"Axis scale", "TAxisScaleTool", gkTool, "", "TAxisScaleToolEditor", 1},
      {"Color box", "TSignalColorBandTool", gkTool, "", "TSignalColorBandToolEditor", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // By gallery name and by class name, without regard to case.
    for (const std::string& name : {std::string(c.Name), std::string(c.ClassName), LowerCase(c.Name)}) {
      const auto e = FindGalleryEntry(name);
      ASSERT_TRUE(e.has_value()) << name;
      EXPECT_EQ(e->Class->ClassName(), c.ClassName);
      EXPECT_EQ(e->Description, c.Name);
      EXPECT_EQ(e->Kind, c.Kind);
      EXPECT_EQ(e->Page, c.Page);
      EXPECT_EQ(e->EditorClassName, c.Editor);
      EXPECT_EQ(e->Samples, c.Samples);
    }
    // Listed once among its kind, and created by name owned by the owner given.
    const auto list = GalleryEntries(c.Kind);
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const TGalleryEntry& E) { return E.Description == c.Name; }), 1);
    TComponent owner(nullptr);
    TComponent* made = CreateFromGallery(c.Name, &owner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), c.ClassName);
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_EQ(GalleryEditorOf(*made), c.Editor);
  }
  EXPECT_FALSE(FindGalleryEntry("Signal Area").has_value());  // a name no class is listed under
}

TEST_F(ChartGallery, RefusesWrongClassesAndUnknownNames) {
  const auto message = [](auto Call) {
    try {
      Call();
    } catch (const Exception& E) {
      return std::string(E.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([] { RegisterGallerySeries(TAxisScaleTool::StaticClass(), "Axis", "Standard"); }),
            "Not a series class: TAxisScaleTool");
  EXPECT_EQ(message([] { RegisterGalleryTool(TSignalDiscreteSeries::StaticClass(), "Stems"); }),
            "Not a tool class: TSignalDiscreteSeries");
  EXPECT_EQ(message([] { CreateFromGallery("Waterfall", nullptr); }), "No series or tool named Waterfall");
  // Registering again replaces the entry; unregistering removes it.
  RegisterGallerySeries(TSignalHighLowSeries::StaticClass(), "Signal Band", "Veltar Research");
  EXPECT_EQ(FindGalleryEntry("TSignalHighLowSeries")->Description, "Signal Band");
  EXPECT_FALSE(FindGalleryEntry("Signal High-Low").has_value());
  UnRegisterGalleryClass(TSignalHighLowSeries::StaticClass());
  EXPECT_FALSE(FindGalleryEntry("TSignalHighLowSeries").has_value());
  TSignalHighLowSeries unlisted(nullptr);
  EXPECT_FALSE(GalleryEntryOf(unlisted).has_value());
  EXPECT_EQ(GalleryEditorOf(unlisted), "");
}

}  // namespace
}  // namespace kalvo::testing
