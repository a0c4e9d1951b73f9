/*
 * Builds the panel of two charts with their tool bars, turns its controls into filter taps and has
 * a holder object analyse them. Changes of the bars, tabs, boxes and bands lead to Recompute,
 * which writes the taps into the holder's FilterImpulse and ends in Analyse; that binds the signal
 * chart to the taps or to the filtered block and starts the analysis. A change of the data source
 * enters at Analyse, since the taps stay valid. Boxes without a field are looked up by object name
 * below the panel, so those names must match the ones given while building.
 */
#include "analyzer/views/SimpleDigitalFilterForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QSplitter>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyzer/chartforms/ChartCommands.h"
#include "analyzer/chartforms/ChartHelpers.h"
#include "analyzer/slots/Slots.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/MessageService.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/FastLineSeries.h"

namespace kalvo {

namespace {

// Upper end of both bars. The widest band, 152, reaches 76 steps to each side of the centre, so a
// selection can run past the ends of the centre bar.
constexpr int kBarMax = 152;

// A track bar that shows its selection range as a band along the groove.
class TSelectionTrackBar : public QSlider {
public:
  explicit TSelectionTrackBar(QWidget* Parent = nullptr) : QSlider(Qt::Horizontal, Parent) {}
  void SetSelection(int Start, int End) {
    FStart = Start;
    FEnd = End;
    update();
  }

protected:
  void paintEvent(QPaintEvent* Event) override {
    QSlider::paintEvent(Event);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // The handle's centre travels the groove's width less one handle, so values are mapped over
    // that span and shifted by half a handle. With a groove of 320 pixels from 0, a handle of 16
    // and the range 0 to 152, each step is 2 pixels: value 20 falls on 48 and value 40 on 88. The
    // clamp keeps a selection such as -10 to 30 within the groove.
    const int span = groove.width() - handle.width();
    auto pixel = [&](int V) {
      return groove.left() + handle.width() / 2 +
             QStyle::sliderPositionFromValue(minimum(), maximum(), std::clamp(V, minimum(), maximum()), span);
    };
    QPainter p(this);
    QColor c = palette().highlight().color();
    c.setAlpha(110);
    const int y = groove.center().y();
    p.fillRect(QRect(QPoint(pixel(FStart), y - 4), QPoint(pixel(FEnd), y + 4)), c);
  }

private:
  int FStart = 0, FEnd = 0;
};

TKalFastLineSeries* AddLineSeries(TChart* Chart, const char* Name) {
  auto* s = new TKalFastLineSeries(Chart);
  s->SetName(Name);
  s->SetParentChart(Chart);
  s->SetShowInLegend(false);
  s->SetSeriesColor(clBlue);
  return s;
}

}  // namespace

// The holder exists before the body runs, because BuildPanel binds the charts to its analyzer and
// signal. The starting values are set after the panel is built and before the first design, as
// Recompute reads its choices back from the controls.
TSimpleDigitalFilterForm::TSimpleDigitalFilterForm()
    : TChartForm("TSimpleDigitalFilterForm"), FProcessing(std::make_unique<TSimpleFilterProcessing>()) {
  BuildPanel();

  // As created: the boxes show the charts' state; 80 dB bandpass; bands 4 and 5 of Method 2.
  ShowLogSpan(FSpectrumChart, FPanel->findChild<QComboBox*>("LogRangeSSBox"));
  ShowPeakMarkMode(FSpectrumChart, FPanel->findChild<QComboBox*>("PeakMarkModeSSBox"));
  ShowSignalMarkMode(FSignalChart, FPanel->findChild<QComboBox*>("ValueMarkingModeSSBox"));
  FRipple = 1e-4;
  FPanel->findChild<QComboBox*>("AnalysisBox")->setCurrentIndex(0);
  FPanel->findChild<QComboBox*>("FilterTypeBox")->setCurrentIndex(0);
  // Recompute goes by the index alone, so the order of these texts must match its three ripple
  // values.
  auto* att = FPanel->findChild<QComboBox*>("AttBox");
  att->clear();
  att->addItems({"80dB", "100dB", "120dB"});
  att->setCurrentIndex(0);
  // The mask must be sized and filled before CreateBandBoxes, which reads one value for each box.
  // With 49 bands, bands 4 and 5 together cover 3.5/48 to 5.5/48, about 0.073 to 0.115 of the
  // Nyquist frequency.
  FBandMask.Size(FilterBandCount, false);
  FBandMask.SetZero();
  FBandMask.Values()[4] = 1;
  FBandMask.Values()[5] = 1;
  CreateBandBoxes();
  // The view opens with the response of the filter the controls describe.
  Recompute();
}

TSimpleDigitalFilterForm::~TSimpleDigitalFilterForm() {
  // The editor was made with a null parent, so it does not go with the panel; it is released here,
  // ahead of the charts. FPanel is a QPointer: if Qt has already destroyed the panel, it is null
  // and the delete does nothing.
  FChartEditor.reset();
  // The charts' items unlink from the holder's signals and analyzer before those go.
  delete FPanel.data();
}

QWidget* TSimpleDigitalFilterForm::Panel() const { return FPanel; }


// ---- Building ----

void TSimpleDigitalFilterForm::BuildPanel() {
  // FPanel comes first as the context of the signal connections, and the editor must exist before
  // the two parts, which hand its pointer to AddChartCommands. UpdateActions stands last: it uses
  // actions of both parts and finds the boxes only once the parts hang below FPanel.
  FPanel = new QWidget;
  SetActionOwner(FPanel);
  FPanel->setObjectName("SignalSpectrumPanel");
  auto* layout = new QVBoxLayout(FPanel);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(0);
  FChartEditor = std::make_unique<TChartEditor>(nullptr);
  FChartEditor->SetTitle("Editing chart...");
  auto* split = new QSplitter(Qt::Vertical, FPanel);
  split->setObjectName("Splitter");
  split->setChildrenCollapsible(false);
  split->addWidget(BuildSpectrumPart());
  split->addWidget(BuildSignalPart());
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  layout->addWidget(split);
  UpdateActions();
}

QWidget* TSimpleDigitalFilterForm::BuildSpectrumPart() {
  auto* top = new QWidget;
  top->setObjectName("SignalSpectrumPanelTop");
  auto* l = new QVBoxLayout(top);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  FSpectrumBar = new QToolBar(top);
  FSpectrumBar->setObjectName("SpectrumToolBar");
  FSpectrumBar->setIconSize(QSize(18, 18));
  l->addWidget(FSpectrumBar);

  FSpectrumChart = new TSpectrumChart(nullptr);
  FSpectrumChart->SetName("SpectrumChart");
  FSpectrumChart->setObjectName("SpectrumChart");
  FSpectrumChart->setParent(top);
  FSpectrumChart->setMinimumHeight(120);
  FSpectrumChart->SetTitle("Frequency spectrum");
  FSpectrumChart->SetLegendVisible(false);
  FSpectrumChart->BottomAxis().SetTitle("Frequency [Hz]");
  FSpectrumChart->LeftAxis().SetAutomatic(false);
  TSpectrumTeeItem* item = FSpectrumChart->GetSpectrums()->Add();
  item->SetSeries(AddLineSeries(FSpectrumChart, "SpectrumSeries"));
  item->SetInput(FProcessing->SpectrumAnalyzer());
  DesignChartTools(FSpectrumChart, true, 20, 5, true);
  AttachMarkSeries(FSpectrumChart);
  AttachSpectrumMarkTool(FSpectrumChart, 0);
  l->addWidget(FSpectrumChart, 1);
  l->addWidget(BuildMethodPages());

  // Kept in a field for AnalysisBoxChange and in a local for the log range handler below; both
  // trigger it from code.
  QAction* reset = FSpectrumResetAction = AddChartCommands(
      FSpectrumBar, FSpectrumChart,
      {"ChartActionCopyWMF", "ChartActionSave", "ChartActionPrint", "UpperChartSSActionEditor", "PeakScaleResetAction"},
      FChartEditor.get(), FPanel);
  FSpectrumBar->addSeparator();
  FLogAction = AddToolAction(FSpectrumBar, {"LogarithmicYAxisAction", "Log", "Show amplitude in [dB]", true},
                             LetterIcon("dB"), [this] { ToggleLog(); });
  FLogAction->setChecked(true);
  auto* logRange = NewToolBarBox("LogRangeSSBox", {"30", "45", "60", "90", "120", "150", "200", "350"},
                           "Range of the logarithmic Y axis");
  FSpectrumBar->addWidget(logRange);
  FSpectrumMarkAction =
      AddToolAction(FSpectrumBar, {"ActiveSpectrumMarkingAction", "Mark values", "Enables value marking cursor", true},
                    GlyphIcon(gCross), [this] { ToggleMarking(true); });
  auto* peakMode = NewToolBarBox("PeakMarkModeSSBox", {"Single peak", "Harmonics", "Sidebands", "Modes", "Free style"},
                           "Peak marking mode");
  FSpectrumBar->addWidget(peakMode);
  FSpectrumBar->addSeparator();
  auto* analysis =
      NewToolBarBox("AnalysisBox", {"Filter impulse", "Real data"}, "Select impulse response or real data filtering");
  FSpectrumBar->addWidget(analysis);
  auto* type = NewToolBarBox("FilterTypeBox", {"Bandpass filter", "Bandstop filter"}, "Filter can be bandpass or bandstop");
  FSpectrumBar->addWidget(type);
  auto* att = NewToolBarBox("AttBox", {}, "Stopband attenuation in dB");
  FSpectrumBar->addWidget(att);

  BindChange(logRange, [this, logRange, reset] {
    RunGuarded([&] {
      SetLogSpan(FSpectrumChart, logRange->currentIndex());
      reset->trigger();
    });
  });
  BindChange(peakMode, [this, peakMode] { SetPeakMarkMode(FSpectrumChart, peakMode->currentIndex()); });
  BindChange(analysis, [this] { RunGuarded([&] { AnalysisBoxChange(); }); });
  BindChange(type, [this] { RunGuarded([&] { Recompute(); }); });
  BindChange(att, [this] { RunGuarded([&] { Recompute(); }); });
  return top;
}

QWidget* TSimpleDigitalFilterForm::BuildMethodPages() {
  FPages = new QTabWidget;
  FPages->setObjectName("FilterMethodPageControl");
  // The tabs stand above the page: beside it, their turned captions would take more height than
  // the two charts can spare in the view area.
  FPages->setTabPosition(QTabWidget::North);
  FPages->setDocumentMode(true);
  FPages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto* method1 = new QWidget;
  method1->setObjectName("Method1Tab");
  auto* g = new QHBoxLayout(method1);
  g->setContentsMargins(8, 2, 8, 2);
  auto* widthLabel = new QLabel("Band width");
  auto* centreLabel = new QLabel("Centre frequency");
  FBandwidthBar = new QSlider(Qt::Horizontal);
  FBandwidthBar->setObjectName("BandwidthBar");
  FBandwidthBar->setRange(2, kBarMax);
  FBandwidthBar->setValue(20);
  FBandwidthBar->setToolTip("Filter pass/stop band width");
  auto* centre = new TSelectionTrackBar;
  // Held as a plain QSlider; UpdateSelection casts it back without a test, so the field must keep
  // pointing at a bar of this class.
  FCenterFreqBar = centre;
  FCenterFreqBar->setObjectName("CenterFreqBar");
  FCenterFreqBar->setRange(0, kBarMax);
  FCenterFreqBar->setValue(30);
  FCenterFreqBar->setToolTip("Filter band center frequency");
  FCenterFreqBar->setTickPosition(QSlider::TicksBelow);
  FCenterFreqBar->setTickInterval(8);
  widthLabel->setBuddy(FBandwidthBar);
  centreLabel->setBuddy(FCenterFreqBar);
  g->addWidget(widthLabel);
  g->addWidget(FBandwidthBar, 1);
  g->addSpacing(16);
  g->addWidget(centreLabel);
  g->addWidget(FCenterFreqBar, 3);
  FPages->addTab(method1, "Method 1");

  auto* method2 = new QWidget;
  method2->setObjectName("Method2Tab");
  auto* l2 = new QVBoxLayout(method2);
  l2->setContentsMargins(8, 2, 8, 2);
  FGridPanel = new QWidget;
  FGridPanel->setObjectName("GridPanel");
  // The layout installs itself on the panel. CreateBandBoxes fetches it from there and casts it
  // without a test, so it must stay a QGridLayout.
  new QGridLayout(FGridPanel);
  l2->addWidget(FGridPanel);
  l2->addStretch(1);
  FPages->addTab(method2, "Method 2");
  FPages->setCurrentIndex(0);

  // Connected only after the values, tabs and current page are set: those steps can emit change
  // signals, and Recompute would then run before the attenuation box can be found below the panel
  // and before the signal chart exists.
  QObject::connect(FBandwidthBar, &QSlider::valueChanged, FPanel, [this] { RunGuarded([&] { Recompute(); }); });
  QObject::connect(FCenterFreqBar, &QSlider::valueChanged, FPanel, [this] { RunGuarded([&] { Recompute(); }); });
  QObject::connect(FPages, &QTabWidget::currentChanged, FPanel, [this] { RunGuarded([&] { Recompute(); }); });
  return FPages;
}

QWidget* TSimpleDigitalFilterForm::BuildSignalPart() {
  auto* bottom = new QWidget;
  bottom->setObjectName("SignalSpectrumPanelBottom");
  auto* l = new QVBoxLayout(bottom);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  FSignalBar = new QToolBar(bottom);
  FSignalBar->setObjectName("SignalToolBar");
  FSignalBar->setIconSize(QSize(18, 18));
  l->addWidget(FSignalBar);

  FSignalChart = new TSignalChart(nullptr);
  FSignalChart->SetName("SignalChart");
  FSignalChart->setObjectName("SignalChart");
  FSignalChart->setParent(bottom);
  FSignalChart->setMinimumHeight(100);
  FSignalChart->SetTitle("Time signal");
  FSignalChart->SetLegendVisible(false);
  FSignalChart->BottomAxis().SetTitle("Time [s]");
  FSignalChart->BottomAxis().SetValueFormat("#,##0.###s");
  FSignalChart->LeftAxis().SetAutomatic(false);
  FSignalChart->SetComplexSignalPart(cspReal);
  // Analyse and SetInput expect this item at index 0. Its input is provisional, because Analyse
  // switches it between the taps and the filtered block; the spectrum chart's item stays on the
  // holder's analyzer.
  TSignalTeeItem* item = FSignalChart->GetSignals()->Add();
  item->SetSeries(AddLineSeries(FSignalChart, "SignalSeries"));
  item->SetInput(FProcessing->SignalImpulse());
  DesignChartTools(FSignalChart, false, 5, 5, true);
  AttachMarkSeries(FSignalChart);
  AttachSignalMarkTool(FSignalChart, 0);
  l->addWidget(FSignalChart, 1);

  FSignalResetAction = AddChartCommands(FSignalBar, FSignalChart,
                                        {"CopyBottomSSChart", "SaveBottomSSChart", "PrintBottomSSChart",
                                         "BottomChartSSActionEditor", "PeakScaleResetSSBottomAction"},
                                        FChartEditor.get(), FPanel);
  FSignalBar->addSeparator();
  FSignalMarkAction =
      AddToolAction(FSignalBar, {"ActiveSignalMarkingSSAction", "Mark values", "Enables value marking cursor", true},
                    GlyphIcon(gCross), [this] { ToggleMarking(false); });
  auto* valueMode =
      NewToolBarBox("ValueMarkingModeSSBox", {"Maximum", "Minimum", "Zero crossing", "Free style"}, "Value marking mode");
  FSignalBar->addWidget(valueMode);

  BindChange(valueMode, [this, valueMode] { SetSignalMarkMode(FSignalChart, valueMode->currentIndex()); });
  return bottom;
}

void TSimpleDigitalFilterForm::CreateBandBoxes() {
  auto* grid = static_cast<QGridLayout*>(FGridPanel->layout());
  // Lets the method run again: deleting a box also takes it out of the grid layout, so only the
  // pointers are left to clear.
  for (QCheckBox* b : FBandBoxes) delete b;
  FBandBoxes.clear();
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  for (int i = 0; i < FilterBandCount; ++i) {
    auto* box = new QCheckBox(FGridPanel);
    box->setObjectName(QString("BandBox%1").arg(i));
    // Bands are centred on i / (count - 1), so the first and the last are cut in half at 0 and 1.
    // With 49 bands, band 4 reads 0.073 to 0.094 (3.5/48 to 4.5/48) and band 0 reads 0.000 to
    // 0.010.
    box->setToolTip(QString("Band %1: %2 to %3 of the Nyquist frequency")
                        .arg(i)
                        .arg(std::max(0.0, (i - 0.5) / (FilterBandCount - 1)), 0, 'f', 3)
                        .arg(std::min(1.0, (i + 0.5) / (FilterBandCount - 1)), 0, 'f', 3));
    box->setMinimumWidth(16);
    grid->addWidget(box, 0, i, Qt::AlignHCenter);
    grid->setColumnStretch(i, 1);
    FBandBoxes.push_back(box);
  }
  // The boxes take the mask's state before their handlers are attached, so setting them does not
  // start a design.
  for (int i = 0; i < FilterBandCount; ++i) FBandBoxes[static_cast<size_t>(i)]->setChecked(FBandMask.Values()[i] != 0);
  for (int i = 0; i < FilterBandCount; ++i)
    BindClick(FBandBoxes[static_cast<size_t>(i)], [this, i] { RunGuarded([&] { BandBoxClick(i); }); });
}

void TSimpleDigitalFilterForm::BandBoxClick(int Index) {
  // DesignMethod2 reads the mask, not the boxes, so the mask is brought up to date first.
  FBandMask.Values()[Index] = FBandBoxes[static_cast<size_t>(Index)]->isChecked() ? 1 : 0;
  Recompute();
}

// ---- View set-up and input ----

void TSimpleDigitalFilterForm::SetupView(TViewMode, TViewHost& Host) { SetupView(Host, SlotList()); }

// Nothing is designed here. SetInput returns early without a slot list, so this has to come before
// an input that should be analysed.
void TSimpleDigitalFilterForm::SetupView(TViewHost& Host, TSlotList* Slots) {
  SetViewMode(vmSimpleFilter);
  Host.DockViewPanel(FPanel);
  FPanel->show();
  SetSlotList(Slots);
}

void TSimpleDigitalFilterForm::SetInput(TSignal* Signal) {
  // The pointer is kept even when the method returns early; colours and charts then stay until a
  // control or a later call starts a new design. A nil Signal with a slot selected still reaches
  // Recompute, which for real data ends in the message of Analyse.
  FInputSignal = Signal;
  if (!SlotList() || !SlotList()->Selected()) return;
  const TColor colour = SlotList()->Selected()->Color();
  for (TChart* chart : {static_cast<TChart*>(FSpectrumChart), static_cast<TChart*>(FSignalChart)}) {
    auto* items = static_cast<TAnalysisChart*>(chart)->GetItems();
    if (items->Count() == 0) continue;
    if (auto* s = dynamic_cast<TKalFastLineSeries*>(static_cast<TDSPTeeItem*>(items->Items(0))->Series()))
      s->LinePen()->SetColor(colour);
  }
  Recompute();
}

// ---- Design ----

void TSimpleDigitalFilterForm::Recompute() {
  // The ripple is the attenuation as an amplitude ratio, 10^(-dB/20): 80 dB gives 1e-4, 100 dB
  // 1e-5 and 120 dB 1e-6. With no entry selected (index -1) the last value stays.
  const int att = FPanel->findChild<QComboBox*>("AttBox")->currentIndex();
  if (att == 0) FRipple = 1e-4;
  else if (att == 1) FRipple = 1e-5;
  else if (att == 2) FRipple = 1e-6;
  TVec& taps = *FProcessing->FilterImpulse()->Data();
  if (FPages->currentIndex() == 0) {
    // Method1Band works on the stored selection, so it must be refreshed from the bars before the
    // design.
    UpdateSelection();
    DesignMethod1(taps);
  } else {
    DesignMethod2(taps);
  }
  Analyse();
}

void TSimpleDigitalFilterForm::UpdateSelection() {
  // Integer division: widths 20 and 21 both give 10. Centre 30 then selects 20 to 40, and centre 5
  // selects -5 to 15.
  const int half = FBandwidthBar->value() / 2;
  FSelStart = FCenterFreqBar->value() - half;
  FSelEnd = FCenterFreqBar->value() + half;
  static_cast<TSelectionTrackBar*>(FCenterFreqBar)->SetSelection(FSelStart, FSelEnd);
}

int TSimpleDigitalFilterForm::FilterTypeIndex() const {
  return FPanel->findChild<QComboBox*>("FilterTypeBox")->currentIndex();
}

TFilterBand TSimpleDigitalFilterForm::Method1Band() const {
  // The last argument is true for a bandpass (index 0). DesignMethod2 passes the opposite sense,
  // true for a bandstop (index 1), so the two comparisons must not be made alike.
  return TSimpleFilterProcessing::SelectionBand(FSelStart, FSelEnd, FCenterFreqBar->minimum(),
                                                FCenterFreqBar->maximum(), FilterTypeIndex() == 0);
}

void TSimpleDigitalFilterForm::Method1Edges(std::vector<double>& Edges, int& FilterType) const {
  TFilterBand band = Method1Band();
  Edges = std::move(band.Edges);
  FilterType = band.Type;
}

void TSimpleDigitalFilterForm::DesignMethod1(TVec& Taps) {
  TSimpleFilterProcessing::DesignBand(Taps, Method1Band(), FRipple);
}

void TSimpleDigitalFilterForm::DesignMethod2(TVec& Taps) {
  TSimpleFilterProcessing::DesignBands(Taps, FBandMask, FilterTypeIndex() == 1, FRipple);
}

// ---- Analysis ----

void TSimpleDigitalFilterForm::Analyse() {
  TSignalTeeItem* item = FSignalChart->GetSignals()->GetItem(0);
  if (FPanel->findChild<QComboBox*>("AnalysisBox")->currentIndex() == 0) {
    item->SetInput(FProcessing->FilterImpulse());
    FProcessing->AnalyseImpulse();
  } else {
    // The return leaves the latest taps in the holder, but the item's input, the mark tools and
    // the buttons stay as they were.
    if (!FInputSignal) {
      ShowMessage("Real data is not preset (no file)!");
      return;
    }
    item->SetInput(FProcessing->SignalImpulse());
    FProcessing->AnalyseSignal(*FInputSignal, FRipple);
  }
  AttachSpectrumMarkTool(FSpectrumChart, 0);
  AttachSignalMarkTool(FSignalChart, 0);
  UpdateActions();
}

void TSimpleDigitalFilterForm::AnalysisBoxChange() {
  // The taps do not depend on the data source, so no new design is needed. The resets follow the
  // analysis, because they are meant for the data just analysed.
  Analyse();
  FSignalResetAction->trigger();
  FSpectrumResetAction->trigger();
}

// ---- Tool bars ----

void TSimpleDigitalFilterForm::ToggleLog() {
  FProcessing->SetLogarithmic(FLogAction->isChecked());
  TellAxisScaleTools(FSpectrumChart, true);
  FSpectrumChart->Invalidate();
  UpdateActions();
}

void TSimpleDigitalFilterForm::ToggleMarking(bool Spectrum) {
  TCursorMarkTool* tool = nullptr;
  if (Spectrum) tool = FindSpectrumMarkTool(FSpectrumChart);
  else tool = FindSignalMarkTool(FSignalChart);
  // The cursor can be switched on only if the tool has both a series and a mark series; otherwise
  // it is forced off. UpdateActions then sets the button to the tool's real state, since a click
  // has already flipped the checkable action.
  if (tool) tool->SetCursorActive(tool->Series() && tool->MarkSeries() ? !tool->CursorActive() : false);
  UpdateActions();
}

void TSimpleDigitalFilterForm::UpdateActions() {
  if (!FPanel) return;
  TCursorMarkTool* spectrumTool = FindSpectrumMarkTool(FSpectrumChart);
  TCursorMarkTool* signalTool = FindSignalMarkTool(FSignalChart);
  // The buttons are set from the tools first, because the enabled state of the mode boxes is read
  // from the buttons. A missing tool counts as switched off.
  FSpectrumMarkAction->setChecked(spectrumTool && spectrumTool->CursorActive());
  FSignalMarkAction->setChecked(signalTool && signalTool->CursorActive());
  FPanel->findChild<QComboBox*>("LogRangeSSBox")->setEnabled(FLogAction->isChecked());
  FPanel->findChild<QComboBox*>("PeakMarkModeSSBox")->setEnabled(FSpectrumMarkAction->isChecked());
  FPanel->findChild<QComboBox*>("ValueMarkingModeSSBox")->setEnabled(FSignalMarkAction->isChecked());
}

}  // namespace kalvo
