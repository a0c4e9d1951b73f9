/*
 * Edits a TOscilan through three tabbed pages and shows statistics of its output. A changed
 * control runs a guarded handler that calls the matching setter, and most parameter handlers then
 * go through LiveUpdate to DoParameterUpdate. Results come back through the analyzer's
 * OnDisplayUpdate callback, which LoadAnalyzer points at UpdateInfo. The pages are built before an
 * analyzer is known, so the handlers test FAnalyzer first. FormClosed takes the callback away
 * again.
 */
#include "visual/forms/TimeAnaForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/scalar/KalMathText.h"
#include "platform/qt/EventSemantics.h"
#include "platform/rtl/StringList.h"
#include "signal/analysis/Oscilan.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

namespace {

// The report check boxes and the members of the report set they write.
struct TReportBox {
  const char* Name;
  const char* Caption;
  // A pointer to member lets one loop bind, read and write each flag without naming it.
  bool TSignalReportSet::*Member;
};
// The order counts: BuildReport creates the boxes in this order, and LoadAnalyzer matches box i
// with entry i.
const TReportBox ReportBoxes[] = {
    {"IncludePeaksBox", "Marked values", &TSignalReportSet::MarkedValues},
    {"IncludeInfoBox", "General info", &TSignalReportSet::GeneralInfo},
    {"DateTimeBox", "Date/Time", &TSignalReportSet::DateTime},
    {"IncludeValuesBox", "Signal values", &TSignalReportSet::SignalValues},
    {"IncludeMeanBox", "Mean", &TSignalReportSet::Mean},
    {"IncludeStdDevBox", "StdDev", &TSignalReportSet::StdDev},
    {"IncludeRMSBox", "RMS", &TSignalReportSet::RMS},
    {"IncludePeakBox", "Peak", &TSignalReportSet::Peak},
    {"IncludeCRESTBox", "CREST", &TSignalReportSet::Crest},
    {"IncludeSkewnessBox", "Skewness", &TSignalReportSet::Skewness},
    {"IncludeKurtosisBox", "Kurtosis", &TSignalReportSet::Kurtosis},
    {"IncludeMaxMinBox", "Max, Min", &TSignalReportSet::MinMax},
};

// A statistic's caption: the value when its box is checked, the plain name otherwise.
void ShowStat(QCheckBox* Box, const char* Caption, TSample Value) {
  // An unchecked box ignores Value, so UpdateInfo may pass 0 for a statistic it did not compute.
  Box->setText(Box->isChecked() ? QString(Caption) + " = " + QString::fromStdString(SampleToStr(Value))
                                : QString(Caption));
}

}  // namespace

// FBackup is created once here and only refilled later by LoadAnalyzer, so RestoreBackup has an
// object to copy from.
TTimeAnaForm::TTimeAnaForm() : TKalEditorForm("Time domain signal analysis"), FBackup(std::make_unique<TOscilan>(nullptr)) {
  setObjectName("TimeAnaForm");
  FPages = new QTabWidget;
  FPages->setObjectName("PageControl1");
  Body()->addWidget(FPages);
  auto* params = new QWidget;
  params->setObjectName("TabSheet1");
  auto* info = new QWidget;
  info->setObjectName("InfoTab");
  auto* report = new QWidget;
  report->setObjectName("ReportTab");
  FPages->addTab(params, "Parameters");
  FPages->addTab(info, "Info");
  FPages->addTab(report, "Report");
  BuildParameters(params);
  BuildInfo(info);
  BuildReport(report);

  FLive1 = AddMenuItem("Live", true, false, [this] { SetLive(FLive1->isChecked()); });
  FContinuous1 = AddMenuItem("Continuous", true, true, [this] { SetContinuous(FContinuous1->isChecked()); });
  AddMenuSeparator();
  AddWindowItems(true);
  AddMenuSeparator();
  // The callback reads the controls again from the same analyzer. Passing false leaves the backup
  // alone, so Cancel still goes back to the state held when the component was bound.
  AddSettingsItems([this] { LoadAnalyzer(FAnalyzer, false); });
  // Recomputes on request; SetLive shows this button only while Live is off.
  QObject::connect(UpdateButton(), &QToolButton::clicked, this, Guard([this] {
                     if (FAnalyzer) FAnalyzer->DoParameterUpdate();
                   }));
  FinishForm();
}

// Defaulted here and not in the header, because the unique_ptr needs the complete TOscilan to
// delete it and the header only declares that class.
TTimeAnaForm::~TTimeAnaForm() = default;

