// Views 6 (spectrogram analysis) and 7 (spectrogram surface) of the spectrogram charts form.
//
// View 6: a frequency line and a time line over the colour grid; the spectrum at the time line
// stands beside the grid (frequency up), the amplitude over time at the frequency line below it
// (time along the same axis as the grid's), and traces of spectral peaks drawn over both.
// View 7: a colour band over the grid selects a time-frequency window, shown as a 3-D surface.
//
// The lines, the band and the items of the spectrum and signal charts are found again each time
// they are used (FindColorLineTool, FindColorBandTool, the charts' first items): the settings
// file restores these charts with tools and series of its own.
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "analyzer/chartforms/ChartCommands.h"
#include "analyzer/chartforms/ChartHelpers.h"
#include "analyzer/dialogs/AddTraceWizard.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/EventSemantics.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "signal/analysis/TimeFrequency.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/actions/ChartActions.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/FastLineSeries.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/chart/series/HorizLineSeries.h"
#include "visual/chart/tools/ColorLineTool.h"
#include "visual/surface/SurfacePlot3D.h"
#include "visual/surface/SurfacePlotEdit.h"

namespace kalvo {

namespace {

/// Colour of the frequency and time lines.
constexpr TColor kLineColor = clRed;
/// Colours of the trace series, by series number.
constexpr TColor kTraceColors[] = {0x00A000, 0xC000C0, 0x0080FF, 0x000000, 0xA0A000, 0x808000};

// The position in this list is used as the mark mode number: the box is set with tmFreeStyle as
// its index, and its current index goes to SetSignalMarkMode. The texts must therefore stay in the
// order of the mark modes.
const QStringList SignalMarkModes = {"Maximum", "Minimum", "Zero crossing", "Free style"};

/// Passes a grid chart's mouse presses and releases and its resizing on (the chart still gets
/// them: a press may start a zoom or a line drag).
class TGridChartWatch : public QObject {
public:
  TGridChartWatch(TChart* Chart, TSpectrogramChartsForm* Form) : QObject(Chart), FChart(Chart), FForm(Form) {}
  // The grid charts of views 6 and 7 each get a watch and share the form's stored press position.
  // Nothing is consumed: after the form has been told, the base class returns false and the chart
  // handles the event itself.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::MouseButtonPress: {
        const QPoint p = static_cast<QMouseEvent*>(Event)->position().toPoint();
        RunGuarded([&] { FForm->PeriodogramChart2MouseDown(p.x(), p.y()); });
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(Event);
        const QPoint p = e->position().toPoint();
        RunGuarded([&] { FForm->PeriodogramChart2MouseUp(FChart, e->button(), p.x(), p.y()); });
        break;
      }
      case QEvent::Resize:
        // Only view 6 has an amplitude chart below whose width must follow the grid, so a resize
        // of view 7's grid is not passed on.
        if (FChart == FForm->PeriodogramChart2()) RunGuarded([&] { FForm->PeriodogramChart2Resize(); });
        break;
      default: break;
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  TChart* FChart;
  TSpectrogramChartsForm* FForm;
};

// On these charts a line on asLeft marks a frequency and runs across, while a line on asBottom
// marks a time and stands upright. Owner owns the tool; later code finds it by chart and axis, not
// by its name.
TColorLineTool* NewLine(TComponent* Owner, TChart* Chart, TAxisSide Axis, const char* Name) {
  auto* line = new TColorLineTool(Owner);
  line->SetName(Name);
  line->SetAxis(Axis);
  line->Pen()->SetColor(kLineColor);
  line->SetAllowDrag(true);
  Chart->AddTool(line);
  return line;
}

/// A panel of a tool bar over a widget.
QWidget* BarOver(const char* Name, QToolBar* Bar, QWidget* Below) {
  auto* panel = new QWidget;
  panel->setObjectName(Name);
  auto* l = new QVBoxLayout(panel);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(Bar);
  l->addWidget(Below, 1);
  return panel;
}

QToolBar* NewBar(const char* Name) {
  auto* bar = new QToolBar;
  bar->setObjectName(Name);
  bar->setIconSize(QSize(18, 18));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return bar;
}

QScrollBar* BalanceBar(const char* Name) {
  auto* bar = new QScrollBar(Qt::Horizontal);
  bar->setObjectName(Name);
  bar->setRange(-100, 100);
  bar->setValue(-50);
  bar->setToolTip("Color balance = -50%");
  bar->setMinimumWidth(100);
  bar->setMaximumWidth(140);
  return bar;
}

/// The series of Chart named Name; nil when none.
TChartSeries* SeriesNamed(TChart* Chart, const std::string& Name) {
  for (int i = 0; i < Chart->SeriesCount(); ++i)
    if (Chart->Series(i)->Name() == Name) return Chart->Series(i);
  return nullptr;
}

/// The first series of Chart of class T; nil when none.
template <class T> T* FirstSeries(TChart* Chart) {
  for (int i = 0; i < Chart->SeriesCount(); ++i)
    if (auto* s = dynamic_cast<T*>(Chart->Series(i))) return s;
  return nullptr;
}

/// The amplitude chart's time axis and the spectrum's frequency axis show what the grid shows:
/// its zoomed ranges, else the whole grid (as the grid's automatic axes do), else their data.
void FollowGridAxes(TChart& Grid, TChart& Signal, TChart& Spectrum) {
  TChartAxis& time = Signal.BottomAxis();
  TChartAxis& frequency = Spectrum.LeftAxis();
  // A zoomed grid hands over its visible ranges axis by axis: zoomed to 2 to 3 s and 100 to 500
  // Hz, the amplitude chart shows 2 to 3 s and the spectrum 100 to 500 Hz.
  if (Grid.Zoomed()) {
    time.SetMinMax(Grid.BottomAxis().Minimum(), Grid.BottomAxis().Maximum());
    frequency.SetMinMax(Grid.LeftAxis().Minimum(), Grid.LeftAxis().Maximum());
    return;
  }
  // The grid series is moved between the charts of the views, so it can be missing here, for
  // example after a click in view 7. Without it, or with an empty matrix, there is no range to
  // copy and both axes fit their own data.
  TKalGridSeries* grid = TSpectrogramChartsForm::GetGridSeries(&Grid);
  if (!grid || !grid->Matrix() || grid->Matrix()->Length() == 0) {
    time.SetAutomatic(true);
    frequency.SetAutomatic(true);
    return;
  }
  time.SetMinMax(grid->MinXValue(), grid->MaxXValue());
  frequency.SetMinMax(grid->MinYValue(), grid->MaxYValue());
}

/// A run is filling the spectrogram on its worker thread: it holds its notifications off until
/// the run has ended, and nothing else may read it meanwhile (the charts keep what they show).
bool BeingFilled(const TSpectrogram* Spectrogram) { return Spectrogram && Spectrogram->SuspendNotifyUpdate(); }

}  // namespace

