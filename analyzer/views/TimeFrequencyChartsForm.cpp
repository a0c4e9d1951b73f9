/*
 * Presents one spectrogram in four exchangeable views: a waterfall of slices, a colour grid, a
 * grid with analysis charts, and a grid with a 3D surface. Build creates the pages, charts and
 * shared actions once; SetupView then docks the panel of the requested mode, and the three grid
 * views take turns with a single grid series, FSeries1, which moves from chart to chart.
 * ShowSpectrograms picks the spectrogram of the selected slot and RefreshCharts redraws through
 * the table in ViewOf. Colour and resampling commands look up the grid in a chart at the moment
 * they run, because a restored chart can replace its series. A timer and SetupView copy the state
 * of the spectrogram and palette back into the toolbar checks.
 */
#include "analyzer/views/TimeFrequencyChartsForm.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "analyzer/chartforms/ChartHelpers.h"
#include "analyzer/slots/Slots.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "signal/analysis/TimeFrequency.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/actions/ChartActions.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/ColorLineTool.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/surface/SurfacePlot3D.h"

namespace kalvo {

// NewPaletteMenu casts an entry's position to TGridPalette, so the order here has to follow that
// enum, and the loop there has to run to the same length.
const char* const GridPaletteNames[4] = {"Grayscale", "White - Blue", "Fire", "Rainbow"};

// Resets the rainbow settings before the choice is applied, so that a palette picked after
// gpRainbow starts without its two rainbow flags.
void ApplyGridPalette(TColorPalette& Palette, TGridPalette Choice) {
  Palette.Rainbow()->Reset();
  switch (Choice) {
    case gpGrayscale:
      Palette.SetMidColor(clNone);
      Palette.SetUseMidColor(false);
      Palette.SetBottomColor(clWhite);
      Palette.SetTopColor(clBlack);
      break;
    case gpWhiteBlue:
      Palette.SetMidColor(clNone);
      Palette.SetUseMidColor(false);
      Palette.SetBottomColor(clWhite);
      Palette.SetTopColor(clBlue);
      break;
    case gpFire:
      // Colours are written blue, green, red from the high byte down: 0x00FFFF is blue 0, green
      // 255, red 255.
      Palette.SetMidColor(0x00FFFF);  // yellow
      Palette.SetBottomColor(clBlue);
      Palette.SetTopColor(clRed);
      break;
    // Sets no bottom, mid or top colour of its own; it only turns on the rainbow for both halves
    // of the scale and the use of the mid colour.
    case gpRainbow:
      Palette.Rainbow()->SetBottomToMid(true);
      Palette.Rainbow()->SetMidToTop(true);
      Palette.SetUseMidColor(true);
      break;
  }
}

namespace {

// The position of an item is the mode: ShowPixelResampleMode and SetPixelResampleMode treat the
// box index as prDefault, prAverage or prPeak, so reordering the items changes what they select.
const QStringList PixelResampleItems = {"Default", "Average", "Peak"};

/// Owner of the form's series and tools: forgets the grid series the form refers to when they
/// are freed elsewhere (a chart restored from the settings file frees its series).
class TFormComponents : public TComponent {
public:
  // OnFree gets every component reported as removed, not only grid series. It should do no more
  // than compare the pointer, since the component may already be partly destroyed.
  explicit TFormComponents(std::function<void(TComponent*)> OnFree)
      : TComponent(nullptr), FOnFree(std::move(OnFree)) {}

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FOnFree) FOnFree(AComponent);
  }

private:
  std::function<void(TComponent*)> FOnFree;
};

/// Runs a routine after each paint of the widget it watches (queued: the paint only draws).
class TAfterPaint : public QObject {
public:
  // Parent is also the lifetime of the filter: when the watched widget is deleted the filter goes
  // with it, and Qt drops a call still queued for it.
  TAfterPaint(QObject* Parent, std::function<void()> Routine) : QObject(Parent), FRoutine(std::move(Routine)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // A filter sees the event before the widget does, so running the routine here would precede
    // the drawing. Queuing puts it after, and FQueued folds several paints that arrive before the
    // queue is served into one run.
    if (Event->type() == QEvent::Paint && !FQueued) {
      FQueued = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            // Cleared before the routine runs, so a paint that the routine itself brings about can
            // queue another run instead of being lost.
            FQueued = false;
            RunGuarded(FRoutine);
          },
          Qt::QueuedConnection);
    }
    // Passes the event on, so the watched widget still paints itself.
    return QObject::eventFilter(Watched, Event);
  }

private:
  std::function<void()> FRoutine;
  bool FQueued = false;
};

// Sets the name twice, once for the component and once for the Qt object. The chart has no parent
// yet; a layout that takes it later gives it one.
TChart* MakeChart(const char* Name, const char* Title) {
  auto* chart = new TChart(nullptr);
  chart->SetName(Name);
  chart->setObjectName(Name);
  chart->SetTitle(Title);
  chart->SetLegendVisible(false);
  chart->setMinimumHeight(60);
  return chart;
}

QToolBar* MakeBar(const char* Name, QWidget* Parent) {
  auto* bar = new QToolBar(Parent);
  bar->setObjectName(Name);
  bar->setIconSize(QSize(18, 18));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return bar;
}

// The layout must stay a QVBoxLayout: the page builders cast the result of layout() back to that
// type without a check.
QWidget* MakePanel(const char* Name) {
  auto* panel = new QWidget;
  panel->setObjectName(Name);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return panel;
}

}  // namespace

// The callback clears the form's two series pointers when their series are freed, so later null
// checks on them hold. The 6 given to the chart handling matches the indices 0 to 5 filled at the
// end of Build.
TSpectrogramChartsForm::TSpectrogramChartsForm()
    : TChartForm("TSpectrogramChartsForm"),
      FComponents(std::make_unique<TFormComponents>([this](TComponent* C) {
        if (C == FSeries1) FSeries1 = nullptr;
        if (C == FGridSeries) FGridSeries = nullptr;
      })),
      FChartHandling(std::make_unique<TChartHandling>(6)),
      FTraceList(std::make_unique<TTraceList>()) {
  Build();
}