void TTimeAnaForm::BuildParameters(QWidget* Page) {
  // The handlers below cast the current index straight to the enum, and LoadAnalyzer sets the
  // index from the enum value. The captions must therefore stay in the order of the enum values,
  // here and in the other combo boxes of this page.
  FTransformBox = MakeCombo("TransformBox", {"Time series", "Auto correlation", "Cross correlation", "DCT", "IDCT",
                                             "Real cepstrum", "Complex cepstrum"});
  FIntDiffBox = MakeCombo("IntDiffBox", {"None", "Integrate", "Integrate twice", "Differentiate", "Differentiate twice"});
  FRemoveDCBox = MakeCheck("RemoveDCBox", "Subtract mean");
  FScaleEdit = MakeFloatEdit({.Name = "ScaleEdit", .Value = "1", .Scientific = true, .ReFormat = "0"});
  FRotationEdit = MakeFloatEdit(
      {.Name = "RotationEdit", .Value = "0", .IntegerIncrement = true, .Scientific = true, .ReFormat = "0"});
  FWindowBox = MakeCombo("WindowBox", {"Rectangular", "Hanning", "Hamming", "FlatTop", "Bartlet", "Blackman",
                                       "BlackmanHarris", "BlackmanExact", "CosineTappered", "Kaiser", "Chebyshev",
                                       "Exponent"});
  FSidelobeAttEdit = MakeFloatEdit({.Name = "SidelobeAttEdit", .MinValue = "13", .MaxValue = "300", .Value = "13",
                                    .IntegerIncrement = true, .Scientific = true, .ReFormat = "0"});
  // The taps are kept as int, so the upper limit of 2100000000 stays just below the largest 32-bit
  // value, 2147483647.
  FTaps1Edit = MakeFloatEdit({.Name = "Taps1Edit", .MaxValue = "2100000000", .Value = "100", .IntegerIncrement = true,
                              .Scientific = true, .ReFormat = "0"});
  FTaps2Edit = MakeFloatEdit({.Name = "Taps2Edit", .MaxValue = "2100000000", .Value = "0", .IntegerIncrement = true,
                              .Scientific = true, .ReFormat = "0"});
  FAutocorrBox = MakeCombo("AutocorrBox", {"Normal", "Biased", "Unbiased"});

  auto* basic = new QGroupBox("Basic");
  auto* bl = new QFormLayout(basic);
  bl->addRow("Transform:", FTransformBox);
  bl->addRow("Integrate/diff.", FIntDiffBox);
  bl->addRow(FRemoveDCBox);
  bl->addRow("Scale factor:", FScaleEdit);
  bl->addRow("Rotation:", FRotationEdit);

  auto* windowing = new QGroupBox("Windowing");
  auto* wl = new QFormLayout(windowing);
  wl->addRow("Window:", FWindowBox);
  auto* att = new QHBoxLayout;
  att->addWidget(FSidelobeAttEdit);
  att->addWidget(new QLabel("[dB]"));
  att->addStretch();
  wl->addRow("Sidelobe. att", att);

  auto* corr = new QGroupBox("Auto/Cross-correlation");
  auto* cl = new QFormLayout(corr);
  cl->addRow("Taps 1:", FTaps1Edit);
  cl->addRow("Taps 2:", FTaps2Edit);
  cl->addRow("Autocorrelation type:", FAutocorrBox);

  auto* grid = new QGridLayout(Page);
  // The basic group spans both rows of the left column, beside the two smaller groups on the
  // right. The empty row 2 takes the spare height.
  grid->addWidget(basic, 0, 0, 2, 1);
  grid->addWidget(windowing, 0, 1);
  grid->addWidget(corr, 1, 1);
  grid->setRowStretch(2, 1);

  // Each control writes its property at once, then the analyzer recomputes when Live is on;
  // the window alone waits for the next other change.
  auto write = [this](std::function<void(TOscilan&)> Set, bool Live = true) {
    // Set and Live are captured by value because the handler outlives this call. FAnalyzer is read
    // when the handler runs, so the same handler serves whichever analyzer is bound at that time.
    return Guard([this, Set, Live] {
      if (!FAnalyzer) return;
      Set(*FAnalyzer);
      if (Live) LiveUpdate();
    });
  };
  BindChange(FTransformBox, write([this](TOscilan& a) { a.SetTransform(TTimeTransform(FTransformBox->currentIndex())); }));
  BindChange(FIntDiffBox, write([this](TOscilan& a) { a.SetIntegration(TIntegration(FIntDiffBox->currentIndex())); }));
  BindClick(FRemoveDCBox, write([this](TOscilan& a) { a.SetRemoveDC(FRemoveDCBox->isChecked()); }));
  BindChange(FScaleEdit, write([this](TOscilan& a) { a.SetScaleFactor(FScaleEdit->Position()); }));
  BindChange(FRotationEdit, write([this](TOscilan& a) { a.SetRotation(FRotationEdit->IntPosition()); }));
  BindChange(FSidelobeAttEdit,
             write([this](TOscilan& a) { a.SetSidelobeAtt(static_cast<TSample>(FSidelobeAttEdit->IntPosition())); }));
  BindChange(FTaps1Edit, write([this](TOscilan& a) { a.SetCorrTaps1(FTaps1Edit->IntPosition()); }));
  BindChange(FTaps2Edit, write([this](TOscilan& a) { a.SetCorrTaps2(FTaps2Edit->IntPosition()); }));
  BindChange(FAutocorrBox, write([this](TOscilan& a) { a.SetAutoCorrType(TAutoCorrType(FAutocorrBox->currentIndex())); }));
  BindChange(FWindowBox, write([this](TOscilan& a) { a.SetWindow(TSignalWindowType(FWindowBox->currentIndex())); }, false));
}