// ---- Building ----

void TSpectrogramChartsForm::BuildAnalysisView() {
  // Works from the inside out: tools and series on the three charts, then the tool bars, then the
  // splitters that hold them. It must run before BuildSurfaceView, which puts the log, navigating
  // lines and palette actions made here into its own bar as well.
  TComponent* owner = FComponents.get();
  // The grid: a frequency line and a time line.
  NewLine(owner, FPeriodogramChart2, asLeft, "FrequencyLine2");
  NewLine(owner, FPeriodogramChart2, asBottom, "TimeLine2");
  FPeriodogramChart2->installEventFilter(new TGridChartWatch(FPeriodogramChart2, this));
  FPeriodogramChart2->OnZoom = [this](TObject*) { RunGuarded([&] { PeriodogramChart2Zoom(); }); };
  FPeriodogramChart2->OnScroll = [this](TObject*) { RunGuarded([&] { PeriodogramChart2Scroll(); }); };
  FPeriodogramChart2->OnUndoZoom = [this](TObject*) { RunGuarded([&] { PeriodogramChart2UndoZoom(); }); };

  // The spectrum at the time line, frequency up and amplitude growing to the left.
  auto* spectrumSeries = new TKalHorizLineSeries(owner);
  spectrumSeries->SetName("SpectrumSeries");
  spectrumSeries->SetSeriesColor(clBlue);
  spectrumSeries->SetShowInLegend(false);
  spectrumSeries->SetParentChart(FSpectrumChart);
  FSpectrumChart->GetSpectrums()->Add()->SetSeries(spectrumSeries);
  // The chart lies on its side: amplitude runs along the bottom axis, so that axis is inverted and
  // is the one given to the scale tool below. The left axis carries the frequency and takes its
  // range from the grid through FollowGridAxes.
  FSpectrumChart->BottomAxis().SetInverted(true);
  FSpectrumChart->BottomAxis().SetAutomatic(false);
  FSpectrumChart->LeftAxis().SetLabelStyle(talNone);
  FSpectrumChart->setMinimumWidth(160);
  NewLine(owner, FSpectrumChart, asLeft, "SpectrumFrequencyLine");
  FSpectrumScaleTool = new TAxisScaleTool(owner);
  FSpectrumScaleTool->SetName("SpectrumScaleTool");
  FSpectrumScaleTool->SetAxis(&FSpectrumChart->BottomAxis());
  FSpectrumScaleTool->SetAxisScaleMode(amPeakHold);
  FSpectrumScaleTool->SetDataIsSpectrum(true);
  FSpectrumScaleTool->SetUpperMargin(5);
  FSpectrumScaleTool->SetLowerMargin(5);
  FSpectrumChart->AddTool(FSpectrumScaleTool);

  // The amplitude over time at the frequency line, with value marking on it.
  auto* trace = new TKalFastLineSeries(owner);
  trace->SetName("CursorTrace");
  trace->SetTitle("Cursor trace");
  trace->SetSeriesColor(clBlue);
  trace->SetShowInLegend(false);
  trace->SetParentChart(FSignalChart);
  FSignalChart->GetSignals()->Add()->SetSeries(trace);
  FSignalChart->LeftAxis().SetAutomatic(false);
  DesignChartTools(FSignalChart, false, 10, 10, false);
  // Looked up after DesignChartTools and used at once without a null test, so the chart must have
  // its mark tool by this point.
  FSignalMarkTool = FindSignalMarkTool(FSignalChart);
  FSignalMarkTool->SetSeries(trace);
  FSignalMarkTool->SetMarkMode(tmFreeStyle);
  FSignalMarkTool->SetCursorActive(true);
  NewLine(owner, FSignalChart, asBottom, "SignalTimeLine");

  // The grid's tool bar.
  FPeriodogram2ToolBar = NewBar("Periodogram2ToolBar");
  QToolBar* bar = FPeriodogram2ToolBar;
  AddChartActions(bar);
  FAutoPeakScaleExtAction = AddToolAction(
      bar, {"AutoPeakScaleExtAction", "Auto peak scale", "Holds the widest colour range seen (peak hold).", true},
      GlyphIcon(gPeak), [this] { AutoPeakScaleExtActionExecute(); });
  bar->addAction(FPeakScaleAction);
  FLogSpectrumExtAction = AddToolAction(bar, {"LogSpectrumExtAction", "Log", "Show amplitude in [dB]", true},
                                        LetterIcon("dB"), [this] { LogSpectrumExtActionExecute(); });
  bar->addAction(FSharpContrastAction);
  FPixelResampleBox2 = NewToolBarBox("PixelResampleBox2", {"Default", "Average", "Peak"}, "Reduction of the grid to the screen's pixels");
  BindChange(FPixelResampleBox2, [this] { RunGuarded([&] { PixelResampleBox2Change(); }); });
  bar->addWidget(FPixelResampleBox2);
  FSpectrogramVisibleAction =
      AddToolAction(bar, {"SpectrogramVisibleAction", "Show spectrogram", "Show spectrogram", true}, LetterIcon("▦"),
                    [this] { SpectrogramVisibleActionExecute(); });
  FSpectrogramVisibleAction->setChecked(true);
  FNavigatingLinesAction =
      AddToolAction(bar, {"NavigatingLinesAction", "Navigating lines", "Show the frequency and time lines", true},
                    LetterIcon("╋"), [this] { NavigatingLinesActionExecute(); });
  FNavigatingLinesAction->setChecked(true);
  FColorPaletteExtAction = NewPaletteMenu("ColorPaletteExtAction");
  bar->addAction(FColorPaletteExtAction);
  bar->addAction(FSwapColorsAction);
  FScrollBar2 = BalanceBar("ScrollBar2");
  QObject::connect(FScrollBar2, &QScrollBar::valueChanged, FPageControl, [this] { RunGuarded([&] { ScrollBar2Scroll(FScrollBar2); }); });
  bar->addWidget(FScrollBar2);

  // Tool bars of the spectrum and signal charts: their own Copy, Save, Print, Edit and reset.
  const auto chartActions = [this](QToolBar* Bar, TChart* Chart, const std::string& Prefix) {
    const struct {
      const char* Suffix;
      const char* Caption;
      const char* Hint;
      TGlyph Glyph;
      std::function<void()> Run;
    } items[] = {
        {"CopyAction", "Copy", "Copy chart to clipboard", gCopy, [Chart] { CopyChartCommand(Chart); }},
        {"SaveAction", "Save", "Save chart as image", gSave, [Chart] { SaveChartCommand(Chart); }},
        {"PrintAction", "Print", "Print chart", gPrint, [this, Chart] { PrintChartCommand(Chart, FDockedPanel); }},
        {"EditAction", "Edit", "Edit chart", gEdit,
         [this, Chart] {
           // One editor serves both charts, so it is pointed at the right one each time before it
           // opens.
           FChartEditor->SetChart(Chart);
           FChartEditor->Execute();
         }},
        {"PeakScaleResetAction", "Reset peak scale", "Reset the amplitude axis, if auto peak scaled.", gReset,
         [Chart] { ResetPeakScaleCommand(Chart); }},
    };
    for (const auto& i : items) AddToolAction(Bar, {Prefix + i.Suffix, i.Caption, i.Hint}, GlyphIcon(i.Glyph), i.Run);
  };
  FSpectrumToolBar = NewBar("SpectrumToolBar");
  chartActions(FSpectrumToolBar, FSpectrumChart, "SpectrumChart");
  FSignalToolBar = NewBar("SignalToolBar");
  chartActions(FSignalToolBar, FSignalChart, "SignalChart");
  AddToolAction(FSignalToolBar, {"ActiveSignalMarkingAction", "Mark values", "Enables value marking cursor", true},
                GlyphIcon(gCross), [this](bool On) {
                  if (auto* t = FindSignalMarkTool(FSignalChart)) t->SetCursorActive(On);
                })
      ->setChecked(true);
  FSignalMarkBox = NewToolBarBox("SignalMarkBox", SignalMarkModes, "Value marking mode");
  FSignalMarkBox->setCurrentIndex(tmFreeStyle);
  BindChange(FSignalMarkBox, [this] { RunGuarded([&] { SignalMarkBoxChange(); }); });
  FSignalToolBar->addWidget(FSignalMarkBox);

  // The traces.
  FTraceToolBar = NewBar("TraceToolBar");
  AddToolAction(FTraceToolBar, {"AddTraceAction", "Add trace", "Add a new trace"}, LetterIcon("+"),
                [this] { AddTraceActionExecute(); });
  AddToolAction(FTraceToolBar, {"DeleteTraceAction", "Delete trace", "Delete selected trace"}, LetterIcon("−"),
                [this] { DeleteTraceActionExecute(); });
  AddToolAction(FTraceToolBar, {"ClearAllTracesAction", "Clear all traces", "Delete every trace"}, GlyphIcon(gCross),
                [this] { ClearAllTracesActionExecute(); });
  FTraceListBox->setMinimumWidth(160);

  // Grid and spectrum side by side above the amplitude chart and the traces; the two rows keep
  // the same split, so that the grid's time axis lies over the amplitude chart's.
  auto* rows = new QSplitter(Qt::Vertical);
  rows->setObjectName("AnalysisSplitter");
  auto* top = new QSplitter(Qt::Horizontal);
  // PeriodogramChart2Resize finds this splitter and the bottom one by object name, so a name must
  // be changed in both places.
  top->setObjectName("AnalysisTopSplitter");
  top->addWidget(BarOver("PeriodogramChart2Panel", FPeriodogram2ToolBar, FPeriodogramChart2));
  top->addWidget(BarOver("SpectrumChartPanel", FSpectrumToolBar, FSpectrumChart));
  auto* bottom = new QSplitter(Qt::Horizontal);
  bottom->setObjectName("AnalysisBottomSplitter");
  bottom->addWidget(BarOver("SignalChartPanel", FSignalToolBar, FSignalChart));
  bottom->addWidget(BarOver("TraceListPanel", FTraceToolBar, FTraceListBox));
  // Columns of equal least widths, so that either row can take the other's split.
  for (int column : {0, 1}) {
    // A column takes the larger of its two minimum widths in both rows: with 160 above and 210
    // below, both get 210. Without this a row could not follow the sizes copied from the other,
    // and the time axes would no longer line up.
    const int least = std::max(top->widget(column)->minimumSizeHint().width(), bottom->widget(column)->minimumSizeHint().width());
    top->widget(column)->setMinimumWidth(least);
    bottom->widget(column)->setMinimumWidth(least);
  }
  for (QSplitter* s : {top, bottom}) {
    s->setStretchFactor(0, 4);
    s->setStretchFactor(1, 1);
    s->setSizes({800, 200});
    s->setChildrenCollapsible(false);
  }
  // The signal comes from moving a handle, not from setSizes, so the two connections do not set
  // each other off.
  QObject::connect(top, &QSplitter::splitterMoved, FPageControl, [top, bottom] { bottom->setSizes(top->sizes()); });
  QObject::connect(bottom, &QSplitter::splitterMoved, FPageControl, [top, bottom] { top->setSizes(bottom->sizes()); });
  rows->addWidget(top);
  rows->addWidget(bottom);
  rows->setStretchFactor(0, 3);
  rows->setStretchFactor(1, 2);
  rows->setSizes({600, 400});
  rows->setChildrenCollapsible(false);
  FPeriodogramPanel2->layout()->addWidget(rows);
}