// The editor goes first because it may still be set to one of the charts. The panels are deleted
// one by one since a docked panel is no longer a child of its tab; one that has already been
// destroyed reads as null here, and deleting null does nothing.
TSpectrogramChartsForm::~TSpectrogramChartsForm() {
  FChartEditor.reset();
  // The charts go before the series and tools they list.
  delete FWaterfallPanel.data();
  delete FPeriodogramPanel.data();
  delete FPeriodogramPanel2.data();
  delete FSurfacePanel.data();
  delete FPageControl;
  // Reset in the body rather than left to member destruction: freeing the series calls back into
  // the form and writes FSeries1 and FGridSeries, which must still exist then.
  FComponents.reset();
}

// The docked panel while there is one, otherwise the base class's panel, as before the first
// SetupView.
QWidget* TSpectrogramChartsForm::Panel() const { return FDockedPanel ? FDockedPanel.data() : TChartForm::Panel(); }

std::string TSpectrogramChartsForm::Caption() const { return ViewModeName(FDisplayType); }

// ---- Building ----

void TSpectrogramChartsForm::Build() {
  FPageControl = new QTabWidget;
  FPageControl->setObjectName("PageControl");
  SetActionOwner(FPageControl);
  FChartEditor = std::make_unique<TChartEditor>(nullptr);
  FChartEditor->SetTitle("Editing chart...");
  // Makes one empty page with a margin-free layout. SetupView later uses that same layout to bring
  // a panel home.
  auto page = [this](QWidget*& Tab, const char* Name, const char* Caption) {
    Tab = new QWidget;
    Tab->setObjectName(Name);
    auto* l = new QVBoxLayout(Tab);
    l->setContentsMargins(0, 0, 0, 0);
    FPageControl->addTab(Tab, Caption);
  };
  page(FWaterfallTab, "WaterfallTab", "Waterfall");
  page(FPeriodogramTab, "PeriodogramTab", "Spectrogram");
  page(FPeriodogramExtTab, "PeriodogramExtTab", "Spectrogram analysis");
  page(FSurfaceTab, "SurfaceTab", "Surface");

  // The chart actions of every view: Copy, Save and Print act on the active chart; Edit, the
  // peak scale reset, Swap colors and Sharp contrast on the chart SetupView binds them to.
  FCopyAction = AddToolAction(nullptr, {"ChartActionCopy", "Copy", "Copy chart to clipboard"}, GlyphIcon(gCopy),
                              [this] { CopyChartCommand(GetActiveChart()); });
  FSaveAction = AddToolAction(nullptr, {"ChartActionSave", "Save", "Save chart as image"}, GlyphIcon(gSave),
                              [this] { SaveChartCommand(GetActiveChart()); });
  FPrintAction = AddToolAction(nullptr, {"ChartActionPrint", "Print", "Print chart"}, GlyphIcon(gPrint),
                               [this] { PrintChartCommand(GetActiveChart(), FDockedPanel); });
  // Gives a chart action its name, icon and Qt parent and registers it. It is a template so that
  // the concrete type comes back and FEditAction and the others can be assigned without a cast.
  auto kal = [this]<class T>(T* A, const char* Name, const QIcon& Icon) {
    A->setObjectName(Name);
    A->setIcon(Icon);
    A->setParent(FPageControl);
    KeepAction(A);
    return A;
  };
  FEditAction = kal(new TChartActionEditor(FComponents.get()), "ChartActionEdit", GlyphIcon(gEdit));
  FEditAction->SetChartEditor(FChartEditor.get());
  FPeakScaleAction =
      kal(new TSpectrogramPeakScaleAction(FComponents.get()), "SpectrogramPeakScaleAction", GlyphIcon(gReset));
  FSwapColorsAction = kal(new TSwapColorsAction(FComponents.get()), "SwapColorsAction", LetterIcon("⇅"));
  FSharpContrastAction = kal(new TSharpContrastAction(FComponents.get()), "SharpContrastAction", LetterIcon("◐"));

  // The order matters: the pages put the actions made above on their bars, the series set up below
  // reads FColorBalanceBar from the spectrogram page, and its first chart, FPeriodogramChart2,
  // comes from BuildExtCharts.
  BuildWaterfallPage();
  BuildPeriodogramPage();
  BuildExtCharts();

  // The spectrogram grid series, shown in the grid of view 6 until a view takes it.
  FSeries1 = new TKalGridSeries(FComponents.get());
  FSeries1->SetName("Series1");
  TColorPalette& p = *FSeries1->ColorPalette();
  p.SetBottomColor(clWhite);
  p.SetTopColor(clBlue);
  p.SetPaletteSteps(1000);
  p.SetPaletteStyle(palRange);
  // Applies the bar's starting value by hand, -62 / 100 = -0.62, because the bar's handler was not
  // yet connected when that value was set.
  p.SetColorBalance(FColorBalanceBar->value() / 100.0f);
  FSeries1->SetShowInLegend(false);
  FSeries1->SetParentChart(FPeriodogramChart2);

  BuildAnalysisView();
  BuildSurfaceView();

  // Comes after all the builders because each chart must exist by now. The indices have to stay
  // below the size given in the constructor.
  FChartHandling->SetChart(0, FPeriodogramChart);
  FChartHandling->SetChart(1, FColorScaleChart1);
  FChartHandling->SetChart(2, FPeriodogramChart2);
  FChartHandling->SetChart(3, FSpectrumChart);
  FChartHandling->SetChart(4, FSignalChart);
  FChartHandling->SetChart(5, FPeriodogramChart3);

  FUpdateTimer = new QTimer(FPageControl);
  FUpdateTimer->setInterval(TChartActionList::kUpdateInterval);
  // Skips the work while no panel is docked or the docked one is hidden. SetupView refreshes the
  // actions itself, so a newly shown view does not wait for the next tick.
  QObject::connect(FUpdateTimer, &QTimer::timeout, FPageControl, [this] {
    if (FDockedPanel && FDockedPanel->isVisible()) UpdateActions();
  });
  FUpdateTimer->start();
}

