// The analysis position and the section selection on the main form's navigation chart, driven
// with the mouse on WAV files sox makes: clicks and drags in zoom and scroll, Shift-drags and
// double clicks in section selection (as the user guide tells them), the band's edges in both
// modes, the "Navigation..." window and the status bar texts; and, on a real X server, the chart
// with its band, the playback cursor and the status bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QRubberBand>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "analyzer/dialogs/ToolWindows.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/Playback.h"
#include "platform/audio/FakeAudio.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/qt/UserFolders.h"
#include "tests/analyzer/MainFormFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/Chart.h"
#include "visual/chart/tools/CursorTool.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo::test {
namespace {

using TSpan = std::pair<int64_t, int64_t>;
/// A selection: start and stop samples.
TSpan Span(int64_t Start, int64_t Stop) { return {Start, Stop}; }

/// Pixels per second of the navigation chart in these tests: a power of two, so that the centre
/// of every pixel falls on an exact time (1 s is 128 pixels from the plot's left end).
constexpr int kScale = 128;

class PositionTest : public TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    Form = Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), 60000));
  }
  void TearDown() override {
    Form->close();
    Form.reset();
    TMainFormTest::TearDown();
  }
  /// A mono signal of Seconds at Rate made by sox (Synth: what follows "synth <seconds>"), in the
  /// first free slot.
  void Open(const std::string& Name, int Rate, double Seconds, const std::string& Synth = "sine 50 vol 0.5") {
    const std::string file = (Home.Dir.Path / Name).string();
    Sox("-n -r " + std::to_string(Rate) + " -c 1 -b 16 '" + file + "' synth " + std::to_string(Seconds) + " " + Synth);
    ASSERT_TRUE(Form->OpenFileInFreeSlot(file));
  }
  /// Every row selected, the first row's slot the selected one: all slots linked.
  void LinkAll() {
    Form->SlotListView()->selectAll();
    Form->Actions()["SlotSelectionAction"]->trigger();
  }
  TChart& Chart() const { return *Form->NavigationChart(); }
  /// The chart shows kScale pixels per second from 0 s.
  void ExactScale() {
    TChart& c = Chart();
    for (int i = 0; i < 4; ++i) {
      c.Layout(c.rect(), c.fontMetrics());
      const double max = double(c.ChartRect().right() - c.ChartRect().left()) / kScale;
      if (c.BottomAxis().Minimum() == 0 && c.BottomAxis().Maximum() == max) break;
      c.BottomAxis().SetMinMax(0, max);
    }
    Form->NavigationChartScroll();  // the strips follow the range
    ASSERT_EQ(c.BottomAxis().CalcPosPoint(X(1.0)), 1.0);
    ASSERT_EQ(c.BottomAxis().CalcPosPoint(X(2.5)), 2.5);
  }
  /// The pixel column of Seconds, and a row in the middle of the plot.
  int X(double Seconds) const { return Chart().ChartRect().left() + int(std::lround(Seconds * kScale)); }
  int Y() const { return Chart().ChartRect().center().y(); }
  void Click(double Seconds) { QTest::mouseClick(&Chart(), Qt::LeftButton, {}, QPoint(X(Seconds), Y())); }
  /// A left drag from pixel X0 to X1 (Dy pixels down at the end), with Modifiers held.
  void Drag(int X0, int X1, Qt::KeyboardModifiers Modifiers = {}, int Dy = 0) {
    QTest::mousePress(&Chart(), Qt::LeftButton, Modifiers, QPoint(X0, Y()));
    QTest::mouseMove(&Chart(), QPoint((X0 + X1) / 2, Y()));
    QTest::mouseMove(&Chart(), QPoint(X1, Y() + Dy));
    QTest::mouseRelease(&Chart(), Qt::LeftButton, Modifiers, QPoint(X1, Y() + Dy));
  }
  /// Pixel column of the band's start or end line.
  int LineX(bool End) const {
    TSignalColorBandTool* band = Form->GetColorBandTool();
    return Chart().BottomAxis().CalcPosValue(End ? band->RightValue() : band->LeftValue());
  }
  /// A double click as the mouse makes it: a click, then the second press and its release.
  void DoubleClick(double Seconds) {
    const QPoint p(X(Seconds), Y());
    QTest::mouseClick(&Chart(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(&Chart(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(&Chart(), Qt::LeftButton, {}, p);
  }
  void ClickButton(const char* Action) {
    QTest::mouseClick(Form->NavigationToolBar()->widgetForAction(Form->Actions()[Action]), Qt::LeftButton);
  }
  std::string Status() const { return Form->StatusPanel(1)->text().toStdString(); }
  TSignalRead& Reader(int Slot) const { return *Form->Processing().Reader(Slot); }
  TSlotItem& Slot(int Slot) const { return *AppState->SlotList()->Items(Slot); }
  /// Selection of a slot and of its reader, as start and stop samples.
  TSpan SlotSelection(int S) const { return Span(Slot(S).SelectionStart(), Slot(S).SelectionStop()); }
  TSpan ReaderSelection(int S) const { return Span(Reader(S).SelectionStart(), Reader(S).SelectionStop()); }

  std::unique_ptr<TOscilanForm> Form;
};

TEST_F(PositionTest, AClickMovesTheBlockOfEveryLinkedSlotToTheClickedTime) {
  Open("a.wav", 48000, 3);
  Open("b.wav", 44100, 3);
  LinkAll();
  ASSERT_EQ(Form->GetSelectedSlotIndex(), 0);
  ASSERT_EQ(Form->NavigationMode(), 0);
  ExactScale();
  Click(0.5);
  EXPECT_EQ(Status(), "Position = 0.5[s], 24000[sample], Window = 0.04266667[s], 2048[samples]");
  std::string format;
  Reader(0).GetFormatDescription(format);
  EXPECT_EQ(Form->StatusPanel(0)->toolTip().toStdString(), format);
  // Both slots at the clicked time, each in its own samples.
  EXPECT_EQ(Reader(0).RecordPosition(), 24000);
  EXPECT_EQ(Reader(1).RecordPosition(), 22050);
  EXPECT_EQ(Slot(0).RecordPosition(), 24000);
  EXPECT_EQ(Slot(1).RecordPosition(), 22050);
  // The band spans the selected slot's block; the navigation window shows it.
  TSignalColorBandTool* band = Form->GetColorBandTool();
  EXPECT_DOUBLE_EQ(band->LeftValue(), 0.5);
  EXPECT_DOUBLE_EQ(band->RightValue(), 0.5 + 2048.0 / 48000);
  EXPECT_EQ(Form->FileNavigationForm().FilePositionEdit()->Position(), 24000);
  EXPECT_EQ(Form->FileNavigationForm().TimeEdit()->Position(), 0.5f);

  // A press and release at most 2 pixels apart is a click at the release; 3 pixels is a drag.
  struct Case {
    int Dx, Dy;
    bool Click;
  } cases[] = {{2, 0, true}, {0, 2, true}, {2, 2, true}, {3, 0, false}, {0, 3, false}, {-3, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Dx) + ", " + std::to_string(c.Dy));
    Click(0.5);
    Drag(X(1.0), X(1.0) + c.Dx, {}, c.Dy);
    const int64_t expected = c.Click ? int64_t(std::lround((kScale + c.Dx) * 48000.0 / kScale)) : 24000;
    EXPECT_EQ(Reader(0).RecordPosition(), expected);
    EXPECT_EQ(Slot(0).RecordPosition(), expected);
    EXPECT_FALSE(Chart().Zoomed());
  }
}

TEST_F(PositionTest, ShiftDragSelectsASectionAndADoubleClickTheWholeFiles) {
  Open("a.wav", 48000, 3);
  Open("b.wav", 44100, 3);
  LinkAll();
  ExactScale();
  ClickButton("NavAverageSelectionAction");
  ASSERT_EQ(Form->NavigationMode(), 1);
  TSignalColorBandTool* band = Form->GetColorBandTool();
  // The whole file of 144000 samples, in frames of 512 samples overlapping by half: whole steps
  // of 256 samples.
  const std::string whole = "Selected = 3[s], Frames = 562, Overlapp = 50[%], Window = 0.01066667[s], 512[samples]";
  EXPECT_EQ(Status(), whole);
  EXPECT_EQ(band->LeftValue(), 0);
  EXPECT_EQ(band->RightValue(), 3);

  // From left to right and from right to left: the same section, in every linked slot and
  // reader; 48000 samples are 187 steps of 256.
  const std::string second = "Selected = 1[s], Frames = 187, Overlapp = 50[%], Window = 0.01066667[s], 512[samples]";
  for (const auto& [from, to] : {std::pair{1.0, 2.0}, std::pair{2.0, 1.0}}) {
    SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
    Form->NavigationChartDblClick();
    QTest::mousePress(&Chart(), Qt::LeftButton, Qt::ShiftModifier, QPoint(X(from), Y()));
    QTest::mouseMove(&Chart(), QPoint(X(to), Y()));
    EXPECT_TRUE(Form->findChild<QRubberBand*>("SelectionRectangle")->isVisible()) << "the rectangle while dragging";
    EXPECT_EQ(Status(), second) << "the status follows the drag";
    QTest::mouseRelease(&Chart(), Qt::LeftButton, Qt::ShiftModifier, QPoint(X(to), Y()));
    EXPECT_FALSE(Form->findChild<QRubberBand*>("SelectionRectangle")->isVisible());
    EXPECT_EQ(Status(), second);
    for (int s : {0, 1}) {
      EXPECT_EQ(SlotSelection(s), Span(48000, 96000)) << "slot " << s;
      EXPECT_EQ(ReaderSelection(s), Span(48000, 96000)) << "slot " << s;
    }
    EXPECT_EQ(band->LeftValue(), 1);
    EXPECT_EQ(band->RightValue(), 2);
    EXPECT_FALSE(Chart().Zoomed()) << "Shift selects instead of zooming";
    EXPECT_TRUE(Chart().AllowZoom());
  }

  // In zoom and scroll a double click selects nothing, and the band shows the block again; the
  // selected slot's analyzer averages no longer.
  Form->SetViewMode(vmFrequencySpectrum);  // a view that computes the block's spectrum
  ASSERT_EQ(Form->NavigationMode(), 0);
  TSpectrumAnalyzer& analyzer = *Form->Processing().SpectrumAnalyzerList()->GetItems(0);
  analyzer.Stats()->SetAveraging(avLinearInf);
  Form->UpdateSlotAnalysis(0);
  Form->UpdateSlotAnalysis(0);
  ASSERT_GT(analyzer.Stats()->Averaged(), 0u);
  ClickButton("NavAverageSelectionAction");
  ClickButton("NavZoomScrollAction");
  ASSERT_EQ(Form->NavigationMode(), 0);
  EXPECT_EQ(analyzer.Stats()->Averaging(), avNone);
  EXPECT_EQ(analyzer.Stats()->Averaged(), 0u);
  DoubleClick(0.5);
  EXPECT_EQ(SlotSelection(0), Span(48000, 96000));
  EXPECT_DOUBLE_EQ(band->LeftValue(), 0.5);
  EXPECT_EQ(Status().rfind("Position = 0.5[s], 24000[sample]", 0), 0u) << Status();
  // Back in section selection the band shows the section; a double click selects the whole files.
  ClickButton("NavAverageSelectionAction");
  EXPECT_EQ(band->LeftValue(), 1);
  EXPECT_EQ(band->RightValue(), 2);
  DoubleClick(1.5);
  for (int s : {0, 1}) EXPECT_EQ(SlotSelection(s), Span(0, -1)) << "slot " << s;
  EXPECT_EQ(band->LeftValue(), 0);
  EXPECT_EQ(band->RightValue(), 3);
  EXPECT_EQ(Status(), whole);

  // Without Shift the chart zooms and the section stays.
  Drag(X(1.0), X(2.0), {}, 20);
  EXPECT_TRUE(Chart().Zoomed());
  EXPECT_EQ(SlotSelection(0), Span(0, -1));

  // The user guide beside the program tells the same.
  std::ifstream guide(std::filesystem::path(ProgramExecutable()).parent_path() / "oscilan-guide.html");
  const std::string text{std::istreambuf_iterator<char>(guide), std::istreambuf_iterator<char>()};
  const size_t selecting = text.find("With <b>Select section</b>");
  ASSERT_NE(selecting, std::string::npos);
  const std::string sentence = text.substr(selecting, text.find("</p>", selecting) - selecting);
  EXPECT_NE(sentence.find("<kbd>Shift</kbd> and drag over"), std::string::npos) << sentence;
  EXPECT_NE(sentence.find("without <kbd>Shift</kbd> zooms"), std::string::npos) << sentence;
}

TEST_F(PositionTest, DraggingTheBandsEdgesChangesTheBlockOrTheSection) {
  Open("a.wav", 48000, 3);
  Open("b.wav", 44100, 3);
  LinkAll();
  ExactScale();
  Click(0.5);
  TSignalColorBandTool* band = Form->GetColorBandTool();

  // Zoom and scroll. The end line sets the block length of every linked slot...
  Drag(LineX(true), X(0.75));
  EXPECT_EQ(Slot(0).SamplesToAnalyze(), 12000);
  EXPECT_EQ(Reader(0).Length(), 12000);
  EXPECT_EQ(Slot(1).SamplesToAnalyze(), 11025);
  EXPECT_EQ(Reader(1).Length(), 11025);
  EXPECT_EQ(Status(), "Position = 0.5[s], 24000[sample], Window = 0.25[s], 12000[samples]");
  EXPECT_DOUBLE_EQ(band->RightValue(), 0.75);
  // ...the start line moves the block and keeps its length...
  Drag(LineX(false), X(1.0));
  EXPECT_EQ(Reader(0).RecordPosition(), 48000);
  EXPECT_EQ(Reader(1).RecordPosition(), 44100);
  EXPECT_EQ(Slot(0).SamplesToAnalyze(), 12000);
  EXPECT_EQ(Status(), "Position = 1[s], 48000[sample], Window = 0.25[s], 12000[samples]");
  EXPECT_DOUBLE_EQ(band->LeftValue(), 1);
  EXPECT_DOUBLE_EQ(band->RightValue(), 1.25);
  EXPECT_EQ(Form->FileNavigationForm().FilePositionEdit()->Position(), 48000);
  EXPECT_EQ(Form->FileNavigationForm().SamplesBox()->currentText(), "12000");
  // ...and a block no longer than nothing still has 8 samples.
  Drag(LineX(true), X(1.0));
  EXPECT_EQ(Reader(0).Length(), 8);
  EXPECT_EQ(Slot(0).SamplesToAnalyze(), 8);
  EXPECT_EQ(Reader(1).Length(), 8);

  // Section selection: with Shift the lines are dragged; the section follows them.
  ClickButton("NavAverageSelectionAction");
  Drag(X(1.0), X(2.0), Qt::ShiftModifier);
  ASSERT_EQ(SlotSelection(0), Span(48000, 96000));
  Drag(LineX(true), X(2.5), Qt::ShiftModifier);
  for (int s : {0, 1}) EXPECT_EQ(ReaderSelection(s), Span(48000, 120000)) << "slot " << s;
  EXPECT_EQ(Status().rfind("Selected = 1.5[s], Frames = 281, ", 0), 0u) << Status();
  Drag(LineX(false), X(0.5), Qt::ShiftModifier);
  for (int s : {0, 1}) EXPECT_EQ(SlotSelection(s), Span(24000, 120000)) << "slot " << s;
  EXPECT_EQ(Status().rfind("Selected = 2[s], Frames = 375, ", 0), 0u) << Status();
  EXPECT_EQ(band->LeftValue(), 0.5);
  EXPECT_EQ(band->RightValue(), 2.5);
  EXPECT_FALSE(Chart().Zoomed());
}

TEST_F(PositionTest, TheNavigationWindowFollowsTheBlockAndEditsTheLinkedSlots) {
  Open("a.wav", 48000, 3);
  Open("b.wav", 44100, 3);
  LinkAll();
  ExactScale();
  TFileNavigationForm& f = Form->FileNavigationForm();
  EXPECT_FALSE(f.isVisible());
  Form->Actions()["FileNavigationAction"]->trigger();
  ASSERT_TRUE(f.isVisible());
  EXPECT_EQ(f.windowTitle(), "Navigation...");
  EXPECT_EQ(Form->Actions()["FileNavigationAction"]->shortcut(), QKeySequence("Ctrl+N"));
  EXPECT_EQ(f.SamplesBox()->currentText(), "2048");
  EXPECT_EQ(f.OverlappingEdit()->IntPosition(), 1024);
  EXPECT_EQ(f.FilePositionEdit()->Increment(), "1024") << "one frame step";
  // The window follows a click on the chart.
  Click(1.0);
  EXPECT_EQ(f.FilePositionEdit()->Position(), 48000);
  EXPECT_EQ(f.TimeEdit()->Position(), 1.0f);

  auto type = [](QWidget* Edit, const char* Text) {
    static_cast<QLineEdit*>(Edit)->selectAll();
    QTest::keyClicks(Edit, Text);
  };
  // Overlap in percent: the slots keep the percent (it is what the settings file saves).
  type(f.OverlappingEditP(), "75");
  for (int s : {0, 1}) EXPECT_EQ(Slot(s).OverlappingPercent(), 75) << "slot " << s;
  EXPECT_EQ(Reader(0).OverlappingSamples(), 1536);
  EXPECT_EQ(f.OverlappingEdit()->IntPosition(), 1536) << "the last linked slot's samples";
  EXPECT_EQ(f.FilePositionEdit()->Increment(), "512");
  // Overlap in samples: the slots take the percent the readers then have.
  type(f.OverlappingEdit(), "512");
  EXPECT_EQ(Reader(0).OverlappingSamples(), 512);
  for (int s : {0, 1}) EXPECT_EQ(Slot(s).OverlappingPercent(), 25) << "slot " << s;
  EXPECT_EQ(f.OverlappingEditP()->IntPosition(), 25);
  // Block length: a length typed halfway is none; the chosen one reaches every linked slot.
  f.SamplesBox()->setEditText("5");
  EXPECT_EQ(Slot(0).SamplesToAnalyze(), 2048);
  f.SamplesBox()->setCurrentIndex(f.SamplesBox()->findText("4096"));
  for (int s : {0, 1}) {
    EXPECT_EQ(Slot(s).SamplesToAnalyze(), 4096) << "slot " << s;
    EXPECT_EQ(Reader(s).Length(), 4096) << "slot " << s;
  }
  EXPECT_EQ(Status(), "Position = 1[s], 48000[sample], Window = 0.08533333[s], 4096[samples]");
  EXPECT_DOUBLE_EQ(Form->GetColorBandTool()->RightValue(), 1 + 4096.0 / 48000);
  // Position and time: every linked slot follows; a position past a file's end stays inside it.
  type(f.FilePositionEdit(), "96000");
  EXPECT_EQ(Reader(0).RecordPosition(), 96000);
  EXPECT_EQ(Reader(1).RecordPosition(), 96000);
  EXPECT_EQ(Status(), "Position = 2[s], 96000[sample], Window = 0.08533333[s], 4096[samples]");
  type(f.FilePositionEdit(), "9999999");
  EXPECT_EQ(Reader(0).RecordPosition(), 143999);
  EXPECT_EQ(Slot(0).RecordPosition(), 143999);
  EXPECT_EQ(Slot(1).RecordPosition(), 132299);
  type(f.TimeEdit(), "1.5");
  EXPECT_EQ(f.TimeEdit()->text(), "1.5") << "what is typed stays while the slots follow it";
  EXPECT_EQ(Reader(0).RecordPosition(), 72000);
  EXPECT_EQ(Reader(1).RecordPosition(), 66150);
  EXPECT_DOUBLE_EQ(Form->GetColorBandTool()->LeftValue(), 1.5);
}

// An hour at 48 kHz (one sample short, so that its length in seconds is no exact single): positions
// typed into the navigation window, times typed there, the window's own texts and the reader's
// time setter stay exact to the sample near the file's end, where single precision is 16 samples
// coarse. The file is a mono 16-bit WAV whose silent data is a hole in a sparse file.
TEST_F(PositionTest, PositionsStayExactNearTheEndOfAnHour) {
  constexpr int64_t kLength = int64_t(3600) * 48000 - 1;
  const std::string file = (Home.Dir.Path / "hour.wav").string();
  {
    auto le = [](std::ofstream& F, uint32_t V, int Bytes) {
      for (int i = 0; i < Bytes; ++i) F.put(char((V >> (8 * i)) & 0xFF));
    };
    std::ofstream f(file, std::ios::binary);
    const uint32_t data = uint32_t(kLength * 2);
    f.write("RIFF", 4), le(f, 36 + data, 4), f.write("WAVEfmt ", 8), le(f, 16, 4), le(f, 1, 2), le(f, 1, 2);
    le(f, 48000, 4), le(f, 96000, 4), le(f, 2, 2), le(f, 16, 2), f.write("data", 4), le(f, data, 4);
  }
  std::filesystem::resize_file(file, 44 + uint64_t(kLength) * 2);
  ASSERT_TRUE(Form->OpenFileInFreeSlot(file));
  LinkAll();
  ASSERT_EQ(Reader(0).RecordLength(), kLength);
  TFileNavigationForm& f = Form->FileNavigationForm();
  Form->Actions()["FileNavigationAction"]->trigger();
  auto type = [](QWidget* Edit, const char* Text) {
    static_cast<QLineEdit*>(Edit)->selectAll();
    QTest::keyClicks(Edit, Text);
  };
  struct {
    QWidget* Edit;
    const char* Text;
    int64_t Position;
  } cases[] = {
      {f.FilePositionEdit(), "172799001", 172799001},
      {f.TimeEdit(), "3599.123", 172757904},  // 3599.123 s × 48000
      {f.TimeEdit(), "3599.9999", 172799995},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    type(c.Edit, c.Text);
    EXPECT_EQ(Reader(0).RecordPosition(), c.Position);
    EXPECT_EQ(Slot(0).RecordPosition(), c.Position);
    EXPECT_DOUBLE_EQ(Form->GetColorBandTool()->LeftValue(), double(c.Position) / 48000) << "the band";
  }
  // The spin step moves by exactly one frame step (1024 samples).
  type(f.FilePositionEdit(), "172700001");
  QTest::keyClick(f.FilePositionEdit(), Qt::Key_Up);
  EXPECT_EQ(f.FilePositionEdit()->text(), "172701025");
  EXPECT_EQ(Reader(0).RecordPosition(), 172701025);
  // The window shows a reader's position as it is.
  Reader(0).SetRecordPosition(kLength - 1);
  f.ShowReader(&Reader(0));
  EXPECT_EQ(f.FilePositionEdit()->text(), "172799998");
  EXPECT_EQ(f.TimeEdit()->text(), "3600.000");
  // The reader's own time setter: a time that single precision holds exactly is an exact sample.
  Reader(0).SetRecordTimePosition(3599.5f);
  EXPECT_EQ(Reader(0).RecordPosition(), 172776000);
}

TEST_F(PositionTest, SelectingASlotShowsItsBlockOrItsSectionInTheBand) {
  Open("a.wav", 48000, 3);
  Open("b.wav", 48000, 3);
  ExactScale();
  QTreeWidget& list = *Form->SlotListView();
  auto select = [&](int Row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.topLevelItem(Row)).center());
    ASSERT_EQ(Form->GetSelectedSlotIndex(), Row);
    ASSERT_EQ(Form->LinkedSlots(), std::vector<int>{Row});
    ExactScale();  // selecting shows the whole files again
  };
  TSignalColorBandTool* band = Form->GetColorBandTool();
  // Each slot's own block...
  select(0);
  Click(0.5);
  select(1);
  Click(1.0);
  select(0);
  EXPECT_DOUBLE_EQ(band->LeftValue(), 0.5);
  EXPECT_EQ(Reader(1).RecordPosition(), 48000) << "the other slot stays where it was";
  select(1);
  EXPECT_DOUBLE_EQ(band->LeftValue(), 1.0);
  // ...and its own section.
  ClickButton("NavAverageSelectionAction");
  Drag(X(1.0), X(2.0), Qt::ShiftModifier);
  select(0);
  EXPECT_EQ(band->LeftValue(), 0);
  EXPECT_EQ(band->RightValue(), 3);
  EXPECT_EQ(Status().rfind("Selected = 3[s]", 0), 0u) << Status();
  select(1);
  EXPECT_EQ(band->LeftValue(), 1);
  EXPECT_EQ(band->RightValue(), 2);
  EXPECT_EQ(Status().rfind("Selected = 1[s]", 0), 0u) << Status();
}