void TTimeAnaForm::BuildInfo(QWidget* Page) {
  FMeanBox = MakeCheck("MeanBox", "Mean", "Average of the signal");
  FStdDevBox = MakeCheck("StdDevBox", "StdDev", "Standard deviation");
  FRMSBox = MakeCheck("RMSBox", "RMS", "Root mean square");
  FPeakBox = MakeCheck("PeakBox", "Peak", "Maximum deviation from the mean");
  FCRESTBox = MakeCheck("CRESTBox", "CREST", "Crest factor");
  FSkewnessBox = MakeCheck("SkewnessBox", "Skewness");
  FKurtosisBox = MakeCheck("KurtosisBox", "Kurtosis");
  FMinbox = MakeCheck("Minbox", "Min", "Minimum value");
  FMaxBox = MakeCheck("MaxBox", "Max", "Maximum value");
  auto* stats = new QGroupBox("Statistics");
  auto* sl = new QVBoxLayout(stats);
  for (QCheckBox* b : {FMeanBox, FStdDevBox, FRMSBox, FPeakBox, FCRESTBox, FSkewnessBox, FKurtosisBox, FMinbox, FMaxBox}) {
    b->setMinimumWidth(190);  // room for "Kurtosis = " and seven digits
    sl->addWidget(b);
    // A click only refreshes the captions from the output already there; the analysis does not run
    // again.
    BindClick(b, Guard([this] { UpdateInfo(); }));
  }
  FFSLabel = MakeLabel("FSLabel", "Sampling frequency: 0 [Hz]");
  FBandwidthLabel = MakeLabel("BandwidthLabel", "Bandwidth: 0 [Hz]");
  FSamplesAnaLabel = MakeLabel("SamplesAnaLabel", "Samples analyzed: 0");
  FSignalLenLabel = MakeLabel("SignalLenLabel", "Signal length: 0 [s]");
  auto* general = new QGroupBox("Statistics");
  auto* gl = new QVBoxLayout(general);
  for (QLabel* l : {FFSLabel, FBandwidthLabel, FSamplesAnaLabel, FSignalLenLabel}) {
    l->setMinimumWidth(220);
    gl->addWidget(l);
  }
  gl->addStretch();
  auto* row = new QHBoxLayout(Page);
  row->addWidget(stats);
  row->addWidget(general);
}

void TTimeAnaForm::BuildReport(QWidget* Page) {
  auto* include = new QGroupBox("Include:");
  auto* il = new QGridLayout(include);
  int i = 0;
  for (const TReportBox& r : ReportBoxes) {
    QCheckBox* b = MakeCheck(r.Name, r.Caption);
    FReportBoxes.push_back(b);
    // With twelve boxes, the one at i = 7 lands in row 1 of column 1, and i = 5 is the last of
    // column 0.
    il->addWidget(b, i % 6, i / 6);  // two columns, read down
    ++i;
    // The box and the member pointer are copied into the handler, since the loop variables are
    // gone when it runs. Unlike the parameter controls, a report box does not start a recompute.
    BindClick(b, Guard([this, b, m = r.Member] {
                if (FAnalyzer) FAnalyzer->Report()->ReportItems()->*m = b->isChecked();
              }));
  }
  auto* formats = new QGroupBox("Number formating");
  auto* fl = new QFormLayout(formats);
  FTimeFormatEdit = new QLineEdit;
  FTimeFormatEdit->setObjectName("TimeFormatEdit");
  FTimeFormatEdit->setToolTip("Specifies number format of the frequencies: (Example: 0.##)");
  FAmpltFormatEdit = new QLineEdit;
  FAmpltFormatEdit->setObjectName("AmpltFormatEdit");
  FAmpltFormatEdit->setToolTip("Specifies number format of the amplitudes: (Example: 0.##)");
  fl->addRow("Time:", FTimeFormatEdit);
  fl->addRow("Amplitude:", FAmpltFormatEdit);
  FReportButton = new QPushButton("Copy to clipboard");
  FReportButton->setObjectName("ReportButton");
  FReportButton->setToolTip("Create report and copy to clipboard");
  fl->addRow(FReportButton);
  // The format text is stored as typed, at every change, and is not checked here.
  BindChange(FTimeFormatEdit, Guard([this] {
               if (FAnalyzer) FAnalyzer->Report()->TimeFormat = FTimeFormatEdit->text().toStdString();
             }));
  BindChange(FAmpltFormatEdit, Guard([this] {
               if (FAnalyzer) FAnalyzer->Report()->AmplitudeFormat = FAmpltFormatEdit->text().toStdString();
             }));
  QObject::connect(FReportButton, &QPushButton::clicked, this, Guard([this] { CopyReport(); }));
  auto* col = new QVBoxLayout(Page);
  col->addWidget(include);
  col->addWidget(formats);
  col->addStretch();
}

