/*
 * Builds the controls of five editor pages and moves settings between them and the edited series
 * or tool. Each constructor lays out the controls and binds handlers that look the object up again
 * through Edited() at each call and write the change straight into it. ReadEdited goes the other
 * way, while the base class holds back the handlers bound through its helpers, and it returns
 * early when the object is not of the page's type. Boxes for modes, styles and cursors use the
 * item index as the enum value, so their item order must follow the enum.
 */
#include "visual/forms/ChartToolPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "platform/rtl/FloatFormat.h"
#include "visual/chart/Chart.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/chart/tools/SignalMarkTool.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/edits/StyleButtons.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

namespace {

// The text as a number; false (and Value unchanged) when it is none.
bool Number(const std::string& Text, double& Value) {
  // A text such as 1E400 can be valid as a long double and still be too large for a double.
  // Testing after the narrowing rejects it, along with NaN and infinities, before it can reach a
  // series or tool.
  long double v;
  if (!TryStrToFloat(Text, v) || !std::isfinite(static_cast<double>(v))) return false;
  Value = static_cast<double>(v);
  return true;
}

// Value is written only on success. The handlers pass an uninitialised variable and read it only
// when this returns true, so a half-typed text changes nothing.
bool Integer(const std::string& Text, int& Value) {
  int32_t v;
  if (!TryStrToInt(Text, v)) return false;
  Value = v;
  return true;
}

QLineEdit* MakeEdit(const char* Name, const char* Text) {
  auto* e = new QLineEdit(Text);
  e->setObjectName(Name);
  return e;
}

QPushButton* MakeButton(const char* Name, const char* Caption) {
  auto* b = new QPushButton(Caption);
  b->setObjectName(Name);
  return b;
}

QGroupBox* MakeGroup(const char* Name, const char* Caption) {
  auto* g = new QGroupBox(Caption);
  g->setObjectName(Name);
  return g;
}

// An integer edit with up and down buttons.
TKalFloatEdit* MakeIntEdit(const char* Name, const char* Min, const char* Max) {
  // The limits are passed as text, as MakeFloatEdit takes them. The initial "0" is only a
  // placeholder until ReadEdited sets the object's own number.
  return MakeFloatEdit({.Name = Name, .MinValue = Min, .MaxValue = Max, .Value = "0", .IntegerIncrement = true,
                        .ReFormat = "0"});
}

// The layout is installed on Form and reparents the tab widget to it, so Form owns both and the
// caller keeps a plain pointer.
QTabWidget* NewPages(QWidget* Form) {
  auto* pages = new QTabWidget;
  pages->setObjectName("PageControl1");
  pages->setUsesScrollButtons(false);  // every tab in sight: the page is as wide as they need
  (new QVBoxLayout(Form))->addWidget(pages);
  return pages;
}

// The chart a tool or series lives in.
template <class T> TChart* ChartOf(const T* Object) { return Object ? Object->ParentChart() : nullptr; }

}  // namespace

// ---------------------------------------------------------------- TSignalDiscreteSeriesEditor