void TSpectrogramChartsForm::BuildSurfaceView() {
  TPlot3D& p = *FPlot3D;
  p.SetColorBakGnd(clWhite);
  p.SetMeshVisible(true);
  p.SetMagnification(1.1);
  p.SetMouseAction(maRotAndZoom);
  p.SetBoundBox(bbFaces);
  p.SetViewAngleX(75);
  p.SetViewAngleZ(15);
  TColorPalette& palette = *p.ColorPalette();
  palette.SetMidColor(clWhite);
  palette.SetTopColor(clWhite);
  palette.SetBottomColor(0x800000);  // navy
  palette.SetPaletteSteps(130);
  palette.SetUseMidColor(true);
  p.XAxis()->SetLabelFormat("0.###s");
  // The X and Y scale factors are more than looks: ShowSurface passes them to CutSurface together
  // with the plot's resolution.
  p.XAxis()->SetScaleFactor(2.5);
  p.XAxis()->SetTickCount(5);
  p.YAxis()->SetLabelFormat("0.###Hz");
  p.YAxis()->SetScaleFactor(1.0);
  p.ZAxis()->SetLabelFormat("0.###");
  p.ZAxis()->SetScaleFactor(0.5);
  p.setMinimumSize(200, 150);

  // The band marks the window that ShowSurface cuts out. Its edges are set in ResetColorBox, and
  // its drag handlers are attached in SetupSurfaceView.
  FColorBandTool = new TSignalColorBandTool(FComponents.get());
  FColorBandTool->SetName("SurfaceBandTool");
  FColorBandTool->SetColor(clWhite);
  FPeriodogramChart3->AddTool(FColorBandTool);
  FPeriodogramChart3->installEventFilter(new TGridChartWatch(FPeriodogramChart3, this));

  FSurfaceToolBar = NewBar("SurfaceToolBar");
  QToolBar* bar = FSurfaceToolBar;
  const auto action = [this, bar](const char* Name, const char* Caption, const char* Hint, QIcon Icon, bool Check,
                                  void (TSpectrogramChartsForm::*Run)()) {
    return AddToolAction(bar, {Name, Caption, Hint, Check}, Icon, [this, Run] { (this->*Run)(); });
  };
  action("SurfaceChartCopyAction", "Copy", "Copy the surface to the clipboard", GlyphIcon(gCopy), false,
         &TSpectrogramChartsForm::SurfaceChartCopyActionExecute);
  action("SurfaceChartSaveAction", "Save", "Save the surface as a drawing or an image", GlyphIcon(gSave), false,
         &TSpectrogramChartsForm::SurfaceChartSaveActionExecute);
  action("SurfaceChartEditAction", "Edit", "Edit the surface plot", GlyphIcon(gEdit), false,
         &TSpectrogramChartsForm::SurfaceChartEditActionExecute);
  FAutoPeakScaleSurfaceAction = action("AutoPeakScaleSurfaceAction", "Auto peak scale",
                                       "Holds the widest amplitude range seen (peak hold).",
         GlyphIcon(gPeak), true, &TSpectrogramChartsForm::AutoPeakScaleSurfaceActionExecute);
  action("PeakResetSurfaceAction", "Reset peak scale", "The amplitude range of the data shown", GlyphIcon(gReset), false,
         &TSpectrogramChartsForm::PeakResetSurfaceActionExecute);
  FSurfaceResampleBox = NewToolBarBox("SurfaceResampleBox", {"Average", "Peak"}, "Reduction of the window to the surface's grid");
  // No entry means that no choice has been made yet. SetupSurfaceView replaces -1 by the first
  // entry, Average, and leaves any other index alone.
  FSurfaceResampleBox->setCurrentIndex(-1);
  BindChange(FSurfaceResampleBox, [this] { RunGuarded([&] { SurfaceResampleBoxChange(); }); });
  bar->addWidget(FSurfaceResampleBox);
  auto* menu = new QMenu(FPageControl);
  menu->setObjectName("SurfacePaletteMenu");
  // The loop index is cast to TGridPalette, so the names in GridPaletteNames have to stand in the
  // order of that type's values.
  for (int i = 0; i < 4; ++i)
    QObject::connect(menu->addAction(GridPaletteNames[i]), &QAction::triggered, FPageControl,
                     [this, i] { RunGuarded([&] { SurfacePaletteItemClick(static_cast<TGridPalette>(i)); }); });
  AddToolAction(bar, {"SurfacePaletteAction", "Color palette", "Color palette"}, LetterIcon("▤"),
                [menu] { menu->popup(QCursor::pos()); })
      ->setMenu(menu);
  action("SwapSurfaceColorsAction", "Swap colors", "Swap the palette's bottom and top colours", LetterIcon("⇅"), false,
         &TSpectrogramChartsForm::SwapSurfaceColorsActionExecute);
  FSurfaceScrollBar = BalanceBar("SurfaceScrollBar");
  QObject::connect(FSurfaceScrollBar, &QScrollBar::valueChanged, FPageControl,
                   [this] { RunGuarded([&] { SurfaceScrollBarScroll(); }); });
  bar->addWidget(FSurfaceScrollBar);

  FPeriodogram3ToolBar = NewBar("Periodogram3ToolBar");
  QToolBar* bar3 = FPeriodogram3ToolBar;
  AddChartActions(bar3);
  // These are the same action objects as in view 6's bar, not copies, so checking or disabling one
  // shows in both bars.
  for (QAction* a : {static_cast<QAction*>(FPeakScaleAction), FLogSpectrumExtAction,
                     static_cast<QAction*>(FSharpContrastAction)})
    bar3->addAction(a);
  FPixelResampleBox3 = NewToolBarBox("PixelResampleBox3", {"Default", "Average", "Peak"}, "Reduction of the grid to the screen's pixels");
  BindChange(FPixelResampleBox3, [this] { RunGuarded([&] { PixelResampleBox3Change(); }); });
  bar3->addWidget(FPixelResampleBox3);
  bar3->addAction(FNavigatingLinesAction);
  bar3->addAction(FColorPaletteExtAction);
  bar3->addAction(FSwapColorsAction);
  FPeriodogram3ScrollBar = BalanceBar("Periodogram3ScrollBar");
  // View 7 has a balance bar of its own but shares the handler with view 6; the bar is passed
  // along so that the handler knows which of the two was moved.
  QObject::connect(FPeriodogram3ScrollBar, &QScrollBar::valueChanged, FPageControl,
                   [this] { RunGuarded([&] { ScrollBar2Scroll(FPeriodogram3ScrollBar); }); });
  bar3->addWidget(FPeriodogram3ScrollBar);
  AddToolAction(bar3, {"ResetColorBoxAction", "Reset color box", "The window shown in 3-D back to its start"},
                LetterIcon("▢"), [this] { ResetColorBoxActionExecute(); });

  auto* split = new QSplitter(Qt::Vertical);
  split->setObjectName("SurfaceSplitter");
  split->addWidget(BarOver("Plot3DPanel", FSurfaceToolBar, FPlot3D));
  split->addWidget(BarOver("PeriodogramChart3Panel", FPeriodogram3ToolBar, FPeriodogramChart3));
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setSizes({600, 400});
  split->setChildrenCollapsible(false);
  FSurfacePanel->layout()->addWidget(split);
}