// Builds the waterfall chart and its two bars. The slices themselves are not made here:
// AddWaterfallSlice creates them when there is a spectrogram to show.
void TSpectrogramChartsForm::BuildWaterfallPage() {
  FWaterfallPanel = MakePanel("WaterfallPanel");
  FWaterfallChart = MakeChart("WaterfallChart", "Waterfall");
  FWaterfallChart->SetView3D(true);
  FWaterfallChart->SetDepthPercent(FWaterfallDepth);
  FWaterfallChart->SetDepthTitle("Time [s]");
  FWaterfallChart->BottomAxis().SetTitle("Frequency [Hz]");
  FWaterfallChart->LeftAxis().SetTitle("Amplitude");
  // The axis does not scale itself, since FWaterfallScaleTool is bound to it below and holds the
  // peak range; the reset action on the bar clears that hold.
  FWaterfallChart->LeftAxis().SetAutomatic(false);
  FWaterfallScaleTool = new TAxisScaleTool(FComponents.get());
  FWaterfallScaleTool->SetName("WaterfallScaleTool");
  FWaterfallScaleTool->SetAxis(&FWaterfallChart->LeftAxis());
  FWaterfallScaleTool->SetAxisScaleMode(amPeakHold);
  FWaterfallScaleTool->SetDataIsSpectrum(true);
  FWaterfallScaleTool->SetUpperMargin(0);
  FWaterfallScaleTool->SetLowerMargin(0);
  FWaterfallChart->AddTool(FWaterfallScaleTool);

  FWaterfallToolBar = MakeBar("WaterfallToolBar", FWaterfallPanel);
  QToolBar* bar = FWaterfallToolBar;
  AddChartActions(bar);
  AddToolAction(bar, {"WaterfallPeakScaleResetAction", "Reset peak scale", "Reset left axis, if auto peak scaled."},
                GlyphIcon(gReset), [this] { ResetPeakScaleCommand(FWaterfallChart); });
  bar->addSeparator();
  bar->addWidget(new QLabel(" Slices: "));
  FSlicesCountEdit = new TKalFloatEdit;
  FSlicesCountEdit->SetName("SlicesCountEdit");
  FSlicesCountEdit->setToolTip("Defines maximum number of slices in the waterfall chart.");
  FSlicesCountEdit->SetIntegerIncrement(true);
  FSlicesCountEdit->SetReFormat("0");
  // The limits are the same as in the clamp of SlicesCountEditChange; change both together.
  FSlicesCountEdit->SetMinValue("2");
  FSlicesCountEdit->SetMaxValue(std::to_string(MaxSlices));
  FSlicesCountEdit->SetIncrement("1");
  FSlicesCountEdit->SetIntPosition(FSliceCount);
  FSlicesCountEdit->setMaximumWidth(70);
  bar->addWidget(FSlicesCountEdit);
  // Bound after the starting count is set, so that filling the box does not run the handler.
  BindChange(FSlicesCountEdit, [this] { RunGuarded([&] { SlicesCountEditChange(); }); });

  // The commander bar of the waterfall's look: depth on or off, deeper or shallower.
  FWaterfallCommander = MakeBar("WaterfallCommander", FWaterfallPanel);
  QAction* view3D =
      AddToolAction(FWaterfallCommander, {"WaterfallView3DAction", "3D", "Slices one behind another", true},
                    LetterIcon("3D"), [this](bool On) {
                      // Switching 3D off only flattens the drawing to depth 0. FWaterfallDepth
                      // keeps the chosen value, so switching it on again restores the same depth.
                      FWaterfallChart->SetDepthPercent(On ? FWaterfallDepth : 0);
                      FWaterfallDeeperAction->setEnabled(On);
                      FWaterfallShallowerAction->setEnabled(On);
                    });
  view3D->setChecked(true);
  auto depth = [this](const TToolActionSpec& Spec, const char* Icon, int Step) {
    return AddToolAction(FWaterfallCommander, Spec, LetterIcon(Icon), [this, Step] {
      // Keeps the depth between 5 and 45: at 45 a further +5 gives 50 and is cut back to 45, and
      // at 5 a further -5 stays at 5. A flat chart is therefore reached only through the 3D
      // button.
      FWaterfallDepth = std::clamp(FWaterfallDepth + Step, 5, 45);
      FWaterfallChart->SetDepthPercent(FWaterfallDepth);
    });
  };
  FWaterfallDeeperAction = depth({"WaterfallDeeperAction", "Deeper", "More depth between the slices"}, "+", 5);
  FWaterfallShallowerAction =
      depth({"WaterfallShallowerAction", "Shallower", "Less depth between the slices"}, "-", -5);

  auto* layout = static_cast<QVBoxLayout*>(FWaterfallPanel->layout());
  auto* bars = new QHBoxLayout;
  bars->setSpacing(0);
  bars->addWidget(bar);
  bars->addWidget(FWaterfallCommander);
  bars->addStretch(1);
  layout->addLayout(bars);
  // The stretch of 1 gives the chart all the height the bars leave over.
  layout->addWidget(FWaterfallChart, 1);
  FWaterfallTab->layout()->addWidget(FWaterfallPanel);
}