TSignalDiscreteSeriesEditor::TSignalDiscreteSeriesEditor() : TChartEditorPage("Signal Point") {
  setObjectName("SignalDiscreteSeriesEditor");
  // The cast is repeated at each call instead of keeping a pointer, so the handlers follow
  // SetEdited to another object. It gives null when nothing is edited or the object is of another
  // type.
  auto series = [this] { return dynamic_cast<TSignalDiscreteSeries*>(Edited()); };

  auto* colorGroup = MakeGroup("GroupBox1", "Color:");
  FColorEach = MakeCheck("CBColorEach", "Color &Each");
  FColor = new TColorButton("&Color...");
  FColor->setObjectName("BAreaColor");
  auto* cl = new QVBoxLayout(colorGroup);
  cl->addWidget(FColorEach);
  cl->addWidget(FColor);

  auto* originGroup = MakeGroup("GroupBox3", "Origin:");
  FUseOrigin = MakeCheck("CBUseOrigin", "&Use Origin");
  FOrigin = MakeFloatEdit({.Name = "EOrigin", .MinValue = "-1E300", .MaxValue = "1E300", .Value = "0",
                           .IntegerIncrement = true, .ReFormat = "0.######"});
  auto* originLabel = MakeLabel("Label1", "&Origin:");
  // The label sits in a grid, which does not link it to the edit, so the buddy is set by hand to
  // make the access key of "&Origin:" focus FOrigin.
  originLabel->setBuddy(FOrigin);
  auto* ol = new QGridLayout(originGroup);
  ol->addWidget(FUseOrigin, 0, 0, 1, 2);
  ol->addWidget(originLabel, 1, 0);
  ol->addWidget(FOrigin, 1, 1);

  auto* pointGroup = MakeGroup("PointerGroup", "Point:");
  // The item index is cast to TPointerStyle and back, so the items must stay in the enum's order:
  // choosing "Circle" writes TPointerStyle(1).
  FPointerStyle = MakeCombo("PointerStyleBox", {"Rectangle", "Circle", "Nothing"});
  FPointerSize = MakeIntEdit("PointerSizeEdit", "0", "100");
  auto* pl = new QFormLayout(pointGroup);
  // QFormLayout makes the field the buddy of the label it creates, so these access keys work
  // without a setBuddy call.
  pl->addRow("&Style:", FPointerStyle);
  pl->addRow("Si&ze:", FPointerSize);

  TStyleButton* lines = MakeStyleButton("BAreaLinesPen", "&Lines...");
  // Target is a function, not a fixed pen, so the button finds the pen of whatever series is
  // edited when it asks, and null when there is none.
  lines->Target = [series]() -> TPersistent* { return series() ? series()->LinePen() : nullptr; };

  auto* grid = new QGridLayout(this);
  grid->addWidget(colorGroup, 0, 0);
  grid->addWidget(originGroup, 0, 1);
  grid->addWidget(lines, 1, 0, Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(pointGroup, 1, 1);
  // Row 2 holds nothing and takes the spare height, which keeps the groups together at the top.
  grid->setRowStretch(2, 1);

  // Handlers bound through the base class helpers use series() without a null test. They run only
  // while an object is edited, so the page must be given a TSignalDiscreteSeries.
  OnToggle(FColorEach, [this, series](bool On) {
    series()->SetColorEachPoint(On);
    // One colour for the whole series has no use while each point has its own, so the button
    // follows the box. This handler does not run during a read, and ReadEdited therefore sets the
    // same state itself.
    FColor->setEnabled(!On);
  });
  // OnChange is assigned directly and not through a base class helper, so neither the FEdited test
  // nor RunGuarded applies. The handler has to test for a series itself.
  FColor->OnChange = [series](TColor C) {
    if (series()) series()->SetSeriesColor(C);
  };
  OnToggle(FUseOrigin, [this, series](bool On) {
    series()->SetUseYOrigin(On);
    FOrigin->setEnabled(On);
  });
  // A text that is no finite number is ignored: the series keeps its last origin and the edit
  // keeps what was typed.
  OnText(FOrigin, [series](const std::string& Text) {
    double v;
    if (Number(Text, v)) series()->SetYOrigin(v);
  });
  OnChoice(FPointerStyle, [series](int I) { series()->SetPointerStyle(TPointerStyle(I)); });
  OnText(FPointerSize, [series](const std::string& Text) {
    int v;
    if (Integer(Text, v)) series()->SetPointerSize(v);
  });
}

void TSignalDiscreteSeriesEditor::ReadEdited() {
  auto* s = dynamic_cast<TSignalDiscreteSeries*>(Edited());
  if (!s) return;
  FColorEach->setChecked(s->ColorEachPoint());
  FColor->SetColor(s->SeriesColor());
  // Enabled states are derived here from the series, because the toggle handlers that normally
  // keep them in step are held back during a read. The origin edit below is treated likewise.
  FColor->setEnabled(!s->ColorEachPoint());
  FUseOrigin->setChecked(s->UseYOrigin());
  FOrigin->setText(QString::fromStdString(FloatToStr(s->YOrigin())));
  FOrigin->setEnabled(s->UseYOrigin());
  FPointerStyle->setCurrentIndex(s->PointerStyle());
  FPointerSize->setText(QString::number(s->PointerSize()));
}

// ---------------------------------------------------------------- TSpectrumMarkToolEditor

TSpectrumMarkToolEditor::TSpectrumMarkToolEditor() : TChartEditorPage("SpectrumMarkToolEditor") {
  setObjectName("SpectrumMarkToolEditor");
  // As on the other pages, the tool is looked up at each use, so a handler bound once here serves
  // each tool the page is given later.
  auto tool = [this] { return dynamic_cast<TSpectrumMarkTool*>(Edited()); };
  FPages = NewPages(this);

  // Configuration
  QWidget* config = NewPage(FPages, "TabSheet1", "Configuration");
  // The series boxes start empty because their items depend on the tool's chart. ReadEdited fills
  // them through ListSeries, and so are the two confidence limit boxes on the last tab.
  FSpectrumBox = MakeCombo("SpectrumBox", {});
  FMarkSeriesBox = MakeCombo("MarkSeriesBox", {});
  // The index becomes the TSpectrumMarkMode value, so a new mode must take the same place here as
  // in the enum. "Harmonic series", at index 1, is written as TSpectrumMarkMode(1).
  FMarkModeBox = MakeCombo("MarkModeBox", {"Single peak", "Harmonic series", "Modulation side bands",
                                           "Modulation modes", "Free style"});
  auto* coordinates = MakeCheck("CoordinatesBox", "Display coordinates");
  FActiveBox = MakeCheck("ActiveBox", "Cursor active");
  auto* clearPeaks = MakeButton("ClearPeaksButton", "Clear peaks");
  auto* filterPeaks = MakeButton("FilterPeaksButton", "Filter peaks");
  auto* cf = new QFormLayout;
  cf->addRow("Spectrum:", FSpectrumBox);
  cf->addRow("Mark series:", FMarkSeriesBox);
  cf->addRow("Mark mode:", FMarkModeBox);
  cf->addRow(coordinates);
  cf->addRow(FActiveBox);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clearPeaks);
  buttons->addWidget(filterPeaks);
  buttons->addStretch();
  auto* cv = new QVBoxLayout(config);
  cv->addLayout(cf);
  cv->addLayout(buttons);
  cv->addStretch();

  // Display
  QWidget* display = NewPage(FPages, "TabSheet2", "Display");
  // The three format texts shown here are replaced by the tool's own as soon as ReadEdited runs.
  FAmplitudeEdit = MakeEdit("AmplitudeEdit", "0.00#");
  FPhaseEdit = MakeEdit("PhaseEdit", "0.00#");
  FFrequencyEdit = MakeEdit("FrequencyEdit", "0.00#");
  FLabelHeadersBox = MakeCheck("LabelHeadersBox", "Label headers");
  // Item order must match TSpectrumMarkType, for the same reason as in the mark mode box.
  FMarkTypeBox = MakeCombo("MarkTypeBox", {"Amplitude", "Phase", "Amplitude and Phase"});
  auto* df = new QFormLayout(display);
  df->addRow("Amplitude:", FAmplitudeEdit);
  df->addRow("Phase:", FPhaseEdit);
  df->addRow("Frequency:", FFrequencyEdit);
  df->addRow(FLabelHeadersBox);
  df->addRow("Display:", FMarkTypeBox);

  // Interface
  QWidget* iface = NewPage(FPages, "TabSheet3", "Interface");
  FDoubleClickClear = MakeCheck("DoubleClickClear", "Clear peaks on double click");
  FFilterBox = MakeCheck("FilterBox", "Digital filter clicked peaks");
  FPeakZoomBandBox = MakeCheck("PeakZoomBandBox", "Peak search band follows zoom");
  auto* iv = new QVBoxLayout(iface);
  for (QCheckBox* b : {FDoubleClickClear, FFilterBox, FPeakZoomBandBox}) iv->addWidget(b);
  iv->addStretch();

  // Confidence intervals
  QWidget* conf = NewPage(FPages, "TabSheet4", "Conf. Intervals");
  FUpperLimitBox = MakeCombo("UpperLimitBox", {});
  FLowerLimitBox = MakeCombo("LowerLimitBox", {});
  auto* confidence = MakeEdit("ConfidenceEdit", "99");
  FConfidenceBox = MakeCheck("ConfidenceBox", "Marks only");
  auto* percent = new QHBoxLayout;
  percent->addWidget(confidence);
  percent->addWidget(new QLabel("[%]"));
  auto* cif = new QFormLayout(conf);
  cif->addRow("Upper limit series:", FUpperLimitBox);
  cif->addRow("Lower limit series:", FLowerLimitBox);
  cif->addRow("Confidence:", percent);
  cif->addRow(FConfidenceBox);
  cif->addRow(MakeLabel("StdDevLabel", "Standard deviation not available!"));

  // The two buttons act on the tool at once and change no control, so nothing is read back
  // afterwards.
  OnClick(clearPeaks, [tool] { tool()->ClearMarks(); });
  OnClick(filterPeaks, [tool] { tool()->FilterMarkedPeaks(); });
  // The index is turned into a series by looking the listed one up in the tool's present chart.
  // "(none)", or a series that has since left the chart, gives nil, and the tool's series is then
  // set to nil.
  OnChoice(FSpectrumBox, [this, tool](int I) { tool()->SetSeries(ListedSeries(FSpectrumBox, ChartOf(tool()), I)); });
  OnChoice(FMarkSeriesBox,
           [this, tool](int I) { tool()->SetMarkSeries(ListedSeries(FMarkSeriesBox, ChartOf(tool()), I)); });
  // The limit series go through the same lookup, each against its own box, since the address
  // stored with an item belongs to the box it was read from.
  OnChoice(FUpperLimitBox,
           [this, tool](int I) { tool()->SetUpperLimitSeries(ListedSeries(FUpperLimitBox, ChartOf(tool()), I)); });
  OnChoice(FLowerLimitBox,
           [this, tool](int I) { tool()->SetLowerLimitSeries(ListedSeries(FLowerLimitBox, ChartOf(tool()), I)); });
  OnChoice(FMarkModeBox, [tool](int I) { tool()->SetMarkMode(TSpectrumMarkMode(I)); });
  OnChoice(FMarkTypeBox, [tool](int I) { tool()->SetMarkType(TSpectrumMarkType(I)); });
  OnToggle(FActiveBox, [tool](bool On) { tool()->SetCursorActive(On); });
  OnToggle(FLabelHeadersBox, [tool](bool On) { tool()->SetLabelHeaders(On); });
  OnToggle(FDoubleClickClear, [tool](bool On) { tool()->SetDoubleClickClear(On); });
  OnToggle(FFilterBox, [tool](bool On) { tool()->SetPeakFilterMode(On); });
  OnToggle(FPeakZoomBandBox, [tool](bool On) { tool()->SetPeakZoomBand(On); });
  OnToggle(FConfidenceBox, [tool](bool On) { tool()->SetConfMarksOnly(On); });
  // Format texts are handed to the tool as typed, an empty one included; no check is made on this
  // side.
  OnText(FAmplitudeEdit, [tool](const std::string& T) { tool()->SetAmpltFormat(T); });
  OnText(FPhaseEdit, [tool](const std::string& T) { tool()->SetPhaseFormat(T); });
  OnText(FFrequencyEdit, [tool](const std::string& T) { tool()->SetFreqFormat(T); });
}

