// The chart editor driven through its widgets: the list of the chart's parts, the property
// panel's controls writing their properties at their commit point, bad input, editor pages found
// by class name, parts freed under the editor, and the export and print commands read back.
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include "platform/qt/FileDialogs.h"
#include "platform/qt/FormFactory.h"
#include "platform/qt/MessageService.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/forms/ChartEditorPage.h"
#include "visual/forms/EditorForms.h"
#include "visual/forms/SeriesEditorForm.h"
#include "visual/chart/editor/PropertyPanel.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/MarkTools.h"
#include "visual/chart/tools/ScaleTools.h"

namespace kalvo::testing {
namespace {

// Collects the text of each message request while it is alive and answers mrOk, so no test waits
// for a user. The handler captures this, so an instance must stay where it was built and not be
// copied or moved. The destructor puts the previous handler back, which means two instances have
// to end in the reverse order of their creation.
struct TMessages {
  std::vector<std::string> Texts;
  // Installing the handler is a side effect of initialising this member. Texts is declared above
  // it so that the vector exists before the first message can arrive.
  TMessageHandler Old = SetMessageHandler([this](const TMessageRequest& R) {
    Texts.push_back(R.Text);
    return mrOk;
  });
  ~TMessages() { SetMessageHandler(Old); }
};

// A spectrum chart with a line series, a stem series for the marks, a mark tool and an axis
// scale tool, shown in the editor.
struct TEditorFixture {
  // Declared first, with Form last, because members are destroyed in reverse order: the form goes
  // before the chart it edits. The series and tools in between are plain pointers that the fixture
  // does not delete itself.
  TSpectrumChart Chart{nullptr};
  TLineSeries* Line;
  TSignalDiscreteSeries* Marks;
  TSpectrumMarkTool* Mark;
  TAxisScaleTool* Scale;
  std::unique_ptr<TChartEditorForm> Form;