// Puts the same action objects on each bar, not copies, so binding or disabling one shows on every
// bar that carries it. The cast gives the list a single element type.
void TSpectrogramChartsForm::AddChartActions(QToolBar* Bar) {
  for (QAction* a : {FCopyAction, FSaveAction, FPrintAction, static_cast<QAction*>(FEditAction)}) Bar->addAction(a);
}

// Builds a palette button for a view's bar. The items act on the grid of the active chart rather
// than on a fixed one, so each menu made here can share the same handler.
QAction* TSpectrogramChartsForm::NewPaletteMenu(const std::string& Name) {
  auto* menu = new QMenu(FPageControl);
  menu->setObjectName(QString::fromStdString(Name + "Menu"));
  for (int i = 0; i < 4; ++i) {
    QAction* item = menu->addAction(GridPaletteNames[i]);
    // The index is captured by value; a reference would dangle once the loop has ended.
    QObject::connect(item, &QAction::triggered, FPageControl,
                     [this, i] { RunGuarded([&] { PaletteItemClick(static_cast<TGridPalette>(i)); }); });
  }
  QAction* a = AddToolAction(nullptr, {Name, "Color palette", "Color palette"}, LetterIcon("▤"),
                             [menu] { menu->popup(QCursor::pos()); });
  a->setMenu(menu);
  return a;
}

// Builds the spectrogram page: the grid chart, the colour scale below it and the toolbar. The grid
// chart starts without a series; SetupSpectrogramView moves FSeries1 into it.
void TSpectrogramChartsForm::BuildPeriodogramPage() {
  FPeriodogramPanel = MakePanel("PeriodogramPanel");
  FPeriodogramChart = MakeChart("PeriodogramChart", "Spectrogram");
  FPeriodogramChart->BottomAxis().SetTitle("Time [s]");
  FPeriodogramChart->LeftAxis().SetTitle("Frequency [Hz]");
  FColorScaleChart1 = MakeChart("ColorScaleChart1", "");
  FColorScaleChart1->BottomAxis().SetTitle("Color Scale");
  FColorScaleChart1->LeftAxis().SetVisible(false);
  // The scale is a legend drawn as a chart, so zooming and panning are off and its height is fixed
  // by equal minimum and maximum.
  FColorScaleChart1->SetAllowZoom(false);
  FColorScaleChart1->SetAllowPanning(false);
  FColorScaleChart1->setMinimumHeight(80);
  FColorScaleChart1->setMaximumHeight(80);
  // This series draws only the colour bar. It stays in the scale chart, whereas FSeries1 travels
  // between the views.
  FGridSeries = new TKalGridSeries(FComponents.get());
  FGridSeries->SetName("GridSeries");
  FGridSeries->SetShowInLegend(false);
  FGridSeries->SetParentChart(FColorScaleChart1);
  // The colour bar follows the grid each time the grid has been drawn (after its paint, which
  // only draws).
  FPeriodogramChart->installEventFilter(new TAfterPaint(FPeriodogramChart, [this] { PeriodogramChartAfterDraw(); }));

  FPeriodogramToolBar = MakeBar("PeriodogramToolBar", FPeriodogramPanel);
  QToolBar* bar = FPeriodogramToolBar;
  AddChartActions(bar);
  FAutoPeakScaleAction =
      AddToolAction(bar,
                    {"AutoPeakScaleAction", "Auto peak scale", "Holds the widest colour range seen (peak hold).", true},
                    GlyphIcon(gPeak), [this] { AutoPeakScaleActionExecute(); });
  bar->addAction(FPeakScaleAction);
  FLogSpectrogramAction = AddToolAction(bar, {"LogSpectrogramAction", "Log", "Show amplitude in [dB]", true},
                                        LetterIcon("dB"), [this] { LogSpectrogramActionExecute(); });
  bar->addAction(FSharpContrastAction);
  FPixelResampleBox = NewToolBarBox("PixelResampleBox", PixelResampleItems, "Reduction of the grid to the screen's pixels");
  BindChange(FPixelResampleBox, [this] { RunGuarded([&] { PixelResampleBoxChange(); }); });
  bar->addWidget(FPixelResampleBox);
  bar->addAction(NewPaletteMenu("ColorPaletteAction"));
  bar->addAction(FSwapColorsAction);
  FColorBalanceBar = new QScrollBar(Qt::Horizontal);
  FColorBalanceBar->setObjectName("ColorBalanceBar");
  FColorBalanceBar->setRange(-100, 100);
  // Set before the signal is connected, so the handler does not run during building. The tooltip
  // is therefore written by hand and has to name the same value.
  FColorBalanceBar->setValue(-62);
  FColorBalanceBar->setToolTip("Color balance = -62%");
  FColorBalanceBar->setMinimumWidth(120);
  FColorBalanceBar->setMaximumWidth(160);
  QObject::connect(FColorBalanceBar, &QScrollBar::valueChanged, FPageControl,
                   [this] { RunGuarded([&] { ColorBalanceBarScroll(); }); });
  bar->addWidget(FColorBalanceBar);

  // The colour bar's pop-up menu: Copy, Save and Edit of the bar, Print of the active chart.
  FColorScaleChart1->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* popup = new QMenu(FColorScaleChart1);
  popup->setObjectName("ColorScalePopupMenu");
  QObject::connect(popup->addAction("Copy"), &QAction::triggered, FPageControl,
                   [this] { RunGuarded([&] { CopyChartCommand(FColorScaleChart1); }); });
  QObject::connect(popup->addAction("Save"), &QAction::triggered, FPageControl,
                   [this] { RunGuarded([&] { SaveChartCommand(FColorScaleChart1); }); });
  QObject::connect(popup->addAction("Edit"), &QAction::triggered, FPageControl, [this] {
    RunGuarded([&] {
      // The editor is shared by the whole form, so it is pointed at the colour bar just before it
      // opens.
      FChartEditor->SetChart(FColorScaleChart1);
      FChartEditor->Execute();
    });
  });
  QObject::connect(popup->addAction("Print"), &QAction::triggered, FPageControl,
                   [this] { RunGuarded([&] { PrintChartCommand(GetActiveChart(), FDockedPanel); }); });
  QObject::connect(FColorScaleChart1, &QWidget::customContextMenuRequested, FPageControl,
                   [this, popup](const QPoint& P) { popup->popup(FColorScaleChart1->mapToGlobal(P)); });

  auto* layout = static_cast<QVBoxLayout*>(FPeriodogramPanel->layout());
  layout->addWidget(bar);
  layout->addWidget(FPeriodogramChart, 1);
  layout->addWidget(FColorScaleChart1);
  FPeriodogramTab->layout()->addWidget(FPeriodogramPanel);
}