void TSpectrumMarkToolEditor::ReadEdited() {
  auto* t = dynamic_cast<TSpectrumMarkTool*>(Edited());
  if (!t) return;
  // A tool without a chart gives null here, and ListSeries then leaves each box disabled with
  // "(none)" as its only item.
  const TChart* chart = t->ParentChart();
  // The lists are rebuilt at each read, so series added, removed or renamed since the last one
  // appear correctly. ListSeries also selects the current series, so no separate index is set for
  // these boxes.
  ListSeries(FSpectrumBox, chart, t->Series());
  ListSeries(FMarkSeriesBox, chart, t->MarkSeries());
  ListSeries(FUpperLimitBox, chart, t->UpperLimitSeries());
  ListSeries(FLowerLimitBox, chart, t->LowerLimitSeries());
  // The enum value serves directly as the index, the reverse of the cast in the choice handler.
  FMarkModeBox->setCurrentIndex(t->MarkMode());
  FMarkTypeBox->setCurrentIndex(t->MarkType());
  FFilterBox->setChecked(t->PeakFilterMode());
  FActiveBox->setChecked(t->CursorActive());
  FAmplitudeEdit->setText(QString::fromStdString(t->AmpltFormat()));
  FPhaseEdit->setText(QString::fromStdString(t->PhaseFormat()));
  FFrequencyEdit->setText(QString::fromStdString(t->FreqFormat()));
  FLabelHeadersBox->setChecked(t->LabelHeaders());
  FPeakZoomBandBox->setChecked(t->PeakZoomBand());
  FDoubleClickClear->setChecked(t->DoubleClickClear());
  FConfidenceBox->setChecked(t->ConfMarksOnly());
}