TAnalysis* TTimeAnaForm::EditedComponent() const { return FAnalyzer; }

// A component of another type makes the cast give null, and LoadAnalyzer then leaves the form
// without an analyzer. SetContinuous comes after loading because it takes its value from the newly
// bound analyzer and would otherwise have nothing to read.
void TTimeAnaForm::BindComponent(TKalComponent* Component, bool Live) {
  LoadAnalyzer(dynamic_cast<TOscilan*>(Component), true);
  SetLive(Live);
  if (FAnalyzer) SetContinuous(FAnalyzer->Continuous());
}

void TTimeAnaForm::LoadAnalyzer(TOscilan* Analyzer, bool KeepBackup) {
  FAnalyzer = Analyzer;
  // With null the controls keep what they showed, but their handlers no longer write anywhere.
  if (!FAnalyzer) return;
  FPages->setCurrentIndex(0);
  // The copy has to be taken before any control is set, because setting one can already write into
  // the analyzer.
  if (KeepBackup) FBackup->Assign(FAnalyzer);
  TOscilan& a = *FAnalyzer;
  // Reading everything first: setting a control writes its value back into the analyzer.
  const TTimeTransform transform = a.Transform();
  const TIntegration integration = a.Integration();
  const TSample scale = a.ScaleFactor(), att = a.SidelobeAtt();
  const int rotation = a.Rotation(), taps1 = a.CorrTaps1(), taps2 = a.CorrTaps2();
  const bool removeDC = a.RemoveDC();
  const TAutoCorrType corr = a.AutoCorrType();
  const TSignalWindowType window = a.Window();
  std::vector<bool> items;
  // Read in table order, so that items[i] belongs to FReportBoxes[i] below.
  for (const TReportBox& r : ReportBoxes) items.push_back(a.Report()->ReportItems()->*r.Member);
  const std::string timeFormat = a.Report()->TimeFormat, ampltFormat = a.Report()->AmplitudeFormat;
  FTransformBox->setCurrentIndex(transform);
  FScaleEdit->SetPosition(scale);
  FIntDiffBox->setCurrentIndex(integration);
  FRotationEdit->SetIntPosition(rotation);
  FRemoveDCBox->setChecked(removeDC);
  FAutocorrBox->setCurrentIndex(corr);
  FTaps1Edit->SetIntPosition(taps1);
  FTaps2Edit->SetIntPosition(taps2);
  FWindowBox->setCurrentIndex(window);
  FSidelobeAttEdit->SetPosition(att);
  for (size_t i = 0; i < FReportBoxes.size(); ++i) FReportBoxes[i]->setChecked(items[i]);
  FTimeFormatEdit->setText(QString::fromStdString(timeFormat));
  FAmpltFormatEdit->setText(QString::fromStdString(ampltFormat));
  // The callback captures this form, so it must not outlive it; FormClosed clears it.
  FAnalyzer->OnDisplayUpdate = [this](TObject*) { UpdateInfo(); };
  // Shows the output the analyzer already holds, without waiting for the next analysis.
  UpdateInfo();
}

// The check mark is the only store of the Live state; LiveUpdate reads it from there. The Update
// button is its counterpart and is hidden while Live is on.
void TTimeAnaForm::SetLive(bool Value) {
  FLive1->setChecked(Value);
  SetUpdateButtonVisible(!Value);
}