// Creates the charts and widgets of the analysis and surface views and leaves both panels empty.
// Build calls BuildAnalysisView and BuildSurfaceView only after FSeries1 exists.
void TSpectrogramChartsForm::BuildExtCharts() {
  FPeriodogramPanel2 = MakePanel("PeriodogramPanel2");
  FPeriodogramChart2 = MakeChart("PeriodogramChart2", "Spectrogram");
  FPeriodogramChart2->LeftAxis().SetTitle("Frequency [Hz]");
  FSpectrumChart = new TSpectrumChart(nullptr);
  FSpectrumChart->SetName("SpectrumChart");
  FSpectrumChart->setObjectName("SpectrumChart");
  FSpectrumChart->SetTitle("Frequency spectrum");
  FSpectrumChart->SetLegendVisible(false);
  FSignalChart = new TSignalChart(nullptr);
  FSignalChart->SetName("SignalChart");
  FSignalChart->setObjectName("SignalChart");
  FSignalChart->BottomAxis().SetTitle("Time [s]");
  FSignalChart->LeftAxis().SetTitle("Amplitude");
  FSignalChart->SetLegendVisible(false);
  FTraceListBox = new QListWidget;
  FTraceListBox->setObjectName("TraceListBox");
  FSlices = std::make_unique<TSpectrogramSlices>();
  FPeriodogramExtTab->layout()->addWidget(FPeriodogramPanel2);

  FSurfacePanel = MakePanel("SurfacePanel");
  FPlot3D = new TPlot3D(nullptr);
  FPlot3D->SetName("Plot3D");
  FPlot3D->setObjectName("Plot3D");
  FPeriodogramChart3 = MakeChart("PeriodogramChart3", "Spectrogram");
  FPeriodogramChart3->LeftAxis().SetTitle("Frequency [Hz]");
  FSurfaceTab->layout()->addWidget(FSurfacePanel);
}

// ---- Host binding ----

int TSpectrogramChartsForm::GetSelectedSlotIndex() const { return SlotList() ? SlotList()->SelectedIndex() : -1; }

// One row per display mode. The entries are pointers to members, not to objects, so a single
// static table serves every instance of the form.
struct TSpectrogramChartsForm::TSpectrogramView {
  TViewMode Mode;
  TChart* TSpectrogramChartsForm::*Chart;
  QPointer<QWidget> TSpectrogramChartsForm::*Panel;
  void (TSpectrogramChartsForm::*Setup)(TViewHost&);
  void (TSpectrogramChartsForm::*Refresh)();
};

// Returns null for a mode that is not in the table. GetActiveChart turns that into an error, while
// RefreshCharts simply does nothing. A new view needs a row here to be found at all.
const TSpectrogramChartsForm::TSpectrogramView* TSpectrogramChartsForm::ViewOf(TViewMode Mode) {
  using F = TSpectrogramChartsForm;
  static const TSpectrogramView views[] = {
      {vmWaterfall, &F::FWaterfallChart, &F::FWaterfallPanel, &F::SetupWaterfallView, &F::AddWaterfallSlice},
      {vmSpectrogram, &F::FPeriodogramChart, &F::FPeriodogramPanel, &F::SetupSpectrogramView, &F::RefreshGrid},
      {vmSpectrogramAnalysis, &F::FPeriodogramChart2, &F::FPeriodogramPanel2, &F::SetupAnalysisView,
       &F::RefreshAnalysis},
      {vmSpectrogramSurface, &F::FPeriodogramChart3, &F::FSurfacePanel, &F::SetupSurfaceView, &F::RefreshSurface},
  };
  for (const TSpectrogramView& v : views)
    if (v.Mode == Mode) return &v;
  return nullptr;
}

// Raises an error instead of returning null, so callers may use the result without a check.
TChart* TSpectrogramChartsForm::GetActiveChart() const {
  const TSpectrogramView* v = ViewOf(FDisplayType);
  if (!v) RaiseKalvoError("Display type not supported!");
  return this->*(v->Chart);
}

// Takes the first grid series in the chart's order. A null chart or a chart without a grid gives
// null, which the callers accept as nothing to do.
TKalGridSeries* TSpectrogramChartsForm::GetGridSeries(TChart* Chart) {
  if (!Chart) return nullptr;
  for (int i = 0; i < Chart->SeriesCount(); ++i)
    if (auto* g = dynamic_cast<TKalGridSeries*>(Chart->Series(i))) return g;
  return nullptr;
}

// Searches the charts instead of trusting FSeries1, which may have been freed when a chart was
// restored. The first hit wins, with the analysis chart ahead of the surface chart and the
// spectrogram chart last.
TKalGridSeries* TSpectrogramChartsForm::FindSpectrogramGridSeries() const {
  for (TChart* c : {FPeriodogramChart2, FPeriodogramChart3, FPeriodogramChart})
    if (TKalGridSeries* g = GetGridSeries(c)) return g;
  return nullptr;
}