// ---------------------------------------------------------------- TSignalMarkToolEditor

TSignalMarkToolEditor::TSignalMarkToolEditor() : TChartEditorPage("SignalMarkToolEditor") {
  setObjectName("SignalMarkToolEditor");
  auto tool = [this] { return dynamic_cast<TSignalMarkTool*>(Edited()); };
  FPages = NewPages(this);

  QWidget* config = NewPage(FPages, "TabSheet1", "Configuration");
  // This box lists the series that the form labels "Signal:", and its choice goes to SetSeries.
  FSpectrumBox = MakeCombo("SpectrumBox", {});
  FMarkSeriesBox = MakeCombo("MarkSeriesBox", {});
  // The order must match TSignalMarkMode, which is a different enum from that of the spectrum
  // page: index 2 is "Zero crossing" here.
  FMarkModeBox = MakeCombo("MarkModeBox", {"Maximum", "Minimum", "Zero crossing", "Free style"});
  FActiveBox = MakeCheck("ActiveBox", "Cursor active");
  FClearMarksDblClickBox = MakeCheck("ClearMarksDblClickBox", "Clear marks on double click");
  auto* clear = MakeButton("SpeedButton1", "Clear peaks");
  auto* cf = new QFormLayout;
  cf->addRow("Signal:", FSpectrumBox);
  cf->addRow("Mark series:", FMarkSeriesBox);
  cf->addRow("Mark mode:", FMarkModeBox);
  cf->addRow(FActiveBox);
  cf->addRow(FClearMarksDblClickBox);
  auto* cv = new QVBoxLayout(config);
  cv->addLayout(cf);
  // Left alignment keeps the button at its natural width, where the layout would otherwise stretch
  // it across the page.
  cv->addWidget(clear, 0, Qt::AlignLeft);
  cv->addStretch();

  QWidget* display = NewPage(FPages, "TabSheet2", "Display");
  FAmplitudeEdit = MakeEdit("AmplitudeEdit", "0.00#");
  FTimeEdit = MakeEdit("TimeEdit", "0.00#");
  auto* df = new QFormLayout(display);
  df->addRow("Amplitude:", FAmplitudeEdit);
  df->addRow("Time:", FTimeEdit);

  OnClick(clear, [tool] { tool()->ClearMarks(); });
  // As on the spectrum page, the chosen item is matched by identity in the chart the tool is in
  // now, and nil is set for "(none)".
  OnChoice(FSpectrumBox, [this, tool](int I) { tool()->SetSeries(ListedSeries(FSpectrumBox, ChartOf(tool()), I)); });
  OnChoice(FMarkSeriesBox,
           [this, tool](int I) { tool()->SetMarkSeries(ListedSeries(FMarkSeriesBox, ChartOf(tool()), I)); });
  OnChoice(FMarkModeBox, [tool](int I) { tool()->SetMarkMode(TSignalMarkMode(I)); });
  OnToggle(FActiveBox, [tool](bool On) { tool()->SetCursorActive(On); });
  // The box writes the tool's DoubleClickClear setting, and ReadEdited reads it back from the same
  // one.
  OnToggle(FClearMarksDblClickBox, [tool](bool On) { tool()->SetDoubleClickClear(On); });
  OnText(FAmplitudeEdit, [tool](const std::string& T) { tool()->SetAmpltFormat(T); });
  OnText(FTimeEdit, [tool](const std::string& T) { tool()->SetTimeFormat(T); });
}

