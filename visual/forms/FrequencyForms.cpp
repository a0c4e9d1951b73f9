/*
 * Builds the tabbed editors of the spectrum, cross and higher-order analyzers from one base class
 * that branches on FKind. Makers such as Combo and Number add a loader to FLoaders, which copies
 * an analyzer value into the control, and connect a handler through Writer, which copies a change
 * back and then runs an After step, mostly LiveUpdate. Load binds an analyzer, can save it in
 * FBackup, runs the loaders while FLoading blocks writing back, and then applies the rules that
 * enable dependent controls. The rules find many controls by object name, so those names are part
 * of the logic.
 */
#include "visual/forms/FrequencyForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/scalar/KalMathText.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/InputQuery.h"
#include "platform/qt/MessageService.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StringList.h"
#include "signal/analysis/BifrequencyAnalyzer.h"
#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "visual/dialogs/KalDialog.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"
#include "visual/forms/KalvoEdit.h"
#include "visual/grids/KalGridView.h"

namespace kalvo {

namespace {

// The cast is unchecked, so it holds only while FAnalyzer has the class that belongs to the form's
// kind. BindComponent compares the class and the LoadAnalyzer methods take the right pointer type,
// which keeps this true.
TCrossSpectrumAnalyzer& Cross(TSpectrumAnalyzer& A) { return static_cast<TCrossSpectrumAnalyzer&>(A); }
TBiSpectrumAnalyzer& Bi(TSpectrumAnalyzer& A) { return static_cast<TBiSpectrumAnalyzer&>(A); }

// A table row of an enabling rule: the controls (by name) it governs and, per item index of the
// governing combo box, whether they are enabled; -1 leaves them as they are.
struct TEnableRow {
  std::vector<const char*> Controls;
  // Needs an entry for each item of its combo box, because ApplyRows reads a missing entry as 0
  // and disables the controls.
  std::vector<int> ByItem;
};

// Averaging of the spectrum form (items in TAveraging order).
const TEnableRow AveragingRules[] = {
    {{"Label18", "ExpDecayBox"}, {0, 0, 1, 0, 0, 0, 1}},
    {{"Label16", "AveragesEdit"}, {0, 0, 0, 1, 1, 1, 0}},
    {{"StdDevBox"}, {0, 1, 0, 1, 0, 0, 0}},
};
// Averaging of the cross and higher-order forms: "Linear infinite", "Exponential Infinite",
// "Linear finite".
const TEnableRow ShortAveragingRules[] = {
    {{"Label18", "ExpDecayBox"}, {0, 1, 0}},
    {{"Label16", "AveragesEdit"}, {0, 0, 1}},
};
// Turns an item index of the short averaging box into its TAveraging value. The order must match
// the item texts in AveragingGroup and the columns of ShortAveragingRules: item 1 is "Exponential
// Infinite", stores avExponentInf and enables the decay factor.
const TAveraging ShortAveraging[] = {avLinearInf, avExponentInf, avLinear};
// Peak tracing (items in TPeakTraceMethod order).
const TEnableRow PeakTraceRules[] = {
    {{"Label7", "TraceIntervalEdit"}, {0, 1, 0, 0, 1}},
    {{"Label17", "HarmonicsEdit"}, {0, 1, 0, 1, 1}},
    {{"Label10", "LargestEdit"}, {0, 0, 1, 0, 0}},
};
// Items of the higher-order form's tracing box and the tracings they stand for.
const TNormTracing OrderTracings[] = {otNone, otNthPeak, otLargest};

// The report check boxes and the members they write.
struct TReportBox {
  const char* Name;
  const char* Caption;
  // A pointer to member lets the single loop in BuildReport read and write a different flag for
  // each row.
  bool TSpectrumReportSet::*Member;
  bool InBi;  // also on the higher-order form
};
// BuildReport places the boxes in this order, downwards and then to the right.
const TReportBox ReportBoxes[] = {
    {"IncludePeaksBox", "Marked peaks", &TSpectrumReportSet::MarkedPeaks, true},
    {"IncludeLinesBox", "All frequency lines", &TSpectrumReportSet::FrequencyLines, true},
    {"IncludePhaseBox", "Phase", &TSpectrumReportSet::Phase, true},
    {"IncludeInfoBox", "General info", &TSpectrumReportSet::GeneralInfo, true},
    {"IncludeTHDBox", "THD", &TSpectrumReportSet::THD, false},
    {"IncludeNFBox", "NF", &TSpectrumReportSet::NF, false},
    {"IncludeSFDRBox", "SFDR", &TSpectrumReportSet::SFDR, false},
    {"IncludeSNRBox", "SNR", &TSpectrumReportSet::SNR, false},
    {"IncludeRMSBox", "RMS", &TSpectrumReportSet::RMS, false},
    {"IncludeSINADBox", "SINAD", &TSpectrumReportSet::SINAD, false},
    {"IncludeBandsBox", "Bands RMS", &TSpectrumReportSet::BandsRMS, true},
    {"DateTimeBox", "Date/Time", &TSpectrumReportSet::DateTime, true},
    {"IncludeTHDNBox", "THDN", &TSpectrumReportSet::THDN, false},
};

// The statistics of the information page: box, name, unit; RMS is shown in general format.
struct TStatBox {
  const char* Name;
  const char* Caption;
  // Starts with a blank because UpdateInfo appends it directly to the figure; RMS has no unit.
  const char* Unit;
};
// The order is tied to the list of functions in UpdateInfo, which picks a figure by the same index
// and treats index 4, RMS, apart from the others. Move or insert a row only together with that
// code.
const TStatBox StatBoxes[] = {{"THDBox", "THD", " [%]"},     {"NFBox", "NF", " [dB]"},   {"SFDRBox", "SFDR", " [dB]"},
                              {"SNRBox", "SNR", " [dB]"},    {"RMSBOx", "RMS", ""},      {"SINADBox", "SINAD", " [dB]"},
                              {"THDNBox", "THDN", " [%]"}};

// Object name and first text of each label. UpdateInfo addresses the labels by position in this
// table, for example 5 for the bin spacing and 6 for the number of bins, so the order must stay in
// step with it.
const char* const InfoLabels[][2] = {
    {"FSLabel", "Sampling frequency: 0 [Hz]"},  {"NyquistLabel", "Nyquist frequency: 0 [Hz]"},
    {"SamplesAnaLabel", "Samples analyzed: 0"}, {"SignalLenLabel", "Signal length: 0 [s]"},
    {"FreqResLabel", "Frequency resolution: 0 [Hz]"}, {"FreqBinSpaceLabel", "Frequency bin spacing: 0 [Hz]"},
    {"FreqBinsLabel", "Frequency bins: 0"},     {"AveragesMade", "Averages made: 0"}};

// The position of a name is its TSignalWindowType value: WindowGroup casts the item index to that
// type and back. A name inserted in the middle would shift the meaning of those after it.
const char* const WindowItems[] = {"Rectangular", "Hanning",        "Hamming",  "FlatTop", "Bartlet",  "Blackman",
                                   "BlackmanHarris", "BlackmanExact", "CosineTappered", "Kaiser", "Chebyshev", "Exponent"};

QString Q(const std::string& S) { return QString::fromStdString(S); }

// The number edits of a band: transition start, start, end, transition end.
const char* const BandEditNames[] = {"StartTransEdit", "StartEdit", "EndEdit", "EndTransEdit"};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TSpectrumFormBase::TSpectrumFormBase(const std::string& Caption, TSpectrumFormKind Kind,
                                     std::unique_ptr<TSpectrumAnalyzer> Backup)
    : TKalEditorForm(Caption), FKind(Kind), FBackup(std::move(Backup)) {
  FPages = new QTabWidget;
  FPages->setObjectName("PageControl1");
  Body()->addWidget(FPages);
  // The higher-order form has its averaging on the Basic page and an Order page where the others
  // have Measurement, and it gets no method, logarithmic, interpolation or phase controls. That is
  // why MethodRule, LogarithmicRule, InterpolationRule, PhaseModeRule and UnwrapRule test their
  // box for null first.
  if (FKind == sfkBi) {
    BuildBiBasic(AddPage("TabSheet1", "Basic"));
    BuildPeaks(AddPage("TabSheet3", "Peaks"));
    BuildBands(AddPage("TabSheet4", "Bands"));
    BuildOrder(AddPage("TabSheet5", "Order"));
    BuildInfo(AddPage("InfoTab", "Info"));
    BuildReport(AddPage("ReportTab", "Report"));
  } else {
    QWidget* basic = AddPage("BasicSheet", "Basic");
    BuildBasic(basic);
    BuildAveraging(AddPage("AveragingSheet", "Averaging"));
    BuildPeaks(AddPage("PeaksSheet", "Peaks"));
    BuildBands(AddPage("BandsSheet", "Bands"));
    BuildMeasurement(AddPage("MeasurementSheet", "Measurement"));
    BuildPhase(AddPage("PhaseSheet", "Phase"));
    BuildInfo(AddPage("InfoSheet", "Info"));
    BuildReport(AddPage("ReportSheet", "Report"));
  }
  BuildMenu();
  FinishForm();
}

// Defined here, where TSpectrumAnalyzer is a complete type, since the owning pointer FBackup needs
// the full class to delete it.
TSpectrumFormBase::~TSpectrumFormBase() = default;

QWidget* TSpectrumFormBase::AddPage(const char* Name, const char* Caption) {
  auto* page = new QWidget;
  page->setObjectName(Name);
  FPages->addTab(page, Caption);
  return page;
}

void TSpectrumFormBase::BuildMenu() {
  // The handler passes on the state the item has after the click; SetLive then shows or hides the
  // update button to match.
  FLive1 = AddMenuItem("Live", true, false, [this] { SetLive(FLive1->isChecked()); });
  FContinuous1 = AddMenuItem("Continuous", true, true, [this] { SetContinuous(FContinuous1->isChecked()); });
  AddMenuSeparator();
  AddWindowItems(true);
  AddMenuSeparator();
  AddMenuItem("Save settings...", false, false, [this] {
    if (FAnalyzer) SaveComponentSettings(FAnalyzer);
  });
  AddMenuItem("Load settings...", false, false, [this] { LoadSettings(); });
  // The button is visible while live mode is off and applies in one go the changes that LiveUpdate
  // held back.
  QObject::connect(UpdateButton(), &QToolButton::clicked, this, Guard([this] {
                     if (FAnalyzer) FAnalyzer->DoParameterUpdate();
                   }));
}

// ---------------------------------------------------------------------------------------------
// Control makers

std::function<void()> TSpectrumFormBase::Writer(std::function<void()> Handler) {
  // The wrapped handler runs only with an analyzer bound and no load in progress. Handlers can
  // therefore use FAnalyzer without a test, and a control that a loader sets does not write its
  // value back or start an update.
  return Guard([this, h = std::move(Handler)] {
    if (FAnalyzer && !FLoading) h();
  });
}

// Makes a combo box whose item index stands for an analyzer setting. Get gives the index on each
// load, Set stores the one chosen, and After runs last; without an After it is LiveUpdate. An
// empty lambda counts as an After, so passing one stores the choice without an update.
QComboBox* TSpectrumFormBase::Combo(const char* Name, std::initializer_list<const char*> Items, TAnalyzerGet Get,
                                    TAnalyzerSet Set, std::function<void()> After) {
  QComboBox* c = MakeCombo(Name, Items);
  if (!After) After = [this] { LiveUpdate(); };
  // The loader keeps copies of c and Get, as it runs on later loads, long after this call has
  // returned.
  FLoaders.push_back([c, Get](TSpectrumAnalyzer& A) {
    const int i = Get(A);
    // An index outside the list selects nothing instead of a wrong item. Getters use this on
    // purpose and return -1 for a value that their list does not offer.
    c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
  });
  BindChange(c, Writer([this, c, Set, After] {
               // With nothing selected there is no index to store, so the analyzer keeps its
               // value.
               if (c->currentIndex() < 0) return;
               // Set comes before After, because After may run a rule that reads the new value
               // from the analyzer.
               Set(*FAnalyzer, c->currentIndex());
               After();
             }));
  return c;
}

// The counterpart of Combo for a yes/no setting, with the same default After and the same order of
// storing first and updating second.
QCheckBox* TSpectrumFormBase::Check(const char* Name, const char* Caption, std::function<bool(TSpectrumAnalyzer&)> Get,
                                    std::function<void(TSpectrumAnalyzer&, bool)> Set, std::function<void()> After) {
  QCheckBox* c = MakeCheck(Name, Caption);
  if (!After) After = [this] { LiveUpdate(); };
  FLoaders.push_back([c, Get](TSpectrumAnalyzer& A) { c->setChecked(Get(A)); });
  BindClick(c, Writer([this, c, Set, After] {
              Set(*FAnalyzer, c->isChecked());
              After();
            }));
  return c;
}

// Ties a number edit to a TSample setting. AsText decides how a load shows the value: true puts
// the text of SampleToStr into the edit, false hands the number to SetPosition. A commit reads
// Position in both cases.
TKalFloatEdit* TSpectrumFormBase::Number(const TFloatEditSpec& Spec, std::function<TSample(TSpectrumAnalyzer&)> Get,
                                         std::function<void(TSpectrumAnalyzer&, TSample)> Set, bool AsText,
                                         std::function<void()> After) {
  TKalFloatEdit* e = MakeFloatEdit(Spec);
  if (!After) After = [this] { LiveUpdate(); };
  FLoaders.push_back([e, Get, AsText](TSpectrumAnalyzer& A) {
    if (AsText)
      e->setText(Q(SampleToStr(Get(A))));
    else
      e->SetPosition(Get(A));
  });
  BindCommit(e, Writer([this, e, Set, After] {
               Set(*FAnalyzer, e->Position());
               After();
             }));
  return e;
}

// The whole-number form of Number: a load writes plain decimal digits and a commit reads
// IntPosition.
TKalFloatEdit* TSpectrumFormBase::Integer(const TFloatEditSpec& Spec, std::function<int(TSpectrumAnalyzer&)> Get,
                                          std::function<void(TSpectrumAnalyzer&, int)> Set, std::function<void()> After) {
  TKalFloatEdit* e = MakeFloatEdit(Spec);
  if (!After) After = [this] { LiveUpdate(); };
  FLoaders.push_back([e, Get](TSpectrumAnalyzer& A) { e->setText(QString::number(Get(A))); });
  BindCommit(e, Writer([this, e, Set, After] {
               Set(*FAnalyzer, e->IntPosition());
               After();
             }));
  return e;
}

QLabel* TSpectrumFormBase::Label(const char* Name, const char* Text) { return MakeLabel(Name, Text); }

// Caption, control and unit take three neighbouring columns starting at Column, and a null Caption
// or Unit leaves its cell free. With Column 2, as in the right half of BuildBasic, the control
// lands in column 3.
void TSpectrumFormBase::Row(QGridLayout* Grid, int R, int Column, QLabel* Caption, QWidget* Control, const char* Unit) {
  if (Caption) Grid->addWidget(Caption, R, Column);
  Grid->addWidget(Control, R, Column + 1);
  if (Unit) Grid->addWidget(new QLabel(Unit), R, Column + 2);
}

// ---------------------------------------------------------------------------------------------
// Basic page of the spectrum form

QWidget* TSpectrumFormBase::WindowGroup() {
  auto* group = new QGroupBox("Window");
  auto* g = new QGridLayout(group);
  // Bound by hand, because the item texts come from an array and Combo takes an initializer list.
  // The loader and the handler below do what Combo would do.
  FWindowBox = MakeCombo("WindowBox", {});
  for (const char* w : WindowItems) FWindowBox->addItem(w);
  FLoaders.push_back([this](TSpectrumAnalyzer& A) { FWindowBox->setCurrentIndex(A.Window()); });
  BindChange(FWindowBox, Writer([this] {
               FAnalyzer->SetWindow(TSignalWindowType(FWindowBox->currentIndex()));
               // Enables or disables the attenuation edit for the window just chosen before the
               // update goes out.
               WindowRule();
               LiveUpdate();
             }));
  // True for the higher-order form as well as for the cross form. Both give the attenuation edit
  // the limits 0 and 0 and a start value of 40, while the spectrum form uses 5 to 250 and starts
  // at 5.
  const bool cross = FKind != sfkSpectrum;
  TKalFloatEdit* att = Number({.Name = "SidelobeAttBox", .MinValue = cross ? "0" : "5", .MaxValue = cross ? "0" : "250",
                               .Value = cross ? "40" : "5", .IntegerIncrement = true, .ReFormat = "0"},
                              [](auto& A) { return A.SidelobeAtt(); }, [](auto& A, TSample V) { A.SetSidelobeAtt(V); },
                              true);
  Row(g, 0, 0, Label("Label13", "Window:"), FWindowBox);
  Row(g, 1, 0, Label("Label14", "Sidelobe atten.:"), att);
  g->addWidget(Label("Label5", "[dB]"), 1, 2);
  g->setColumnStretch(1, 1);
  return group;
}

QComboBox* TSpectrumFormBase::ZeroPaddingCombo() {
  // The item of the next lower power of two (12 shows "8").
  return Combo(
      "ZeroPaddingBox", {"1", "2", "4", "8", "16", "32", "64"},
      [](auto& A) {
        int halvings = 0;
        // Counts how often the factor can be halved before it reaches 1. For 12 the steps are 6, 3
        // and 1, so the result is 3, the item "8"; a factor of 1 or less gives 0. The analyzer
        // keeps its 12 until the user picks an item.
        for (int z = A.ZeroPadding(); z > 1; z /= 2) ++halvings;
        // Six is the last item, so a larger factor such as 128, with seven halvings, shows as
        // "64".
        return std::min(halvings, 6);
      },
      [](auto& A, int I) { A.SetZeroPadding(1 << I); });
}

// Builds the Basic page of the spectrum form and of the cross form. Pointers to controls that one
// of them lacks stay null and their rows are left out below: the spectrum choice belongs to the
// cross form, the AR order and the rotation to the spectrum form.
void TSpectrumFormBase::BuildBasic(QWidget* Page) {
  const bool cross = FKind == sfkCross;
  QComboBox *spectrum = nullptr, *type;
  TKalFloatEdit *ar = nullptr, *rotation = nullptr;
  if (cross) {
    // "FFT" and "CZT" only; choosing one leaves the enabling as it is until the next load.
    FMethodsBox = Combo(
        "MethodBox", {"FFT", "CZT"}, [](auto& A) { return A.Method() == smFFT ? 0 : A.Method() == smCZT ? 1 : -1; },
        [](auto& A, int I) { A.SetMethod(I == 0 ? smFFT : smCZT); });
    spectrum = Combo("SpectrumBox", {"Input", "Output", "Cross", "Coherence", "Transfer function"},
                     [](auto& A) { return int(Cross(A).CrossAnalyzer()->Transform()); },
                     [](auto& A, int I) { Cross(A).CrossAnalyzer()->SetTransform(TCrossTransform(I)); });
    // The fifth item is the complex output of the cross analyzer; a new type shows at the
    // analyzer's next update.
    type = Combo(
        "SpectrumTypeBox", {"Amplt", "RMS", "Power", "PeakPeak", "Complex"},
        [](auto& A) {
          // This list leaves out the real cepstrum, so "Complex" sits one place earlier than on
          // the spectrum form and has to be mapped by name in both directions. An analyzer set to
          // the real cepstrum gives -1 and the box shows no item.
          const TSpectrumType t = A.SpectrumType();
          return t == spComplex ? 4 : t == spRealCepstrum ? -1 : int(t);
        },
        [](auto& A, int I) { A.SetSpectrumType(I == 4 ? spComplex : TSpectrumType(I)); }, [] {});
  } else {
    // On the spectrum form the item index is the TSpectrumMethod value itself, so the texts must
    // keep the order of that enumeration.
    FMethodsBox = Combo("MethodsBox", {"FFT", "YuleWalker", "Burg", "Covariance", "Modified Cov", "CZT"},
                        [](auto& A) { return int(A.Method()); },
                        [](auto& A, int I) { A.SetMethod(TSpectrumMethod(I)); },
                        [this] {
                          // MethodRule asks the analyzer for its method, which Set has already
                          // stored at this point.
                          MethodRule();
                          LiveUpdate();
                        });
    type = Combo("SpectrumTypeBox", {"Amplt", "RMS", "Power", "PeakPeak", "Real cepstrum", "Complex"},
                 [](auto& A) { return int(A.SpectrumType()); },
                 [](auto& A, int I) { A.SetSpectrumType(TSpectrumType(I)); });
    ar = Integer({.Name = "AROrderEdit", .MinValue = "1", .MaxValue = "100000", .Value = "1", .Increment = "3",
                  .IntegerIncrement = true, .ReFormat = "0"},
                 [](auto& A) { return A.AROrder(); }, [](auto& A, int V) { A.SetAROrder(V); });
    rotation = Integer({.Name = "RotationEdit", .IntegerIncrement = true, .ReFormat = "0"},
                       [](auto& A) { return A.Rotation(); }, [](auto& A, int V) { A.SetRotation(V); });
  }
  QComboBox* padding = ZeroPaddingCombo();
  QComboBox* integration = Combo(
      "IntegrationBox", {"None", "Integrate once", "Integrate twice", "Differentiate once", "Differentiate twice"},
      [](auto& A) { return int(A.Integration()); }, [](auto& A, int I) { A.SetIntegration(TIntegration(I)); });
  QCheckBox* dc = Check("RemoveDCBox", "Remove DC", [](auto& A) { return A.DCDump(); },
                        [](auto& A, bool V) { A.SetDCDump(V); });
  // LogarithmicClick replaces the usual LiveUpdate, since this change can need a recalculation
  // instead.
  FLogarithmicBox = Check("LogarithmicBox", "Logarithmic", [](auto& A) { return A.Logarithmic(); },
                          [](auto& A, bool V) { A.SetLogarithmic(V); }, [this] { LogarithmicClick(); });
  QCheckBox* extend = Check("ConjugateExtendBox", "Conjugate extend", [](auto& A) { return A.ConjExtend(); },
                            [](auto& A, bool V) { A.SetConjExtend(V); });
  // Shown in general format, so that any factor reads as it is.
  TKalFloatEdit* scale = Number({.Name = "ScaleFactorEdit", .Scientific = true, .ReFormat = "0"},
                                [](auto& A) { return A.ScaleFactor(); }, [](auto& A, TSample V) { A.SetScaleFactor(V); },
                                true);
  QCheckBox* flip = Check("FlipBox", "Conjugate flip", [](auto& A) { return A.ConjFlip(); },
                          [](auto& A, bool V) { A.SetConjFlip(V); });
  // CZTEdgeChanged replaces the plain live update for both edges: storing one edge can move the
  // other one, whose edit must then follow.
  FCZTStartEdit = Number({.Name = "CZTStartEdit", .Increment = "0.1", .Scientific = true, .ReFormat = "0"},
                         [](auto& A) { return A.CZT()->StartFrequency(); },
                         [](auto& A, TSample V) { A.CZT()->SetStartFrequency(V); }, false, [this] { CZTEdgeChanged(true); });
  FCZTEndEdit = Number({.Name = "CZTEndEdit", .Increment = "0.01", .Scientific = true, .ReFormat = "0"},
                       [](auto& A) { return A.CZT()->StopFrequency(); },
                       [](auto& A, TSample V) { A.CZT()->SetStopFrequency(V); }, false, [this] { CZTEdgeChanged(false); });
  TKalFloatEdit* step = Number({.Name = "CZTStepEdit", .MaxValue = "1E30", .Value = "1", .Increment = "0.1",
                                .Scientific = true, .ReFormat = "0"},
                               [](auto& A) { return A.CZT()->FrequencyStep(); },
                               [](auto& A, TSample V) { A.CZT()->SetFrequencyStep(V); });
  for (QWidget* e : std::initializer_list<QWidget*>{FCZTStartEdit, FCZTEndEdit, step})
    e->setMinimumWidth(110);  // seven digits of a normalised frequency

  auto* basic = new QGroupBox("Basic parameters");
  auto* g = new QGridLayout(basic);
  // r counts the rows of the left half, c those of the right half. Both forms reach r = 6; before
  // the flip box c is 6 on the spectrum form, which has the AR order, and 5 on the cross form.
  int r = 0;
  Row(g, r++, 0, Label("Label1", "Method:"), FMethodsBox);
  if (spectrum) Row(g, r++, 0, Label("Label12", "Spectrum:"), spectrum);
  Row(g, r++, 0, Label("Label6", "Spectrum type:"), type);
  Row(g, r++, 0, Label("Label8", "Zero padding:"), padding);
  Row(g, r++, 0, Label("Label9", "Integration:"), integration);
  Row(g, r++, 0, Label("Label11", "Scale factor:"), scale);
  if (rotation) Row(g, r++, 0, Label("RotationLabel", "Rotation"), rotation);
  int c = 0;
  if (ar) Row(g, c++, 2, Label("AROrderLabel", "AR order:"), ar);
  Row(g, c++, 2, Label("CZTStartLabel", "CZT start:"), FCZTStartEdit);
  Row(g, c++, 2, Label("CZTEndLabel", "CZT stop:"), FCZTEndEdit);
  Row(g, c++, 2, Label("CZTStepLabel", "CZT step:"), step);
  g->addWidget(dc, c++, 2, 1, 2);
  g->addWidget(extend, c++, 2, 1, 2);
  // Logarithmic under the left column, before the right column's last check box in reading order.
  if (r == c) g->addWidget(FLogarithmicBox, r, 0, 1, 2);
  g->addWidget(flip, c++, 2, 1, 2);
  // c has grown by one since the test above, so this test is its exact opposite and the box is
  // placed once. On the cross form r is 6 and c went from 5 to 6: the box gets row 6 and spans all
  // four columns.
  if (r != c - 1) g->addWidget(FLogarithmicBox, std::max(r, c), 0, 1, 4);
  g->setColumnMinimumWidth(2, 70);
  // The row below the last used one takes the spare height, which keeps the controls together at
  // the top.
  g->setRowStretch(std::max(r, c) + 1, 1);

  auto* log = new QGroupBox("Logarithmic");
  auto* lg = new QGridLayout(log);
  QComboBox* span = Combo("LogSpanBox", {"30", "45", "60", "90", "120", "150", "200", "350"},
                          [](auto& A) { return int(A.LogSpan()); }, [](auto& A, int I) { A.SetLogSpan(TLogSpan(I)); });
  QComboBox* scaleBox = Combo("LogScaleBox", {"Absolute", "Relative"}, [](auto& A) { return int(A.LogType()); },
                              [](auto& A, int I) { A.SetLogType(TLogType(I)); });
  Row(lg, 0, 0, Label("Label2", "Logarithmic span:"), span);
  lg->addWidget(Label("Label3", "[dB]"), 0, 2);
  Row(lg, 1, 0, Label("Label4", "Logarithmic scale:"), scaleBox);
  lg->setColumnStretch(1, 1);

  auto* right = new QVBoxLayout;
  right->addWidget(log);
  right->addWidget(WindowGroup());
  right->addStretch();
  auto* row = new QHBoxLayout(Page);
  row->addWidget(basic, 3);
  row->addLayout(right, 2);
}

// ---------------------------------------------------------------------------------------------
// Averaging

QWidget* TSpectrumFormBase::AveragingGroup(bool AllTypes) {
  // AllTypes selects the seven-item list, whose index is the TAveraging value; otherwise three
  // items go through ShortAveraging. AveragingRule picks its table by FKind and not by this flag,
  // so callers must pass true for the spectrum form and false for the other two.
  if (AllTypes) {
    FAveragingTypeBox = Combo(
        "AveragingTypeBox",
        {"None", "Linear infinite", "Exponential Infinite", "Linear finite", "Peak-hold", "Peak-hold infinite",
         "Peak and decay"},
        [](auto& A) { return int(A.Stats()->Averaging()); },
        [](auto& A, int I) { A.Stats()->SetAveraging(TAveraging(I)); },
        [this] {
          AveragingRule();
          LiveUpdate();
        });
  } else {
    FAveragingTypeBox = Combo(
        "AveragingTypeBox", {"Linear infinite", "Exponential Infinite", "Linear finite"},
        [](auto& A) {
          // Searches ShortAveraging for the analyzer's setting: avLinear is found at index 2. A
          // setting the short list lacks, such as avNone, ends in -1 and leaves the box without a
          // selection.
          const TAveraging a = A.Stats()->Averaging();
          for (int i = 0; i < 3; ++i)
            if (ShortAveraging[i] == a) return i;
          return -1;
        },
        [](auto& A, int I) { A.Stats()->SetAveraging(ShortAveraging[I]); },
        [this] {
          AveragingRule();
          LiveUpdate();
        });
  }
  // The number of averages is stored unsigned, so the setter raises a negative entry to 0 before
  // the cast; -1 would otherwise become 4294967295.
  TKalFloatEdit* averages =
      Integer({.Name = "AveragesEdit", .MaxValue = "3000000", .Value = "20", .IntegerIncrement = true, .ReFormat = "0"},
              [](auto& A) { return int(A.Stats()->Averages()); },
              [](auto& A, int V) { A.Stats()->SetAverages(uint32_t(std::max(V, 0))); });
  TKalFloatEdit* decay =
      Integer({.Name = "ExpDecayBox", .MaxValue = "3000000", .Value = "5", .IntegerIncrement = true, .ReFormat = "0"},
              [](auto& A) { return A.Stats()->ExpDecay(); }, [](auto& A, int V) { A.Stats()->SetExpDecay(V); });
  auto* reset = new QPushButton("Reset");
  reset->setObjectName("ResetButton");
  reset->setToolTip("Start averaging again");
  // A reset has no LiveUpdate after it; UpdateInfo reads the count again so that the labels show
  // the new state.
  QObject::connect(reset, &QPushButton::clicked, this, Writer([this] {
                     FAnalyzer->ResetAveraging();
                     UpdateInfo();
                   }));
  // UpdateInfo writes the same count here and into the last label of the Info page.
  FAveragesMadeLabel = Label("AveragesMadeLabel", "Averages made: 0");

  auto* group = new QGroupBox("Averaging");
  auto* g = new QGridLayout(group);
  Row(g, 0, 0, Label("Label15", "Averaging type:"), FAveragingTypeBox);
  Row(g, 1, 0, Label("Label16", "Number of averages to take:"), averages);
  Row(g, 2, 0, Label("Label18", "Exponential decay factor:"), decay);
  // The next free row: the reset button goes to row 3 on the higher-order form and to row 4 on the
  // others, which have the standard deviation box in between.
  int next = 3;
  if (FKind != sfkBi) {
    QCheckBox* stdDev = Check("StdDevBox", "Compute standard deviation", [](auto& A) { return A.Stats()->CalcStdDev(); },
                              [](auto& A, bool V) { A.Stats()->SetCalcStdDev(V); });
    g->addWidget(stdDev, next++, 0, 1, 2);
  }
  auto* resetRow = new QHBoxLayout;
  resetRow->addWidget(reset);
  resetRow->addWidget(FAveragesMadeLabel, 1);
  g->addLayout(resetRow, next, 0, 1, 2);
  g->setColumnStretch(1, 1);
  return group;
}

void TSpectrumFormBase::BuildAveraging(QWidget* Page) {
  auto* col = new QVBoxLayout(Page);
  auto* row = new QHBoxLayout;
  row->addWidget(AveragingGroup(FKind == sfkSpectrum));
  row->addStretch();
  col->addLayout(row);
  col->addStretch();
}

// ---------------------------------------------------------------------------------------------
// Basic page of the higher-order form

void TSpectrumFormBase::BuildBiBasic(QWidget* Page) {
  QComboBox* padding = ZeroPaddingCombo();
  QCheckBox* dc = Check("RemoveDCBox", "Remove DC", [](auto& A) { return A.DCDump(); },
                        [](auto& A, bool V) { A.SetDCDump(V); });
  QCheckBox* extend = Check("ConjugateExtendBox", "Conjugate extend", [](auto& A) { return A.ConjExtend(); },
                            [](auto& A, bool V) { A.SetConjExtend(V); });
  QCheckBox* flip = Check("FlipBox", "Conjugate flip", [](auto& A) { return A.ConjFlip(); },
                          [](auto& A, bool V) { A.SetConjFlip(V); });
  auto* params = new QGroupBox("Spectrum parameters");
  auto* g = new QGridLayout(params);
  Row(g, 0, 0, Label("Label8", "Zero padding:"), padding);
  g->addWidget(dc, 1, 0, 1, 2);
  g->addWidget(extend, 2, 0, 1, 2);
  g->addWidget(flip, 3, 0, 1, 2);
  g->setColumnStretch(1, 1);
  auto* paramsCol = new QVBoxLayout;
  paramsCol->addWidget(params);
  paramsCol->addWidget(WindowGroup());

  TKalFloatEdit* frequency = Number({.Name = "FrequencyEdit", .Value = "1", .Scientific = true, .ReFormat = "0"},
                                    [](auto& A) { return Bi(A).BiAnalyzer()->Frequency(); },
                                    [](auto& A, TSample V) { Bi(A).BiAnalyzer()->SetFrequency(V); });
  QCheckBox* single = Check("SingleLinesBox", "Single lines only",
                            [](auto& A) { return Bi(A).BiAnalyzer()->SingleLinesOnly(); },
                            [](auto& A, bool V) { Bi(A).BiAnalyzer()->SetSingleLinesOnly(V); });
  auto* lines = new QPushButton("Frequency lines...");
  lines->setObjectName("SpeedButton1");
  lines->setToolTip("Define the frequencies of the single lines");
  // Through Writer, so EditLines starts with an analyzer bound and may use it without a test.
  QObject::connect(lines, &QPushButton::clicked, this, Writer([this] { EditLines(); }));
  auto* higher = new QGroupBox("Higher order control");
  auto* h = new QGridLayout(higher);
  Row(h, 0, 0, Label("Label19", "Analyze frequency:"), frequency, "[Hz]");
  h->addWidget(single, 1, 0, 1, 2);
  h->addWidget(lines, 2, 0, 1, 2);
  h->setColumnStretch(1, 1);

  auto* rightCol = new QVBoxLayout;
  rightCol->addWidget(AveragingGroup(false));
  rightCol->addWidget(higher);
  auto* row = new QHBoxLayout(Page);
  row->addLayout(paramsCol);
  row->addLayout(rightCol);
  paramsCol->addStretch();
  rightCol->addStretch();
}

void TSpectrumFormBase::EditLines() {
  // The values editor, modal: it writes the edited lines back when it closes.
  TVec edited;
  // The editor works on a copy, so the analyzer's own lines do not change while they are being
  // edited; SetLines below hands over the result in one step.
  edited.Copy(*Bi(*FAnalyzer).BiAnalyzer()->Lines());
  ViewVector(edited, "Define spectral lines", true, true, false);
  // Tested again because other events are still handled while the modal editor is open, and the
  // form may have been unbound from its analyzer in the meantime.
  if (FAnalyzer) Bi(*FAnalyzer).BiAnalyzer()->SetLines(&edited);
}

// ---------------------------------------------------------------------------------------------
// Peaks

void TSpectrumFormBase::BuildPeaks(QWidget* Page) {
  // The item index is both the TPeakTraceMethod value and the column of PeakTraceRules, so texts,
  // enumeration and table must keep one order.
  FPeakTraceBox = Combo("PeakTraceBox", {"None", "Current", "Largest", "Amplt harmonics", "Freq harmonics"},
                        [](auto& A) { return int(A.Peaks()->TraceMethod()); },
                        [](auto& A, int I) { A.Peaks()->SetTraceMethod(TPeakTraceMethod(I)); },
                        [this] {
                          PeakTraceRule();
                          LiveUpdate();
                        });
  TKalFloatEdit* largest =
      Integer({.Name = "LargestEdit", .MaxValue = "600", .Value = "1", .IntegerIncrement = true, .ReFormat = "0"},
              [](auto& A) { return A.Peaks()->LargestCount(); }, [](auto& A, int V) { A.Peaks()->SetLargestCount(V); });
  // The upper limit is 200 harmonics on the spectrum form and 30 on the cross and higher-order
  // forms.
  TKalFloatEdit* harmonics = Integer({.Name = "HarmonicsEdit", .MaxValue = FKind == sfkSpectrum ? "200" : "30",
                                      .Value = "10", .IntegerIncrement = true, .ReFormat = "0"},
                                     [](auto& A) { return A.Harmonics(); }, [](auto& A, int V) { A.SetHarmonics(V); });
  TKalFloatEdit* interval =
      Number({.Name = "TraceIntervalEdit", .MaxValue = "100", .Value = "00.0", .ReFormat = "00.0#;-0.0#"},
             [](auto& A) { return A.Peaks()->TraceInterval(); },
             [](auto& A, TSample V) { A.Peaks()->SetTraceInterval(V); }, true);
  auto* tracing = new QGroupBox("Peak tracing");
  auto* g = new QGridLayout(tracing);
  Row(g, 0, 0, Label("Label20", "Peak trace:"), FPeakTraceBox);
  Row(g, 1, 0, Label("Label10", "Largest peaks:"), largest);
  Row(g, 2, 0, Label("Label17", "Harmonics:"), harmonics);
  Row(g, 3, 0, Label("Label7", "Trace interval:"), interval, "[%]");
  if (FKind != sfkBi) {
    FInterpolationBox = Combo(
        "InterpolationBox", {"None", "Numeric", "Quadratic", "Barycentric", "Quinn's first", "Quinn's second", "Jain"},
        [](auto& A) { return int(A.Peaks()->Interpolation()->Method()); },
        [](auto& A, int I) { A.Peaks()->Interpolation()->SetMethod(TInterpolationMethod(I)); },
        [this] {
          InterpolationRule();
          LiveUpdate();
        });
    // The index is stored and not the number shown: choosing "6" passes 2 to
    // TInterpolationPrecision.
    QComboBox* precision = Combo("InterpolationPrecisionBox", {"2", "4", "6", "8"},
                                 [](auto& A) { return int(A.Peaks()->Interpolation()->Precision()); },
                                 [](auto& A, int I) {
                                   A.Peaks()->Interpolation()->SetPrecision(TInterpolationPrecision(I));
                                 });
    QCheckBox* traced = Check("TracedHarmonicsBox", "Interpolate traced harmonics",
                              [](auto& A) { return A.Peaks()->Interpolation()->Harmonics(); },
                              [](auto& A, bool V) { A.Peaks()->Interpolation()->SetHarmonics(V); });
    Row(g, 4, 0, Label("Label21", "Interpolation:"), FInterpolationBox);
    Row(g, 5, 0, Label("Label22", "Interpolation precision:"), precision);
    g->addWidget(traced, 6, 0, 1, 2);
  }
  g->setColumnStretch(1, 1);

  // FullBandwidthRule turns the Low and High edits off while the full bandwidth is in use, before
  // the update goes out.
  FFullBWBox = Check("FullBWBox", "Use full bandwidth", [](auto& A) { return A.Peaks()->UseFullBandwidth(); },
                     [](auto& A, bool V) { A.Peaks()->SetUseFullBandwidth(V); },
                     [this] {
                       FullBandwidthRule();
                       LiveUpdate();
                     });
  TKalFloatEdit* low = Number({.Name = "BandwidthLEdit", .MaxValue = "1E30", .Scientific = true, .ReFormat = "0"},
                              [](auto& A) { return A.Peaks()->BandwidthL(); },
                              [](auto& A, TSample V) { A.Peaks()->SetBandwidthL(V); });
  TKalFloatEdit* high = Number({.Name = "BandwidthHEdit", .MaxValue = "1E30", .Scientific = true, .ReFormat = "0"},
                               [](auto& A) { return A.Peaks()->BandwidthH(); },
                               [](auto& A, TSample V) { A.Peaks()->SetBandwidthH(V); });
  auto* update = new QPushButton("Update peaks");
  update->setObjectName("UpdatePeaksButton");
  update->setToolTip("Find the peaks of the current spectrum again");
  // Calls only the peak search, without a parameter update, so it works in the same way whether
  // live mode is on or off.
  QObject::connect(update, &QPushButton::clicked, this, Writer([this] {
                     FAnalyzer->Peaks()->Update();
                     UpdateInfo();
                   }));
  auto* bandwidth = new QGroupBox("Bandwidth selection");
  auto* b = new QGridLayout(bandwidth);
  b->addWidget(FFullBWBox, 0, 0, 1, 3);
  Row(b, 1, 0, Label("Label27", "Low:"), low, "[Hz]");
  Row(b, 2, 0, Label("Label29", "High:"), high, "[Hz]");
  b->setColumnStretch(1, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(bandwidth);
  right->addWidget(update, 0, Qt::AlignLeft);
  right->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(tracing);
  left->addStretch();
  auto* row = new QHBoxLayout(Page);
  row->addLayout(left);
  row->addLayout(right);
}

// ---------------------------------------------------------------------------------------------
// Bands

void TSpectrumFormBase::BuildBands(QWidget* Page) {
  FBandsBox = new TKalGridView;
  FBandsBox->setObjectName("BandsBox");
  FBandsBox->setColumnCount(3);
  FBandsBox->setHeaderLabels({"   Nr.", "Range", "RMS"});
  FBandsBox->setColumnWidth(0, 48);
  FBandsBox->setColumnWidth(1, 120);
  FBandsBox->setColumnWidth(2, 120);
  FBandsBox->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  FBandsBox->setToolTip("Double click to change the number format of the RMS column");
  FTemplateCombo = new QComboBox;
  FTemplateCombo->setObjectName("TemplateCombo");
  FBandsBox->SetComboBox(FTemplateCombo);
  // The grid calls back into the form: EditsToBand writes the edits into the band of a line, and
  // BandToEdits shows a band in its line and in the edits. When the grid reports changed data, the
  // lines are drawn again before the live update.
  FBandsBox->OnKalLineDefinition = [this](QWidget* S, int I, QTreeWidgetItem*) { EditsToBand(S, I); };
  FBandsBox->OnKalUpdateEdits = [this](QWidget* S, int I, QTreeWidgetItem* Item) { BandToEdits(S, I, Item); };
  FBandsBox->OnKalDataIsDirty = [this](QWidget*) {
    ShowBandLines();
    LiveUpdate();
  };
  QObject::connect(FBandsBox, &QTreeWidget::itemDoubleClicked, this, Guard([this] { AskRMSFormat(); }));
  // A check mark switches its band on or off at once.
  QObject::connect(FBandsBox, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Item, int Column) {
    // Qt sends itemChanged for any change of an item, also for texts and for changes made by code.
    // Only column 0 holds the check mark, and the tests for grid events, loading and the analyzer
    // keep out changes that the user did not make.
    if (Column != 0 || !FBandsBox->EventsEnabled() || FLoading || !FAnalyzer) return;
    // A line without a record gives null and is passed over.
    if (TBandRecord* b = Band(FBandsBox->indexOfTopLevelItem(Item))) {
      b->Enabled = Item->checkState(0) == Qt::Checked;
      LiveUpdate();
    }
  });

  // Click handlers made here go through Writer, so AddBand and the template commands run with an
  // analyzer bound and outside a load.
  auto button = [this](const char* Name, const char* Caption, std::function<void()> Click) {
    auto* b = new QPushButton(Caption);
    b->setObjectName(Name);
    QObject::connect(b, &QPushButton::clicked, this, Writer(std::move(Click)));
    return b;
  };
  QPushButton* add = button("AddSignalButton", "&Add band", [this] { AddBand(); });
  QPushButton* del = button("DeleteBandButton", "D&elete", [this] { FBandsBox->DeleteLine(); });
  QPushButton* newT = button("NewButton", "&New..", [this] { FBandsBox->NewTemplate(); });
  QPushButton* delT = button("DeleteTemplateButton", "&Delete", [this] { FBandsBox->DeleteTemplate(); });
  QPushButton* saveAs = button("SaveAsButton", "&Save As..", [this] { FBandsBox->SaveTemplateAs(); });
  add->setToolTip("Add a band to the template");
  del->setToolTip("Delete the selected band");
  newT->setToolTip("Start a new, empty template");
  delT->setToolTip("Delete the template");
  saveAs->setToolTip("Save the bands as a new template");

  // Made with MakeFloatEdit and not with Number, so these edits have no loader: they show the band
  // of the selected line and not a setting of the analyzer. BandToEdits fills them and
  // ApplyBandEdits stores them.
  auto bandEdit = [](const char* Name) {
    return MakeFloatEdit({.Name = Name, .MaxValue = "1E38", .Scientific = true, .ReFormat = " 0.00#;-0.00#"});
  };
  FStartTransEdit = bandEdit("StartTransEdit");
  FStartEdit = bandEdit("StartEdit");
  FEndEdit = bandEdit("EndEdit");
  FEndTransEdit = bandEdit("EndTransEdit");
  // The item index is stored in the band as its Mode, 0 to 3, so the order of the texts must not
  // change.
  FReferenceBox = MakeCombo("ReferenceBox", {"Sampling freq.", "Nyquist freq.", "Order freq.", "N'th peak"});
  FReferenceBox->setCurrentIndex(0);
  FBandsPeakNumberEdit = MakeFloatEdit({.Name = "BandsPeakNumberEdit", .MaxValue = "32000", .IntegerIncrement = true,
                                        .Scientific = true, .ReFormat = "0"});
  FBandsRMSBox = MakeCheck("BandsRMSBox", "Adjust for spectrum type");
  // The band controls apply like every other control: typed values on Enter or when left,
  // stepped values, choices and clicks at once.
  for (TKalFloatEdit* e : {FStartTransEdit, FStartEdit, FEndEdit, FEndTransEdit, FBandsPeakNumberEdit})
    BindCommit(e, Guard([this, e] { ApplyBandEdits(e); }));
  // Guard is enough here, as ApplyBandEdits itself tests for an analyzer, a running load and
  // disabled grid events.
  BindChange(FReferenceBox, Guard([this] { ApplyBandEdits(FReferenceBox); }));
  BindClick(FBandsRMSBox, Guard([this] { ApplyBandEdits(FBandsRMSBox); }));
  // There is no band to edit yet; BandToEdits enables the controls when it shows one.
  EnableBandEdits(false);

  auto* params = new QGroupBox("Band parameters");
  auto* p = new QGridLayout(params);
  Row(p, 0, 0, Label("Label23", "Start transition:"), FStartTransEdit, "[Hz]");
  Row(p, 1, 0, Label("Label24", "Start:"), FStartEdit, "[Hz]");
  Row(p, 2, 0, Label("Label25", "End:"), FEndEdit, "[Hz]");
  Row(p, 3, 0, Label("Label26", "End transition:"), FEndTransEdit, "[Hz]");
  Row(p, 4, 0, Label("Label28", "Reference:"), FReferenceBox);
  Row(p, 5, 0, Label("Label30", "Peak number:"), FBandsPeakNumberEdit);
  p->addWidget(FBandsRMSBox, 6, 0, 1, 3);
  p->setColumnStretch(1, 1);
  p->setRowStretch(7, 1);

  auto* templates = new QHBoxLayout;
  templates->addWidget(Label("Label31", "Templates:"));
  templates->addWidget(FTemplateCombo, 1);
  templates->addWidget(newT);
  templates->addWidget(saveAs);
  templates->addWidget(delT);
  auto* lineButtons = new QHBoxLayout;
  lineButtons->addWidget(add);
  lineButtons->addWidget(del);
  lineButtons->addStretch();
  auto* left = new QVBoxLayout;
  left->addLayout(templates);
  left->addWidget(FBandsBox, 1);
  left->addLayout(lineButtons);
  auto* row = new QHBoxLayout(Page);
  row->addLayout(left, 3);
  row->addWidget(params, 2);
}

// Finds the record behind a grid line, which works because lines and records of the working
// template have the same order. The result is null without an analyzer or for an index out of
// range, including the -1 that Qt returns for an item the tree does not hold, so callers must test
// it.
TBandRecord* TSpectrumFormBase::Band(int LineIndex) const {
  if (!FAnalyzer) return nullptr;
  TSpectrumBands* bands = FAnalyzer->Bands()->Template();
  return LineIndex >= 0 && LineIndex < bands->Count() ? bands->GetItems(LineIndex) : nullptr;
}

// Shows the start and the end of the band only, for example 50<->60; the transition edges appear
// just in the edits.
std::string TSpectrumFormBase::BandRangeText(const TBandRecord& Band) {
  return SampleToStr(Band.Freqs[1]) + "<->" + SampleToStr(Band.Freqs[2]);
}

void TSpectrumFormBase::EnableBandEdits(bool Value) {
  for (QWidget* w : std::initializer_list<QWidget*>{FStartTransEdit, FStartEdit, FEndEdit, FEndTransEdit,
                                                    FReferenceBox, FBandsPeakNumberEdit, FBandsRMSBox})
    w->setEnabled(Value);
}

// Shows a band in its grid line and, unless FBandEditLock is set, also in the edits. ShowBandLines
// sets the lock so that redrawing the lines leaves alone what the edits hold at that moment.
void TSpectrumFormBase::BandToEdits(QWidget*, int LineIndex, QTreeWidgetItem* Item) {
  TBandRecord* b = Band(LineIndex);
  if (!b) return;
  if (!FBandEditLock) {
    EnableBandEdits(true);
    bool saved;
    // Filling one edit must not store the others while they still hold the previous band. With
    // grid events off, ApplyBandEdits returns before it writes anything.
    FBandsBox->DisableEvents(saved);
    // Puts back the state found on entry, also when an exception leaves the block, so that a
    // caller which had switched the events off still finds them off.
    TScopeExit restore([&] { FBandsBox->RestoreEvents(saved); });
    TKalFloatEdit* edits[] = {FStartTransEdit, FStartEdit, FEndEdit, FEndTransEdit};
    for (int i = 0; i < 4; ++i) edits[i]->SetPosition(b->Freqs[i]);
    // A Mode of 4 or more has no item and shows as the first one.
    FReferenceBox->setCurrentIndex(b->Mode < 4 ? b->Mode : 0);
    FBandsPeakNumberEdit->SetPosition(TSample(b->K));
    FBandsRMSBox->setChecked(b->UseType);
  }
  // Done with or without the lock, so the line follows the record: check mark, range, and the RMS
  // in the format that AskRMSFormat sets.
  FBandsBox->SetLineTexts(Item, b->Enabled, {BandRangeText(*b), FormatSample(FFormatFloatRMS, b->RMS)});
}

// Stores the band controls in the record of a line. Among the four frequencies only the one whose
// edit is Sender is read; for another sender, such as the reference box, they stay as they are and
// only the mode, the spectrum type flag, the check mark and the peak number are taken.
void TSpectrumFormBase::EditsToBand(QWidget* Sender, int LineIndex) {
  TBandRecord* b = Band(LineIndex);
  if (!b) return;
  // References into the record, so that a correction below takes effect in the band at once. The
  // names run in ascending order of frequency.
  TSample& st = b->Freqs[0];
  TSample& s = b->Freqs[1];
  TSample& e = b->Freqs[2];
  TSample& et = b->Freqs[3];
  // The edited value wins; the others move so that st <= s <= e <= et.
  if (Sender == FStartTransEdit) {
    // From 10, 20, 30, 40 an entry of 35 gives 35, 35, 35, 40. The tests go outwards from the
    // edited value, since each compares with a neighbour that may just have moved. Text that is no
    // number throws before the assignment, and the band stays as it was.
    st = StrToSample(FStartTransEdit->Value());
    if (s < st) s = st;
    if (e < s) e = s;
    if (et < e) et = e;
  } else if (Sender == FStartEdit) {
    // The start has neighbours on both sides. From 10, 20, 30, 40 an entry of 5 pulls the start
    // transition down and gives 5, 5, 30, 40; an entry of 35 pushes the end up and gives 10, 35,
    // 35, 40.
    s = StrToSample(FStartEdit->Value());
    if (st > s) st = s;
    if (e < s) e = s;
    if (et < e) et = e;
  } else if (Sender == FEndEdit) {
    // From 10, 20, 30, 40 an entry of 15 lowers the start with it and gives 10, 15, 15, 40. The
    // start transition is compared last, after the start has its final value.
    e = StrToSample(FEndEdit->Value());
    if (s > e) s = e;
    if (st > s) st = s;
    if (et < e) et = e;
  } else if (Sender == FEndTransEdit) {
    // The upper edge can only push downwards: from 10, 20, 30, 40 an entry of 15 gives 10, 15, 15,
    // 15.
    et = StrToSample(FEndTransEdit->Value());
    if (e > et) e = et;
    if (s > e) s = e;
    if (st > s) st = s;
  }
  // With no item selected the index is -1, which would turn into 255 in a uint8_t; it is stored as
  // 0 instead.
  b->Mode = uint8_t(std::max(FReferenceBox->currentIndex(), 0));
  b->UseType = FBandsRMSBox->isChecked();
  // The check mark lives in the grid line and not in an edit, so without a line Enabled keeps its
  // value.
  if (QTreeWidgetItem* item = FBandsBox->topLevelItem(LineIndex)) b->Enabled = item->checkState(0) == Qt::Checked;
  b->K = FBandsPeakNumberEdit->IntPosition();
}

// Takes a change of one band control into the selected band. The tests at the top make it harmless
// while BandToEdits or a load is filling the controls.
void TSpectrumFormBase::ApplyBandEdits(QWidget* Sender) {
  if (!FAnalyzer || FLoading || !FBandsBox->EventsEnabled()) return;
  const int line = FBandsBox->SelectedIndex();
  // No line is selected, so there is no band to store into.
  if (line < 0) return;
  EditsToBand(Sender, line);
  LiveUpdate();
  // Shows the band again after the update, because EditsToBand may have moved frequencies other
  // than the one typed.
  BandToEdits(Sender, line, FBandsBox->topLevelItem(line));
}

void TSpectrumFormBase::AddBand() {
  // Without a template the band would have no line and no place to be kept.
  if (FTemplateCombo->count() == 0) throw Exception("Define template name first.");
  // The record comes before the line, so that Band already finds a record for the index of the new
  // line.
  FAnalyzer->Bands()->Template()->AddRecord(new TBandRecord{});
  FBandsBox->AddLine();
}

void TSpectrumFormBase::ShowBandLines() {
  // The lock has to be released even if UpdateLines throws; left set, it would keep the edits from
  // showing the next selected band.
  FBandEditLock = true;
  TScopeExit unlock([this] { FBandEditLock = false; });
  FBandsBox->UpdateLines();
}

void TSpectrumFormBase::AskRMSFormat() {
  std::string mask = FFormatFloatRMS;
  // The query works on a copy of the format, so a refused dialog leaves the format in use as it
  // was.
  if (!InputQuery("Change RMS number format", "New float format:", mask)) return;
  FFormatFloatRMS = mask;
  FBandsBox->UpdateLines();
}

// Fills the template box from the analyzer, selects its current template and hands the bands to
// the grid. Load calls it after the loaders and before the rules, with FAnalyzer set, which is
// used here without a test.
void TSpectrumFormBase::LoadTemplates() {
  TSpectrumBandsAnalyzer* bands = FAnalyzer->Bands();
  FTemplateCombo->clear();
  for (int i = 0; i < bands->Templates()->Count(); ++i) FTemplateCombo->addItem(Q(bands->Templates()->Strings(i)));
  FTemplateCombo->setCurrentIndex(bands->TemplateIndex());
  FBandsBox->SetTemplates(bands);
  bool saved;
  // Load has switched the grid events off by now. They are turned on for the clearing and for
  // LoadTemplate, and the state found here returns on leaving. FLoading is still set, so
  // LiveUpdate stays idle meanwhile.
  FBandsBox->EnableEvents(saved);
  TScopeExit restore([&] { FBandsBox->RestoreEvents(saved); });
  FBandsBox->clear();
  // Without a selected template the grid stays empty after the clear above.
  if (FTemplateCombo->currentIndex() >= 0) FBandsBox->LoadTemplate();
}

// ---------------------------------------------------------------------------------------------
// Measurement (normalisation and chirp-z radii) and the higher-order form's Order page

void TSpectrumFormBase::BuildMeasurement(QWidget* Page) {
  // Builds one normalization group. Of leads from an analyzer to the object the group edits, so
  // frequency and amplitude share this code and differ only in texts, names and Of. It is called
  // anew on each load or change and thus follows the analyzer then bound.
  auto norm = [this](const char* Group, const char* Caption, const char* EditName, const char* TracingName,
                     const char* PeakName, const char* ActiveName, auto Of) {
    TKalFloatEdit* value = Number({.Name = EditName, .MaxValue = "1E30", .Scientific = true, .ReFormat = "0.00#;-0.00#"},
                                  [Of](auto& A) { return Of(A)->PendingNormalizer(); },
                                  [Of](auto& A, TSample V) { Of(A)->SetNormalizer(V); });
    QComboBox* tracing = Combo(TracingName, {"None", "First peak", "N'th peak", "Largest peak"},
                               [Of](auto& A) { return int(Of(A)->Tracing()); },
                               [Of](auto& A, int I) { Of(A)->SetTracing(TNormTracing(I)); });
    TKalFloatEdit* peak = Integer({.Name = PeakName, .MinValue = "1", .MaxValue = "1000", .Value = "1",
                                   .IntegerIncrement = true, .ReFormat = "0"},
                                  [Of](auto& A) { return Of(A)->PeakNumber(); },
                                  [Of](auto& A, int V) { Of(A)->SetPeakNumber(V); });
    QCheckBox* active = Check(ActiveName, "Active", [Of](auto& A) { return Of(A)->Active(); },
                              [Of](auto& A, bool V) { Of(A)->SetActive(V); });
    auto* group = new QGroupBox(Group);
    auto* g = new QGridLayout(group);
    Row(g, 0, 0, new QLabel(Caption), value);
    Row(g, 1, 0, new QLabel("Tracing:"), tracing);
    Row(g, 2, 0, new QLabel("Peak number:"), peak);
    g->addWidget(active, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
    return group;
  };
  // The lambda states its return type so that norm gets a TNormalizedAmplt pointer in both calls.
  QWidget* freq = norm("Frequency normalization", "Frequency:", "FreqNormEdit", "FreqTracingEdit",
                       "FreqNormPeakNumber", "FreqNormActiveBox",
                       [](TSpectrumAnalyzer& A) -> TNormalizedAmplt* { return A.Peaks()->NormalizedFreq(); });
  QWidget* amplt = norm("Amplitude normalization", "Amplitude", "AmpltNormEdit", "AmpltTracingEdit",
                        "AmpltNormPeakNumber", "AmpltNormActiveBox",
                        [](TSpectrumAnalyzer& A) -> TNormalizedAmplt* { return A.Peaks()->NormalizedAmplt(); });
  TKalFloatEdit* rStart = Number({.Name = "CZTRStartEdit", .MaxValue = "1E30", .Value = "1", .Increment = "0.001",
                                  .Scientific = true, .ReFormat = "0"},
                                 [](auto& A) { return A.CZT()->StartRadius(); },
                                 [](auto& A, TSample V) { A.CZT()->SetStartRadius(V); });
  TKalFloatEdit* rStop = Number({.Name = "CZTRStopEdit", .MaxValue = "1E30", .Value = "1", .Increment = "0.001",
                                 .Scientific = true, .ReFormat = "0"},
                                [](auto& A) { return A.CZT()->StopRadius(); },
                                [](auto& A, TSample V) { A.CZT()->SetStopRadius(V); });
  auto* czt = new QGroupBox("Chirp Z-transform");
  auto* c = new QGridLayout(czt);
  Row(c, 0, 0, new QLabel("Start radius:"), rStart);
  Row(c, 1, 0, new QLabel("Stop radius:"), rStop);
  c->setColumnStretch(1, 1);
  auto* grid = new QGridLayout(Page);
  grid->addWidget(freq, 0, 0);
  grid->addWidget(amplt, 0, 1);
  grid->addWidget(czt, 1, 0);
  grid->setRowStretch(2, 1);
}

void TSpectrumFormBase::BuildOrder(QWidget* Page) {
  TKalFloatEdit* value = Number({.Name = "OrderEdit", .MaxValue = "1E30", .ReFormat = "0"},
                                [](auto& A) { return A.Peaks()->NormalizedFreq()->PendingNormalizer(); },
                                [](auto& A, TSample V) { A.Peaks()->NormalizedFreq()->SetNormalizer(V); }, true);
  // Edits the same frequency normalization as the Measurement page of the other forms, but the
  // list has no "First peak". The index therefore goes through OrderTracings instead of a plain
  // cast.
  QComboBox* tracing = Combo(
      "OrderTracingEdit", {"None", "N'th peak", "Largest peak"},
      [](auto& A) {
        // The largest-peak tracing is found at index 2; a tracing the list does not offer ends in
        // -1 and shows no item.
        const TNormTracing t = A.Peaks()->NormalizedFreq()->Tracing();
        for (int i = 0; i < 3; ++i)
          if (OrderTracings[i] == t) return i;
        return -1;
      },
      [](auto& A, int I) { A.Peaks()->NormalizedFreq()->SetTracing(OrderTracings[I]); });
  TKalFloatEdit* peak = Integer({.Name = "OrderPeakNumber", .MinValue = "1", .MaxValue = "1000", .Value = "1",
                                 .IntegerIncrement = true, .ReFormat = "0"},
                                [](auto& A) { return A.Peaks()->NormalizedFreq()->PeakNumber(); },
                                [](auto& A, int V) { A.Peaks()->NormalizedFreq()->SetPeakNumber(V); });
  QCheckBox* active = Check("OrderActiveBox", "Active", [](auto& A) { return A.Peaks()->NormalizedFreq()->Active(); },
                            [](auto& A, bool V) { A.Peaks()->NormalizedFreq()->SetActive(V); });
  auto* group = new QGroupBox("Parameters");
  auto* g = new QGridLayout(group);
  Row(g, 0, 0, new QLabel("Frequency:"), value, "[Hz]");
  Row(g, 1, 0, new QLabel("Tracing:"), tracing);
  Row(g, 2, 0, new QLabel("Peak number:"), peak);
  g->addWidget(active, 3, 0, 1, 2);
  g->setColumnStretch(1, 1);
  auto* grid = new QGridLayout(Page);
  grid->addWidget(group, 0, 0);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
}

// ---------------------------------------------------------------------------------------------
// Phase

void TSpectrumFormBase::BuildPhase(QWidget* Page) {
  // The item index is the TPhaseMode value. PhaseModeRule then opens the remaining controls of the
  // page for pm360 and closes them for the other modes.
  FPhaseModeBox = Combo("PhaseModeBox", {"Ignore", "Default", "Phase delay", "Group delay"},
                        [](auto& A) { return int(A.PhaseMode()); },
                        [](auto& A, int I) { A.SetPhaseMode(TPhaseMode(I)); },
                        [this] {
                          PhaseModeRule();
                          LiveUpdate();
                        });
  QComboBox* units = Combo("PhaseUnitsBox", {"Radians", "Degrees"}, [](auto& A) { return int(A.PhaseUnits()); },
                           [](auto& A, int I) { A.SetPhaseUnits(TPhaseUnits(I)); });
  QComboBox* range = Combo("PhaseRangeBox", {"-Pi ... +Pi", "0 ... 2*Pi"}, [](auto& A) { return int(A.PhaseRange()); },
                           [](auto& A, int I) { A.SetPhaseRange(TPhaseRange(I)); });
  FUnwrapPhaseBox = Check("UnwrapPhaseBox", "Unwrap phase", [](auto& A) { return A.UnwrapPhase(); },
                          [](auto& A, bool V) { A.SetUnwrapPhase(V); },
                          [this] {
                            UnwrapRule();
                            LiveUpdate();
                          });
  QComboBox* running = Combo("RunningPhaseBox", {"Default", "Constant phase", "Integer lag", "Partial"},
                             [](auto& A) { return int(A.RunningPhase()); },
                             [](auto& A, int I) { A.SetRunningPhase(TRunningPhase(I)); });
  auto* group = new QGroupBox("Phase spectrum parameters");
  auto* g = new QGridLayout(group);
  Row(g, 0, 0, Label("Label32", "Mode:"), FPhaseModeBox);
  Row(g, 1, 0, Label("UnitsLabel", "Units:"), units);
  Row(g, 2, 0, Label("RangeLabel", "Range:"), range);
  g->addWidget(FUnwrapPhaseBox, 3, 0, 1, 2);
  Row(g, 4, 0, Label("RunningPhaseLabel", "Running:"), running);
  g->setColumnStretch(1, 1);
  auto* grid = new QGridLayout(Page);
  grid->addWidget(group, 0, 0);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
}

// ---------------------------------------------------------------------------------------------
// Info and report

void TSpectrumFormBase::BuildInfo(QWidget* Page) {
  auto* general = new QGroupBox("General");
  auto* gl = new QVBoxLayout(general);
  for (const auto& l : InfoLabels) {
    QLabel* label = Label(l[0], l[1]);
    label->setMinimumWidth(260);  // room for seven digits and the unit
    FInfoLabels.push_back(label);
    gl->addWidget(label);
  }
  gl->addStretch();
  auto* row = new QHBoxLayout;
  row->addWidget(general);
  auto* col = new QVBoxLayout(Page);
  col->addLayout(row);
  // On the higher-order form FStatBoxes stays empty and there is no message label; UpdateInfo
  // checks the list before it uses either.
  if (FKind != sfkBi) {
    auto* stats = new QGroupBox("Statistics");
    auto* sl = new QVBoxLayout(stats);
    for (const TStatBox& s : StatBoxes) {
      // The object name differs between the two forms: RMSBox on the cross form, the spelling of
      // the table on the spectrum form. The std::string makes the comparison one of text;
      // comparing the two char pointers would compare addresses.
      const char* name = FKind == sfkCross && std::string(s.Name) == "RMSBOx" ? "RMSBox" : s.Name;
      QCheckBox* b = MakeCheck(name, s.Caption);
      b->setMinimumWidth(200);  // room for "SINAD = " and the figure
      FStatBoxes.push_back(b);
      sl->addWidget(b);
      // These boxes choose what to show and are no settings of the analyzer, so they have no
      // loader and a click only computes the texts again.
      BindClick(b, Guard([this] { UpdateInfo(); }));
    }
    sl->addStretch();
    row->addWidget(stats);
    FMessageLabel = Label("MessageLabel", "");
    FMessageLabel->setStyleSheet("color: #b00000;");
    col->addWidget(FMessageLabel);
  }
  col->addStretch();
}

void TSpectrumFormBase::BuildReport(QWidget* Page) {
  auto* include = new QGroupBox("Include:");
  auto* il = new QGridLayout(include);
  int i = 0;
  for (const TReportBox& r : ReportBoxes) {
    // i counts only the boxes that are made, so rows left out for the higher-order form leave no
    // gaps in the grid.
    if (FKind == sfkBi && !r.InBi) continue;
    // The empty After stores the choice without starting a live update.
    QCheckBox* b = Check(r.Name, r.Caption, [m = r.Member](auto& A) { return A.Report()->ReportItems()->*m; },
                         [m = r.Member](auto& A, bool V) { A.Report()->ReportItems()->*m = V; }, [] {});
    const int rows = FKind == sfkBi ? 3 : 5;
    // Fills downwards: with five rows, i = 7 goes to row 2 of column 1. The higher-order form has
    // six boxes, which three rows arrange in two columns.
    il->addWidget(b, i % rows, i / rows);
    ++i;
  }
  // Ties a line edit to a text member of the report. Like the check boxes of this page, it stores
  // the text without a live update.
  auto text = [this](const char* Name, const char* Hint, std::string TSpectrumReport::*Member) {
    auto* e = new QLineEdit;
    e->setObjectName(Name);
    e->setToolTip(Hint);
    FLoaders.push_back([e, Member](TSpectrumAnalyzer& A) { e->setText(Q(A.Report()->*Member)); });
    BindChange(e, Writer([this, e, Member] { FAnalyzer->Report()->*Member = e->text().toStdString(); }));
    return e;
  };
  auto* formats = new QGroupBox("Number formating");
  auto* fl = new QGridLayout(formats);
  Row(fl, 0, 0, new QLabel("Frequency:"),
      text("FreqFormatEdit", "Number format of the frequencies (example: 0.##)", &TSpectrumReport::FrequencyFormat));
  Row(fl, 1, 0, new QLabel("Amplitude:"),
      text("AmpltFormatEdit", "Number format of the amplitudes (example: 0.##)", &TSpectrumReport::AmplitudeFormat));
  Row(fl, 2, 0, new QLabel("Phase:"),
      text("PhaseFormatEdit", "Number format of the phases (example: 0.##)", &TSpectrumReport::PhaseFormat));
  fl->setColumnStretch(1, 1);
  auto* copy = new QPushButton("Copy to clipboard");
  copy->setObjectName("ReportButton");
  copy->setToolTip("Create the report and copy it to the clipboard");
  QObject::connect(copy, &QPushButton::clicked, this, Writer([this] { CopyReport(); }));
  auto* row = new QHBoxLayout;
  row->addWidget(include);
  row->addWidget(formats);
  auto* col = new QVBoxLayout(Page);
  col->addLayout(row);
  col->addWidget(copy, 0, Qt::AlignLeft);
  col->addStretch();
}

// Called through Writer by the copy button, so the analyzer is bound. The report is made at the
// click, with the items and formats the page holds then.
void TSpectrumFormBase::CopyReport() {
  TStringList lines;
  FAnalyzer->Report()->ReportToStrings(lines);
  QApplication::clipboard()->setText(Q(lines.Text()));
}

// Reads the results from the analyzer and rewrites the labels, the statistics and the band lines.
// It runs at the end of Load, on each display update of the analyzer and after a click on a
// statistics box, so it must not start an update itself.
void TSpectrumFormBase::UpdateInfo() {
  if (!FAnalyzer) return;
  TSpectrumAnalyzer& a = *FAnalyzer;
  const std::string averaged = "Averages made: " + std::to_string(a.Stats()->Averaged());
  if (FAveragesMadeLabel) FAveragesMadeLabel->setText(Q(averaged));
  if (!FStatBoxes.empty()) {
    // Passed to the figures below that take a ratio: NF, SNR, RMS, SINAD and THDN.
    const TSample r = a.PaddingRatio();
    auto f2 = [](TSample V) { return FormatSample("0.00", V); };
    // Functions and not values, so that only figures whose box is checked are computed. They
    // follow the order of StatBoxes, as the loop uses one index for both.
    const std::function<std::string()> values[] = {
        [&] { return f2(a.THD()); },     [&] { return f2(a.NF(r)); },   [&] { return f2(a.SFDR()); },
        [&] { return f2(a.SNR(r)); },    [&] { return SampleToStr(a.RMS(r)); }, [&] { return f2(a.SINAD(r)); },
        [&] { return f2(a.THDN(r)); }};
    bool figures = false;
    for (size_t i = 0; i < FStatBoxes.size(); ++i) {
      QCheckBox* b = FStatBoxes[i];
      const TStatBox& s = StatBoxes[i];
      // A checked box reads, for example, "THD = 0.12 [%]" for a value of 0.123; an unchecked one
      // goes back to its bare caption.
      b->setText(b->isChecked() ? Q(std::string(s.Caption) + " = " + values[i]() + s.Unit) : QString(s.Caption));
      // Index 4 is RMS, the one figure that does not call for the tests of peak marks and scale
      // below.
      if (b->isChecked() && i != 4) figures = true;
    }
    // There is room for one message, and a later test replaces an earlier one: a logarithmic scale
    // outranks missing marks, and a wrong spectrum type for RMS outranks both. With nothing to
    // report the label is emptied.
    std::string message;
    if (figures) {
      const int marks = a.Marks().Count();
      message = marks == 0 ? "No peaks have been marked!"
                : marks == 1 ? "THD and SFDR require at least two marked peaks!"
                             : "";
      if (a.Logarithmic()) message = "Spectrum scale is not linear!";
    }
    if (FStatBoxes[4]->isChecked() && a.SpectrumType() != spAmplt) message = "RMS: spectrum type is not peak amplitude!";
    FMessageLabel->setText(Q(message));
  }
  const TSample fs = a.Peaks()->NormalizedFreq()->DefaultFS();
  FInfoLabels[0]->setText(Q("Sampling frequency: " + SampleToStr(fs) + " [Hz]"));
  // Half the sampling frequency, for example 24000 for 48000.
  FInfoLabels[1]->setText(Q("Bandwidth: " + SampleToStr(fs / 2) + " [Hz]"));
  // Without an input signal these three labels keep the text they have.
  if (TSignal* in = a.Input()) {
    FInfoLabels[2]->setText(Q("Samples analyzed: " + std::to_string(in->Length())));
    FInfoLabels[3]->setText(Q("Signal length: " + SampleToStr(in->SamplingTime()) + " [s]"));
    FInfoLabels[4]->setText(Q("Frequency resolution: " + SampleToStr(in->FreqStep()) + " [Hz]"));
  }
  FInfoLabels[6]->setText(Q("Frequency bins: " + std::to_string(a.Length())));
  FInfoLabels[5]->setText(Q("Frequency bin spacing: " + SampleToStr(a.Peaks()->NormalizedFreq()->DefaultHzRes()) + " [Hz]"));
  FInfoLabels[7]->setText(Q(averaged));
  // The RMS values of the bands belong to the results too. ShowBandLines redraws only the lines,
  // so a number being typed into a band edit is not overwritten.
  ShowBandLines();
}

// ---------------------------------------------------------------------------------------------
// Dependent controls

namespace {
// A name that the form does not have is skipped without a message, so a renamed control silently
// drops out of its rule. The same holds for ApplyRows.
void SetEnabled(QWidget* Form, std::initializer_list<const char*> Names, bool Value) {
  for (const char* n : Names)
    if (auto* w = Form->findChild<QWidget*>(n)) w->setEnabled(Value);
}
template <size_t N> void ApplyRows(QWidget* Form, const TEnableRow (&Rows)[N], int Item) {
  for (const TEnableRow& r : Rows) {
    // No selection, which is -1, and an item beyond the end of the row both count as 0 and disable
    // the controls of that row.
    const int on = Item >= 0 && Item < int(r.ByItem.size()) ? r.ByItem[Item] : 0;
    if (on < 0) continue;
    for (const char* n : r.Controls)
      if (auto* w = Form->findChild<QWidget*>(n)) w->setEnabled(on == 1);
  }
}
}  // namespace

void TSpectrumFormBase::MethodRule() {
  if (!FMethodsBox) return;
  // Everything that depends on the method goes off first, so each case below only has to turn on
  // what its method uses.
  SetEnabled(this, {"RemoveDCBox", "AROrderEdit", "AROrderLabel", "CZTStartLabel", "CZTEndLabel", "CZTStepLabel",
                    "CZTStartEdit", "CZTEndEdit", "CZTStepEdit"},
             false);
  // Needs a bound analyzer. Both ways here provide one: RunRules through Load, and the method box
  // through Writer.
  switch (FAnalyzer->Method()) {
    case smFFT:
      SetEnabled(this, {"RemoveDCBox"}, true);
      break;
    case smYuleWalker:
    case smBurg:
    case smCov:
    case smMCov:
      SetEnabled(this, {"AROrderEdit", "AROrderLabel"}, true);
      break;
    case smCZT:
      SetEnabled(this, {"CZTStartLabel", "CZTEndLabel", "CZTStepLabel", "CZTStartEdit", "CZTEndEdit", "CZTStepEdit"},
                 true);
      break;
  }
}

void TSpectrumFormBase::WindowRule() {
  // The item index is the window type, so it can be compared with the enumeration directly.
  // Attenuation, its caption and its unit are open for Kaiser and Chebyshev only.
  const int w = FWindowBox->currentIndex();
  SetEnabled(this, {"SidelobeAttBox", "Label14", "Label5"}, w == wtKaiser || w == wtChebyshev);
}

void TSpectrumFormBase::AveragingRule() {
  // The table has to fit the list that AveragingGroup built, as the same index means different
  // things: item 2 is the exponential averaging in the long list and the finite linear one in the
  // short list.
  if (FKind == sfkSpectrum)
    ApplyRows(this, AveragingRules, FAveragingTypeBox->currentIndex());
  else
    ApplyRows(this, ShortAveragingRules, FAveragingTypeBox->currentIndex());
}

// For "Freq harmonics", item 4, the rows give 1, 1 and 0: trace interval and harmonics are
// enabled, the number of largest peaks is not.
void TSpectrumFormBase::PeakTraceRule() { ApplyRows(this, PeakTraceRules, FPeakTraceBox->currentIndex()); }

void TSpectrumFormBase::LogarithmicRule() {
  if (FLogarithmicBox) SetEnabled(this, {"Label2", "Label3", "Label4", "LogSpanBox", "LogScaleBox"}, FLogarithmicBox->isChecked());
}

// The After step of the Logarithmic box. When it recalculates, it does so whether or not live mode
// is on; in the other case LiveUpdate decides.
void TSpectrumFormBase::LogarithmicClick() {
  LogarithmicRule();
  // A decibel scale over an average is derived again from the averaged data.
  if (FKind == sfkSpectrum && FAnalyzer->Logarithmic() && FAnalyzer->Stats()->Averaging() != avNone)
    FAnalyzer->Recalculate();
  else
    LiveUpdate();
}

// Only the numeric interpolation uses a precision, so the precision box is closed for the other
// methods.
void TSpectrumFormBase::InterpolationRule() {
  if (FInterpolationBox)
    SetEnabled(this, {"Label22", "InterpolationPrecisionBox"}, FInterpolationBox->currentIndex() == imNumeric);
}

void TSpectrumFormBase::FullBandwidthRule() {
  SetEnabled(this, {"BandwidthHEdit", "BandwidthLEdit", "Label27", "Label29"}, !FFullBWBox->isChecked());
}

void TSpectrumFormBase::PhaseModeRule() {
  if (!FPhaseModeBox) return;
  SetEnabled(this, {"UnitsLabel", "RangeLabel", "RunningPhaseLabel", "PhaseUnitsBox", "PhaseRangeBox", "RunningPhaseBox",
                    "UnwrapPhaseBox"},
             FAnalyzer->PhaseMode() == pm360);
}

void TSpectrumFormBase::UnwrapRule() {
  if (FUnwrapPhaseBox) SetEnabled(this, {"RunningPhaseBox", "RunningPhaseLabel"}, FAnalyzer->UnwrapPhase());
}

// Called by Load after the loaders, because several rules read the state of a box and not of the
// analyzer and would otherwise act on old values.
void TSpectrumFormBase::RunRules() {
  FullBandwidthRule();
  WindowRule();
  if (FKind == sfkCross) {
    // Loading enables by the method shown; choosing a method later leaves the enabling.
    SetEnabled(this, {"RemoveDCBox", "CZTStartLabel", "CZTEndLabel", "CZTStepLabel", "CZTStartEdit", "CZTEndEdit",
                      "CZTStepEdit"},
               false);
    // Item 0 is FFT and item 1 is CZT. For a method that the cross form does not list the index is
    // -1, and all these controls stay disabled.
    if (FMethodsBox->currentIndex() == 0) SetEnabled(this, {"RemoveDCBox"}, true);
    if (FMethodsBox->currentIndex() == 1)
      SetEnabled(this, {"CZTStartLabel", "CZTEndLabel", "CZTStepLabel", "CZTStartEdit", "CZTEndEdit", "CZTStepEdit"},
                 true);
  } else {
    MethodRule();
  }
  PeakTraceRule();
  LogarithmicRule();
  AveragingRule();
  InterpolationRule();
  UnwrapRule();
  PhaseModeRule();
}

// Called after one edge was stored; Start tells which one. If the analyzer has moved the other
// edge, its edit differs from the stored value: with a stop of 0.2, a start of 0.3 leaves the stop
// edit at 0.2 while the analyzer holds 0.3.
void TSpectrumFormBase::CZTEdgeChanged(bool Start) {
  // Moving one edge past the other moves the other too; its edit then shows the new value (and
  // its own change does the live update).
  TKalFloatEdit* other = Start ? FCZTEndEdit : FCZTStartEdit;
  // The edge opposite to the edited one, as the analyzer holds it now. When the change of its edit
  // leads back here, both edits agree with the analyzer, so the second call ends in LiveUpdate and
  // not in another round.
  const TSample value = Start ? FAnalyzer->CZT()->StopFrequency() : FAnalyzer->CZT()->StartFrequency();
  if (other->Position() != value)
    other->SetPosition(value);
  else
    LiveUpdate();
}

// ---------------------------------------------------------------------------------------------
// Loading, live mode, closing

TAnalysis* TSpectrumFormBase::EditedComponent() const { return FAnalyzer; }

void TSpectrumFormBase::BindComponent(TKalComponent* Component, bool Live) {
  // Gives null for a null component and for one that is no spectrum analyzer.
  auto* a = dynamic_cast<TSpectrumAnalyzer*>(Component);
  // Only the analyzer class of this form (a cross analyzer is a spectrum analyzer too).
  if (a && &a->ClassType() != &FBackup->ClassType()) a = nullptr;
  // A null goes to Load as well, which unbinds the form from the analyzer it had.
  Load(a, true);
  SetLive(Live);
}

// Binds the form to Analyzer and shows its settings. KeepBackup saves them as the state
// RestoreBackup returns to; LoadSettings passes false, so a restore still goes back to the
// settings from before the file was loaded.
void TSpectrumFormBase::Load(TSpectrumAnalyzer* Analyzer, bool KeepBackup) {
  FAnalyzer = Analyzer;
  // Unbound, the controls keep what they show, and Writer's handlers do nothing.
  if (!FAnalyzer) return;
  // Opens on the first page that is visible, as the first tab may be hidden.
  for (int i = 0; i < FPages->count(); ++i)
    if (FPages->isTabVisible(i)) {
      FPages->setCurrentIndex(i);
      break;
    }
  if (KeepBackup) {
    FBackup->Bands()->ClearTemplates();  // a stream without templates would not clear them
    FBackup->Assign(FAnalyzer);
  }
  {
    // Setting the controls raises their change signals. FLoading makes Writer's handlers and
    // LiveUpdate ignore them, and the scope exit clears it even if a loader throws; otherwise the
    // form would ignore the user from then on.
    FLoading = true;
    bool saved;
    FBandsBox->DisableEvents(saved);
    TScopeExit done([&] {
      FBandsBox->EnableEvents(saved);
      FLoading = false;
    });
    // The loaders run in the order in which the controls were made. The templates and the rules
    // come afterwards, the rules last, since they read boxes that must already show the new
    // values.
    for (const auto& load : FLoaders) load(*FAnalyzer);
    FContinuous1->setChecked(FAnalyzer->Continuous());
    LoadTemplates();
    RunRules();
  }
  // The analyzer can outlive the form. The QPointer becomes null when the form is destroyed, and a
  // later display update then does nothing.
  QPointer<TSpectrumFormBase> self(this);
  FAnalyzer->OnDisplayUpdate = [self](TObject*) {
    if (self) self->UpdateInfo();
  };
  UpdateInfo();
}

void TSpectrumFormBase::SetLive(bool Value) {
  // The check mark is the live state itself: LiveUpdate reads it from this item and no other flag
  // is kept.
  FLive1->setChecked(Value);
  SetUpdateButtonVisible(!Value);
}

void TSpectrumFormBase::SetContinuous(bool Value) {
  FContinuous1->setChecked(Value);
  if (FAnalyzer) FAnalyzer->SetContinuous(Value);
}

// The usual last step after a change. It does nothing while live mode is off, during a load or
// while grid events are disabled, so filling controls by code does not make the analyzer compute.
void TSpectrumFormBase::LiveUpdate() {
  if (!FAnalyzer || FLoading || !FLive1->isChecked() || !FBandsBox->EventsEnabled()) return;
  // The order differs by kind: the higher-order analyzer updates first and the listener is told
  // afterwards, while on the other forms the listener comes first.
  if (FKind == sfkBi) {
    FAnalyzer->DoParameterUpdate();
    if (FOnParameterUpdate) FOnParameterUpdate(FAnalyzer);
  } else {
    if (FOnParameterUpdate) FOnParameterUpdate(FAnalyzer);
    FAnalyzer->DoParameterUpdate();
  }
}

void TSpectrumFormBase::LoadSettings() {
  if (!FAnalyzer) return;
  TStringStreamList previous;
  // Taken before the settings are loaded, since loading may replace the template list that these
  // have to be appended from.
  previous.Assign(FAnalyzer->Bands()->Templates());
  // Nothing was loaded, so the form and the analyzer stay as they are.
  if (!LoadComponentSettings(FAnalyzer)) return;
  if (previous.Count() > 0 &&
      MessageDlg("Append existing bands templates?", mtConfirmation, mbYes | mbNo) == mrYes) {
    TSpectrumBandsAnalyzer* bands = FAnalyzer->Bands();
    const int selected = bands->TemplateIndex();
    bands->SetTemplateIndex(-1);  // the working bands are stored into their template first
    bands->Templates()->AppendFrom(previous);
    // The old templates were added at the end, so this index still means the template that was
    // selected after loading.
    bands->SetTemplateIndex(selected);
  }
  // Shows the loaded settings in the controls without touching the backup.
  Load(FAnalyzer, false);
}

void TSpectrumFormBase::RestoreBackup() {
  if (!FAnalyzer) return;
  // Reading a stream leaves what it does not name as it is: an empty template list or an empty
  // report format in the backup is not written, so they are cleared first.
  FAnalyzer->Bands()->ClearTemplates();
  TSpectrumReport& report = *FAnalyzer->Report();
  const TSpectrumReport& saved = *FBackup->Report();
  // Copied one by one, so that an empty format in the backup also replaces the present one.
  report.FrequencyFormat = saved.FrequencyFormat;
  report.AmplitudeFormat = saved.AmplitudeFormat;
  report.PhaseFormat = saved.PhaseFormat;
  // Comes last, as it fills the template list that was cleared above.
  FAnalyzer->Assign(FBackup.get());
}

void TSpectrumFormBase::FormClosed() {
  if (!FAnalyzer) return;
  if (!Cancelled() && FTemplateCombo->currentIndex() >= 0) FBandsBox->LoadTemplate();
  FAnalyzer->SetEditorOpen(false);
  // Listener and analyzer are told regardless of live mode, so changes that were held back while
  // it was off take effect on closing.
  if (FOnParameterUpdate) FOnParameterUpdate(FAnalyzer);
  FAnalyzer->DoParameterUpdate();
  // Removed after the last update, so that later updates of the analyzer no longer reach the
  // closed form.
  FAnalyzer->OnDisplayUpdate = nullptr;
  FAnalyzer->Bands()->RefreshTemplate();
}

// ---------------------------------------------------------------------------------------------
// The three forms

TSpectrumAnaForm::TSpectrumAnaForm()
    : TSpectrumFormBase("Spectral analysis", sfkSpectrum, std::make_unique<TSpectrumAnalyzer>(nullptr)) {
  // The backup passed to the base class also decides what BindComponent accepts: only an analyzer
  // of exactly that class.
  setObjectName("SpectrumAnaForm");
}

TCrossSpectrumAnaForm::TCrossSpectrumAnaForm()
    : TSpectrumFormBase("Cross-spectral analysis", sfkCross, std::make_unique<TCrossSpectrumAnalyzer>(nullptr)) {
  // Kind and backup class have to agree, because sfkCross builds controls that cast the bound
  // analyzer with Cross.
  setObjectName("CrossSpectrumAnaForm");
}

// The parameter type ensures what Cross relies on, as Load itself does not check the class. A null
// pointer unbinds the form.
void TCrossSpectrumAnaForm::LoadAnalyzer(TCrossSpectrumAnalyzer* Analyzer, bool KeepBackup) { Load(Analyzer, KeepBackup); }

TBiSpectrumAnaForm::TBiSpectrumAnaForm()
    : TSpectrumFormBase("Higher order spectral analysis", sfkBi, std::make_unique<TBiSpectrumAnalyzer>(nullptr)) {
  // Here too the kind and the class of the backup go together: sfkBi builds the controls that use
  // Bi.
  setObjectName("BiSpectrumAnaForm");
}

// As on the cross form, the parameter type stands in for the class check that BindComponent makes.
void TBiSpectrumAnaForm::LoadAnalyzer(TBiSpectrumAnalyzer* Analyzer, bool KeepBackup) { Load(Analyzer, KeepBackup); }

}  // namespace kalvo