TKalGridSeries* TSpectrogramChartsForm::FindColorBarSeries() const { return GetGridSeries(FColorScaleChart1); }

// Returns both axes to automatic even if the series is already in this chart, so limits left over
// from a zoom do not hide the new data. A missing series is tolerated.
void TSpectrogramChartsForm::MoveGridSeriesTo(TChart* Chart) {
  Chart->LeftAxis().SetAutomatic(true);
  Chart->BottomAxis().SetAutomatic(true);
  if (FSeries1 && FSeries1->ParentChart() != Chart) FSeries1->SetParentChart(Chart);
}

// Points the shared actions at the chart of the new view. The waterfall has no grid, so the three
// grid actions are unbound there. Call it after the grid series has moved, because the sharp
// contrast check is read from the grid found in the chart.
void TSpectrogramChartsForm::BindActions(TChart* EditChart) {
  FEditAction->SetChart(EditChart);
  const bool grid = EditChart != FWaterfallChart;
  for (TChartAction* a :
       std::initializer_list<TChartAction*>{FPeakScaleAction, FSwapColorsAction, FSharpContrastAction})
    a->SetChart(grid ? EditChart : nullptr);
  // Sharp contrast shows the bound grid's state.
  if (TKalGridSeries* g = GetGridSeries(EditChart))
    FSharpContrastAction->SetChecked(g->ColorPalette()->SharpContrast());
}

// Switches the form to another view: finds the series again, brings all the panels home, then
// docks the one for Mode and lets its setup routine bind the grid and actions.
void TSpectrogramChartsForm::SetupView(TViewMode Mode, TViewHost& Host) {
  FSeries1 = FindSpectrogramGridSeries();
  // Reached only when none of the three charts holds a grid. The new series belongs to no chart
  // until the view's setup moves it.
  if (!FSeries1) {
    FSeries1 = new TKalGridSeries(FComponents.get());
    FSeries1->SetShowInLegend(false);
  }
  // May be null, in which case the colour bar is no longer updated; PeriodogramChartAfterDraw
  // checks for it.
  FGridSeries = FindColorBarSeries();
  FDisplayType = Mode;
  SetViewMode(Mode);
  if (SlotList()) FChartHandling->SetSlotCount(SlotList()->Count());
  // Every panel back on its page.
  const std::pair<QWidget*, QWidget*> pages[] = {{FWaterfallPanel, FWaterfallTab},
                                                 {FPeriodogramPanel, FPeriodogramTab},
                                                 {FPeriodogramPanel2, FPeriodogramExtTab},
                                                 {FSurfacePanel, FSurfaceTab}};
  // The previous view's panel was handed to a host, so it is put back under its tab before another
  // is docked. Panels already in place are left alone.
  for (auto [panel, tab] : pages)
    if (panel && panel->parentWidget() != tab) {
      tab->layout()->addWidget(panel);
      panel->show();
    }
  // Cleared before the mode is checked, so an unsupported mode ends with an error and no docked
  // panel rather than with the old one still recorded.
  FDockedPanel = nullptr;
  GetActiveChart();  // "Display type not supported!" for any other mode
  // Dereferenced without a test because the call above has already raised an error for a mode with
  // no row.
  const TSpectrogramView& view = *ViewOf(Mode);
  FDockedPanel = this->*(view.Panel);
  (this->*(view.Setup))(Host);
  if (FDockedPanel) FDockedPanel->show();
  UpdateActions();
}

void TSpectrogramChartsForm::SetupWaterfallView(TViewHost& Host) {
  Host.DockViewPanel(FWaterfallPanel);
  BindActions(FWaterfallChart);
}

// The steps depend on their order: the grid has to be in the chart before BindActions looks for
// it. The box is set last because the series brings along the resampling mode it already had.
void TSpectrogramChartsForm::SetupSpectrogramView(TViewHost& Host) {
  Host.DockViewPanel(FPeriodogramPanel);
  MoveGridSeriesTo(FPeriodogramChart);
  BindActions(FPeriodogramChart);
  ShowPixelResampleMode(FSeries1, FPixelResampleBox);
}

// Shows the spectrogram of the selected slot. With no list, no selection (-1), an index past the
// end or a run still filling it, null is passed on, and the grid views then show an empty grid.
void TSpectrogramChartsForm::ShowSpectrograms(TSpectrogramList* List, TViewMode Mode) {
  SetDisplayType(Mode);
  const int slot = GetSelectedSlotIndex();
  TSpectrogram* s = nullptr;
  if (List && slot >= 0 && slot < List->GetCount()) s = List->GetItems(slot);
  // A run fills that spectrogram on its worker until it ends (and shows it then): not read meanwhile.
  if (s && s->SuspendNotifyUpdate()) s = nullptr;
  // Must precede the refresh, which draws from the form's current spectrogram rather than from a
  // parameter.
  SetSpectrogram(s);
  ResetColorBox();
  RefreshCharts();
}

// ---- Views 4 and 5 ----

void TSpectrogramChartsForm::RefreshCharts() {
  if (const TSpectrogramView* v = ViewOf(FDisplayType)) (this->*(v->Refresh))();
}

void TSpectrogramChartsForm::RefreshGrid() { ShowGrid(FSpectrogram, FSeries1); }

// Draws the grid first, then the two side charts from the same spectrogram.
void TSpectrogramChartsForm::RefreshAnalysis() {
  RefreshGrid();
  ShowAmplitudeAtFrequency(FSpectrogram);
  ShowSpectrumAtTime(FSpectrogram);
}

void TSpectrogramChartsForm::RefreshSurface() {
  RefreshGrid();
  ShowSurface(FSpectrogram, GetActiveChart());
}