TAddTraceForm* TSpectrogramChartsForm::AddTraceForm() {
  if (!FAddTraceForm) FAddTraceForm = std::make_shared<TAddTraceForm>();
  return FAddTraceForm.get();
}

TSurfacePlotEditor* TSpectrogramChartsForm::SurfaceEditor() {
  if (!FSurfaceEditor) FSurfaceEditor = std::make_shared<TSurfacePlotEditor>();
  return FSurfaceEditor.get();
}

// ---- Showing views 6 and 7 ----

void TSpectrogramChartsForm::SetupAnalysisView(TViewHost& Host) {
  // The grid series is moved to this view's chart before the slices are shown, because
  // FollowGridAxes takes the full ranges from the series on that chart. The drag handlers are
  // attached at each showing, as the line tools may be others than last time. The last two calls
  // fill the side charts for the current line positions.
  Host.DockViewPanel(FPeriodogramPanel2);
  MoveGridSeriesTo(FPeriodogramChart2);
  BindActions(FPeriodogramChart2);
  for (TChart* c : {FPeriodogramChart2, static_cast<TChart*>(FSpectrumChart)})
    if (TColorLineTool* l = FindColorLineTool(c, asLeft)) {
      l->SetAllowDrag(true);
      l->OnDragLine = [this](TColorLineTool* Line) { RunGuarded([&] { FrequencyLineDrag(Line); }); };
    }
  for (TChart* c : {FPeriodogramChart2, static_cast<TChart*>(FSignalChart)})
    if (TColorLineTool* l = FindColorLineTool(c, asBottom)) {
      l->SetAllowDrag(true);
      l->OnDragLine = [this](TColorLineTool* Line) { RunGuarded([&] { TimeLineDrag(Line); }); };
    }
  ShowPixelResampleMode(FSeries1, FPixelResampleBox2);
  ShowSignalMarkMode(FSignalChart, FSignalMarkBox);
  ShowAmplitudeAtFrequency(FSpectrogram);
  ShowSpectrumAtTime(FSpectrogram);
}