/// Pixels in Area of a grey between the band's darkest and white (red, green and blue alike).
int GreyPixels(const QImage& Image, const QRect& Area) {
  int n = 0;
  const QRect r = Area.intersected(Image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = Image.pixelColor(x, y);
      if (std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12 && c.red() > 150 && c.red() < 245) ++n;
    }
  return n;
}

using ScreensPosition = PositionTest;

TEST_F(ScreensPosition, BandCursorAndStatusBarOfTheNavigationChart) {
  KALVO_REQUIRE_DISPLAY();
  TFakeAudioBackend fake;
  TAudioBackend* previous = SetAudioBackend(&fake);
  Open("a.wav", 48000, 3, "sine 50 vol 0.8 tremolo 0.5 90");
  LinkAll();
  ExactScale();
  // The section from 1 s to 2 s, and the file playing with its cursor at 0.5 s.
  ClickButton("NavAverageSelectionAction");
  Drag(X(1.0), X(2.0), Qt::ShiftModifier);
  Form->PlaybackGraph().RawSignalTimer->SetOnTimer([](TObject*) {});
  AppState->SetPlaybackFrequency(48000);
  AppState->SetPlaybackSpeed(1);
  Form->Actions()["StartAction"]->trigger();
  ASSERT_TRUE(Form->PlaybackRunning());
  for (int i = 0; i < 200 && Form->PlaybackCursorTime() < 0.5; ++i) {
    fake.Advance(2400);
    ProcessMessages();
    Form->RawSignalTimerTimer();
  }
  TCursorTool* cursor = Form->GetCursorTool();
  ASSERT_TRUE(cursor->Active());
  EXPECT_EQ(cursor->XValue(), Form->PlaybackCursorTime());

  const QImage img = GrabOnScreen(*Form, "navigation_position");
  const QRect area = AreaOf(Chart(), img);
  const QRect plot = Chart().ChartRect().translated(area.topLeft());
  const int cursorX = area.left() + int(std::floor(Chart().BottomAxis().CalcPosValueF(cursor->XValue())));
  // The cursor: a red line down the plot.
  EXPECT_GT(PixelsNear(img, QRect(cursorX - 1, plot.top(), 3, plot.height()), QColor(255, 0, 0)), plot.height() * 3 / 2);
  // The band: grey over the white background between 1 s and 2 s, none outside it.
  const QRect inside(area.left() + X(1.2), plot.top() + 1, X(1.8) - X(1.2), plot.height() - 2);
  const QRect outside(area.left() + X(2.2), plot.top() + 1, X(2.8) - X(2.2), plot.height() - 2);
  const int pixels = inside.width() * inside.height();
  EXPECT_GT(GreyPixels(img, inside), pixels / 5);
  EXPECT_LT(GreyPixels(img, outside), pixels / 20);
  // The status bar tells the section.
  EXPECT_EQ(Status(), "Selected = 1[s], Frames = 187, Overlapp = 50[%], Window = 0.01066667[s], 512[samples]");
  EXPECT_GT(DarkPixels(img, AreaOf(*Form->StatusPanel(1), img)), 200);
  Form->Actions()["StopAction"]->trigger();
  EXPECT_FALSE(cursor->Active());
  SetAudioBackend(previous);
}

}  // namespace
}  // namespace kalvo::test