// Matches the number of slice series to the spectra available, then refills each of them. Existing
// series are reused, so only the difference is created or deleted. Without a spectrogram the chart
// is left as it is, while one with no spectra removes all the slices.
void TSpectrogramChartsForm::AddWaterfallSlice() {
  if (!FSpectrogram) return;
  const int count = FSpectrogram->GetSpectrumCount();
  // A computed spectrogram is complete when it is shown (runs end before the charts refresh): the
  // slices show its spectra over time, spread evenly from the newest (front) to the oldest (back),
  // so every refresh of the same spectrogram shows the same waterfall.
  const int n = count == 0 ? 0 : std::min(FSliceCount, count);
  while (FWaterfallChart->SeriesCount() > n) delete FWaterfallChart->Series(FWaterfallChart->SeriesCount() - 1);
  // Adds what is lacking: with a limit of 20 and 8 spectra, n is 8, so a chart holding 5 slices
  // gets 3 more.
  while (FWaterfallChart->SeriesCount() < n) {
    auto* slice = new TSignalHighLowSeries(FComponents.get());
    // The count is read before the slice is added, so slice 0 at the front gets 0x0000FF (red),
    // slice 1 gets 0xFF8080 (light blue), and so on in turn.
    const TColor color = FWaterfallChart->SeriesCount() % 2 == 1 ? 0xFF8080 : 0x0000FF;
    slice->SetSeriesColor(color);
    slice->SetHighBrushColor(color);
    slice->SetZMiddleDepth(true);
    slice->SetShowInLegend(false);
    FWaterfallChart->AddSeries(slice);
  }
  for (int k = 0; k < n; ++k) {
    auto* slice = dynamic_cast<TSignalHighLowSeries*>(FWaterfallChart->Series(k));
    // Skips a series of another kind instead of drawing into it.
    if (!slice) continue;
    TStaticSpectrumAnalyzer* s = FSpectrogram->GetSpectrums(WaterfallSpectrumIndex(k, n, count));
    DrawHighLowSeries(*s->Amplt(), *slice, 0, s->StartFrequency(), s->HzRes());
  }
}

// Maps a slice to a spectrum, with slice 0 the newest and the last slice the oldest. With 4 slices
// and 8 spectra the positions are 7, 4.67, 2.33 and 0, which round to 7, 5, 2 and 0. The caller
// never asks for more slices than spectra, so no spectrum appears twice.
int TSpectrogramChartsForm::WaterfallSpectrumIndex(int Slice, int Slices, int Spectra) {
  // A single slice shows the newest spectrum; this also avoids dividing by Slices - 1 = 0.
  if (Slices <= 1) return Spectra - 1;
  return static_cast<int>(std::lround(static_cast<double>(Spectra - 1) * (Slices - 1 - Slice) / (Slices - 1)));
}

// Lowering the count removes the surplus slices at the back at once. Raising it only stores the
// limit; AddWaterfallSlice creates the extra slices at the next refresh.
void TSpectrogramChartsForm::SlicesCountEditChange() {
  FSliceCount = std::clamp(FSlicesCountEdit->IntPosition(), 2, MaxSlices);
  while (FWaterfallChart->SeriesCount() > FSliceCount) delete FWaterfallChart->Series(FWaterfallChart->SeriesCount() - 1);
}

// Copies the amplitudes into a matrix owned by the form and hands the grid a pointer to it. The
// matrix must therefore live as long as the grid shows it, and it is detached while its contents
// change.
void TSpectrogramChartsForm::ShowGrid(TSpectrogram* Spectrogram, TKalGridSeries* Grid) {
  if (!Grid) return;
  // A missing spectrogram and one without spectra both empty the grid. The return also protects
  // GetSpectrums(0) below, which needs at least one spectrum.
  if (!Spectrogram || Spectrogram->GetSpectrumCount() == 0) {
    Grid->SetMatrix(nullptr);
    Grid->Redraw();
    return;
  }
  // Spectra of different lengths refuse the copy: the grid is left empty, not half changed.
  Grid->SetMatrix(nullptr);
  // Created at first use and then reused, as one grid series serves all the views.
  if (!FGridMatrix) FGridMatrix = std::make_unique<TKal>();
  Spectrogram->CopyAmplt(*FGridMatrix);
  Grid->SetMatrix(FGridMatrix.get());
  Grid->SetXOffset(0);
  Grid->SetYOffset(0);
  // Steps turn cell numbers into axis units, Hz upwards and seconds across. With a resolution of
  // 0.5 Hz, for instance, cell 10 lies at 5 Hz.
  Grid->SetYStep(Spectrogram->GetSpectrums(0)->HzRes());
  Grid->SetXStep(Spectrogram->SpectralDt());
  Grid->SetShowInLegend(false);
  Grid->Redraw();
}

// Run by the TAfterPaint filter on the spectrogram chart. Either series may be missing, for
// example while the grid is in another view, and the bar then stays as it was.
void TSpectrogramChartsForm::PeriodogramChartAfterDraw() {
  TKalGridSeries* grid = GetGridSeries(FPeriodogramChart);
  if (grid && FGridSeries) FGridSeries->ShowColorBarOf(*grid, 1);
}

// Copies the grid's mode into the box. It is the reverse of SetPixelResampleMode, so the two must
// agree on what each index means.
void TSpectrogramChartsForm::ShowPixelResampleMode(TKalGridSeries* Grid, QComboBox* Box) {
  if (!Grid || !Box) return;
  // Without the blocker, setting the index would fire the box's change handler and write the mode
  // straight back to the grid.
  const QSignalBlocker block(Box);
  if (!Grid->PixelResample()) Box->setCurrentIndex(prDefault);
  else if (Grid->PixelResampleMethod() == pdsAverage) Box->setCurrentIndex(prAverage);
  else Box->setCurrentIndex(prPeak);
}