void TSpectrogramChartsForm::SetupSurfaceView(TViewHost& Host) {
  Host.DockViewPanel(FSurfacePanel);
  MoveGridSeriesTo(FPeriodogramChart3);
  BindActions(FPeriodogramChart3);
  if (FSurfaceResampleBox->currentIndex() < 0) {
    // The blocker keeps this default from running the change handler, which would cut the surface
    // before the band's handlers and the grid are in place. ShowSurface at the end does that work
    // once.
    const QSignalBlocker block(FSurfaceResampleBox);
    FSurfaceResampleBox->setCurrentIndex(0);
  }
  if (TSignalColorBandTool* band = FindColorBandTool(GetActiveChart())) {
    band->OnDragLine = [this](TSignalColorBandTool*, TLineBorder) { RunGuarded([&] { ColorBandLineDrag(); }); };
    band->OnDragBox = [this](TSignalColorBandTool*) { RunGuarded([&] { ColorBandBoxDrag(); }); };
  }
  ShowPixelResampleMode(FSeries1, FPixelResampleBox3);
  AutoPeakScaleSurfaceActionUpdate();
  ShowGrid(FSpectrogram, FSeries1);
  ShowSurface(FSpectrogram, GetActiveChart());
}

// ---- View 6: lines, spectrum and amplitude ----

void TSpectrogramChartsForm::UpdateColorLines(double Frequency, double Time) {
  // Moves the lines only; the caller has to show the spectrum and the amplitude for the new
  // position. A chart without such a line is passed over.
  for (TChart* c : {FPeriodogramChart2, static_cast<TChart*>(FSpectrumChart)})
    if (TColorLineTool* l = FindColorLineTool(c, asLeft)) l->SetValue(Frequency);
  for (TChart* c : {FPeriodogramChart2, static_cast<TChart*>(FSignalChart)})
    if (TColorLineTool* l = FindColorLineTool(c, asBottom)) l->SetValue(Time);
}

// ShowAmplitudeAtFrequency reads the line on the grid, not the one dragged. When the spectrum's
// line is dragged to 440 Hz, the grid's line must therefore be set to 440 first, or the amplitude
// would be cut at the old frequency. The spectrum is left alone, as the time has not changed.
void TSpectrogramChartsForm::FrequencyLineDrag(TColorLineTool* Line) {
  TChart* other = nullptr;
  if (Line->ParentChart() == FPeriodogramChart2) other = FSpectrumChart;
  else if (Line->ParentChart() == FSpectrumChart) other = FPeriodogramChart2;
  if (TColorLineTool* l = FindColorLineTool(other, asLeft)) l->SetValue(Line->Value());
  ShowAmplitudeAtFrequency(FSpectrogram);
}

// The counterpart for time: a drag on the amplitude chart is copied to the grid's line first,
// because ShowSpectrumAtTime reads that one.
void TSpectrogramChartsForm::TimeLineDrag(TColorLineTool* Line) {
  TChart* other = nullptr;
  if (Line->ParentChart() == FPeriodogramChart2) other = FSignalChart;
  else if (Line->ParentChart() == FSignalChart) other = FPeriodogramChart2;
  if (TColorLineTool* l = FindColorLineTool(other, asBottom)) l->SetValue(Line->Value());
  ShowSpectrumAtTime(FSpectrogram);
}

void TSpectrogramChartsForm::PeriodogramChart2MouseDown(int X, int Y) {
  FMouseDownX = X;
  FMouseDownY = Y;
}