  TEditorFixture() {
    App();
    Chart.SetName("SpectrumChart1");
    Chart.SetTitle("Spectrum of channel 1");
    Chart.LeftAxis().SetTitle("Amplitude [V]");
    Chart.BottomAxis().SetTitle("Frequency [Hz]");
    Chart.resize(500, 320);
    Line = new TLineSeries(&Chart);
    // The names given to the parts are test data: the list entries, the captions and the combo box
    // items are compared with them.
    Line->SetName("Amplt");
    Line->SetParentChart(&Chart);
    Line->XValues().Value = {0, 10, 20, 30, 40};
    Line->YValues().Value = {0.1, 0.8, 0.3, 0.5, 0.2};
    // Count is kept apart from the value vectors, so it is set to their common length, five,
    // before DataChanged announces the new data.
    Line->XValues().Count = Line->YValues().Count = 5;
    Line->DataChanged();
    Marks = new TSignalDiscreteSeries(&Chart);
    Marks->SetName("Marks");
    Marks->SetParentChart(&Chart);
    Mark = new TSpectrumMarkTool(&Chart);
    Mark->SetName("MarkTool");
    Mark->SetSpectrumChart(&Chart);
    Mark->SetSeries(Line);
    Scale = new TAxisScaleTool(&Chart);
    Scale->SetName("LeftScale");
    Scale->SetParentChart(&Chart);
    Scale->SetAxis(&Chart.LeftAxis());
    // Built after the parts have joined the chart, so its list holds them from the start.
    Form = std::make_unique<TChartEditorForm>(&Chart);
    Form->show();
  }
  // Finds the control for a property path of the part now selected, so select the part first. A
  // missing control is recorded as a failure but null is still returned, which is why the helpers
  // working the controls check their widget again.
  QWidget* Editor(const char* Path) {
    QWidget* w = Form->Panel()->Editor(Path);
    EXPECT_NE(w, nullptr) << Path;
    return w;
  }
  // Chooses the list entry of Object by clicking it.
  void Choose(TObject* Object) {
    // Each list entry carries the address of its object as an integer under UserRole. The
    // comparison is made on TObject pointers, to which the argument has already been converted.
    for (QTreeWidgetItemIterator it(Form->Tree()); *it; ++it)
      if (reinterpret_cast<TObject*>((*it)->data(0, Qt::UserRole).value<quintptr>()) == Object) {
        QTreeWidget* tree = Form->Tree();
        // visualItemRect gives viewport coordinates, so an entry scrolled out of view would be
        // clicked outside the visible area.
        tree->scrollToItem(*it);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
        return;
      }
    // Reached when no entry carries the object. The failure does not stop the test, so the checks
    // after it run on the old selection.
    ADD_FAILURE() << "not listed";
  }
};

class ChartEditor : public VisualTest {};

TEST_F(ChartEditor, ListsTheChartsPartsAndShowsTheChosenOnesProperties) {
  TEditorFixture f;
  QStringList texts;
  // The iterator visits a parent before its children, so the flat list fixes the order of the
  // entries but not their depth.
  for (QTreeWidgetItemIterator it(f.Form->Tree()); *it; ++it) texts << (*it)->text(0);
  EXPECT_EQ(texts, (QStringList{"Chart SpectrumChart1", "Axes", "Left axis", "Bottom axis", "Right axis", "Top axis",
                                "Series", "Amplt", "Marks", "Tools", "MarkTool (TSpectrumMarkTool)",
                                "LeftScale (TAxisScaleTool)"}));
  struct TPart {
    TObject* Object;
    const char* Shown;    // a property the panel lists for it
    const char* Caption;  // the caption above the panel
  };
  const TPart parts[] = {
      {&f.Chart, "LeftAxis.Title", "SpectrumChart1: TSpectrumChart"},
      {&f.Chart.BottomAxis(), "Logarithmic", "Bottom axis"},
      {f.Marks, "PointerStyle", "Marks: TSignalDiscreteSeries"},
      {f.Mark, "MarkSeries", "MarkTool: TSpectrumMarkTool"},
      {f.Scale, "AxisScaleMode", "LeftScale: TAxisScaleTool"},
  };
  for (const TPart& p : parts) {
    SCOPED_TRACE(p.Shown);
    f.Choose(p.Object);
    EXPECT_EQ(f.Form->Selected(), p.Object);
    EXPECT_NE(f.Form->Panel()->Editor(p.Shown), nullptr);
    EXPECT_EQ(f.Form->findChild<QLabel*>("PartCaption")->text().toStdString(), p.Caption);
  }
  // Events are not listed.
  f.Choose(&f.Chart);
  // Asks the panel directly, since the fixture's Editor would count the expected null as a
  // failure.
  EXPECT_EQ(f.Form->Panel()->Editor("OnAfterMarkPeak"), nullptr);
}

// How a control is worked, and what it must have written.
struct TControlCase {
  // The part and the result are functions of the fixture because the table is built before any
  // fixture exists, and each case gets its own.
  const char* Name;
  std::function<TObject*(TEditorFixture&)> Part;
  const char* Path;
  std::function<void(QWidget*)> Work;
  std::function<bool(TEditorFixture&)> Written;
};

// Returns an action that replaces the whole text and commits it with Return. The action keeps only
// the pointer, so Text must outlive it, as a string literal does. A failed ASSERT inside leaves
// the action, not the test that called it.
std::function<void(QWidget*)> Type(const char* Text) {
  return [Text](QWidget* W) {
    auto* e = qobject_cast<QLineEdit*>(W);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, Text);
    QTest::keyClick(e, Qt::Key_Return);
  };
}
void Click(QWidget* W) {
  auto* box = qobject_cast<QCheckBox*>(W);
  ASSERT_NE(box, nullptr);
  // Aims at the indicator near the left edge: a check box stretched across its row does not react
  // to a click in the empty space beyond its text.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}
std::function<void(QWidget*)> Pick(const char* Item) {
  return [Item](QWidget* W) {
    auto* c = qobject_cast<QComboBox*>(W);
    ASSERT_NE(c, nullptr);
    const int i = c->findText(Item);
    ASSERT_GE(i, 0) << Item;
    c->setCurrentIndex(i);
    // Setting the index from code does not emit activated, the signal Qt keeps for a choice made
    // by the user, so it is sent by hand.
    emit c->activated(i);
  };
}
// Opens the colour dialog through its button, finds it by object name under the button's window,
// and accepts it with the colour set.
std::function<void(QWidget*)> ChooseColor(QColor Color) {
  return [Color](QWidget* W) {
    auto* b = qobject_cast<QToolButton*>(W);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    auto* dialog = b->window()->findChild<QColorDialog*>("ColorDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());  // opened, not run: the test goes on while it shows
    dialog->setCurrentColor(Color);
    dialog->accept();
  };
}

TEST_F(ChartEditor, ControlsWriteTheirPropertiesAtTheirCommitPoint) {
  auto chart = [](TEditorFixture& f) -> TObject* { return &f.Chart; };
  // Colours read back as 0x00BBGGRR, the reverse of QColor's order: QColor(255, 255, 0) must
  // arrive as 0x00FFFF, and QColor(0, 128, 255) as 0xFF8000. The axis minimum case also checks
  // that a typed end stops being automatic.
  const TControlCase cases[] = {
      {"chart title", chart, "Title", Type("Vibration"), [](TEditorFixture& f) { return f.Chart.Title() == "Vibration"; }},
      {"legend", chart, "LegendVisible", Click, [](TEditorFixture& f) { return !f.Chart.LegendVisible(); }},
      {"bevel", chart, "BevelOuter", Pick("bvRaised"), [](TEditorFixture& f) { return f.Chart.BevelOuter() == bvRaised; }},
      {"colour", chart, "Color", ChooseColor(QColor(255, 255, 0)),
       [](TEditorFixture& f) { return f.Chart.Color() == 0x00FFFF; }},
      {"axis title in the chart's rows", chart, "LeftAxis.Title", Type("Level [dB]"),
       [](TEditorFixture& f) { return f.Chart.LeftAxis().Title() == "Level [dB]"; }},
      {"axis minimum", [](TEditorFixture& f) -> TObject* { return &f.Chart.LeftAxis(); }, "Minimum", Type("-40"),
       [](TEditorFixture& f) { return f.Chart.LeftAxis().Minimum() == -40 && !f.Chart.LeftAxis().AutomaticMinimum(); }},
      {"axis logarithmic", [](TEditorFixture& f) -> TObject* { return &f.Chart.BottomAxis(); }, "Logarithmic", Click,
       [](TEditorFixture& f) { return f.Chart.BottomAxis().Logarithmic(); }},
      {"series axis", [](TEditorFixture& f) -> TObject* { return f.Line; }, "HorizAxis", Pick("aTopAxis"),
       [](TEditorFixture& f) { return f.Line->HorizAxis() == aTopAxis; }},
      {"series colour", [](TEditorFixture& f) -> TObject* { return f.Line; }, "SeriesColor",
       ChooseColor(QColor(0, 128, 255)), [](TEditorFixture& f) { return f.Line->SeriesColor() == 0xFF8000; }},
      {"stem size", [](TEditorFixture& f) -> TObject* { return f.Marks; }, "PointerSize", Type("5"),
       [](TEditorFixture& f) { return f.Marks->PointerSize() == 5; }},
      {"mark series by name", [](TEditorFixture& f) -> TObject* { return f.Mark; }, "MarkSeries", Pick("Marks"),
       [](TEditorFixture& f) { return f.Mark->MarkSeries() == f.Marks; }},
      {"mark series none", [](TEditorFixture& f) -> TObject* { return f.Mark; }, "Series", Pick("(none)"),
       [](TEditorFixture& f) { return f.Mark->Series() == nullptr; }},
      {"scale mode", [](TEditorFixture& f) -> TObject* { return f.Scale; }, "AxisScaleMode", Pick("amPeakHold"),
       [](TEditorFixture& f) { return f.Scale->AxisScaleMode() == amPeakHold; }},
      {"scale margin", [](TEditorFixture& f) -> TObject* { return f.Scale; }, "UpperMargin", Type("15"),
       [](TEditorFixture& f) { return f.Scale->UpperMargin() == 15; }},
  };
  for (const TControlCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditorFixture f;
    f.Form->SelectObject(c.Part(f));
    // Without this check a case whose value was already in place would pass even if its control
    // wrote nothing.
    ASSERT_FALSE(c.Written(f));
    c.Work(f.Editor(c.Path));
    EXPECT_TRUE(c.Written(f));
  }
}

TEST_F(ChartEditor, TextIsWrittenOnEnterOrLeavingNotWhileTyping) {
  TEditorFixture f;
  f.Form->activateWindow();
  // Focus changes reach the widgets only in an active window, and the commit on leaving depends on
  // them. The 60000 ms is an upper limit; the wait ends as soon as its condition holds.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.Form.get(), 60000));
  auto* title = qobject_cast<QLineEdit*>(f.Editor("Title"));
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, "Half");
  EXPECT_EQ(f.Chart.Title(), "Spectrum of channel 1");
  f.Editor("LeftAxis.Title")->setFocus();  // leaving the box commits
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.Chart.Title() == "Half"; }, 60000)) << f.Chart.Title();
  // A dependent row shows what the setter did to it.
  auto* automatic = qobject_cast<QCheckBox*>(f.Editor("BottomAxis.AutomaticMaximum"));
  // The same widget is read before and after the edit below, so the panel has to refresh the box
  // in place; rebuilding its rows would leave this pointer dangling.
  ASSERT_TRUE(automatic->isChecked());
  Type("123")(f.Editor("BottomAxis.Maximum"));
  EXPECT_FALSE(automatic->isChecked());
}