// Keeps the menu's check mark and the analyzer's own property equal, whether the call comes from
// the menu or from BindComponent.
void TTimeAnaForm::SetContinuous(bool Value) {
  FContinuous1->setChecked(Value);
  if (FAnalyzer) FAnalyzer->SetContinuous(Value);
}

void TTimeAnaForm::LiveUpdate() {
  if (FLive1->isChecked() && FAnalyzer) FAnalyzer->DoParameterUpdate();
}

// Runs after an analysis and after a click on a statistics box. It makes a pass over the data only
// for what the checked boxes need, and hands shared results such as the mean and the deviation on
// to the later ones.
void TTimeAnaForm::UpdateInfo() {
  if (!FAnalyzer) return;
  const TVec& data = *FAnalyzer->Data();
  // Computed even when its box is unchecked, because the deviation, peak, skewness and kurtosis
  // are measured from it.
  const TSample mean = data.Mean();
  const bool needStd = FCRESTBox->isChecked() || FStdDevBox->isChecked() || FSkewnessBox->isChecked() ||
                       FKurtosisBox->isChecked();
  const TSample stddev = needStd ? data.StdDev(mean) : 0;
  const bool needPeak = FPeakBox->isChecked() || FCRESTBox->isChecked();
  // The peak needs both extremes, so checking Peak or CREST computes them although the Min and Max
  // boxes may be off.
  const TSample mn = needPeak || FMinbox->isChecked() ? data.Min() : 0;
  const TSample mx = needPeak || FMaxBox->isChecked() ? data.Max() : 0;
  // The larger distance from the mean on either side: with mean 1, minimum -3 and maximum 2 the
  // distances are 1 and 4, so the peak is 4.
  const TSample peak = needPeak ? std::max(std::fabs(mx - mean), std::fabs(mean - mn)) : 0;
  ShowStat(FMeanBox, "Mean", mean);
  ShowStat(FMinbox, "Min", mn);
  ShowStat(FMaxBox, "Max", mx);
  ShowStat(FStdDevBox, "StdDev", stddev);
  ShowStat(FRMSBox, "RMS", FRMSBox->isChecked() ? data.RMS() : 0);
  ShowStat(FPeakBox, "Peak", peak);
  // Peak deviation divided by standard deviation, both taken about the mean: a peak of 4 with a
  // deviation of 2 gives 2. A constant signal has deviation 0 and shows 0 instead of dividing by
  // it.
  ShowStat(FCRESTBox, "CREST", stddev != 0 ? peak / stddev : 0);
  // A checked Skewness or Kurtosis box also sets needStd, so stddev holds the real value here and
  // not the 0 used when it is skipped.
  ShowStat(FSkewnessBox, "Skewness", FSkewnessBox->isChecked() ? data.Skewness(mean, stddev) : 0);
  ShowStat(FKurtosisBox, "Kurtosis", FKurtosisBox->isChecked() ? data.Kurtosis(mean, stddev) : 0);
  const TSample fs = FAnalyzer->SamplingFrequency();
  FFSLabel->setText(QString::fromStdString("Sampling frequency: " + SampleToStr(fs) + " [Hz]"));
  // The bandwidth is half the sampling frequency: 1000 Hz gives 500 Hz.
  FBandwidthLabel->setText(QString::fromStdString("Bandwidth: " + SampleToStr(fs / 2) + " [Hz]"));
  FSamplesAnaLabel->setText(QString("Samples analyzed: %1").arg(FAnalyzer->Length()));
  FSignalLenLabel->setText(QString::fromStdString("Signal length: " + SampleToStr(FAnalyzer->SamplingTime()) + " [s]"));
}

// The report object writes its text with the items and formats set on the Report page, and the
// joined lines replace the clipboard's content.
void TTimeAnaForm::CopyReport() {
  if (!FAnalyzer) return;
  TStringList lines;
  FAnalyzer->Report()->ReportToStrings(lines);
  QApplication::clipboard()->setText(QString::fromStdString(lines.Text()));
}

// Copies the whole backup over the analyzer, undoing what the controls wrote since LoadAnalyzer
// last took one.
void TTimeAnaForm::RestoreBackup() {
  if (FAnalyzer) FAnalyzer->Assign(FBackup.get());
}

// The editor flag is cleared before the update, so that this last recompute already runs with the
// editor marked as closed. The callback goes last and ends the analyzer's link to this form.
void TTimeAnaForm::FormClosed() {
  if (!FAnalyzer) return;
  FAnalyzer->SetEditorOpen(false);
  FAnalyzer->DoParameterUpdate();
  FAnalyzer->OnDisplayUpdate = nullptr;
}

}  // namespace kalvo