// A press at (100, 50) released at (104, 53) counts as a click; released at (105, 50) it is a
// drag, since 5 pixels in either direction are too many. A click in view 7 moves the lines of view
// 6's charts, so that view 6 can show the same point when it is opened next.
void TSpectrogramChartsForm::PeriodogramChart2MouseUp(TChart* Chart, Qt::MouseButton Button, int X, int Y) {
  // A click, not a drag: the lines go to the point clicked. The clicked chart's own axes convert
  // it (view 7's grid is not laid out like view 6's).
  if (Button != Qt::LeftButton || std::abs(X - FMouseDownX) >= 5 || std::abs(Y - FMouseDownY) >= 5) return;
  // Half a pixel is added to convert the pixel's centre instead of its edge. Y gives the frequency
  // and X the time. The lines move before the two Show methods run, as those read their values
  // from the lines.
  const TChartGeometry& g = Chart->Geometry();
  UpdateColorLines(g.Map(asLeft).ToValue(Y + 0.5), g.Map(asBottom).ToValue(X + 0.5));
  ShowSpectrumAtTime(FSpectrogram);
  ShowAmplitudeAtFrequency(FSpectrogram);
}

void TSpectrogramChartsForm::NavigatingLinesActionExecute() {
  // Hiding the frequency line also affects the data shown: ShowAmplitudeAtFrequency clears its
  // trace when that line is inactive, while ShowSpectrumAtTime uses the time line's value either
  // way.
  const bool on = FNavigatingLinesAction->isChecked();
  for (TChart* c : {FPeriodogramChart2, static_cast<TChart*>(FSpectrumChart)})
    if (TColorLineTool* l = FindColorLineTool(c, asLeft)) l->SetActive(on);
  for (TChart* c : {FPeriodogramChart2, static_cast<TChart*>(FSignalChart)})
    if (TColorLineTool* l = FindColorLineTool(c, asBottom)) l->SetActive(on);
}

// The spectrum's frequency axis and the amplitude chart's time axis follow the grid's axes.
void TSpectrogramChartsForm::PeriodogramChart2Zoom() { FollowGridAxes(*FPeriodogramChart2, *FSignalChart, *FSpectrumChart); }
void TSpectrogramChartsForm::PeriodogramChart2Scroll() { FollowGridAxes(*FPeriodogramChart2, *FSignalChart, *FSpectrumChart); }
void TSpectrogramChartsForm::PeriodogramChart2UndoZoom() { FollowGridAxes(*FPeriodogramChart2, *FSignalChart, *FSpectrumChart); }

void TSpectrogramChartsForm::PeriodogramChart2Resize() {
  // The amplitude chart below is as wide as the grid, so that their time axes line up. Queued:
  // the row below may be laid out after the grid's row.
  auto* top = FPeriodogramPanel2->findChild<QSplitter*>("AnalysisTopSplitter");
  auto* bottom = FPeriodogramPanel2->findChild<QSplitter*>("AnalysisBottomSplitter");
  if (!top || !bottom) return;
  // With bottom as the context object Qt drops the queued call if bottom is destroyed first; top
  // has no such cover, hence its QPointer. The sizes are compared when the call runs, so a row
  // that already matches is not laid out again. If the grid's row stands at 820 and 180, the row
  // below is given the same.
  QMetaObject::invokeMethod(
      bottom,
      [top = QPointer<QSplitter>(top), bottom] {
        if (top && top->sizes() != bottom->sizes()) bottom->setSizes(top->sizes());
      },
      Qt::QueuedConnection);
}

void TSpectrogramChartsForm::SignalMarkBoxChange() { SetSignalMarkMode(FSignalChart, FSignalMarkBox->currentIndex()); }

void TSpectrogramChartsForm::ShowSpectrumAtTime(TSpectrogram* Spectrogram) {
  // Turns the time line's value into the index of one spectrum and binds the chart's first item to
  // that spectrum. While a run fills the spectrogram, without a time line, or for a negative index
  // the chart keeps its curve; a nil spectrogram empties it.
  if (BeingFilled(Spectrogram)) return;
  TSpectrumTeeCollection* items = FSpectrumChart->GetSpectrums();
  if (!Spectrogram) {
    if (items->Count() > 0 && items->GetItem(0)->Series()) items->GetItem(0)->Series()->Clear();
    return;
  }
  TColorLineTool* line = FindColorLineTool(FPeriodogramChart2, asBottom);
  if (!line) return;
  const int index = TSpectrogramSlices::SpectrumIndexAtTime(*Spectrogram, line->Value());
  if (items->Count() == 0) items->Add()->SetSeries(FirstSeries<TKalHorizLineSeries>(FSpectrumChart));
  if (index < 0) return;
  TStaticSpectrumAnalyzer* spectrum = Spectrogram->GetSpectrums(index);
  // Bound first and notified second, so that the notice comes when the item already has its new
  // input. The axes are set last, so the grid's ranges have the final word.
  items->GetItem(0)->SetInput(spectrum);
  spectrum->NotifyConsumers();
  FollowGridAxes(*FPeriodogramChart2, *FSignalChart, *FSpectrumChart);
}

void TSpectrogramChartsForm::ShowAmplitudeAtFrequency(TSpectrogram* Spectrogram) {
  // Cuts the amplitude over time at the frequency line into the signal of FSlices and shows it.
  // The outcomes differ: a run in progress or a failed cut leaves the old trace, a nil spectrogram
  // empties it, and a missing or inactive line or a spectrogram without spectra empties it and
  // also hides the series.
  if (BeingFilled(Spectrogram)) return;
  TSignalTeeCollection* items = FSignalChart->GetSignals();
  TChartSeries* series = items->Count() > 0 ? items->GetItem(0)->Series() : nullptr;
  if (!Spectrogram) {
    if (series) series->Clear();
    return;
  }
  TColorLineTool* line = FindColorLineTool(FPeriodogramChart2, asLeft);
  if (!line || !line->Active() || Spectrogram->GetSpectrumCount() == 0) {
    if (series) {
      series->Clear();
      series->SetActive(false);
    }
    return;
  }
  if (!FSlices->CutAmplitudeAtFrequency(*Spectrogram, line->Value())) return;
  // Looked up by name, because added traces put further fast line series on this chart, and the
  // first one of that class need not be the cursor's.
  if (items->Count() == 0) items->Add()->SetSeries(SeriesNamed(FSignalChart, "CursorTrace"));
  items->GetItem(0)->SetInput(FSlices->Signal());
  FSignalChart->SetTitle("Frequency = " + SampleToStr(static_cast<TSample>(line->Value())) + "[Hz]");
  FSlices->Signal()->NotifyConsumers();
  // Read again, since the item may only just have been made. Activating the series undoes the
  // hiding done while no line was active.
  if ((series = items->GetItem(0)->Series())) series->SetActive(true);
  FollowGridAxes(*FPeriodogramChart2, *FSignalChart, *FSpectrumChart);
}