TEST_F(ChartEditor, BadNumbersAreRefusedWithAMessageAndTheValueShownAgain) {
  TEditorFixture f;
  TMessages messages;
  // Set before the axis is selected, so the panel starts from -3 and a refused entry has a known
  // value to return to.
  f.Chart.LeftAxis().SetMinimum(-3);
  f.Form->SelectObject(&f.Chart.LeftAxis());
  struct TBad {
    const char* Path;
    const char* Text;
    const char* Message;
  };
  const TBad bad[] = {
      {"Minimum", "abc", "'abc' is not a valid floating point value"},
      {"Minimum", "1,5,", "'1,5,' is not a valid floating point value"},
  };
  for (const TBad& b : bad) {
    messages.Texts.clear();
    Type(b.Text)(f.Editor(b.Path));
    // Exactly one message for each refused entry: a commit that reported the same text twice would
    // fail here.
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0], b.Message);
    EXPECT_EQ(f.Chart.LeftAxis().Minimum(), -3);
    EXPECT_EQ(qobject_cast<QLineEdit*>(f.Editor(b.Path))->text(), "-3");
  }
  f.Form->SelectObject(f.Scale);
  messages.Texts.clear();
  Type("ten")(f.Editor("UpperMargin"));
  ASSERT_EQ(messages.Texts.size(), 1u);
  EXPECT_EQ(messages.Texts[0], "'ten' is not a valid integer value");
  // The fixture does not set this margin, so 0 is the value it had before the refused entry.
  EXPECT_EQ(f.Scale->UpperMargin(), 0);
}