void TSignalMarkToolEditor::ReadEdited() {
  auto* t = dynamic_cast<TSignalMarkTool*>(Edited());
  if (!t) return;
  // Both lists come from the same chart, so the signal and the mark series may be picked from the
  // same set, and nothing here keeps them apart.
  ListSeries(FSpectrumBox, t->ParentChart(), t->Series());
  ListSeries(FMarkSeriesBox, t->ParentChart(), t->MarkSeries());
  FMarkModeBox->setCurrentIndex(t->MarkMode());
  FActiveBox->setChecked(t->CursorActive());
  FAmplitudeEdit->setText(QString::fromStdString(t->AmpltFormat()));
  FTimeEdit->setText(QString::fromStdString(t->TimeFormat()));
  FClearMarksDblClickBox->setChecked(t->DoubleClickClear());
}

// ---------------------------------------------------------------- TAxisScaleToolEditor

namespace {

// The axis list's order.
constexpr TAxisSide kAxisItems[] = {asLeft, asRight, asTop, asBottom};

}  // namespace

TAxisScaleToolEditor::TAxisScaleToolEditor() : TChartEditorPage("Axis scale") {
  setObjectName("AxisScaleToolEditor");
  auto tool = [this] { return dynamic_cast<TAxisScaleTool*>(Edited()); };
  // These captions must stay in the order of kAxisItems, which translates the index into a
  // TAxisSide. The enum's own order does not matter for this box.
  FAxisBox = MakeCombo("CBAxis", {"Left", "Right", "Top", "Bottom"});
  FScaleModeBox = MakeCombo("ScaleModeBox", {"None", "Peak hold", "Auto"});
  FUpperMargin = MakeIntEdit("UpperMarginEdit", "-1000", "1000");
  FLowerMargin = MakeIntEdit("LowerMarginEdit", "-1000", "1000");
  FAutoMinBox = MakeCheck("AutoMinBox", "Automatic minimum");
  FAutoMaxBox = MakeCheck("AutoMaxBox", "Automatic maximum");
  FIsSpectrum = MakeCheck("IsSpectrum", "Data is frequency spectrum");
  auto* reset = MakeButton("SpeedButton1", "Reset peak hold");
  // The row has no parent when it is made; the addRow call that receives it gives the layout and
  // its widgets to the form.
  auto percent = [](QWidget* Edit) {
    auto* row = new QHBoxLayout;
    row->addWidget(Edit);
    row->addWidget(new QLabel("[%]"));
    return row;
  };
  auto* form = new QFormLayout(this);
  form->addRow("&Axis:", FAxisBox);
  form->addRow("Scale mode:", FScaleModeBox);
  form->addRow("Upper margin:", percent(FUpperMargin));
  form->addRow("Lower margin:", percent(FLowerMargin));
  form->addRow(FAutoMinBox);
  form->addRow(FAutoMaxBox);
  form->addRow(FIsSpectrum);
  form->addRow(reset);

  // Index 2, "Top", becomes kAxisItems[2], asTop, and the tool gets the address of that axis in
  // its chart. Without a chart, or with the index -1 of an empty selection, the axis is set to
  // nil. The flags are shown again afterwards because they belong to the axis just chosen, not to
  // the tool.
  OnChoice(FAxisBox, [this, tool](int I) {
    TChart* chart = tool()->ParentChart();
    tool()->SetAxis(chart && I >= 0 && I < 4 ? &chart->Axis(kAxisItems[I]) : nullptr);
    ShowAxisFlags();
  });
  OnChoice(FScaleModeBox, [tool](int I) {
    // The mode is written only when the tool has an axis, in line with ShowAxisFlags, which
    // disables the box without one.
    if (tool()->Axis()) tool()->SetAxisScaleMode(TAxisScaleMode(I));
  });
  // Both margins accept negative values, as their edits run from -1000 to 1000. A text that is no
  // integer leaves the old margin in place.
  OnText(FUpperMargin, [tool](const std::string& T) {
    int v;
    if (Integer(T, v)) tool()->SetUpperMargin(v);
  });
  OnText(FLowerMargin, [tool](const std::string& T) {
    int v;
    if (Integer(T, v)) tool()->SetLowerMargin(v);
  });
  OnToggle(FAutoMinBox, [tool](bool On) {
    // This writes to the axis itself, not to the tool, so the setting stays with the axis when the
    // tool is moved to another one.
    if (tool()->Axis()) tool()->Axis()->SetAutomaticMinimum(On);
  });
  OnToggle(FAutoMaxBox, [tool](bool On) {
    if (tool()->Axis()) tool()->Axis()->SetAutomaticMaximum(On);
  });
  OnToggle(FIsSpectrum, [tool](bool On) {
    if (tool()->Axis()) tool()->SetDataIsSpectrum(On);
  });
  OnClick(reset, [tool] { tool()->ResetPeakHold(); });
}

