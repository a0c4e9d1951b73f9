/*
 * Edits a TSignalFilter in place on three pages: design parameters, frequency bands with a plotted
 * response, and resampling with a scale factor. LoadFilter copies the filter into the controls;
 * from then on a control's handler writes its property back and usually calls LiveUpdate, which
 * checks the bands, notifies listeners, redesigns and redraws. FLoading, the event switch of
 * FBandsBox and FRippleGuard keep changes made by the code apart from those made by the user. Band
 * entries are noted in FEditedBandFields and stored by BandsBoxKalLineDefinition. Cancel copies
 * FBackup back, and FormClosed lets go of the filter.
 */
#include "visual/forms/FIRDesign.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/scalar/KalMathText.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/InputQuery.h"
#include "platform/rtl/FloatFormat.h"
#include "signal/processing/SignalFilter.h"
#include "signal/utils/FrequencyResponse.h"
#include "visual/chart/Chart.h"
#include "visual/chart/ChartAxis.h"
#include "visual/chart/ChartColors.h"
#include "visual/chart/ChartSeries.h"
#include "visual/chart/VectorDrawing.h"
#include "visual/dialogs/KalDialog.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"
#include "visual/forms/KalvoEdit.h"
#include "visual/forms/TemplateSettings.h"
#include "visual/grids/KalGridView.h"