// A stand-in for a tool's editor page: it records the object it finds in its Tag when shown.
class TTestPage : public QWidget {
public:
  // The window title is what the editor shows as the caption of the page's tab.
  TTestPage() { setWindowTitle("Axis scale page"); }
  quintptr SeenTag = 0;

protected:
  // Reads the property at the moment of showing, so the editor must have set Tag before the page
  // becomes visible. SeenTag stays 0 if the page is not shown.
  void showEvent(QShowEvent*) override { SeenTag = property("Tag").value<quintptr>(); }
};

TEST_F(ChartEditor, AClassesEditorPageIsFoundByNameAndGetsItsObject) {
  // The name is the class name of the part with Editor appended. It must be registered before the
  // part is chosen, because choosing it is what looks the page up.
  RegisterFormClass("TAxisScaleToolEditor", [] { return new TTestPage; });
  TEditorFixture f;
  f.Choose(f.Scale);
  // The property panel and the registered page.
  ASSERT_EQ(f.Form->Pages()->count(), 2);
  auto* page = dynamic_cast<TTestPage*>(f.Form->EditorPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(f.Form->Pages()->tabText(1), "Axis scale page");
  f.Form->Pages()->setCurrentIndex(1);
  // Tag holds the address as a TComponent pointer. The cast to that base comes first because a
  // base subobject can lie at another address than the whole object.
  EXPECT_EQ(page->SeenTag, reinterpret_cast<quintptr>(static_cast<TComponent*>(f.Scale)));
  // Another part has no page registered: only the property panel remains.
  f.Choose(f.Mark);
  EXPECT_EQ(f.Form->Pages()->count(), 1);
  EXPECT_EQ(f.Form->EditorPage(), nullptr);
  UnRegisterFormClass("TAxisScaleToolEditor");
}

// The registered pages of the series and tools themselves receive the part chosen in the list.
TEST_F(ChartEditor, TheRealPagesGetTheChosenPart) {
  RegisterEditorForms();
  TEditorFixture f;
  auto* grid = new TKalGridSeries(&f.Chart);
  grid->SetParentChart(&f.Chart);
  // The grid series joined the chart after the form was built, so the list is refreshed before the
  // series can be clicked.
  f.Form->RefreshTree();
  f.Choose(f.Scale);
  auto* scalePage = dynamic_cast<TChartEditorPage*>(f.Form->EditorPage());
  ASSERT_NE(scalePage, nullptr);
  EXPECT_EQ(scalePage->Edited(), f.Scale);
  f.Choose(grid);
  auto* gridPage = dynamic_cast<TSeriesEditorForm*>(f.Form->EditorPage());
  ASSERT_NE(gridPage, nullptr);
  EXPECT_EQ(gridPage->Tag(), grid);
  UnRegisterEditorForms();
}

TEST_F(ChartEditor, PartsFreedUnderTheEditorLeaveTheListAndAFreedChartClosesIt) {
  TEditorFixture f;
  f.Choose(f.Marks);
  // Deletes the selected part directly, without telling the editor. The list may catch up only
  // once events are processed, hence the wait below.
  delete f.Marks;
  f.Marks = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.Form->Tree()->findItems("Marks", Qt::MatchRecursive).empty(); }, 60000));
  // The selected part is gone, so the editor must have moved its selection to another one.
  EXPECT_NE(f.Form->Selected(), nullptr);
  f.Form->Panel()->RefreshValues();  // nothing left points at the freed series

  auto chart = std::make_unique<TChart>(nullptr);
  auto* form = new TChartEditorForm(chart.get());
  // The form has no owner here and frees itself on closing. The QPointer turns null when that
  // happens, so the test can watch for it without touching a deleted widget.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  QPointer<QWidget> alive(form);
  // The chart goes while its form is still open; nothing else in the test closes the form.
  chart.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 60000));
}