// Shows the automatic flags of the tool's axis and disables the controls that need one. It runs
// from ReadEdited and also from the axis choice, where FReading is false and no longer holds the
// toggle handlers back. That is why it blocks the signals of both boxes itself, until it returns.
void TAxisScaleToolEditor::ShowAxisFlags() {
  auto* t = dynamic_cast<TAxisScaleTool*>(Edited());
  const TChartAxis* axis = t ? t->Axis() : nullptr;
  // Shown, not written back.
  const QSignalBlocker a(FAutoMinBox), b(FAutoMaxBox);
  // Without an axis both boxes are shown unticked, since the test on axis comes before its flags
  // are read.
  FAutoMinBox->setChecked(axis && axis->AutomaticMinimum());
  FAutoMaxBox->setChecked(axis && axis->AutomaticMaximum());
  // The list type is spelled out because check boxes and a combo box are mixed, and no common
  // element type could be deduced from the braces.
  for (QWidget* w : std::initializer_list<QWidget*>{FAutoMinBox, FAutoMaxBox, FScaleModeBox, FIsSpectrum})
    w->setEnabled(axis != nullptr);
}

void TAxisScaleToolEditor::ReadEdited() {
  auto* t = dynamic_cast<TAxisScaleTool*>(Edited());
  if (!t) return;
  TChart* chart = t->ParentChart();
  // With -1 the box shows no selection, which is the result when the tool has no axis, no chart,
  // or an axis that is not one of the four.
  int item = -1;
  // The axis is recognised by its address: a tool on the chart's bottom axis ends with item 3.
  // Testing chart in the loop condition keeps a null chart from being dereferenced.
  for (int i = 0; i < 4 && chart; ++i)
    if (t->Axis() == &chart->Axis(kAxisItems[i])) item = i;
  FAxisBox->setCurrentIndex(item);
  FAxisBox->setEnabled(chart != nullptr);
  FScaleModeBox->setCurrentIndex(t->AxisScaleMode());
  FUpperMargin->setText(QString::number(t->UpperMargin()));
  FLowerMargin->setText(QString::number(t->LowerMargin()));
  FIsSpectrum->setChecked(t->DataIsSpectrum());
  // The two automatic boxes are filled here and not above, because their state comes from the
  // axis.
  ShowAxisFlags();
}