namespace kalvo {

namespace {

// The filter kinds whose bands are checked before a live redesign.
bool ChecksBands(TResponseType R) { return R == rstFIR || R == rstDifferentiator || R == rstHilbert || R == rstIIR; }
// The kinds that a live change redesigns at once (after the band check, where there is one).
bool RedesignsLive(TResponseType R) {
  return ChecksBands(R) || R == rstUnit || R == rstSavGolay || R == rstMovingAverage || R == rstMedian ||
         R == rstEnvelope;
}
// Lowest amplitude drawn, in dB.
constexpr double kResponseFloorDb = -150;

// The kinds that leave the user a choice of FIR method; ResponseBoxChange selects Parks-McClellan
// for the double differentiator and the integrators.
bool WindowDesigned(TResponseType R) { return R == rstFIR || R == rstDifferentiator || R == rstHilbert; }
// The kinds whose designed taps are an FIR impulse response.
bool HasFirTaps(TResponseType R) {
  // The range test takes in each kind that the enum places between rstFIR and rstHilbert, so a new
  // kind put between them counts as FIR here.
  return (R >= rstFIR && R <= rstHilbert && R != rstIIR) || R == rstSavGolay || R == rstMovingAverage;
}

// A decimal integer, or false (the property then stays as it was).
bool TextToInt(const QString& Text, int& Value) {
  // " 12 " gives 12, while "12.5" and an empty text give false and leave Value untouched.
  bool ok = false;
  const int v = Text.trimmed().toInt(&ok);
  if (ok) Value = v;
  return ok;
}
bool TextToSampleValue(const QString& Text, double& Value) {
  // StrToSample reports bad text by an exception; it is turned into false here because half-typed
  // numbers are normal while an edit is being changed.
  try {
    Value = StrToSample(Text.toStdString());
    return true;
  } catch (const Exception&) {
    return false;
  }
}
// An integer or real property from an edit's text; a text that does not convert changes nothing.
void SetIntText(const TKalFloatEdit* Edit, TSignalFilter& F, void (TSignalFilter::*Setter)(int)) {
  // Left uninitialized on purpose of the call below: it is read after TextToInt has returned true,
  // which means it was set.
  int v;
  if (TextToInt(Edit->text(), v)) (F.*Setter)(v);
}
void SetRealText(const TKalFloatEdit* Edit, TSignalFilter& F, void (TSignalFilter::*Setter)(float)) {
  double v;
  if (TextToSampleValue(Edit->text(), v)) (F.*Setter)(static_cast<float>(v));
}

// Linear factor of a band's dB value and back: pass bands (gain not 0) by their ripple, stop
// bands by their attenuation.
double DbToFactor(double Db, bool PassBand) {
  // For a stop band, 20 dB gives f = 0.1 and the factor 0.1. For a pass band, a ripple of 6 dB
  // gives f = 0.501 and the factor (1 - 0.501) / 2 = 0.249.
  const double f = std::pow(10.0, -Db / 20);
  return PassBand ? (1 - f) / 2 : f;
}
double FactorToDb(double Factor, bool PassBand) { return -20 * std::log10(PassBand ? 1 - 2 * Factor : Factor); }

// The band record stores just the gain, so the kind is worked out from it: 0 is a stop band,
// exactly 1 a pass band, and for example 0.5 or 2 a pass band with gain.
TBandKind KindOfGain(double Gain) { return Gain == 0 ? bkStopBand : Gain == 1 ? bkPassBand : bkPassBandGain; }

QLabel* Caption(const char* Text) { return new QLabel(Text); }

}  // namespace

// The order matters: the pages create the controls, BindControls then connects them, and
// FinishForm comes last to put the tool bar at the end of the tab order. No filter is attached
// yet, so the handlers have nothing to write to until BindComponent.
TFIRDesignForm::TFIRDesignForm() : TKalEditorForm("Filter design"), FBackup(std::make_unique<TSignalFilter>(nullptr)) {
  setObjectName("FIRDesignForm");
  FPages = new QTabWidget;
  FPages->setObjectName("PageControl1");
  Body()->addWidget(FPages);
  auto* params = new QWidget;
  params->setObjectName("TabSheet1");
  FDesignerPage = new QWidget;
  FDesignerPage->setObjectName("DesignerTabSheet");
  FProcessingPage = new QWidget;
  FProcessingPage->setObjectName("TabSheet2");
  // ResponseBoxChange shows and hides pages by position, 1 for the designer and 2 for processing,
  // so the order of these three calls must stay.
  FPages->addTab(params, "Parameters");
  FPages->addTab(FDesignerPage, "Designer");
  FPages->addTab(FProcessingPage, "Processing");
  BuildParameters(params);
  BuildDesigner(FDesignerPage);
  BuildProcessing(FProcessingPage);

  FTimer = new QTimer(this);
  FTimer->setObjectName("Timer1");
  FTimer->setInterval(3000);
  // ShowVerdict restarts the timer, so each new verdict stays for the full three seconds, even
  // when it replaces another.
  FTimer->setSingleShot(true);
  QObject::connect(FTimer, &QTimer::timeout, this, [this] { FFilterLabel->hide(); });

  // The handler reads the item through the member when it runs, by which time the item exists.
  // QAction::triggered does not fire for setChecked, so SetLive can set the mark without calling
  // itself.
  FLive1 = AddMenuItem("Live", true, false, [this] { SetLive(FLive1->isChecked()); });
  FContinuous1 = AddMenuItem("Continuous", true, true, [this] { SetContinuous(FContinuous1->isChecked()); });
  AddMenuSeparator();
  AddWindowItems(true);
  AddMenuSeparator();
  // Not AddSettingsItems: loading a filter has to ask about the existing templates, which
  // LoadSettings does.
  AddMenuItem("Save settings...", false, false, [this] { SaveComponentSettings(FFilter); });
  AddMenuItem("Load settings...", false, false, [this] { LoadSettings(); });
  AddMenuSeparator();
  AddMenuItem("View filter", false, false, [this] {
    if (FFilter) ViewVector(*FFilter->Taps(), "Filter taps", false, false, false);
  });
  QObject::connect(UpdateButton(), &QToolButton::clicked, this, Guard([this] {
                     if (!FFilter) return;
                     // Listeners hear of the change before the design is made, as in LiveUpdate.
                     // If PrepareFilter throws, the two display calls below are skipped and Guard
                     // reports the error.
                     FFilter->DoParameterUpdate();
                     // A failed design is reported; the filter stays unprepared.
                     FFilter->PrepareFilter();
                     ShowDesignedOrder();
                     ShowResponse();
                   }));
  BindControls();
  FinishForm();
  resize(760, 620);
}

TFIRDesignForm::~TFIRDesignForm() {
  // Focus leaving an edit while the form goes must not reach a handler.
  FFilter = nullptr;
  if (QWidget* w = focusWidget()) w->clearFocus();
}

// ---------------------------------------------------------------------------------------------
// Building

void TFIRDesignForm::BuildParameters(QWidget* Page) {
  // The handlers cast the index of this list, and of the method, window, transform and wavelet
  // lists, straight to the enum. The entries must therefore stay in the order of the enum values.
  FResponseBox = MakeCombo("ResponseBox", {"Unit", "Fir", "Differentiator", "Differentiator 2x", "Integrator",
                                           "Integrator 2x", "Hilbert", "Iir", "Savitzky-Golay", "Moving average",
                                           "Median", "Envelope detector", "Wavelet", "Integer delay"});
  FFirMethodEdit = MakeCombo("FirMethodEdit", {"Window", "Parks-McClellan"});
  const TFloatEditSpec intSpec{.Name = "", .IntegerIncrement = true, .ReFormat = "0"};
  auto intEdit = [&](const char* Name) {
    // Each edit gets its own copy of the shared settings, with just the name changed.
    TFloatEditSpec s = intSpec;
    s.Name = Name;
    return MakeFloatEdit(s);
  };
  FGridDensityEdit = intEdit("GridDensityEdit");
  FFirLengthEdit = intEdit("FirLengthEdit");
  FPolyOrderEdit = intEdit("PolyOrderEdit");
  FWavltEdit1 = intEdit("WavltEdit1");
  FWavltEdit2 = intEdit("WavltEdit2");
  FNormalizedFrequencyEdit =
      MakeFloatEdit({.Name = "NormalizedFrequencyEdit", .Value = " 0.00", .ReFormat = " 0.00#;-0.00#"});
  FNormalizationBox = MakeCheck("NormalizationBox", "Normalized filter specs");
  FNormalizationBox->setChecked(true);
  FAutoLengthBox = MakeCheck("AutoLengthBox", "Auto length");
  FAutoOrderbox = MakeCheck("AutoOrderbox", "Auto order");
  FIirMethodEdit = MakeCombo("IirMethodEdit", {"Butterworth", "Chebyshev I", "Chebyshev II", "Elliptic", "DC filter",
                                               "Notch", "Bessel"});
  FIirTransformBox =
      MakeCombo("IirFrequencyTransformBox", {"State-space analog", "Zero-pole analog", "Zero-pole discrete"});
  FGridLabel = MakeLabel("GridLabel", "Grid:");
  FLengthLabel = MakeLabel("LengthLabel", "Length:");
  FPolyLabel = MakeLabel("PolyLabel", "Poly order: ");

  auto* type = new QGroupBox("Filter type");
  auto* tl = new QGridLayout(type);
  // The row counter goes up with the last widget of a line, so a label and its edit land in the
  // same row.
  int row = 0;
  tl->addWidget(Caption("Response:"), row, 0);
  tl->addWidget(FResponseBox, row++, 1, 1, 2);
  tl->addWidget(Caption("Fir method:"), row, 0);
  tl->addWidget(FFirMethodEdit, row++, 1, 1, 2);
  tl->addWidget(FGridLabel, row, 0);
  tl->addWidget(FGridDensityEdit, row++, 1);
  tl->addWidget(Caption("Normalized FS:"), row, 0);
  tl->addWidget(FNormalizedFrequencyEdit, row++, 1);
  tl->addWidget(FNormalizationBox, row++, 0, 1, 3);
  tl->addWidget(FLengthLabel, row, 0);
  tl->addWidget(FFirLengthEdit, row, 1);
  tl->addWidget(FAutoLengthBox, row++, 2);
  tl->addWidget(FPolyLabel, row, 0);
  tl->addWidget(FPolyOrderEdit, row, 1);
  tl->addWidget(FAutoOrderbox, row++, 2);
  tl->addWidget(Caption("Iir method:"), row, 0);
  tl->addWidget(FIirMethodEdit, row++, 1, 1, 2);
  tl->addWidget(Caption("Iir transform:"), row, 0);
  tl->addWidget(FIirTransformBox, row++, 1, 1, 2);
  tl->setRowStretch(row, 1);

  FWindowEdit = MakeCombo("WindowEdit", {"Rectangular", "Hanning", "Hamming", "FlatTop", "Bartlet", "Blackman",
                                         "BlackmanHarris", "BlackmanExact", "CosineTappered", "Kaiser", "Chebyshev"});
  FBetaEdit = MakeFloatEdit({.Name = "BetaEdit", .Value = "0.00"});
  FBetaEdit->SetStoreInRegistry(true);
  FIgnoreAttBox = MakeCheck("IgnoreAttBox", "Ignore att.");
  auto* window = new QGroupBox("Window method");
  auto* wl = new QGridLayout(window);
  wl->addWidget(Caption("Window:"), 0, 0);
  wl->addWidget(FWindowEdit, 0, 1);
  wl->addWidget(Caption("Beta:"), 1, 0);
  wl->addWidget(FBetaEdit, 1, 1);
  wl->addWidget(FIgnoreAttBox, 2, 1);

  FWavltEdit = MakeCombo("WavltEdit", {"Haar", "Daublet", "Symlet", "Coiflet", "Vaidyanthan", "BSpline",
                                       "BSpline dual", "LinSpline", "QuadSpline"});
  FWavltDecompEdit = MakeCombo("WavltDecompEdit", {"Approx", "Detail"});
  FWavltDecompLabel = MakeLabel("WavltDecompLabel", "Decompositions:");
  FWavltLabel1 = MakeLabel("WavltLabel1", "Par 1:");
  FWavltLabel2 = MakeLabel("WavltLabel2", "Par 2:");
  auto* wavelets = new QGroupBox("Wavelets");
  auto* vl = new QGridLayout(wavelets);
  vl->addWidget(Caption("Wavelet:"), 0, 0);
  vl->addWidget(FWavltEdit, 0, 1);
  vl->addWidget(FWavltDecompLabel, 1, 0);
  vl->addWidget(FWavltDecompEdit, 1, 1);
  vl->addWidget(FWavltLabel1, 2, 0);
  vl->addWidget(FWavltEdit1, 2, 1);
  vl->addWidget(FWavltLabel2, 3, 0);
  vl->addWidget(FWavltEdit2, 3, 1);

  auto* grid = new QGridLayout(Page);
  // The type box spans three rows and the third takes the spare height, so the window and wavelet
  // boxes keep their natural height at the top.
  grid->addWidget(type, 0, 0, 3, 1);
  grid->addWidget(window, 0, 1);
  grid->addWidget(wavelets, 1, 1);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
}

void TFIRDesignForm::BuildDesigner(QWidget* Page) {
  FFilterLabel = MakeLabel("FilterLabel", "Filter design ");
  FFilterLabel->setWordWrap(true);
  FFilterLabel->setStyleSheet("color: #a00000; font-weight: bold;");
  FFilterLabel->hide();
  FTemplateCombo = new QComboBox;
  FTemplateCombo->setObjectName("TemplateCombo");
  FTemplateCombo->setMinimumWidth(150);
  auto button = [](const char* Name, const char* Text) {
    auto* b = new QPushButton(Text);
    b->setObjectName(Name);
    return b;
  };
  QPushButton* newButton = button("NewButton", "&New..");
  QPushButton* deleteTemplate = button("DeleteTemplateButton", "&Delete");
  QPushButton* saveAs = button("SaveAsButton", "&Save As..");
  QPushButton* addBand = button("AddBandButton", "&Add band");
  QPushButton* deleteBand = button("DeleteBandButton", "D&elete");
  QPushButton* verify = button("SpeedButton1", "&Verify");

  FBandsBox = new TKalGridView;
  FBandsBox->setObjectName("BandsBox");
  FBandsBox->setColumnCount(4);
  FBandsBox->setHeaderLabels({"   Nr.", "Range", "Att./Ripple", "Gain"});
  // The range column fits two edges of five digits and three decimals.
  const int range = std::max(110, FBandsBox->fontMetrics().horizontalAdvance("00000.000<->00000.000") + 12);
  const int widths[] = {38, range, 70, 60};
  for (int i = 0; i < 4; ++i) {
    FBandsBox->setColumnWidth(i, widths[i]);
    if (i > 0) FBandsBox->headerItem()->setTextAlignment(i, Qt::AlignCenter);
  }
  FBandsBox->SetComboBox(FTemplateCombo);
  FBandsBox->setMinimumWidth(300);

  FPassStopBox = MakeCombo("PassStopBox", {"Pass band", "Stop band", "Pass band gain"});
  const auto bandEdit = [](const char* Name, const char* Increment, const char* MaxValue) {
    TKalFloatEdit* e = MakeFloatEdit(
        {.Name = Name, .MaxValue = MaxValue, .Value = "0", .Increment = Increment, .Scientific = true});
    e->SetStoreInRegistry(true);
    return e;
  };
  // These limits hold for a start; SetBandTypeLimits replaces those of the two ripple edits
  // according to the kind of band.
  FBandStartEdit = bandEdit("BandStartEdit", "0.1", "1E36");
  FBandEndEdit = bandEdit("BandEndEdit", "0.1", "1E36");
  FGainEdit = bandEdit("GainEdit", "1", "1E38");
  FAttRippleEdit = bandEdit("AttRippleEdit", "1", "350");
  FRippleEdit = bandEdit("RippleEdit", "1", "350");
  auto* band = new QGroupBox("Band parameters");
  auto* bl = new QGridLayout(band);
  bl->addWidget(Caption("Type"), 0, 0);
  bl->addWidget(FPassStopBox, 0, 1);
  bl->addWidget(Caption("Start:"), 1, 0);
  bl->addWidget(FBandStartEdit, 1, 1);
  bl->addWidget(Caption("[Hz]"), 1, 2);
  bl->addWidget(Caption("End:"), 2, 0);
  bl->addWidget(FBandEndEdit, 2, 1);
  bl->addWidget(Caption("[Hz]"), 2, 2);
  bl->addWidget(Caption("Gain:"), 3, 0);
  bl->addWidget(FGainEdit, 3, 1);
  bl->addWidget(Caption("Ripple:"), 4, 0);
  bl->addWidget(FAttRippleEdit, 4, 1);
  bl->addWidget(Caption("[dB]"), 4, 2);
  bl->addWidget(Caption("Ripple:"), 5, 0);
  bl->addWidget(FRippleEdit, 5, 1);
  bl->setRowStretch(6, 1);

  FChart = new TChart(nullptr);
  FChart->setObjectName("ResponseChart");
  FChart->SetTitle("Amplitude response");
  FChart->SetLegendVisible(false);
  FChart->SetColor(clWhite);
  FChart->BottomAxis().SetTitle("Frequency [Hz]");
  FChart->LeftAxis().SetTitle("Amplitude [dB]");
  FChart->setMinimumHeight(200);
  auto* line = new TLineSeries(FChart);
  // The one series of this chart; ShowResponse empties and refills it rather than making a new one
  // for each design.
  line->SetSeriesColor(clBlue);
  line->SetParentChart(FChart);
  FResponse = line;

  auto* templates = new QHBoxLayout;
  templates->addWidget(Caption("Templates:"));
  templates->addWidget(FTemplateCombo, 1);
  templates->addWidget(newButton);
  templates->addWidget(deleteTemplate);
  templates->addWidget(saveAs);
  auto* bands = new QHBoxLayout;
  bands->addWidget(addBand);
  bands->addWidget(deleteBand);
  bands->addWidget(verify);
  bands->addStretch();
  auto* left = new QVBoxLayout;
  left->addLayout(bands);
  left->addWidget(FBandsBox, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(band);
  right->addWidget(FFilterLabel);
  auto* middle = new QHBoxLayout;
  middle->addLayout(left, 3);
  middle->addLayout(right, 2);
  auto* col = new QVBoxLayout(Page);
  col->addLayout(templates);
  col->addLayout(middle);
  col->addWidget(FChart, 1);

  // Guard shows errors of the handlers to the user, such as the exception AddBandButtonClick
  // throws when there is no template.
  QObject::connect(newButton, &QPushButton::clicked, this, Guard([this] { FBandsBox->NewTemplate(); }));
  QObject::connect(saveAs, &QPushButton::clicked, this, Guard([this] { FBandsBox->SaveTemplateAs(); }));
  QObject::connect(deleteTemplate, &QPushButton::clicked, this, Guard([this] { FBandsBox->DeleteTemplate(); }));
  QObject::connect(addBand, &QPushButton::clicked, this, Guard([this] { AddBandButtonClick(); }));
  QObject::connect(deleteBand, &QPushButton::clicked, this, Guard([this] { FBandsBox->DeleteLine(); }));
  QObject::connect(verify, &QPushButton::clicked, this, Guard([this] { VerifyButtonClick(); }));
  QObject::connect(FBandsBox, &QTreeWidget::itemDoubleClicked, this, Guard([this] { BandsBoxDblClick(); }));
}

void TFIRDesignForm::BuildProcessing(QWidget* Page) {
  FDownFactorEdit = MakeFloatEdit({.Name = "DownFactorEdit", .Scientific = true, .ReFormat = "0"});
  FDownDelayEdit = MakeFloatEdit({.Name = "DownDelayEdit", .Scientific = true, .ReFormat = "0"});
  FUpFactorEdit = MakeFloatEdit({.Name = "UpFactorEdit", .Scientific = true});
  FUpDelayEdit = MakeFloatEdit({.Name = "UpDelayEdit", .Scientific = true});
  FScaleFactorEdit = MakeFloatEdit({.Name = "ScaleFactorEdit", .Value = "1", .Scientific = true});
  auto* multirate = new QGroupBox("Multirate resampling");
  auto* ml = new QGridLayout(multirate);
  ml->addWidget(Caption("Down factor:"), 0, 0);
  ml->addWidget(FDownFactorEdit, 0, 1);
  ml->addWidget(Caption("Down delay:"), 1, 0);
  ml->addWidget(FDownDelayEdit, 1, 1);
  ml->addWidget(Caption("Up factor:"), 2, 0);
  ml->addWidget(FUpFactorEdit, 2, 1);
  ml->addWidget(Caption("Up delay:"), 3, 0);
  ml->addWidget(FUpDelayEdit, 3, 1);
  auto* scale = new QGroupBox("Additional Scale/Gain factor");
  auto* sl = new QGridLayout(scale);
  sl->addWidget(Caption("Scale factor:"), 0, 0);
  sl->addWidget(FScaleFactorEdit, 0, 1);
  auto* col = new QVBoxLayout(Page);
  auto* row = new QHBoxLayout;
  row->addWidget(multirate);
  // Aligned to the top, so the box is not stretched to the height of the taller resampling box.
  row->addWidget(scale, 0, Qt::AlignTop);
  row->addStretch();
  col->addLayout(row);
  col->addStretch();
}

void TFIRDesignForm::BindControls() {
  // Each control writes its property (nothing while the form fills its controls), then the
  // filter is redesigned when Live is on. Number edits write what is typed on Enter or when they
  // are left, and a stepped value at once.
  auto write = [this](std::function<void(TSignalFilter&)> Set, bool Live = true) {
    // Set and Live are captured by value, because the handler runs long after BindControls has
    // returned.
    return Guard([this, Set, Live] {
      if (!Writing()) return;
      Set(*FFilter);
      if (Live) LiveUpdate();
    });
  };
  // These controls have methods of their own because a change also shows, hides or enables other
  // controls. The argument true asks for a redesign; the layout code calls the same methods with
  // false.
  BindChange(FResponseBox, Guard([this] { ResponseBoxChange(); }));
  BindChange(FFirMethodEdit, Guard([this] { FirMethodEditChange(true); }));
  BindChange(FWindowEdit, Guard([this] { WindowEditChange(true); }));
  BindChange(FIirMethodEdit, Guard([this] { IirMethodEditChange(true); }));
  BindChange(FWavltEdit, Guard([this] { WavltEditChange(true); }));
  BindClick(FAutoLengthBox, Guard([this] { AutoLengthBoxClick(true); }));
  BindClick(FAutoOrderbox, Guard([this] { AutoOrderboxClick(); }));
  BindChange(FIirTransformBox, write([this](TSignalFilter& F) {
               F.SetIIRFrequencyTransform(TIirFrequencyTransform(FIirTransformBox->currentIndex()));
             }));
  BindChange(FWavltDecompEdit,
             write([this](TSignalFilter& F) { F.SetWaveletDecomp(TWaveletDecomp(FWavltDecompEdit->currentIndex())); }));
  BindCommit(FGridDensityEdit, write([this](TSignalFilter& F) { SetIntText(FGridDensityEdit, F, &TSignalFilter::SetGridDensity); }));
  BindCommit(FNormalizedFrequencyEdit, write([this](TSignalFilter& F) {
               SetRealText(FNormalizedFrequencyEdit, F, &TSignalFilter::SetNormalizedFrequency);
             }));
  BindClick(FNormalizationBox,
            write([this](TSignalFilter& F) { F.SetUseNormalizedFrequency(FNormalizationBox->isChecked()); }));
  BindCommit(FFirLengthEdit, Guard([this] { FirLengthEditChange(); }));
  BindCommit(FPolyOrderEdit, write([this](TSignalFilter& F) { F.SetOrder(FPolyOrderEdit->IntPosition()); }));
  BindCommit(FBetaEdit, write([this](TSignalFilter& F) { SetRealText(FBetaEdit, F, &TSignalFilter::SetBeta); }));
  BindClick(FIgnoreAttBox, write([this](TSignalFilter& F) { F.SetIgnoreAtt(FIgnoreAttBox->isChecked()); }));
  BindCommit(FWavltEdit1, write([this](TSignalFilter& F) { F.SetWaveletP1(FWavltEdit1->IntPosition()); }));
  BindCommit(FWavltEdit2, write([this](TSignalFilter& F) { F.SetWaveletP2(FWavltEdit2->IntPosition()); }));
  // The resampling edits show the delay again: the filter keeps it below the factor.
  BindCommit(FDownFactorEdit, write([this](TSignalFilter& F) {
               SetIntText(FDownFactorEdit, F, &TSignalFilter::SetDownSample);
               // Lowering the factor can make the filter lower the delay as well, so the edit is
               // set from the filter and not left at the old text.
               FDownDelayEdit->SetIntPosition(F.DownDelay());
             }));
  BindCommit(FDownDelayEdit, write([this](TSignalFilter& F) {
               SetIntText(FDownDelayEdit, F, &TSignalFilter::SetDownDelay);
               FDownDelayEdit->SetIntPosition(F.DownDelay());
             }));
  BindCommit(FUpFactorEdit, write([this](TSignalFilter& F) {
               SetIntText(FUpFactorEdit, F, &TSignalFilter::SetUpSample);
               FUpDelayEdit->SetIntPosition(F.UpDelay());
             }));
  BindCommit(FUpDelayEdit, write([this](TSignalFilter& F) {
               SetIntText(FUpDelayEdit, F, &TSignalFilter::SetUpDelay);
               FUpDelayEdit->SetIntPosition(F.UpDelay());
             }));
  BindCommit(FScaleFactorEdit, write([this](TSignalFilter& F) { F.SetScaleFactor(FScaleFactorEdit->Position()); }));

  // Bands
  FBandsBox->OnKalLineDefinition = [this](QWidget* Sender, int I, QTreeWidgetItem* Item) {
    BandsBoxKalLineDefinition(Sender, I, Item);
  };
  FBandsBox->OnKalUpdateEdits = [this](QWidget*, int I, QTreeWidgetItem* Item) { BandsBoxKalUpdateEdits(I, Item); };
  FBandsBox->OnKalDataIsDirty = [this](QWidget*) {
    if (!FFilter) return;
    // Cleared first, so that neither the row update nor LiveUpdate takes the old taps for a design
    // of the changed bands.
    FFilter->SetPrepared(false);
    UpdateBands();  // the rebuilt rows get their texts
    LiveUpdate();
  };
  // A row's check mark switches its band on or off at once.
  QObject::connect(FBandsBox, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Item, int Column) {
    RunGuarded([&] {
      // Qt sends itemChanged for text and alignment changes too and also when the code changes a
      // row. Other columns, loading and disabled events are therefore left out.
      if (!FFilter || FLoading || Column != 0 || !FBandsBox->EventsEnabled()) return;
      const int i = FBandsBox->indexOfTopLevelItem(Item);
      if (i < 0 || i >= BandCount()) return;
      const bool on = Item->checkState(0) == Qt::Checked;
      // Column 0 can change without its check mark changing; comparing with the stored state
      // avoids a needless redesign.
      if (Band(i)->Enabled == on) return;
      Band(i)->Enabled = on;
      LiveUpdate();
    });
  });
  BindChange(FPassStopBox, Guard([this] {
               // Sets the gain while events are off, so the change handler that notes edited
               // fields skips it. The two fields are put into the set by hand for that reason;
               // without it the new type would not reach the band.
               SetBandTypeLimits();
               // A new type gives the band its gain and the attenuation or ripple held within the
               // type's limits.
               FEditedBandFields.insert({FGainEdit, FAttRippleEdit});
             }));
  BindExit(FPassStopBox, Guard([this] { PassStopBoxExit(); }));
  BindEnter(FPassStopBox, Guard([this] { PassStopBoxExit(); }));
  for (TKalFloatEdit* e : {FBandStartEdit, FBandEndEdit, FGainEdit, FAttRippleEdit, FRippleEdit}) {
    // Storing runs through one method for all five edits; it uses the sender to decide whether a
    // band edge has to be written.
    BindExit(e, Guard([this, e] { BandStartEditExit(e); }));
    BindEnter(e, Guard([this, e] { BandStartEditExit(e); }));
  }
  // An entry not yet stored is remembered, so that OK keeps it.
  for (TKalFloatEdit* e : {FBandStartEdit, FBandEndEdit, FGainEdit, FAttRippleEdit, FRippleEdit})
    BindChange(e, [this, e] {
      // Values set by the code are not entries: the guard covers the paired ripple edits, and
      // disabled events cover the filling of the band controls.
      if (FRippleGuard || !FBandsBox->EventsEnabled()) return;
      FPendingBandEdit = e;
      FEditedBandFields.insert(e);
    });
  for (TKalFloatEdit* e : {FBandStartEdit, FBandEndEdit, FGainEdit})
    BindChange(e, Guard([this, e] {
                 // BandStartEditExit stores the fields found in FEditedBandFields, so the handler
                 // that fills the set is bound before this one.
                 if (FLive1->isChecked()) BandStartEditExit(e);
               }));
  // The two ripple edits show one stored value in two units; the argument tells which of them was
  // changed.
  BindChange(FAttRippleEdit, Guard([this] { AttRippleEditChange(true); }));
  BindChange(FRippleEdit, Guard([this] { AttRippleEditChange(false); }));
}

// ---------------------------------------------------------------------------------------------
// Binding and options

TAnalysis* TFIRDesignForm::EditedComponent() const { return FFilter; }

void TFIRDesignForm::BindComponent(TKalComponent* Component, bool Live) {
  // A component of another class gives null here; the form then opens without a filter and the
  // handlers return at once.
  LoadFilter(dynamic_cast<TSignalFilter*>(Component), true);
  if (FFilter) SetContinuous(FFilter->Continuous());
  SetLive(Live);
}

void TFIRDesignForm::SetLive(bool Value) {
  FLive1->setChecked(Value);
  // With Live on each change redesigns by itself, so the Update button is offered just when it is
  // off.
  SetUpdateButtonVisible(!Value);
}

void TFIRDesignForm::SetContinuous(bool Value) {
  FContinuous1->setChecked(Value);
  if (FFilter) FFilter->SetContinuous(Value);
}

void TFIRDesignForm::LoadSettings() {
  if (!FFilter) return;
  // False leaves the form as it is. After a load the controls are filled anew, but without a new
  // backup, so Cancel still returns to the filter as it was when the form was bound.
  if (LoadSettingsKeepingTemplates(FFilter, *FFilter->Filters(), "Append existing filter templates?"))
    LoadFilter(FFilter, false);
}

// ---------------------------------------------------------------------------------------------
// Loading

void TFIRDesignForm::LoadFilter(TSignalFilter* Filter, bool KeepBackup) {
  FFilter = Filter;
  if (!FFilter) return;
  TSignalFilter& f = *FFilter;
  FPages->setCurrentIndex(0);
  bool events;
  FBandsBox->DisableEvents(events);
  // Taken before PrepareFilter, so the copy holds the filter as it was handed over, without what
  // the design below may change in it.
  if (KeepBackup) FBackup->Assign(FFilter);
  // A design that fails here leaves the filter unprepared; the form still opens.
  try {
    f.PrepareFilter();
  } catch (const Exception&) {
  }
  // Remembered because filling the band list below can alter the state; it is put back once the
  // templates are loaded.
  const bool prepared = f.Prepared();
  // From here on setting a control must not write to the filter, which would otherwise receive
  // values from a half-filled form.
  FLoading = true;
  FFirMethodEdit->setCurrentIndex(f.FirMethod());
  FIirMethodEdit->setCurrentIndex(f.IirMethod());
  FWindowEdit->setCurrentIndex(f.Window());
  FResponseBox->setCurrentIndex(f.Response());
  FWavltEdit->setCurrentIndex(f.Wavelet());
  FWavltDecompEdit->setCurrentIndex(f.WaveletDecomp());
  FIirTransformBox->setCurrentIndex(f.IIRFrequencyTransform());
  // The order's limit first, so that the edit does not cut the order short.
  SetPolyOrderMax(f.Response() == rstSavGolay ? f.FirLength() - 1 : 0);
  FFirLengthEdit->SetIntPosition(f.FirLength());
  FBetaEdit->SetPosition(f.Beta());
  FGridDensityEdit->SetIntPosition(f.GridDensity());
  FNormalizedFrequencyEdit->SetPosition(f.NormalizedFrequency());
  FDownFactorEdit->SetIntPosition(f.DownSample());
  FUpFactorEdit->SetIntPosition(f.UpSample());
  FDownDelayEdit->SetIntPosition(f.DownDelay());
  FUpDelayEdit->SetIntPosition(f.UpDelay());
  FScaleFactorEdit->SetPosition(f.ScaleFactor());
  FPolyOrderEdit->SetIntPosition(f.Order());
  FWavltEdit1->SetIntPosition(f.WaveletP1());
  FWavltEdit2->SetIntPosition(f.WaveletP2());
  FAutoLengthBox->setChecked(f.AutoFilterOrder());
  FAutoOrderbox->setChecked(f.AutoFilterOrder());
  FNormalizationBox->setChecked(f.UseNormalizedFrequency());
  FIgnoreAttBox->setChecked(f.IgnoreAtt());

  FTemplateCombo->clear();
  // The combo is filled before the grid gets the templates, as the grid works on this combo since
  // BuildDesigner.
  TStringStreamList& names = *f.Filters()->Templates();
  for (int i = 0; i < names.Count(); ++i) FTemplateCombo->addItem(QString::fromStdString(names.Strings(i)));
  FTemplateCombo->setCurrentIndex(f.Filters()->TemplateIndex());
  FBandsBox->SetTemplates(f.Filters());
  FBandsBox->LoadTemplate();
  f.SetPrepared(prepared);

  FResponseBox->setFocus();
  FContinuous1->setChecked(f.Continuous());
  // The callback captures the form, which deletes itself on closing, so FormClosed has to take it
  // away again.
  f.OnDisplayUpdate = [this](TObject*) { UpdateBands(); };
  // Run while FLoading is still set: it arranges the controls for the response without writing to
  // the filter or redesigning it.
  ResponseBoxChange();
  FLoading = false;
  bool saved;
  FBandsBox->EnableEvents(saved);
  // Comes after FLoading is cleared and events are back, as the last step that brings the edits in
  // line with the design.
  if (f.Prepared()) ShowDesignedOrder();
  ShowResponse();
}

void TFIRDesignForm::UpdateBands() { FBandsBox->UpdateLines(); }

void TFIRDesignForm::ShowDesignedOrder() {
  if (!FFilter || !FFilter->Prepared()) return;
  // The old state is put back at the end rather than false, so the method can also be used in the
  // middle of a load.
  const bool loading = FLoading;
  FLoading = true;
  bool saved;
  FBandsBox->DisableEvents(saved);
  // With an automatic length or order the design chooses these numbers itself, so the edits are
  // refreshed from the filter. FLoading keeps them from being written back.
  FFirLengthEdit->SetIntPosition(FFilter->FirLength());
  FPolyOrderEdit->SetIntPosition(FFilter->Order());
  FBandsBox->EnableEvents(saved);
  FLoading = loading;
}

// ---------------------------------------------------------------------------------------------
// Live redesign and the band check

void TFIRDesignForm::LiveUpdate() {
  if (!FFilter) return;
  const TResponseType r = FFilter->Response();
  // Kinds outside this list, such as the wavelet or the integrators, wait for the Update button
  // even with Live on.
  bool allowed = RedesignsLive(r);
  // Done before the Live test below, so a change to the bands shows its verdict with Live off as
  // well. A result other than 0 blocks the redesign.
  if (ChecksBands(r)) allowed = CheckFilter() == 0;
  if (!FLive1->isChecked() || !FBandsBox->EventsEnabled() || FLoading || !allowed) return;
  // The relay of the opening dialog comes first, then the filter's own listeners, then the design.
  if (FOnParameterUpdate) FOnParameterUpdate(FFilter);
  FFilter->DoParameterUpdate();
  if (Redesign()) ShowDesignedOrder();
  // Also after a failed design: the filter is then unprepared and ShowResponse leaves the chart
  // empty instead of showing the old curve.
  ShowResponse();
}

bool TFIRDesignForm::Redesign() {
  try {
    FFilter->PrepareFilter();
  } catch (const Exception& e) {
    // Shown in the label and not in a message box, since with Live on this can happen at each
    // keystroke.
    ShowVerdict(e.what());
  }
  return FFilter->Prepared();
}

void TFIRDesignForm::ShowVerdict(const std::string& Text) {
  FFilterLabel->setText(QString::fromStdString(Text));
  FFilterLabel->show();
  // Starting a running QTimer restarts it, so an earlier message cannot hide this one too soon.
  FTimer->start();
}

std::string TFIRDesignForm::CheckMessage(int Result, int Index) {
  // Index counts from zero for the band itself, so "next" is its number on screen. Result 4 with
  // index 1 reads "End of filter band 1 overlaps start of filter band 2!"; result 3 with index 1
  // names band 2.
  const std::string i = std::to_string(Index), next = std::to_string(Index + 1);
  switch (Result) {
    case 0: return "Filter is OK!";
    case 1: return "Filter needs at least two bands (stop and/or pass)!";
    case 2: return "A stop band follows stop band " + i + "!";
    case 3: return "End of filter band " + next + " overlaps start of the same filter band!";
    case 4: return "End of filter band " + i + " overlaps start of filter band " + next + "!";
    case 5: return "Edge of band " + next + " exceeds signal bandwidth!";
    case 6: return "Attenuation or ripple of band " + next + " does not fit its type!";
    default: return "Filter check failed!";
  }
}

int TFIRDesignForm::CheckFilter() {
  if (!FFilter) return 0;
  int index = 0;
  // CheckBands sets index to the place of the problem, which CheckMessage needs for the band
  // numbers.
  const int result = FFilter->Filters()->Template()->CheckBands(index);
  ShowVerdict(CheckMessage(result, index));
  return result;
}

void TFIRDesignForm::ShowResponse() {
  // Cleared before any test, so an unprepared filter or a kind without a drawable response ends
  // with an empty chart.
  FResponse->Clear();
  if (FFilter && FFilter->Prepared() && FFilter->Taps()->Length() > 0) {
    const TResponseType r = FFilter->Response();
    const TVec& taps = *FFilter->Taps();
    auto [h, num, den] = CreateTemps<TVec, TVec, TVec>();
    // At least 1024 frequencies up to half the rate.
    const int padding = std::max(1, 2048 / taps.Length());
    bool drawn = true;
    if (HasFirTaps(r)) {
      FrequencyResponse(taps, nullptr, *h, padding, false, wtRectangular, 0);
    } else if (r == rstIIR) {
      // Numerator then denominator, of equal length.
      const int n = taps.Length() / 2;
      num->Size(n, false);
      den->Size(n, false);
      // The taps are split in the middle: with ten values, the first five go to the numerator and
      // the last five to the denominator.
      num->Copy(taps, 0, 0, n);
      den->Copy(taps, n, 0, n);
      FrequencyResponse(*num, den, *h, std::max(1, 2048 / n), false, wtRectangular, 0);
    } else {
      // Median, envelope, wavelet and the remaining kinds have no curve here.
      drawn = false;
    }
    if (drawn && h->Length() > 1) {
      TKalvoTemp<TVec> db;
      db->Size(h->Length(), false);
      // Zeros of the response (a Butterworth design at half the rate) sit on the floor.
      for (int i = 0; i < h->Length(); ++i) {
        const double mag = std::hypot(double(h->CValues()[i].Re), h->CValues()[i].Im);
        // A magnitude of 0.1 gives -20 dB. A magnitude of 0 gives minus infinity, which the
        // maximum turns into -150, so the axis gets a finite value.
        db->Values()[i] = static_cast<TSample>(std::max(20 * std::log10(mag), kResponseFloorDb));
      }
      // The points run from 0 to the Nyquist frequency with both ends included, hence the division
      // by the length minus one: 1001 points up to 500 Hz are 0.5 Hz apart.
      const double nyq = FFilter->DesignNyquist();
      DrawVector(*db, *FResponse, false, 0, static_cast<TSample>(nyq / (h->Length() - 1)));
    }
  }
  FChart->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Layout by response

void TFIRDesignForm::ResponseBoxChange() {
  if (!FFilter) return;
  // Skipped while LoadFilter runs; the layout below then follows the response already in the
  // filter.
  if (Writing()) FFilter->SetResponse(TResponseType(FResponseBox->currentIndex()));
  // First everything that depends on the response is hidden or disabled, then the case below turns
  // on what it needs. A control added to one case has to be in these lists too, or it stays on for
  // the next response.
  FPages->setTabVisible(1, false);
  FPages->setTabVisible(2, false);
  for (QWidget* w : std::initializer_list<QWidget*>{FIirMethodEdit, FFirMethodEdit, FWindowEdit, FFirLengthEdit, FBetaEdit,
                                                    FNormalizedFrequencyEdit, FWavltEdit, FIgnoreAttBox, FIirTransformBox})
    w->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{FGridDensityEdit, FPolyOrderEdit, FAutoOrderbox, FAutoLengthBox,
                                                    FFirLengthEdit, FWavltEdit1, FWavltEdit2, FWavltDecompEdit})
    w->setVisible(false);
  const TResponseType r = FFilter->Response();
  switch (r) {
    case rstUnit: break;
    case rstFIR:
    case rstDifferentiator:
    case rstHilbert:
    case rstDoubleDifferentiator:
    case rstIntegrator:
    case rstDoubleIntegrator:
      FPages->setTabVisible(1, true);
      FFirLengthEdit->SetIncrement("1");
      if (WindowDesigned(r)) {
        FFirMethodEdit->setEnabled(true);
      } else {
        // Integrators and the double differentiator are equiripple designs only.
        FFirMethodEdit->setCurrentIndex(fimParksMcClellan);
      }
      FAutoLengthBox->setVisible(true);
      // False here and in the calls below: they just arrange the controls, and the single
      // LiveUpdate at the end does the redesign.
      FirMethodEditChange(false);
      FNormalizedFrequencyEdit->setEnabled(true);
      FFirLengthEdit->setVisible(true);
      // Has to follow FirMethodEditChange, because it looks at whether the box is hidden to decide
      // if the length can be typed.
      AutoLengthBoxClick(false);
      break;
    case rstIIR:
      FPages->setTabVisible(1, true);
      FFirLengthEdit->SetIncrement("1");
      FAutoOrderbox->setVisible(true);
      FPolyOrderEdit->setVisible(true);
      FIirMethodEdit->setEnabled(true);
      SetPolyOrderMax(0);
      IirMethodEditChange(false);
      FNormalizedFrequencyEdit->setEnabled(true);
      // Called for its effect on the order edit and its label, which are disabled while the order
      // is automatic.
      AutoOrderboxClick();
      break;
    case rstSavGolay:
      FFirLengthEdit->setVisible(true);
      FFirLengthEdit->setEnabled(true);
      FFirLengthEdit->SetIncrement("2");
      // The length is odd: an even one is raised by one.
      if (FFirLengthEdit->IntPosition() % 2 == 0) FFirLengthEdit->SetIntPosition(FFirLengthEdit->IntPosition() + 1);
      SetPolyOrderMax(FFilter->FirLength() - 1);
      FPolyOrderEdit->setVisible(true);
      FPolyOrderEdit->setEnabled(true);
      FPolyLabel->setEnabled(true);
      break;
    case rstMovingAverage:
    case rstMedian:
    case rstEnvelope:
    case rstIntegerDelay:
      FFirLengthEdit->setVisible(true);
      FFirLengthEdit->setEnabled(true);
      break;
    case rstWavelet:
      FWavltEdit->setEnabled(true);
      FWavltDecompEdit->setVisible(true);
      FWavltEdit1->setVisible(true);
      FWavltEdit2->setVisible(true);
      WavltEditChange(false);
      break;
  }
  // isHidden() tells whether the edit itself was hidden. isVisible() would be false also while its
  // page or the form is not on screen, and the labels would vanish with it.
  FGridLabel->setVisible(!FGridDensityEdit->isHidden());
  FPolyLabel->setVisible(!FPolyOrderEdit->isHidden());
  FLengthLabel->setVisible(!FFirLengthEdit->isHidden());
  FWavltLabel1->setVisible(!FWavltEdit1->isHidden());
  FWavltLabel2->setVisible(!FWavltEdit2->isHidden());
  FWavltDecompLabel->setVisible(!FWavltDecompEdit->isHidden());
  // Resampling and the scale factor are offered for the plain FIR response alone.
  FPages->setTabVisible(2, r == rstFIR);
  LiveUpdate();
}

void TFIRDesignForm::FirMethodEditChange(bool Live) {
  if (!FFilter) return;
  if (Writing()) FFilter->SetFirMethod(TFirFilterMethod(FFirMethodEdit->currentIndex()));
  if (FFilter->FirMethod() == fimWindow) {
    FGridDensityEdit->setVisible(false);
    FWindowEdit->setEnabled(true);
    // Sets the visibility of the automatic length box for the chosen window and then runs
    // WindowEnabling.
    WindowEditChange(false);
  } else {
    FGridDensityEdit->setVisible(true);
    FBetaEdit->setEnabled(false);
    FIgnoreAttBox->setEnabled(false);
    FWindowEdit->setEnabled(false);
    // The box must be shown before WindowEnabling runs, since that method ignores an automatic
    // length when the box is hidden.
    FAutoLengthBox->setVisible(true);
    WindowEnabling();
  }
  FGridLabel->setVisible(!FGridDensityEdit->isHidden());
  if (Live) LiveUpdate();
}

void TFIRDesignForm::WindowEditChange(bool Live) {
  if (!FFilter) return;
  if (Writing()) FFilter->SetWindow(TSignalWindowType(FWindowEdit->currentIndex()));
  const TSignalFilter& f = *FFilter;
  // Visibility comes first and WindowEnabling second, for it reads isHidden() of this box. With a
  // Hanning window the box is hidden and the length can be typed even if the filter's automatic
  // flag is set.
  FAutoLengthBox->setVisible((f.FirMethod() == fimWindow && f.Window() == wtKaiser) ||
                             f.FirMethod() == fimParksMcClellan);
  WindowEnabling();
  if (Live) LiveUpdate();
}

void TFIRDesignForm::WindowEnabling() {
  const TSignalFilter& f = *FFilter;
  // An automatic length counts only where the design computes one (Kaiser window, equiripple).
  const bool autoLength = f.AutoFilterOrder() && !FAutoLengthBox->isHidden();
  const bool windowed = WindowDesigned(f.Response()) && f.FirMethod() == fimWindow;
  FFirLengthEdit->setEnabled(!autoLength);
  const bool kaiser = windowed && f.Window() == wtKaiser;
  // Beta can be typed for a Kaiser window of fixed length and for a Blackman window. An automatic
  // length with Kaiser locks it, as it locks the length.
  FBetaEdit->setEnabled((kaiser && !autoLength) || (windowed && f.Window() == wtBlackman));
  FIgnoreAttBox->setEnabled(kaiser && !autoLength);
}

void TFIRDesignForm::AutoLengthBoxClick(bool Live) {
  if (!FFilter) return;
  if (Writing()) FFilter->SetAutoFilterOrder(FAutoLengthBox->isChecked());
  // Both boxes show the one property.
  const QSignalBlocker block(FAutoOrderbox);
  FAutoOrderbox->setChecked(FFilter->AutoFilterOrder());
  WindowEnabling();
  if (Live) LiveUpdate();
}

void TFIRDesignForm::AutoOrderboxClick() {
  if (!FFilter) return;
  if (Writing()) FFilter->SetAutoFilterOrder(FAutoOrderbox->isChecked());
  const QSignalBlocker block(FAutoLengthBox);
  FAutoLengthBox->setChecked(FFilter->AutoFilterOrder());
  // The order can be typed when it is not automatic.
  FPolyOrderEdit->setEnabled(!FAutoOrderbox->isChecked());
  FPolyLabel->setEnabled(!FAutoOrderbox->isChecked());
}

void TFIRDesignForm::IirMethodEditChange(bool Live) {
  if (!FFilter) return;
  if (Writing()) FFilter->SetIirMethod(TIirFilterMethod(FIirMethodEdit->currentIndex()));
  const TIirFilterMethod m = FFilter->IirMethod();
  // The DC and notch methods leave the transform out of use, so its box is disabled for them.
  FIirTransformBox->setEnabled(m != fimDC && m != fimNotch);
  if (Live) LiveUpdate();
}

void TFIRDesignForm::WavltEditChange(bool Live) {
  if (!FFilter) return;
  if (Writing()) FFilter->SetWavelet(TWaveletType(FWavltEdit->currentIndex()));
  // Both parameters are switched off first; the families without a case below, such as Haar, keep
  // them so.
  for (QWidget* w : std::initializer_list<QWidget*>{FWavltEdit1, FWavltLabel1, FWavltEdit2, FWavltLabel2})
    w->setEnabled(false);
  // Sets the limits before the edit is enabled: a Daublet takes 1 to 10, a B-spline 1 to 3 for the
  // first parameter and 1 to 9 for the second.
  auto enable = [](TKalFloatEdit* Edit, QLabel* Label, const char* Max) {
    Edit->SetMinValue("1");
    Edit->SetMaxValue(Max);
    Edit->setEnabled(true);
    Label->setEnabled(true);
  };
  switch (FFilter->Wavelet()) {
    case wtDaublet: enable(FWavltEdit1, FWavltLabel1, "10"); break;
    case wtSymmlet: enable(FWavltEdit1, FWavltLabel1, "7"); break;
    case wtCoiflet: enable(FWavltEdit1, FWavltLabel1, "5"); break;
    case wtBSpline:
    case wtBSplineDual:
      enable(FWavltEdit1, FWavltLabel1, "3");
      enable(FWavltEdit2, FWavltLabel2, "9");
      break;
    default: break;
  }
  if (Live) LiveUpdate();
}

void TFIRDesignForm::FirLengthEditChange() {
  if (!Writing()) return;
  int v;
  // Text that is not a whole number leaves the filter's length as it was. The order's limit below
  // is taken from the filter and not from the text.
  if (TextToInt(FFirLengthEdit->text(), v)) FFilter->SetFirLength(v);
  if (FFilter->Response() == rstSavGolay) SetPolyOrderMax(FFilter->FirLength() - 1);
  LiveUpdate();
}

void TFIRDesignForm::SetPolyOrderMax(int Max) {
  // The edit resets its value when the limit is lifted: the order is shown again, not written.
  const int order = FPolyOrderEdit->IntPosition();
  // Setting the limit and the value can both fire the edit's change handler; FLoading keeps these
  // from being written, and the old state is put back afterwards.
  const bool loading = FLoading;
  FLoading = true;
  FPolyOrderEdit->SetMaxValue(std::to_string(Max));
  // With Max 0 there is no limit and the order is shown again. With Max 20, an order of 4 is shown
  // again, but one of 25 is left to what the edit makes of it.
  if (Max == 0 || order <= Max) FPolyOrderEdit->SetIntPosition(order);
  FLoading = loading;
  // The one case that writes: a length of 9 gives Max 8, so an order of 10 no longer fits and the
  // filter gets the value now in the edit.
  if (Max > 0 && order > Max && Writing()) FFilter->SetOrder(FPolyOrderEdit->IntPosition());
}

// ---------------------------------------------------------------------------------------------
// Bands

int TFIRDesignForm::BandCount() const { return FFilter ? FFilter->Filters()->Template()->Count() : 0; }

// Needs a filter and an index below BandCount(); the callers test both or take the index from the
// selected row.
TBandFilterRecord* TFIRDesignForm::Band(int Index) const { return FFilter->Filters()->Template()->GetItems(Index); }

void TFIRDesignForm::SetBandTypeLimits() {
  bool saved;
  // The gain and the limits set here would otherwise count as entries by the user and, with Live
  // on, be stored in the middle of the change.
  FBandsBox->DisableEvents(saved);
  switch (FPassStopBox->currentIndex()) {
    case bkPassBand:
      FGainEdit->setEnabled(false);
      // The gain is fixed for a plain pass band, which KindOfGain recognizes by exactly this
      // value.
      FGainEdit->SetValue("1");
      FAttRippleEdit->SetMinValue("1E-10");
      FAttRippleEdit->SetMaxValue("6");
      break;
    case bkStopBand:
      FGainEdit->setEnabled(false);
      FGainEdit->SetValue("0");
      // The edit now holds an attenuation, which is far larger than a ripple: up to 300 dB against
      // 6 dB for a pass band.
      FAttRippleEdit->SetMinValue("2");
      FAttRippleEdit->SetMaxValue("300");
      break;
    case bkPassBandGain:
      FGainEdit->setEnabled(true);
      FAttRippleEdit->SetMinValue("1E-10");
      FAttRippleEdit->SetMaxValue("6");
      break;
    default: break;
  }
  FRippleEdit->SetMinValue("1E-10");
  FRippleEdit->SetMaxValue("0.5");
  FBandsBox->RestoreEvents(saved);
}

void TFIRDesignForm::AttRippleEditChange(bool FromDb) {
  if (FRippleGuard) return;
  // The same number means a ripple or an attenuation depending on the gain, so the gain edit has
  // to be right before the conversion.
  const bool pass = FGainEdit->Position() != 0;
  double v;
  if (!TextToSampleValue((FromDb ? FAttRippleEdit : FRippleEdit)->text(), v)) return;
  const double other = FromDb ? DbToFactor(v, pass) : FactorToDb(v, pass);
  // The logarithm of 0 (a pass-band factor of 0.5) leaves the other edit as it is.
  if (!std::isfinite(other)) return;
  // Writing the second edit fires its change handler, which would convert the rounded value back
  // and overwrite what is being typed. The guard stops that echo.
  FRippleGuard = true;
  (FromDb ? FRippleEdit : FAttRippleEdit)->SetPosition(static_cast<TSample>(other));
  FRippleGuard = false;
  // The sender is not an edge edit, so the start and end of the band stay untouched by this store.
  if (FLive1->isChecked()) BandStartEditExit(FromDb ? FAttRippleEdit : FRippleEdit);
}

void TFIRDesignForm::BandsBoxKalLineDefinition(QWidget* Sender, int LineIndex, QTreeWidgetItem* Item) {
  if (!FFilter || LineIndex >= BandCount()) return;
  TBandFilterRecord& b = *Band(LineIndex);
  // What the user did not change stays as stored; a band being added takes what is shown.
  const bool fresh = LineIndex == FNewBandIndex;
  auto edited = [&](const QWidget* Edit) { return fresh || FEditedBandFields.count(Edit) > 0; };
  if (Sender == FBandStartEdit && edited(FBandStartEdit)) {
    // An edge is written when its own edit is the sender. If the text cannot be stored, the method
    // ends there and the fields after it keep their stored values.
    if (!StoreShown(*FBandStartEdit, b.Start)) return;
    // The other edge follows so that the band does not run backwards: for 100 to 200 Hz, a start
    // of 250 gives 250 to 250. The end edit does the same in the other direction.
    if (b.Start > b.Stop) b.Stop = b.Start;
  } else if (Sender == FBandEndEdit && edited(FBandEndEdit)) {
    if (!StoreShown(*FBandEndEdit, b.Stop)) return;
    if (b.Stop < b.Start) b.Start = b.Stop;
  }
  // Gain and ripple are stored whichever control is the sender, provided they were edited; this is
  // how a new band type reaches the record.
  if (edited(FGainEdit) && !StoreShown(*FGainEdit, b.Gain)) return;
  // The factor edit changes the dB edit with it.
  if ((edited(FAttRippleEdit) || edited(FRippleEdit)) && !StoreShown(*FAttRippleEdit, b.Ripple)) return;
  b.Enabled = Item->checkState(0) == Qt::Checked;
}

void TFIRDesignForm::BandsBoxKalUpdateEdits(int LineIndex, QTreeWidgetItem* Item) {
  if (!FFilter || LineIndex >= BandCount()) return;
  const TBandFilterRecord b = *Band(LineIndex);
  bool saved;
  FBandsBox->DisableEvents(saved);
  // Both ripple edits are set below, each from the stored value; the guard keeps one from being
  // recalculated from the other.
  FRippleGuard = true;
  FBandStartEdit->SetPosition(static_cast<TSample>(b.Start));
  FBandEndEdit->SetPosition(static_cast<TSample>(b.Stop));
  FGainEdit->SetPosition(static_cast<TSample>(b.Gain));
  FPassStopBox->setCurrentIndex(KindOfGain(b.Gain));
  // The limits of the kind come before the value. A stop band of 60 dB shown after a pass band
  // would otherwise meet the old maximum of 6.
  SetBandTypeLimits();
  FAttRippleEdit->SetPosition(static_cast<TSample>(b.Ripple));
  // Calculated from the record and not from the dB edit, so rounding in the display does not enter
  // the factor.
  FRippleEdit->SetPosition(static_cast<TSample>(DbToFactor(b.Ripple, b.Gain != 0)));
  FRippleGuard = false;
  // The edits now show what is stored, so none of them counts as changed any more.
  FEditedBandFields.clear();
  FBandsBox->RestoreEvents(saved);
  FBandsBox->SetLineTexts(Item, b.Enabled,
                          {FormatFloat(FFormatFloatHz, b.Start) + "<->" + FormatFloat(FFormatFloatHz, b.Stop),
                           SampleToStr(static_cast<TSample>(b.Ripple)), SampleToStr(static_cast<TSample>(b.Gain))});
  for (int c = 1; c < 4; ++c) Item->setTextAlignment(c, Qt::AlignCenter);
}

void TFIRDesignForm::BandStartEditExit(QWidget* Sender) {
  // After FormClosed has cleared FFilter, a focus change during closing ends here and stores
  // nothing.
  if (!FFilter || !FBandsBox->EventsEnabled()) return;
  const int sel = FBandsBox->SelectedIndex();
  if (sel < 0) return;
  QTreeWidgetItem* item = FBandsBox->topLevelItem(sel);
  // The entry is about to be stored, so FormClosed has nothing left to rescue.
  FPendingBandEdit = nullptr;
  BandsBoxKalLineDefinition(Sender, sel, item);
  // The redesign comes before the reload below, so the edits and the row show the band as it
  // stands after it.
  LiveUpdate();
  BandsBoxKalUpdateEdits(sel, item);
}

void TFIRDesignForm::PassStopBoxExit() {
  if (!FFilter || !FBandsBox->EventsEnabled()) return;
  const int sel = FBandsBox->SelectedIndex();
  if (sel < 0) return;
  QTreeWidgetItem* item = FBandsBox->topLevelItem(sel);
  BandsBoxKalLineDefinition(FPassStopBox, sel, item);
  LiveUpdate();
  // Reloading would derive the kind from the gain. If "Pass band gain" was just chosen and the
  // gain is still 1, the box would jump back to "Pass band" before another gain could be typed.
  if (FPassStopBox->currentIndex() != bkPassBandGain) BandsBoxKalUpdateEdits(sel, item);
}

void TFIRDesignForm::AddBandButtonClick() {
  if (!FFilter) return;
  if (FTemplateCombo->count() == 0) throw Exception("Define template name first.");
  // The record has to exist before AddLine, as the row's handler ignores a line index that is not
  // below BandCount().
  FFilter->Filters()->Template()->Add(new TBandFilterRecord);
  FNewBandIndex = BandCount() - 1;
  // Resets the index when the method is left, also by an exception. Left set, it would make each
  // later store of this row write all shown fields, edited or not.
  struct TDone {
    int& Index;
    ~TDone() { Index = -1; }
  } done{FNewBandIndex};
  FBandsBox->AddLine();
}

void TFIRDesignForm::VerifyButtonClick() {
  if (!FFilter) return;
  bool saved;
  FBandsBox->DisableEvents(saved);
  // Sorted before the check, which reports neighbouring bands by number; loading the template
  // again puts the rows in the same order as those numbers.
  FFilter->Filters()->Template()->Sort();
  CheckFilter();
  FBandsBox->LoadTemplate();
  FBandsBox->RestoreEvents(saved);
}

void TFIRDesignForm::BandsBoxDblClick() {
  std::string format = FFormatFloatHz;
  // The current format is offered as the start value, and a cancelled query changes nothing.
  if (!InputQuery("Change frequency number format", "New float format:", format)) return;
  SetFormatFloatHz(format);
  FBandsBox->UpdateLines();
}

// ---------------------------------------------------------------------------------------------
// Closing

void TFIRDesignForm::RestoreBackup() {
  // Runs before FormClosed, so the listeners told there see the restored filter.
  if (FFilter) FFilter->Assign(FBackup.get());
}

void TFIRDesignForm::FormClosed() {
  if (!FFilter) return;
  if (!Cancelled()) {
    // An entry still being typed in a band edit is kept, as leaving the field would keep it; an
    // error is reported and the form still hands the filter back.
    RunGuarded([this] {
      // Leaving a field or a live change has already cleared this pointer; it is set when the last
      // entry was not stored, as after typing and clicking OK.
      if (FPendingBandEdit) BandStartEditExit(FPendingBandEdit);
      FBandsBox->LoadTemplate();
    });
  }
  // Kept in a local variable because the calls below still need the filter after the member is
  // cleared.
  TSignalFilter* f = FFilter;
  FFilter = nullptr;  // focus leaving a field as the window goes stores nothing more
  f->SetEditorOpen(false);
  // Sent after OK and Cancel alike, in the same order as in LiveUpdate, so listeners take over the
  // final state.
  if (FOnParameterUpdate) FOnParameterUpdate(f);
  f->DoParameterUpdate();
  // The callback points to this form, which is deleted once closed; the filter lives on and must
  // not call it.
  f->OnDisplayUpdate = nullptr;
  f->Filters()->RefreshTemplate();
}

}  // namespace kalvo