// The text pdftotext finds in a PDF file.
QString PdfText(const QString& File) {
  // Runs the external pdftotext program, with "-" sending the text to standard output. If it
  // cannot be started or takes longer than 20 seconds the result is empty, and the callers' label
  // checks fail.
  QProcess p;
  p.start("pdftotext", {File, "-"});
  if (!p.waitForFinished(20000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of every element of an SVG document, which must parse as XML.
QString SvgText(const QString& File) {
  // Joins the character data, with a line break after each run so that neighbouring texts do not
  // merge. A parse error ends the loop and its description is returned in place of the text, so a
  // failing label check prints the cause. A file that cannot be opened gives an empty string.
  QFile f(File);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&f);
  QString text;
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::Characters) text += xml.text().toString() + "\n";
  return xml.hasError() ? "XML error: " + xml.errorString() : text;
}

TEST_F(ChartEditor, ExportedAndPrintedChartsReadBackWithTitleAndAxisLabels) {
  TEditorFixture f;
  QTemporaryDir dir;
  struct TExport {
    const char* Answer;  // the name the user gives
    int Filter;          // the filter chosen (1 PNG, 2 SVG, 3 PDF)
    const char* Written;
  };
  // A name without an extension takes that of the chosen filter: "chart" with filter 2 becomes
  // chart.svg. An extension in the name wins over the filter: "plot.pdf" stays a PDF although
  // filter 1 stands for PNG.
  const TExport exports[] = {{"chart", 2, "chart.svg"}, {"plot.pdf", 1, "plot.pdf"}, {"picture", 1, "picture.png"}};
  for (const TExport& e : exports) {
    SCOPED_TRACE(e.Written);
    TFileDialogRequest asked;
    // Answers in place of the file dialog. The handler refers to locals of this pass, so the old
    // one is put back right after the click, which also means the request has to come during the
    // click itself.
    auto old = SetFileDialogHandler([&](const TFileDialogRequest& R) {
      asked = R;
      return TFileDialogAnswer{true, dir.filePath(e.Answer).toStdString(), e.Filter};
    });
    QTest::mouseClick(f.Form->ExportButton(), Qt::LeftButton);
    SetFileDialogHandler(old);
    EXPECT_TRUE(asked.Save);
    EXPECT_EQ(asked.FileName, "SpectrumChart1.png");
    const QString file = dir.filePath(e.Written);
    ASSERT_TRUE(QFile::exists(file));
    // A picture has no text to read back, so it only has to load as an image.
    if (file.endsWith(".png")) {
      EXPECT_FALSE(QImage(file).isNull());
      continue;
    }
    const QString text = file.endsWith(".svg") ? SvgText(file) : PdfText(file);
    for (const char* label : {"Spectrum of channel 1", "Amplitude [V]", "Frequency [Hz]"})
      EXPECT_TRUE(text.contains(label)) << label << " in\n" << text.toStdString();
  }

  // A file that cannot be made is reported, and the editor goes on.
  {
    TMessages messages;
    auto old = SetFileDialogHandler([&](const TFileDialogRequest&) {
      // The directory "missing" is not created in the temporary directory, so the file cannot be
      // made there.
      return TFileDialogAnswer{true, dir.filePath("missing/chart.png").toStdString(), 1};
    });
    QTest::mouseClick(f.Form->ExportButton(), Qt::LeftButton);
    SetFileDialogHandler(old);
    ASSERT_EQ(messages.Texts.size(), 1u);
    // True when the message starts with these words; what follows them is left open.
    EXPECT_EQ(messages.Texts[0].rfind("Cannot create file", 0), 0u) << messages.Texts[0];
    EXPECT_TRUE(f.Form->isVisible());
  }

  // Print opens a preview and returns at once; what it prints is the chart, read back from PDF.
  QTest::mouseClick(f.Form->PrintButton(), Qt::LeftButton);
  auto* preview = f.Form->findChild<QPrintPreviewDialog*>("PrintPreview");
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("printed.pdf"));
  // Stands in for the preview's own request: whatever the editor connected to this signal paints
  // onto the test's PDF printer, so the output can be read without a real printer.
  emit preview->paintRequested(&printer);
  preview->close();
  const QString printed = PdfText(dir.filePath("printed.pdf"));
  for (const char* label : {"Spectrum of channel 1", "Amplitude [V]", "Frequency [Hz]"})
    EXPECT_TRUE(printed.contains(label)) << label << " in\n" << printed.toStdString();
}

}  // namespace
}  // namespace kalvo::testing