void TSpectrogramChartsForm::SetPixelResampleMode(TKalGridSeries* Grid, int Choice) {
  if (!Grid) return;
  switch (Choice) {
    // Only switches resampling off; the method stays stored in the series but has no say in
    // ShowPixelResampleMode, which tests the switch first.
    case prDefault: Grid->SetPixelResample(false); break;
    case prAverage:
      Grid->SetPixelResampleMethod(pdsAverage);
      Grid->SetPixelResample(true);
      break;
    case prPeak:
      Grid->SetPixelResampleMethod(pdsPeak);
      Grid->SetPixelResample(true);
      break;
    // Covers an index of -1, which a combo box reports when nothing is selected.
    default: break;
  }
}

void TSpectrogramChartsForm::PixelResampleBoxChange() {
  SetPixelResampleMode(GetGridSeries(FPeriodogramChart), FPixelResampleBox->currentIndex());
}

// The box is tested first, so a call before it exists does nothing.
void TSpectrogramChartsForm::PixelResampleBox2Change() {
  if (FPixelResampleBox2) SetPixelResampleMode(GetGridSeries(FPeriodogramChart2), FPixelResampleBox2->currentIndex());
}

// Works on the active chart's grid, unlike the other two handlers, which name their chart.
void TSpectrogramChartsForm::PixelResampleBox3Change() {
  if (FPixelResampleBox3) SetPixelResampleMode(GetGridSeries(GetActiveChart()), FPixelResampleBox3->currentIndex());
}

// Converts the bar's whole percent to a fraction for the palette, so -62 becomes -0.62. The
// tooltip follows the bar even when there is no grid to colour.
void TSpectrogramChartsForm::ColorBalance(TKalGridSeries* Grid, QScrollBar* Bar) {
  if (!Bar) return;
  Bar->setToolTip(QString("Color balance = %1%").arg(Bar->value()));
  if (Grid) Grid->ColorPalette()->SetColorBalance(Bar->value() / 100.0f);
}

void TSpectrogramChartsForm::ColorBalanceBarScroll() { ColorBalance(GetGridSeries(FPeriodogramChart), FColorBalanceBar); }

void TSpectrogramChartsForm::ScrollBar2Scroll(QScrollBar* Bar) { ColorBalance(GetGridSeries(GetActiveChart()), Bar); }

// Changes the palette of the active chart's grid. Since the grid views share one series, the
// choice goes with it to the next view.
void TSpectrogramChartsForm::PaletteItemClick(TGridPalette Choice) {
  if (TKalGridSeries* g = GetGridSeries(GetActiveChart())) ApplyGridPalette(*g->ColorPalette(), Choice);
}

// Hides or shows only the grid series; its matrix stays attached, so showing it again needs no new
// copy.
void TSpectrogramChartsForm::SpectrogramVisibleActionExecute() {
  if (FSeries1) FSeries1->SetActive(FSpectrogramVisibleAction->isChecked());
}

// The setting is stored in the spectrogram, not in a view, so both Log actions mean the same
// thing. The charts are refreshed because the amplitudes they copied earlier are now out of date.
void TSpectrogramChartsForm::SetLogarithmic(bool Value) {
  if (!FSpectrogram) return;
  FSpectrogram->SetLogarithmic(Value);
  RefreshCharts();
}

void TSpectrogramChartsForm::LogSpectrogramActionExecute() { SetLogarithmic(FLogSpectrogramAction->isChecked()); }

// Reads the check back from the spectrogram, so it also follows a change made through the other
// Log action or a switch to another spectrogram.
void TSpectrogramChartsForm::LogSpectrogramActionUpdate() {
  if (FSpectrogram) FLogSpectrogramAction->setChecked(FSpectrogram->Logarithmic());
}

void TSpectrogramChartsForm::LogSpectrumExtActionExecute() { SetLogarithmic(FLogSpectrumExtAction->isChecked()); }

void TSpectrogramChartsForm::LogSpectrumExtActionUpdate() {
  if (FSpectrogram) FLogSpectrumExtAction->setChecked(FSpectrogram->Logarithmic());
}

// Peak hold keeps the widest colour range seen, while automatic scaling is the unchecked state.
// The choice lives in the palette of FSeries1, so it follows the series between views.
void TSpectrogramChartsForm::SetAutoPeakScale(bool PeakHold) {
  if (FSeries1) FSeries1->ColorPalette()->SetPaletteScale(PeakHold ? ppsPeakHold : ppsAuto);
}

// Leaves the check untouched when the palette uses a scale other than these two, as neither state
// would describe it.
void TSpectrogramChartsForm::UpdateAutoPeakScaleCheck(QAction* Action) const {
  if (!Action || !FSeries1) return;
  const TPaletteScale s = FSeries1->ColorPalette()->PaletteScale();
  if (s == ppsPeakHold) Action->setChecked(true);
  else if (s == ppsAuto) Action->setChecked(false);
}

void TSpectrogramChartsForm::AutoPeakScaleActionExecute() { SetAutoPeakScale(FAutoPeakScaleAction->isChecked()); }
void TSpectrogramChartsForm::AutoPeakScaleActionUpdate() { UpdateAutoPeakScaleCheck(FAutoPeakScaleAction); }

void TSpectrogramChartsForm::AutoPeakScaleExtActionExecute() { SetAutoPeakScale(FAutoPeakScaleExtAction->isChecked()); }
void TSpectrogramChartsForm::AutoPeakScaleExtActionUpdate() { UpdateAutoPeakScaleCheck(FAutoPeakScaleExtAction); }

// Updates the actions of both toolbars whichever view is docked. The Log updates use their actions
// without a null test, so those must be built before a spectrogram is set; the peak scale updates
// accept a missing action.
void TSpectrogramChartsForm::UpdateActions() {
  LogSpectrogramActionUpdate();
  LogSpectrumExtActionUpdate();
  AutoPeakScaleActionUpdate();
  AutoPeakScaleExtActionUpdate();
}

}  // namespace kalvo
