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
#include "signal/analysis/FrequencyAveraging.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "signal/utils/FilterStates.h"
#include "signal/utils/FirDesign.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/FastLineSeries.h"

namespace kalvo {

namespace {

constexpr int kBarMax = 152;
constexpr float kTransition = 0.0125f;
constexpr int kImpulseLength = 1024;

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

TSimpleDigitalFilterForm::TSimpleDigitalFilterForm()
    : TChartForm("TSimpleDigitalFilterForm"),
      FFilterImpulse(std::make_unique<TSignal>(nullptr)),
      FSignalImpulse(std::make_unique<TSignal>(nullptr)),
      FSpectrumAnalyzer(std::make_unique<TSpectrumAnalyzer>(nullptr)) {
  FFilterImpulse->SetName("FilterImpulse");
  FFilterImpulse->SetSamplingFrequency(2);
  FFilterImpulse->SetLength(0);
  FSignalImpulse->SetName("SignalImpulse");
  FSignalImpulse->SetSamplingFrequency(2);
  TSpectrumAnalyzer& a = *FSpectrumAnalyzer;
  a.SetName("SpectrumAnalyzer");
  a.SetInput(FSignalImpulse.get());
  a.SetLogarithmic(true);
  a.SetLogSpan(ls200);
  a.SetPhaseRange(prPiPi);
  a.Stats()->SetAveraging(avNone);
  a.Peaks()->Interpolation()->SetMethod(imNumeric);
  a.Peaks()->SetHarmonicsCount(10);
  BuildPanel();

  // As created: the boxes show the charts' state; 80 dB bandpass; bands 4 and 5 of Method 2.
  ShowLogSpan(FSpectrumChart, FPanel->findChild<QComboBox*>("LogRangeSSBox"));
  ShowPeakMarkMode(FSpectrumChart, FPanel->findChild<QComboBox*>("PeakMarkModeSSBox"));
  ShowSignalMarkMode(FSignalChart, FPanel->findChild<QComboBox*>("ValueMarkingModeSSBox"));
  FRipple = 1e-4;
  FPanel->findChild<QComboBox*>("AnalysisBox")->setCurrentIndex(0);
  FPanel->findChild<QComboBox*>("FilterTypeBox")->setCurrentIndex(0);
  auto* att = FPanel->findChild<QComboBox*>("AttBox");
  att->clear();
  att->addItems({"80dB", "100dB", "120dB"});
  att->setCurrentIndex(0);
  FBandMask.Size(FilterBandCount, false);
  FBandMask.SetZero();
  FBandMask.Values()[4] = 1;
  FBandMask.Values()[5] = 1;
  CreateBandBoxes();
  // The view opens with the response of the filter the controls describe.
  Recompute();
}

TSimpleDigitalFilterForm::~TSimpleDigitalFilterForm() {
  FChartEditor.reset();
  // The charts' items unlink from the signals and the analyzer before those go.
  delete FPanel.data();
}

QWidget* TSimpleDigitalFilterForm::Panel() const { return FPanel; }


// ---- Building ----

void TSimpleDigitalFilterForm::BuildPanel() {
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
  item->SetInput(FSpectrumAnalyzer.get());
  DesignChartTools(FSpectrumChart, true, 20, 5, true);
  AttachMarkSeries(FSpectrumChart);
  AttachSpectrumMarkTool(FSpectrumChart, 0);
  l->addWidget(FSpectrumChart, 1);
  l->addWidget(BuildMethodPages());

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
  new QGridLayout(FGridPanel);
  l2->addWidget(FGridPanel);
  l2->addStretch(1);
  FPages->addTab(method2, "Method 2");
  FPages->setCurrentIndex(0);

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
  TSignalTeeItem* item = FSignalChart->GetSignals()->Add();
  item->SetSeries(AddLineSeries(FSignalChart, "SignalSeries"));
  item->SetInput(FSignalImpulse.get());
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
  for (QCheckBox* b : FBandBoxes) delete b;
  FBandBoxes.clear();
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  for (int i = 0; i < FilterBandCount; ++i) {
    auto* box = new QCheckBox(FGridPanel);
    box->setObjectName(QString("BandBox%1").arg(i));
    box->setToolTip(QString("Band %1: %2 to %3 of the Nyquist frequency")
                        .arg(i)
                        .arg(std::max(0.0, (i - 0.5) / (FilterBandCount - 1)), 0, 'f', 3)
                        .arg(std::min(1.0, (i + 0.5) / (FilterBandCount - 1)), 0, 'f', 3));
    box->setMinimumWidth(16);
    grid->addWidget(box, 0, i, Qt::AlignHCenter);
    grid->setColumnStretch(i, 1);
    FBandBoxes.push_back(box);
  }
  for (int i = 0; i < FilterBandCount; ++i) FBandBoxes[static_cast<size_t>(i)]->setChecked(FBandMask.Values()[i] != 0);
  for (int i = 0; i < FilterBandCount; ++i)
    BindClick(FBandBoxes[static_cast<size_t>(i)], [this, i] { RunGuarded([&] { BandBoxClick(i); }); });
}

void TSimpleDigitalFilterForm::BandBoxClick(int Index) {
  FBandMask.Values()[Index] = FBandBoxes[static_cast<size_t>(Index)]->isChecked() ? 1 : 0;
  Recompute();
}

// ---- View set-up and input ----

void TSimpleDigitalFilterForm::SetupView(TViewMode, TViewHost& Host) { SetupView(Host, SlotList()); }

void TSimpleDigitalFilterForm::SetupView(TViewHost& Host, TSlotList* Slots) {
  SetViewMode(vmSimpleFilter);
  Host.DockViewPanel(FPanel);
  FPanel->show();
  SetSlotList(Slots);
}

void TSimpleDigitalFilterForm::SetInput(TSignal* Signal) {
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
  const int att = FPanel->findChild<QComboBox*>("AttBox")->currentIndex();
  if (att == 0) FRipple = 1e-4;
  else if (att == 1) FRipple = 1e-5;
  else if (att == 2) FRipple = 1e-6;
  if (FPages->currentIndex() == 0) {
    UpdateSelection();
    DesignMethod1(*FFilterImpulse->Data());
  } else {
    DesignMethod2(*FFilterImpulse->Data());
  }
  Analyse();
}

void TSimpleDigitalFilterForm::UpdateSelection() {
  const int half = FBandwidthBar->value() / 2;
  FSelStart = FCenterFreqBar->value() - half;
  FSelEnd = FCenterFreqBar->value() + half;
  static_cast<TSelectionTrackBar*>(FCenterFreqBar)->SetSelection(FSelStart, FSelEnd);
}

void TSimpleDigitalFilterForm::Method1Edges(std::vector<double>& Edges, int& FilterType) const {
  const int min = FCenterFreqBar->minimum(), max = FCenterFreqBar->maximum();
  const float l = static_cast<float>(std::max(FSelStart, min)) / static_cast<float>(max);
  const float u = static_cast<float>(std::min(FSelEnd, max)) / static_cast<float>(max);
  const float l1 = std::max(l - kTransition, 0.0f), l2 = std::min(l + kTransition, 1.0f);
  const float u1 = std::max(u - kTransition, 0.0f), u2 = std::min(u + kTransition, 1.0f);
  const bool pass = FPanel->findChild<QComboBox*>("FilterTypeBox")->currentIndex() == 0;
  if (FSelStart > 0 && FSelEnd < max) {
    Edges = {l1, l2, u1, u2};
    FilterType = pass ? fltBandpass : fltBandstop;
  } else if (FSelStart > 0) {
    Edges = {l1, l2};
    FilterType = pass ? fltHighpass : fltLowpass;
  } else {
    Edges = {u1, u2};
    FilterType = pass ? fltLowpass : fltHighpass;
  }
}

void TSimpleDigitalFilterForm::DesignMethod1(TVec& Taps) {
  std::vector<double> edges;
  int type = fltBandpass;
  Method1Edges(edges, type);
  KaiserFirDesign(Taps, edges, false, 2, 1, static_cast<TFilterType>(type), FRipple);
}

void TSimpleDigitalFilterForm::DesignMethod2(TVec& Taps) {
  const int n = FBandMask.Length();
  const double b = 1 / (n - 1 + 1.192093e-6);
  const double first[] = {0, b};
  int32_t len = KaiserFirLength(first, 2, FRipple);
  if (len % 2 == 0) ++len;
  auto [h, w, weights] = CreateTemps<TVec, TVec, TVec>();
  h->Size(len, false);
  w->Size(len, false);
  w->FillValue(1);
  KaiserWindow(*w, KaiserBetaFromRipple(FRipple));
  Taps.Size(len, false);
  Taps.SetZero();
  weights->Copy(FBandMask);
  if (FPanel->findChild<QComboBox*>("FilterTypeBox")->currentIndex() == 1) {
    weights->Mul(-1);
    weights->Add(1, 0, n);
  }
  auto addBand = [&](std::span<const double> Edges, TFilterType Type, int Band) {
    FirImpulse(*h, Edges, 2, Type);
    h->Mul(*w);
    h->Mul(weights->Values()[Band]);
    Taps.Add(*h);
  };
  addBand(first, fltLowpass, 0);
  for (int i = 1; i < n - 1; ++i) {
    const double edges[] = {(i - 1) * b, i * b, i * b, (i + 1) * b};
    addBand(edges, fltBandpass, i);
  }
  const double last[] = {1 - b, 1};
  addBand(last, fltHighpass, n - 1);
}

// ---- Analysis ----

void TSimpleDigitalFilterForm::Analyse() {
  TSpectrumAnalyzer& a = *FSpectrumAnalyzer;
  TSignalTeeItem* item = FSignalChart->GetSignals()->GetItem(0);
  if (FPanel->findChild<QComboBox*>("AnalysisBox")->currentIndex() == 0) {
    FSignalImpulse->Data()->Size(kImpulseLength, false);
    FSignalImpulse->Data()->SetZero();
    FSignalImpulse->Data()->Values()[kImpulseLength / 2] = kImpulseLength / 2;
    a.SetZeroPadding(16);
    a.SetWindow(wtRectangular);
    a.SetDCDump(false);
    item->SetInput(FFilterImpulse.get());
  } else {
    if (!FInputSignal) {
      ShowMessage("Real data is not preset (no file)!");
      return;
    }
    CopySignalData(*FSignalImpulse, *FInputSignal);
    a.SetZeroPadding(4);
    a.SetWindow(wtKaiser);
    a.SetSidelobeAtt(static_cast<TSample>(-20 * std::log10(FRipple)));
    a.SetDCDump(true);
    item->SetInput(FSignalImpulse.get());
  }
  FirFilterCentered(*FSignalImpulse->Data(), *FFilterImpulse->Data());
  FSignalImpulse->NotifyConsumers();
  FFilterImpulse->NotifyConsumers();
  a.Update();
  AttachSpectrumMarkTool(FSpectrumChart, 0);
  AttachSignalMarkTool(FSignalChart, 0);
  UpdateActions();
}

void TSimpleDigitalFilterForm::AnalysisBoxChange() {
  Analyse();
  FSignalResetAction->trigger();
  FSpectrumResetAction->trigger();
}

// ---- Tool bars ----

void TSimpleDigitalFilterForm::ToggleLog() {
  FSpectrumAnalyzer->SetLogarithmic(FLogAction->isChecked());
  FSpectrumAnalyzer->Recalculate();
  TellAxisScaleTools(FSpectrumChart, true);
  FSpectrumChart->Invalidate();
  UpdateActions();
}

void TSimpleDigitalFilterForm::ToggleMarking(bool Spectrum) {
  TCursorMarkTool* tool = nullptr;
  if (Spectrum) tool = FindSpectrumMarkTool(FSpectrumChart);
  else tool = FindSignalMarkTool(FSignalChart);
  if (tool) tool->SetCursorActive(tool->Series() && tool->MarkSeries() ? !tool->CursorActive() : false);
  UpdateActions();
}

void TSimpleDigitalFilterForm::UpdateActions() {
  if (!FPanel) return;
  TCursorMarkTool* spectrumTool = FindSpectrumMarkTool(FSpectrumChart);
  TCursorMarkTool* signalTool = FindSignalMarkTool(FSignalChart);
  FSpectrumMarkAction->setChecked(spectrumTool && spectrumTool->CursorActive());
  FSignalMarkAction->setChecked(signalTool && signalTool->CursorActive());
  FPanel->findChild<QComboBox*>("LogRangeSSBox")->setEnabled(FLogAction->isChecked());
  FPanel->findChild<QComboBox*>("PeakMarkModeSSBox")->setEnabled(FSpectrumMarkAction->isChecked());
  FPanel->findChild<QComboBox*>("ValueMarkingModeSSBox")->setEnabled(FSignalMarkAction->isChecked());
}

}  // namespace kalvo