// ---------------------------------------------------------------- TSignalColorBandToolEditor

namespace {

// One row of the "Values" page: the edge it stands for, then the object name and caption of each
// control. The row's position in kEdges is also its index in FValues and FResize and its grid row,
// so reordering the table moves everything together.
struct TEdgeControls {
  TLineBorder Edge;
  const char *Value, *ValueCaption, *Resize, *ResizeCaption, *Pen, *PenCaption;
};
// In the order of the "Values" page.
constexpr TEdgeControls kEdges[] = {
    {lbLeft, "ELeft", "&Left value:", "CBLeft", "Allo&w drag", "BLeft", "B&order..."},
    {lbRight, "ERight", "&Right value:", "CBRight", "Allow &drag", "BRight", "Bo&rder..."},
    {lbBottom, "EBottom", "&Bottom value:", "CBBottom", "Allo&w drag", "BBottom", "B&order..."},
    {lbTop, "ETop", "&Top value:", "CBTop", "Allow &drag", "BTop", "Bo&rder..."},
};

// Maps an edge to the band's matching getter, so that the page can treat the four edges in one
// loop. The default branch serves lbTop and gives each path a return value.
double BandValue(const TSignalColorBandTool& T, TLineBorder E) {
  switch (E) {
    case lbLeft: return T.LeftValue();
    case lbRight: return T.RightValue();
    case lbBottom: return T.BottomValue();
    default: return T.TopValue();
  }
}

// Counterpart of BandValue; the two must pair each edge with the same side, or an edit would show
// one value and write another.
void SetBandValue(TSignalColorBandTool& T, TLineBorder E, double V) {
  switch (E) {
    case lbLeft: T.SetLeftValue(V); break;
    case lbRight: T.SetRightValue(V); break;
    case lbBottom: T.SetBottomValue(V); break;
    default: T.SetTopValue(V); break;
  }
}

}  // namespace

