// The dual-channel chart form's pages, charts, tool bars and actions as designed.
#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "analyzer/chartforms/ChartCommands.h"
#include "analyzer/chartforms/ChartHelpers.h"
#include "analyzer/chartforms/DualChChartsForm.h"
#include "analyzer/chartforms/SlotsToChartForm.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "visual/chart/editor/ChartEditor.h"

namespace kalvo {

namespace {

// The handlers pass the index of the chosen entry, not its text, to the chart helpers. The order
// in these lists therefore carries meaning: an entry inserted in the middle shifts all that follow
// it.
const QStringList LogRanges = {"30", "45", "60", "90", "120", "150", "200", "350"};
const QStringList PeakModes = {"Single peak", "Harmonics", "Sidebands", "Modes", "Free style"};
const QStringList MarksDisplays = {"Amplitude", "Phase", "Amplt&Phase"};
const QStringList ValueModes = {"Maximum", "Minimum", "Zero crossing", "Free style"};
// The index is cast directly to TComplexSignalPart, so the order must be that of the enumeration.
const QStringList ComplexParts = {"Real", "Imaginary", "Magnitude"};

// Amplitude types come first and phase types after them, because SpectrumTypeChosen splits the
// list by index. The page changes two labels only, never a position, so one handler serves all
// three spectrum charts.
QStringList SpectrumTypes(bool SignalSpectrumPage) {
  // The Signal/Spectrum page has always spelt two of them its own way.
  return {"Amplitude",
          "RMS",
          "Power",
          SignalSpectrumPage ? "Peak to Peak" : "Peak to peak",
          "Real cepstrum",
          "Phase",
          SignalSpectrumPage ? "Unwrapp phase" : "Unwrapped phase",
          "Delay [s]",
          "Delay [samples]"};
}

}  // namespace

void TDualChChartsForm::BuildChart(int Index, const char* Name, bool Spectrum) {
  TAnalysisChart* chart;
  // Made without a parent; BuildChartPanel later puts the chart into a splitter or a panel, which
  // then owns it.
  if (Spectrum) chart = new TSpectrumChart(nullptr);
  else chart = new TSignalChart(nullptr);
  chart->SetName(Name);
  chart->setObjectName(Name);
  chart->setMinimumHeight(80);
  chart->SetLegendVisible(false);
  chart->BottomAxis().SetTitle(Spectrum ? "Frequency [Hz]" : "Time [s]");
  if (!Spectrum) chart->BottomAxis().SetValueFormat("#,##0.###s");
  // The left axis is scaled by the axis scale tool (peak hold), so its ends are not automatic.
  chart->LeftAxis().SetAutomatic(false);
  if (Spectrum) DesignChartTools(chart, true, 20, 5, Index == 4);
  else DesignChartTools(chart, false, Index == 5 ? 5 : 10, Index == 5 ? 5 : 10, true);
  // The form and the chart state must hold the chart under the same index, as RefreshSlot uses one
  // number to read the flag from the state and to pick the chart.
  FCharts[static_cast<size_t>(Index)].Chart = chart;
  FChartHandling->SetChart(Index, chart);
}

void TDualChChartsForm::BuildActionSet(TActionSet& Set, bool Upper) {
  // The set acts on the chart of the view set up last and prints over the panel docked then.
  TActionSet* set = &Set;
  // The lambdas read the chart and the docked panel when a command runs, not now, so actions made
  // once follow every later SetupView. The editor's pointer is taken here, so FChartEditor must
  // already exist.
  Set.Actions = AddChartCommands(nullptr, [set] { return set->Chart; }, PairedChartCommandNames(Upper),
                                 FChartEditor.get(), [this] { return FDocked.data(); });
}

void TDualChChartsForm::AddSignalTools(int Index, bool Upper, const char* Letters) {
  TChartControls& c = FCharts[static_cast<size_t>(Index)];
  TActionSet& set = Upper ? FUpperSet : FLowerSet;
  QToolBar* bar = c.Bar;
  // The same action objects go into the tool bars of the upper charts on all three pages, and
  // likewise for the lower charts. Disabling or changing one therefore shows on every page.
  bar->addAction(Upper ? FSeriesSelectionU : FSeriesSelectionB);
  bar->addSeparator();
  for (QAction* a : {set.Actions.Copy, set.Actions.Save, set.Actions.Print, set.Actions.Edit, set.Actions.Reset})
    bar->addAction(a);
  bar->addSeparator();
  // Points into FCharts, a fixed array inside the form, so the address held by the handlers stays
  // valid as long as the form lives.
  TChartControls* cp = &c;
  c.Marking = AddToolAction(
      bar, {std::string("ActiveSignalMarkingAction") + Letters, "Mark values", "Enables value marking cursor", true},
      GlyphIcon(gCross), [this, cp] { ToggleMarking(*cp); });
  // Chart 5 is the signal chart of the Signal/Spectrum page, whose boxes have names of their own.
  // The other two are told apart by being upper or lower.
  const bool ss = Index == 5;
  c.MarkBox = NewToolBarBox(ss ? "ValueMarkingModeSSBox" : (Upper ? "ComboBoxTSU" : "ComboBoxTSB"), ValueModes,
                      "Value marking mode");
  bar->addWidget(c.MarkBox);
  c.ComplexBox = NewToolBarBox(ss ? "ComplexSignalSSBox" : (Upper ? "ComplexPartUCombo" : "ComplexPartBCombo"), ComplexParts,
                         "Complex signal display");
  c.ComplexEntry = bar->addWidget(c.ComplexBox);
}

void TDualChChartsForm::AddSpectrumTools(int Index, bool Upper, const char* Letters) {
  TChartControls& c = FCharts[static_cast<size_t>(Index)];
  TActionSet& set = Upper ? FUpperSet : FLowerSet;
  QToolBar* bar = c.Bar;
  const bool ss = Index == 4;
  const std::string suffix = Letters;
  bar->addAction(Upper ? FSeriesSelectionU : FSeriesSelectionB);
  bar->addSeparator();
  for (QAction* a : {set.Actions.Copy, set.Actions.Save, set.Actions.Print, set.Actions.Edit, set.Actions.Reset})
    bar->addAction(a);
  bar->addSeparator();
  TChartControls* cp = &c;
  c.Log = AddToolAction(bar, {"LogarithmicYAxisAction" + suffix, "Log", "Show amplitude in [dB]", true},
                        LetterIcon("dB"), [this, cp] { ToggleLog(*cp); });
  // For the letters FSU the name is "LogRangeFSUBox". The joined string is a temporary that lasts
  // until the end of this statement, which is enough for the call but not for a pointer kept
  // beyond it.
  c.LogRangeBox = NewToolBarBox(ss ? "LogRangeSSBox" : ("LogRange" + suffix + "Box").c_str(), LogRanges,
                          "Range of the logarithmic Y axis");
  bar->addWidget(c.LogRangeBox);
  c.Marking = AddToolAction(bar, {"ActiveSpectrumMarkingAction" + suffix, "Mark values", "Enables value marking cursor", true},
                            GlyphIcon(gCross), [this, cp] { ToggleMarking(*cp); });
  c.MarkBox = NewToolBarBox(ss ? "PeakMarkModeSSBox" : ("PeakMarkMode" + suffix + "Box").c_str(), PeakModes, "Peak marking mode");
  bar->addWidget(c.MarkBox);
  c.MarksDisplayBox = NewToolBarBox(ss ? "MarksDisplaySSBox" : ("MarksDisplay" + suffix + "Box").c_str(), MarksDisplays,
                              "Information displayed with marks");
  bar->addWidget(c.MarksDisplayBox);
  c.FilterPeak = AddToolAction(
      bar, {"FilterModeAction" + suffix, "Filter peak", "Filters the selected peak from the time signal.", true},
      GlyphIcon(gPeak), [this, cp] { FilterMode(*cp); });
  c.FilterPeaks = AddToolAction(bar, {"FilterMarkedPeaksAction" + suffix, "Filter peaks", "Filter all marked peaks."},
                                GlyphIcon(gPeaks), [cp] {
                                  // The tool is looked up at the moment of the click; without one
                                  // the action does nothing.
                                  if (TSpectrumMarkTool* t = FindSpectrumMarkTool(cp->Chart)) t->FilterMarkedPeaks();
                                });
  bar->addSeparator();
  // The measure actions of chart 4 carry no suffix: "MeasureFreqAction" there, but
  // "MeasureFreqActionFSU" for chart 2.
  const std::string measure = ss ? "" : suffix;
  c.MeasureFreq = AddToolAction(
      bar, {"MeasureFreqAction" + measure, "Measure frequency", "First peak marked will have frequency normalized to 1", true},
      LetterIcon("f=1"), [this, cp](bool Checked) { MeasureFrequency(*cp, Checked); });
  c.MeasureAmplt = AddToolAction(
      bar, {"MeasureAmpltAction" + measure, "Measure amplitude", "First peak marked will have amplitude set to 1", true},
      LetterIcon("A=1"), [this, cp](bool Checked) { MeasureAmplitude(*cp, Checked); });
  c.SpectrumTypeBox = NewToolBarBox(ss ? "SpectrumTypeSSBox" : ("SpectrumType" + suffix + "Box").c_str(), SpectrumTypes(ss),
                              "Defines spectrum type");
  bar->addWidget(c.SpectrumTypeBox);
  c.Report = AddToolAction(bar, {ss ? "ReportAction" : "ReportAction" + suffix, "Report", "Show the report of the marks", true},
                           GlyphIcon(gReport), [this, cp](bool Checked) { ShowReport(*cp, Checked); });
  c.Report->setVisible(false);
}

QWidget* TDualChChartsForm::BuildChartPanel(int Index, bool Upper, const char* PanelName, const char* Letters) {
  // The chart must already have been made by BuildChart, and the shared actions too, because the
  // tool bar is filled with them below.
  TChartControls& c = FCharts[static_cast<size_t>(Index)];
  auto* panel = new QWidget;
  panel->setObjectName(PanelName);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Has to be set before AddSpectrumTools or AddSignalTools is called, as both take the bar from
  // the chart's controls.
  c.Bar = new QToolBar(panel);
  c.Bar->setObjectName(QString(PanelName) + "ToolBar");
  c.Bar->setIconSize(QSize(18, 18));
  c.Bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  layout->addWidget(c.Bar);
  // The chart's own type decides here, not its index, so the tools always fit the chart that was
  // built.
  const bool spectrum = dynamic_cast<TSpectrumChart*>(c.Chart) != nullptr;
  if (spectrum) AddSpectrumTools(Index, Upper, Letters);
  else AddSignalTools(Index, Upper, Letters);
  if (spectrum) {
    // Beside a spectrum chart, a report panel with a memo, hidden until the report is asked for.
    auto* split = new QSplitter(Qt::Horizontal, panel);
    split->setObjectName(QString(PanelName) + "Splitter");
    split->addWidget(c.Chart);
    c.ReportPanel = new QWidget;
    c.ReportPanel->setObjectName(QString(PanelName) + "ReportPanel");
    auto* rl = new QVBoxLayout(c.ReportPanel);
    rl->setContentsMargins(0, 0, 0, 0);
    c.Memo = new QPlainTextEdit(c.ReportPanel);
    c.Memo->setObjectName(QString(PanelName) + "Memo");
    c.Memo->setReadOnly(true);
    rl->addWidget(c.Memo);
    split->addWidget(c.ReportPanel);
    // The chart, entry 0 of the splitter, takes the extra width when the panel grows.
    split->setStretchFactor(0, 1);
    // Hidden explicitly, so that showing the page panel does not bring it up with the other
    // children. ShowReport is what changes it.
    c.ReportPanel->hide();
    layout->addWidget(split, 1);
  } else {
    c.Chart->setParent(panel);
    // The stretch gives the chart all the height the tool bar leaves.
    layout->addWidget(c.Chart, 1);
  }
  return panel;
}

// Adding Top and Bottom to the layout makes them children of the new panel. Deleting a page panel
// thus frees its two charts with their tool bars, which the form's destructor relies on.
QWidget* TDualChChartsForm::BuildPagePanel(const char* Name, QWidget* Top, QWidget* Bottom) {
  auto* panel = new QWidget;
  panel->setObjectName(Name);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // Equal stretch: the lower chart panel takes half of the page's height.
  layout->addWidget(Top, 1);
  layout->addWidget(Bottom, 1);
  return panel;
}

// The steps build on each other: the editor comes before the action sets that take its pointer,
// and the charts and all shared actions come before the panels whose tool bars use them.
void TDualChChartsForm::BuildPages() {
  FPages = new QTabWidget;
  SetActionOwner(FPages);
  FPages->setObjectName("DualChChartsPages");
  FChartEditor = std::make_unique<TChartEditor>(nullptr);
  FChartEditor->SetTitle("Editing chart...");
  // These names also end up in the series names: slot 0 of chart 2 draws into
  // "LeftSpectrumChart_Slot0". The indices fix the pages, since page P shows charts 2P and 2P + 1.
  BuildChart(0, "LeftSignalChart", false);
  BuildChart(1, "RightSignalChart", false);
  BuildChart(2, "LeftSpectrumChart", true);
  BuildChart(3, "RightSpectrumChart", true);
  BuildChart(4, "SpectrumChart", true);
  BuildChart(5, "SignalChart", false);
  BuildActionSet(FUpperSet, true);
  BuildActionSet(FLowerSet, false);
  const char* seriesHint = "Select series to draw on the chart";
  // Made without a tool bar, because each of the two actions is added to three of them while the
  // panels are built.
  FSeriesSelectionU = AddToolAction(nullptr, {"SeriesSelectionActionU", "Series selection", seriesHint},
                                    GlyphIcon(gList), [this] { SeriesSelection(true); });
  FSeriesSelectionB = AddToolAction(nullptr, {"SeriesSelectionActionB", "Series selection", seriesHint},
                                    GlyphIcon(gList), [this] { SeriesSelection(false); });

  // C++ does not say which of the two chart panels is built first. That does no harm, as each
  // fills only its own entry of FCharts.
  FPagePanels[0] = BuildPagePanel("SignalPanel", BuildChartPanel(0, true, "LeftSignalPanel", "U"),
                                  BuildChartPanel(1, false, "RightSignalPanel", "B"));
  FPagePanels[1] = BuildPagePanel("SpectrumPanel", BuildChartPanel(2, true, "FSUPanel", "FSU"),
                                  BuildChartPanel(3, false, "FSBPanel", "FSB"));
  FPagePanels[2] = BuildPagePanel("SignalSpectrumPanel", BuildChartPanel(4, true, "SignalSpectrumPanelTop", "SS"),
                                  BuildChartPanel(5, false, "SignalSpectrumPanelBottom", "SSBottom"));
  const char* captions[] = {"Time signal", "Frequency spectrum", "Signal/Spectrum"};
  // ReturnPanelsToPages puts panel i back into the layout of tab i, so the tabs must be in the
  // order of FPagePanels and each page needs its own layout.
  for (int i = 0; i < 3; ++i) {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FPagePanels[static_cast<size_t>(i)]);
    FPages->addTab(page, captions[i]);
  }