// ---------------------------------------------------------------------------------------------
// On screen

namespace kalvo {
namespace {

class ScreensChartEditor : public test::FormsTest {};

// Pixels of Area within a few steps of Color.
int PixelsNear(const QImage& Image, const QRect& Area, QColor Color) {
  // Counts a pixel when its channel differences add up to less than 24. Against (224, 128, 32),
  // the pixel (230, 120, 38) differs by 6 + 8 + 6 = 20 and counts; 8 off in each channel gives 24
  // and does not. QRect's bottom and right are the last pixels inside, so both loops include them.
  int n = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) {
      const QColor c = Image.pixelColor(x, y);
      if (std::abs(c.red() - Color.red()) + std::abs(c.green() - Color.green()) + std::abs(c.blue() - Color.blue()) < 24) ++n;
    }
  return n;
}

TEST_F(ScreensChartEditor, ChartSeriesAndToolPages) {
  // Comes before the fixture, so the display requirement is dealt with before any window is
  // opened.
  KALVO_REQUIRE_DISPLAY();
  testing::TEditorFixture f;
  f.Line->SetSeriesColor(0x2080E0);  // orange (0x00BBGGRR)
  struct TShot {
    TObject* Part;
    const char* Name;
  };
  const TShot shots[] = {{&f.Chart, "chart_editor_chart"}, {f.Line, "chart_editor_series"}, {f.Mark, "chart_editor_tool"}};
  for (const TShot& s : shots) {
    SCOPED_TRACE(s.Name);
    f.Form->SelectObject(s.Part);
    const QImage img = test::GrabOnScreen(*f.Form, s.Name);
    // Compared with an empty list instead of testing for emptiness, so a failure prints the names
    // of the clipped widgets.
    EXPECT_EQ(test::ClippedWidgets(*f.Form), std::vector<std::string>{});
    // The list and the property rows are written.
    EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f.Form->Tree(), img)), 400);
    // Lower limits only: they show that something dark such as text was drawn, without fixing its
    // exact look.
    EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f.Form->Panel(), img)), 1500);
    EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f.Form->CloseButton(), img)), 10);
  }
  // The series' colour swatch shows the series colour.
  f.Form->SelectObject(f.Line);
  // The loop ended on the tool's page, so the series is selected again and a new image taken
  // before its swatch is measured.
  const QImage img = test::GrabOnScreen(*f.Form, "chart_editor_series");
  QWidget* swatch = f.Form->Panel()->Editor("SeriesColor");
  ASSERT_NE(swatch, nullptr);
  // 0x2080E0 is blue 0x20, green 0x80, red 0xE0, that is QColor(224, 128, 32). More than 150
  // matching pixels are required, so a stray line of that colour is not enough.
  EXPECT_GT(PixelsNear(img, test::AreaOf(*swatch, img), ToQColor(0x2080E0)), 150);
}

}  // namespace
}  // namespace kalvo