// ---- View 6: traces ----

void TSpectrogramChartsForm::AddTraceActionExecute() {
  TColorLineTool* line = FindColorLineTool(FPeriodogramChart2, asLeft);
  // The wizard works on the spectrogram itself: its trace list, peak settings and marks are
  // prepared here, and the results are read from the same trace list afterwards. Without a
  // frequency line or a spectrogram, or while a run is filling it, nothing is touched.
  if (!line || !FSpectrogram || BeingFilled(FSpectrogram)) return;
  TTraceList& traces = *FSpectrogram->Traces();
  traces.SetTraceAmplt(true);
  traces.SetTraceFreq(true);
  FSpectrogram->Peaks()->Interpolation()->SetMethod(imNone);
  // The initial peak of "User selected peaks": the frequency line.
  TMarkList& marks = FSpectrogram->Marks();
  // Earlier marks are dropped, so the frequency line gives the single starting mark: with the line
  // at 440 Hz the mark's Freq is 440.
  marks.Clear();
  marks.GetItems(marks.AddEmpty())->Freq = static_cast<TSample>(line->Value());
  TAddTraceForm& wizard = *AddTraceForm();
  wizard.Execute(FSpectrogram);
  if (wizard.Cancelled()) {
    traces.Clear();
    return;
  }
  for (int i = 0; i < traces.GetCount(); ++i) AddTraceSeries(*traces.GetItems(i));
}

void TSpectrogramChartsForm::AddTraceSeries(TTraceItem& Trace) {
  // The captions set below go on the form's own list item, not on the trace passed in. They hold
  // the names of the two series drawn here, and DeleteTrace finds the series by them.
  TTraceItem& copy = *FTraceList->GetItems(FTraceList->Add(Trace));
  const std::string label =
      "Freq = " + (copy.FreqTrace.Length() > 0 ? SampleToStr(copy.FreqTrace.Values()[0]) : std::string("?")) + " [Hz]";
  // The step from one spectrum to the next, so that value i stands at i times dt: with 0.5 s the
  // third value is drawn at 1 s, in line with the grid. Without a spectrogram the step is 1.
  const TSample dt = FSpectrogram ? FSpectrogram->SpectralDt() : 1;
  const int number = NextSeriesNumber();
  // The colours repeat once the table is used up: with its six entries, number 7 takes index 1.
  const TColor color = kTraceColors[number % std::size(kTraceColors)];
  auto* freq = new TKalFastLineSeries(FComponents.get());
  freq->SetName("FreqSeries" + std::to_string(number));
  freq->SetTitle(label);
  freq->SetSeriesColor(color);
  freq->LinePen()->SetWidth(2);
  freq->SetParentChart(FPeriodogramChart2);
  copy.FreqTrace.SetCaption(freq->Name());
  DrawVector(copy.FreqTrace, *freq, false, 0, dt);
  auto* amplt = new TKalFastLineSeries(FComponents.get());
  amplt->SetName("AmpltSeries" + std::to_string(NextSeriesNumber()));
  amplt->SetTitle(label);
  amplt->SetSeriesColor(color);
  amplt->SetParentChart(FSignalChart);
  copy.AmpltTrace.SetCaption(amplt->Name());
  DrawVector(copy.AmpltTrace, *amplt, false, 0, dt);
  // Appended at the end, like the item in FTraceList. Row and list index must stay equal, as
  // DeleteTrace uses one index for both.
  FTraceListBox->addItem(QString::fromStdString(label));
}

void TSpectrogramChartsForm::DeleteTrace(int Index) {
  if (Index < 0 || Index >= FTraceList->GetCount()) return;
  const TTraceItem& t = *FTraceList->GetItems(Index);
  // The series go before the list entry, because t refers to that entry and holds their names. If
  // a series is not found, deleting nil does nothing.
  delete SeriesNamed(FPeriodogramChart2, t.FreqTrace.Caption());
  delete SeriesNamed(FSignalChart, t.AmpltTrace.Caption());
  FTraceList->Delete(Index);
  // Qt hands the taken row over to the caller, so it has to be deleted here.
  delete FTraceListBox->takeItem(Index);
}

void TSpectrogramChartsForm::DeleteTraceActionExecute() { DeleteTrace(FTraceListBox->currentRow()); }

void TSpectrogramChartsForm::ClearAllTracesActionExecute() {
  // Backwards, so that a deletion does not shift the rows still to come: three rows go as 2, 1, 0.
  for (int i = FTraceListBox->count() - 1; i >= 0; --i) DeleteTrace(i);
}

// ---- View 7: the surface ----

void TSpectrogramChartsForm::ResetColorBox() {
  TSignalColorBandTool* band = FindColorBandTool(FPeriodogramChart3);
  if (!band || !FSpectrogram || BeingFilled(FSpectrogram) || FSpectrogram->GetSpectrumCount() == 0) return;
  const TStaticSpectrumAnalyzer& first = *FSpectrogram->GetSpectrums(0);
  const double f0 = first.StartFrequency();
  // The frequency of the last bin, which lies one step less than the number of bins above the
  // first: starting at 0 with 513 bins 2 Hz apart, it is 512 * 2 = 1024 Hz. The first spectrum
  // stands for all of them here.
  const double fmax = f0 + (first.Length() - 1) * double(first.HzRes());
  band->SetTopValue((fmax - f0) / 2);
  band->SetBottomValue(f0);
  band->SetLeftValue(0);
  // The right edge lies one step after the last spectrum's start: 200 spectra 0.05 s apart give 10
  // s, while the last one starts at 9.95 s.
  band->SetRightValue(FSpectrogram->GetSpectrumCount() * double(FSpectrogram->SpectralDt()));
  band->SetDrawBehind(false);
  band->SetDrawBehindAxes(false);
  band->SetTransparency(50);
  for (TLineBorder e : {lbTop, lbBottom, lbLeft, lbRight}) band->SetResize(e, true);
}