  // The tool-bar handlers: each chart's boxes act on its own chart.
  for (int i = 0; i < DualChChartCount; ++i) {
    // The handlers copy these pointers, not the loop's variables, so each one keeps to its own
    // chart after the loop has moved on.
    TChartControls* c = &FCharts[static_cast<size_t>(i)];
    TChart* chart = c->Chart;
    if (auto* sc = dynamic_cast<TSignalChart*>(chart)) {
      BindChange(c->MarkBox, [c, chart] { SetSignalMarkMode(chart, c->MarkBox->currentIndex()); });
      BindChange(c->ComplexBox, [c, sc] {
        // The part is set first and the items are updated after it, so that they are redone with
        // the new choice.
        sc->SetComplexSignalPart(static_cast<TComplexSignalPart>(c->ComplexBox->currentIndex()));
        sc->UpdateItems();
      });
      // A signal chart has none of the boxes bound below; their pointers are null.
      continue;
    }
    auto* spectrum = static_cast<TSpectrumChart*>(chart);
    // The new span is followed by a reset of the peak scale, since the left axis is not automatic
    // and takes its ends from the scale tool.
    BindChange(c->LogRangeBox, [this, c, chart] {
      RunGuarded([&] {
        SetLogSpan(chart, c->LogRangeBox->currentIndex());
        PeakScaleReset(chart);
      });
    });
    BindChange(c->MarkBox, [c, chart] { SetPeakMarkMode(chart, c->MarkBox->currentIndex()); });
    BindChange(c->MarksDisplayBox, [c, chart] { SetSpectrumMarkType(chart, c->MarksDisplayBox->currentIndex()); });
    BindChange(c->SpectrumTypeBox, [this, c] { RunGuarded([&] { SpectrumTypeChosen(*c); }); });
    spectrum->OnAfterMarkPeak = [this, c](TObject*) { AfterMarkPeak(*c); };
  }

  // FPages is both the timer's parent and the context of the connection, so the timer and its
  // handler end when the destructor deletes FPages.
  FUpdateTimer = new QTimer(FPages);
  FUpdateTimer->setInterval(100);
  QObject::connect(FUpdateTimer, &QTimer::timeout, FPages, [this] {
    // Ten times a second the actions catch up with changes made in the charts themselves. Nothing
    // is done while no panel is docked or while the docked one, or a widget around it, is hidden.
    if (FDocked && FDocked->isVisible()) UpdateActions();
  });
  FUpdateTimer->start();
}

}  // namespace kalvo