TSignalColorBandToolEditor::TSignalColorBandToolEditor() : TChartEditorPage("Color box") {
  setObjectName("SignalColorBandToolEditor");
  auto tool = [this] { return dynamic_cast<TSignalColorBandTool*>(Edited()); };
  FPages = NewPages(this);

  QWidget* values = NewPage(FPages, "TabSheet1", "Values");
  auto* grid = new QGridLayout(values);
  // The count 4 is the length of kEdges and of the FValues and FResize arrays, and the three must
  // change together.
  for (int i = 0; i < 4; ++i) {
    const TEdgeControls& c = kEdges[i];
    FValues[i] = MakeEdit(c.Value, "");
    FResize[i] = MakeCheck(c.Resize, c.ResizeCaption);
    TStyleButton* pen = MakeStyleButton(c.Pen, c.PenCaption);
    auto* label = new QLabel(c.ValueCaption);
    // The grid makes no link between label and edit, so the buddy is what lets the label's access
    // key reach the edit.
    label->setBuddy(FValues[i]);
    grid->addWidget(label, i, 0);
    grid->addWidget(FValues[i], i, 1);
    grid->addWidget(FResize[i], i, 2);
    grid->addWidget(pen, i, 3);
    // Copied into a local so that the lambdas of each row capture their own edge by value and keep
    // it after the loop has ended.
    const TLineBorder edge = c.Edge;
    pen->Target = [tool, edge]() -> TPersistent* { return tool() ? tool()->LinePen(edge) : nullptr; };
    OnText(FValues[i], [tool, edge](const std::string& T) {
      double v;
      // The dereference relies on OnText running the handler only while an object is edited. A
      // text that is no number is dropped before that point.
      if (Number(T, v)) SetBandValue(*tool(), edge, v);
    });
    OnToggle(FResize[i], [tool, edge](bool On) { tool()->SetResize(edge, On); });
  }
  // The edges fill rows 0 to 3, so row 4 is empty and takes up the spare height.
  grid->setRowStretch(4, 1);

  QWidget* options = NewPage(FPages, "TabSheet2", "Options");
  FTransparency = MakeIntEdit("ETrans", "0", "100");
  FDrawBehind = MakeCheck("CBDrawBehind", "&Draw Behind");
  FBeforeAxes = MakeCheck("CBBeforeAxes", "Draw Behind A&xes");
  FCursorBox = MakeCombo("CBCursor", {});
  // The items are made from the enum, but the index is later cast straight to TBandCursor. That
  // fits only while bcDefault is 0 and the values up to bcIBeam have no gaps.
  for (int c = bcDefault; c <= bcIBeam; ++c) FCursorBox->addItem(BandCursorName(TBandCursor(c)));
  TStyleButton* gradient = MakeStyleButton("BGradient", "&Gradient...");
  // The gradient and the brush belong to the tool, so the style buttons ask for them afresh and
  // get null once no tool is edited.
  gradient->Target = [tool]() -> TPersistent* { return tool() ? tool()->Gradient() : nullptr; };
  FColor = new TColorButton("&Color...");
  FColor->setObjectName("ButtonColor1");
  TStyleButton* pattern = MakeStyleButton("BPattern", "&Pattern...");
  pattern->Target = [tool]() -> TPersistent* { return tool() ? tool()->Brush() : nullptr; };
  auto* form = new QFormLayout;
  form->addRow("&Transparency:", FTransparency);
  form->addRow(FDrawBehind);
  form->addRow(FBeforeAxes);
  form->addRow("C&ursor:", FCursorBox);
  auto* buttons = new QHBoxLayout;
  // The explicit element type is needed because the colour button and the style buttons are
  // different classes. The list also sets the order on screen: colour, pattern, gradient.
  for (QPushButton* b : std::initializer_list<QPushButton*>{FColor, pattern, gradient}) buttons->addWidget(b);
  buttons->addStretch();
  auto* ov = new QVBoxLayout(options);
  ov->addLayout(form);
  ov->addLayout(buttons);
  ov->addStretch();

  OnText(FTransparency, [tool](const std::string& T) {
    int v;
    if (Integer(T, v)) tool()->SetTransparency(v);
  });
  OnToggle(FDrawBehind, [tool](bool On) { tool()->SetDrawBehind(On); });
  OnToggle(FBeforeAxes, [tool](bool On) { tool()->SetDrawBehindAxes(On); });
  OnChoice(FCursorBox, [tool](int I) { tool()->SetCursor(TBandCursor(I)); });
  // As on the "Signal Point" page, this callback bypasses the base class helpers and must test for
  // a tool itself.
  FColor->OnChange = [tool](TColor C) {
    if (tool()) tool()->SetColor(C);
  };
}

void TSignalColorBandToolEditor::ReadEdited() {
  auto* t = dynamic_cast<TSignalColorBandTool*>(Edited());
  if (!t) return;
  for (int i = 0; i < 4; ++i) {
    // The row index picks the edge from the same table that built the controls, so each value
    // returns to the edit that writes it. For i = 2 that is lbBottom, read through BottomValue.
    FValues[i]->setText(QString::fromStdString(FloatToStr(BandValue(*t, kEdges[i].Edge))));
    FResize[i]->setChecked(t->Resize(kEdges[i].Edge));
  }
  FTransparency->setText(QString::number(t->Transparency()));
  FDrawBehind->setChecked(t->DrawBehind());
  FBeforeAxes->setChecked(t->DrawBehindAxes());
  // The cursor value is used as the item index, on the same condition as when the list was filled.
  FCursorBox->setCurrentIndex(t->Cursor());
  FColor->SetColor(t->Color());
}

}  // namespace kalvo