void TSpectrogramChartsForm::ShowSurface(TSpectrogram* Spectrogram, TChart* Chart) {
  // Cuts the window marked by the band on Chart out of the spectrogram and into the plot's matrix.
  // The band's edges are read anew at each call, so the drag handlers, the editor and the resample
  // box simply call this again. While a run fills the spectrogram the plot stays as it is.
  if (BeingFilled(Spectrogram)) return;
  TPlot3D& plot = *FPlot3D;
  TSignalColorBandTool* band = FindColorBandTool(Chart);
  // Emptying takes away rows and columns first and renews the height range afterwards, so that the
  // range is worked out for the empty plot.
  const auto empty = [&plot] {
    plot.SetRowCount(0);
    plot.SetColCount(0);
    plot.UpdateZRange();
  };
  if (!Spectrogram || !band) return empty();
  // Left and right are times, bottom and top are frequencies; the order has to match what
  // TSpectrogramWindow expects.
  const TSpectrogramWindow window{band->LeftValue(), band->RightValue(), band->BottomValue(), band->TopValue()};
  if (!TSpectrogramSlices::CutSurface(*Spectrogram, window, plot.Resolution(), plot.XAxis()->ScaleFactor(),
                                      plot.YAxis()->ScaleFactor(), FSurfaceResampleBox->currentText() == "Peak",
                                      plot.Matrix()))
    return empty();
  // Set only after a successful cut: the axes then run over the band's seconds and hertz instead
  // of the matrix's columns and rows. The height range comes last because it depends on the new
  // matrix.
  plot.XAxis()->SetRangeMin(band->LeftValue());
  plot.XAxis()->SetRangeMax(band->RightValue());
  plot.YAxis()->SetRangeMin(band->BottomValue());
  plot.YAxis()->SetRangeMax(band->TopValue());
  plot.UpdateZRange();
}

void TSpectrogramChartsForm::SurfaceEditorChange() {
  // The cut depends on plot settings such as the resolution and the axis scale factors, so after
  // an edit the surface is cut again, not just repainted. The button then follows the palette's
  // scale mode, in case that was changed.
  ShowSurface(FSpectrogram, GetActiveChart());
  AutoPeakScaleSurfaceActionUpdate();
}

void TSpectrogramChartsForm::ColorBandLineDrag() { ShowSurface(FSpectrogram, GetActiveChart()); }

void TSpectrogramChartsForm::ColorBandBoxDrag() { ShowSurface(FSpectrogram, GetActiveChart()); }

void TSpectrogramChartsForm::SurfaceResampleBoxChange() {
  FPlot3D->ApplyZRange();
  ShowSurface(FSpectrogram, GetActiveChart());
  // Average and peak can give different heights for the same window, so the height range is
  // applied again once the new surface is in place.
  FPlot3D->ApplyZRange();
}

void TSpectrogramChartsForm::SurfaceScrollBarScroll() {
  const int position = FSurfaceScrollBar->value();
  // The float divisor matters: position -50 gives -0.5, where integer division would give 0.
  FPlot3D->ColorPalette()->SetColorBalance(position / 100.0f);
  FSurfaceScrollBar->setToolTip(QString("Color balance = %1%").arg(position));
}

void TSpectrogramChartsForm::SurfacePaletteItemClick(TGridPalette Choice) {
  ApplyGridPalette(*FPlot3D->ColorPalette(), Choice);
}

void TSpectrogramChartsForm::SurfaceChartCopyActionExecute() { FPlot3D->CopyToClipboard(); }

void TSpectrogramChartsForm::SurfaceChartSaveActionExecute() {
  TFileDialogRequest r;
  r.Save = true;
  r.Title = "Save surface";
  // The order of the two filters counts: FilterIndex 2 is taken as PNG below, and any other index
  // as SVG.
  r.Filter = "SVG drawing (*.svg)|*.svg|PNG image (*.png)|*.png";
  r.FileName = "Surface.svg";
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) return;
  std::string name = a.FileName;
  // A name typed without an extension takes the chosen filter's.
  if (!std::filesystem::path(name).has_extension()) name += a.FilterIndex == 2 ? ".png" : ".svg";
  // The extension decides the format, not the filter: Surface.SVG is written as a drawing even
  // with the PNG filter chosen. Only this copy is put in lower case; the file keeps the name as
  // typed.
  std::string ext = std::filesystem::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".svg") {
    FPlot3D->SaveToMetafile(name);
  } else if (ext == ".png") {
    if (!FPlot3D->RenderImage().save(QString::fromStdString(name), "PNG")) RaiseKalvoError("Cannot write " + name);
  } else {
    RaiseKalvoError("File format " + ext + "not supported!");
  }
}

void TSpectrogramChartsForm::SurfaceChartEditActionExecute() {
  TSurfacePlotEditor& editor = *SurfaceEditor();
  editor.SetOnChange([this](TObject*) { RunGuarded([&] { SurfaceEditorChange(); }); });
  editor.Edit(FPlot3D);
}

void TSpectrogramChartsForm::PeakResetSurfaceActionExecute() { FPlot3D->ApplyZRange(); }

void TSpectrogramChartsForm::SwapSurfaceColorsActionExecute() { FPlot3D->ColorPalette()->SwapColors(); }

void TSpectrogramChartsForm::AutoPeakScaleSurfaceActionExecute() {
  FPlot3D->ColorPalette()->SetPaletteScale(FAutoPeakScaleSurfaceAction->isChecked() ? ppsPeakHold : ppsAuto);
}

void TSpectrogramChartsForm::AutoPeakScaleSurfaceActionUpdate() {
  QAction* a = FAutoPeakScaleSurfaceAction;
  const TPaletteScale s = FPlot3D->ColorPalette()->PaletteScale();
  // Any other scale mode leaves the button as it is, since it can show only these two.
  if (s == ppsPeakHold) a->setChecked(true);
  else if (s == ppsAuto) a->setChecked(false);
}

}  // namespace kalvo
