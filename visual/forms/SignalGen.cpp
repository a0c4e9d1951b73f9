/*
 * Lets the user edit a signal generator as templates of lines, where a line is either a signal or
 * an operator. List rows and template lines share one index, and the handlers copy values between
 * a line's record and the controls beside the list. A stored line goes to the generator through
 * LoadLine; DoParameterUpdate follows at once while Live is on, otherwise on the update button or
 * at closing. FLoading and the list's event switch keep changes made by code from being stored as
 * edits, and the handlers do nothing while FGenerator is null. Binding takes a backup for
 * RestoreBackup, and FormClosed hands the generator back.
 */
#include "visual/forms/SignalGen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "platform/rtl/SysUtils.h"
#include "signal/processing/Generator.h"
#include "visual/dialogs/KalDialog.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"
#include "visual/forms/TemplateSettings.h"
#include "visual/grids/KalGridView.h"

namespace kalvo {

namespace {

/// Signal type of an operator line and operator type of a signal line.
constexpr uint8_t NoSignalType = 17;
// The type box has 17 entries (0 to 16) and the operator box 14 (0 to 13), so each constant lies
// one past the last choice and cannot match an entry. A new entry in either box moves its
// constant.
constexpr uint8_t NoOperatorType = 14;

QPushButton* Button(const char* Name, const char* Text, const char* Hint) {
  auto* b = new QPushButton(Text);
  b->setObjectName(Name);
  b->setToolTip(Hint);
  return b;
}

}  // namespace

// The build order matters: BuildTop creates the template combo that BuildLines hands to the list,
// and BindControls needs the list and all the fields to exist. No generator is bound yet.
TSignalGenForm::TSignalGenForm()
    : TKalEditorForm("Signal Generator/Mixer/Modulator"), FBackup(std::make_unique<TSignalGenerator>(nullptr)) {
  setObjectName("SignalGenForm");
  BuildTop();
  auto* row = new QHBoxLayout;
  auto* lines = new QWidget;
  lines->setObjectName("LeftPanel");
  auto* source = new QGroupBox("Signal source");
  source->setObjectName("SourceGroup");
  BuildLines(lines);
  BuildSource(source);
  row->addWidget(lines, 1);
  row->addWidget(source);
  Body()->addLayout(row, 1);

  FLive1 = AddMenuItem("Live", true, false, [this] { SetLive(FLive1->isChecked()); });
  FContinuous1 = AddMenuItem("Continuous", true, true, [this] { SetContinuous(FContinuous1->isChecked()); });
  AddMenuSeparator();
  AddWindowItems(false);
  AddMenuSeparator();
  AddMenuItem("Save settings...", false, false, [this] { SaveComponentSettings(FGenerator); });
  AddMenuItem("Load settings...", false, false, [this] { LoadSettings(); });
  // The field being edited may not have been left yet, so it is stored first. With Live off
  // Edit0xExit only stores, so the update has to be started here.
  QObject::connect(UpdateButton(), &QToolButton::clicked, this, Guard([this] {
                     if (!FGenerator) return;
                     Edit0xExit();
                     FGenerator->DoParameterUpdate();
                   }));
  BindControls();
  FinishForm();
  resize(640, 470);
}

TSignalGenForm::~TSignalGenForm() {
  // Focus leaving an edit while the form goes must not reach a handler.
  FGenerator = nullptr;
  if (QWidget* w = focusWidget()) w->clearFocus();
}

// ---------------------------------------------------------------------------------------------
// Building

void TSignalGenForm::BuildTop() {
  FTemplateCombo = new QComboBox;
  FTemplateCombo->setObjectName("TemplateCombo");
  FTemplateCombo->setToolTip("Select the template");
  FTemplateCombo->setMinimumWidth(180);
  QPushButton* newButton = Button("NewButton", "&New..", "Create a new template...");
  QPushButton* deleteButton = Button("DeleteTemplateButton", "&Delete", "Delete the selected template");
  QPushButton* saveAs = Button("SaveAsButton", "&Save As..", "Save template under a new name");
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Templates:"));
  top->addWidget(FTemplateCombo, 1);
  top->addWidget(newButton);
  top->addWidget(deleteButton);
  top->addWidget(saveAs);
  Body()->addLayout(top);
  // FSignalBox does not exist yet, as BuildLines runs after BuildTop. The handlers read the member
  // at the click, so this order works.
  QObject::connect(newButton, &QPushButton::clicked, this, Guard([this] { FSignalBox->NewTemplate(); }));
  QObject::connect(saveAs, &QPushButton::clicked, this, Guard([this] { FSignalBox->SaveTemplateAs(); }));
  // Lines have to be marked as not loaded after the deletion, not before, because LinesChanged may
  // start an update at once.
  QObject::connect(deleteButton, &QPushButton::clicked, this, Guard([this] {
                     FSignalBox->DeleteTemplate();
                     LinesChanged();
                   }));
}

void TSignalGenForm::BuildLines(QWidget* Panel) {
  QPushButton* addSignal = Button("AddSignalButton", "&Add signal", "Add new signal definition");
  QPushButton* addOp = Button("AddOpButton", "Add &op", "Add new operator definition");
  QPushButton* deleteLine = Button("DeleteSignalButton", "D&elete", "Delete selected definition");
  FSignalBox = new TKalGridView;
  FSignalBox->setObjectName("SignalBox");
  FSignalBox->setColumnCount(2);
  FSignalBox->setHeaderLabels({"   Nr.", "Signal type"});
  FSignalBox->setColumnWidth(0, 38);
  FSignalBox->setColumnWidth(1, 150);
  FSignalBox->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  // From here on the list works with the combo made in BuildTop, which therefore has to run first.
  FSignalBox->SetComboBox(FTemplateCombo);
  FSignalBox->setMinimumWidth(220);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(addSignal);
  buttons->addWidget(addOp);
  buttons->addWidget(deleteLine);
  buttons->addStretch();
  auto* col = new QVBoxLayout(Panel);
  col->setContentsMargins(0, 0, 0, 0);
  col->addLayout(buttons);
  col->addWidget(FSignalBox, 1);
  QObject::connect(addSignal, &QPushButton::clicked, this, Guard([this] { AddSignalButtonClick(false); }));
  QObject::connect(addOp, &QPushButton::clicked, this, Guard([this] { AddSignalButtonClick(true); }));
  QObject::connect(deleteLine, &QPushButton::clicked, this, Guard([this] {
                     FSignalBox->DeleteLine();
                     LinesChanged();
                   }));
}

void TSignalGenForm::BuildSource(QWidget* Panel) {
  FSignalTypeBox = MakeCombo("SignalTypeBox", {"Sine", "Unit impulse", "Impulse", "Triangle", "Square", "RandGauss",
                                               "RandUniform", "Chirp", "Constant", "Input 0", "Input 1", "Input 2",
                                               "Input 3", "Input 4", "Input 5", "Input 6", "Input 7"});
  FOpBox = MakeCombo("OpBox", {"+", "-", "*", "/", "Sin", "Cos", "Tan", "Exp", "Ln", "Log", "Abs", "Round", "Trunc",
                               "Limit"});
  FCplxCheckBox = MakeCheck("CplxCheckBox", "Cplx", "Signal is complex");
  FContinuousBox = MakeCheck("ContinuousBox", "Continuous", "If checked, the signal will be streamed.");
  FContinuousBox->setChecked(true);
  // Starting captions only: ShowParameters replaces them as soon as a line's layout is shown.
  const char* captions[] = {"Freq:", "Phase:", "Amplt:", "DC", "Freq:", "Phase:", "Amplt:"};
  auto* grid = new QGridLayout(Panel);
  grid->addWidget(new QLabel("Type:"), 0, 0);
  grid->addWidget(FSignalTypeBox, 0, 1);
  grid->addWidget(new QLabel("Op:"), 1, 0);
  grid->addWidget(FOpBox, 1, 1);
  auto* flags = new QHBoxLayout;
  flags->addWidget(FCplxCheckBox);
  flags->addWidget(FContinuousBox);
  flags->addStretch();
  grid->addLayout(flags, 2, 1);
  for (int k = 0; k < 7; ++k) {
    const std::string n = std::to_string(k);
    // The temporary strings behind the names live until the end of the statement, so the pointers
    // are valid during the call and no longer.
    FEdits[k] = MakeFloatEdit({.Name = ("Edit" + n + "x").c_str(), .Scientific = true,
                               .ReFormat = "0.00##########;-0.00##########"});
    FEdits[k]->SetStoreInRegistry(true);
    FLabels[k] = MakeLabel(("Label" + n + "x").c_str(), captions[k]);
    // Room for the longest caption, so that the edits stay put when the captions change.
    FLabels[k]->setMinimumWidth(FLabels[k]->fontMetrics().horizontalAdvance("StdDev:") + 4);
    // The seven parameters fill grid rows 3 to 9, so the resync buttons below take row 10, the
    // message row 11 and the stretch row 12. Another parameter would have to shift all three.
    grid->addWidget(FLabels[k], 3 + k, 0);
    grid->addWidget(FEdits[k], 3 + k, 1);
  }
  QPushButton* resync = Button("ResyncButton", "&Resync", "Reset time to zero");
  QPushButton* resyncAll = Button("ResyncAllButton", "&Resync all", "Reset time to zero for all signals");
  auto* sync = new QHBoxLayout;
  sync->addWidget(resync);
  sync->addWidget(resyncAll);
  sync->addStretch();
  grid->addLayout(sync, 10, 0, 1, 2);
  FMessageLabel = MakeLabel("MessageLabel", "");
  FMessageLabel->setWordWrap(true);
  FMessageLabel->setStyleSheet("color: #a00000;");
  grid->addWidget(FMessageLabel, 11, 0, 1, 2);
  grid->setRowStretch(12, 1);
  QObject::connect(resync, &QPushButton::clicked, this, Guard([this] { ResyncButtonClick(); }));
  QObject::connect(resyncAll, &QPushButton::clicked, this, Guard([this] {
                     if (FGenerator) FGenerator->ResyncAll();
                   }));
}

// Connects both directions: the list asks for a line's record to be filled from the controls, or
// for the controls to be filled from the record, and the controls report their edits. Call it
// once, after all controls are built, since a second call would connect the signals twice.
void TSignalGenForm::BindControls() {
  FSignalBox->OnKalLineDefinition = [this](QWidget*, int I, QTreeWidgetItem* Item) {
    SignalBoxKalLineDefinition(I, Item);
  };
  FSignalBox->OnKalUpdateEdits = [this](QWidget*, int I, QTreeWidgetItem* Item) { SignalBoxKalUpdateEdits(I, Item); };
  // The loaded flag is cleared before the update, so that the generator does not go into it with
  // the old lines marked as loaded.
  FSignalBox->OnKalDataIsDirty = [this](QWidget*) {
    if (!FGenerator) return;
    FGenerator->SetLinesLoaded(false);
    FSignalBox->UpdateLines();  // the rebuilt rows get their texts
    LiveUpdate();
  };
  // A row's check mark switches its line on or off at once.
  QObject::connect(FSignalBox, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Item, int Column) {
    RunGuarded([&] {
      // The signal reports any change of a row, including texts written by code, so only column 0,
      // which holds the check mark, goes on.
      if (!FGenerator || FLoading || Column != 0 || !FSignalBox->EventsEnabled()) return;
      const int i = FSignalBox->indexOfTopLevelItem(Item);
      if (i < 0 || i >= LineCount()) return;
      const uint8_t on = Item->checkState(0) == Qt::Checked;
      // Column 0 can change without its mark changing, and a row written from its record has a
      // mark equal to Active. Stopping here avoids a needless LoadLine and update.
      if (Line(i)->Active == on) return;
      Line(i)->Active = on;
      FGenerator->LoadLine(i);
      LiveUpdate();
    });
  });
  // A line is stored on leaving a field, on Enter, on a change of the type or the continuous
  // box, and with Live on at every change of a parameter, the operator or the complex flag.
  auto exit = Guard([this] { Edit0xExit(); });
  // Does nothing while Live is off; the exit handler stores in either case.
  auto change = Guard([this] { Edit0xChange(); });
  for (TKalFloatEdit* e : FEdits) {
    BindChange(e, change);
    BindExit(e, exit);
    BindEnter(e, exit);
  }
  BindChange(FOpBox, change);
  BindExit(FOpBox, exit);
  BindEnter(FOpBox, exit);
  BindClick(FCplxCheckBox, change);
  BindExit(FCplxCheckBox, exit);
  BindEnter(FCplxCheckBox, exit);
  // A new type changes the captions, the visible fields and the row's text, so it is stored at
  // once even with Live off. The operator box waits for exit or Enter in that case.
  BindChange(FSignalTypeBox, exit);
  BindExit(FSignalTypeBox, exit);
  BindEnter(FSignalTypeBox, exit);
  BindClick(FContinuousBox, exit);
}

// ---------------------------------------------------------------------------------------------
// Binding and options

TAnalysis* TSignalGenForm::EditedComponent() const { return FGenerator; }

// A component of another class makes the cast give null; the form then stays unbound and its
// handlers return early. Live is set last, after the lines are loaded.
void TSignalGenForm::BindComponent(TKalComponent* Component, bool Live) {
  LoadGenerator(dynamic_cast<TSignalGenerator*>(Component), true);
  if (FGenerator) SetContinuous(FGenerator->Continuous());
  SetLive(Live);
}

// While Live is on the edits start the updates themselves, so the update button shows only while
// it is off.
void TSignalGenForm::SetLive(bool Value) {
  FLive1->setChecked(Value);
  SetUpdateButtonVisible(!Value);
}

// This is the flag of the whole generator; the Continuous check box beside the fields belongs to
// the selected line and is stored in its record.
void TSignalGenForm::SetContinuous(bool Value) {
  FContinuous1->setChecked(Value);
  if (FGenerator) FGenerator->SetContinuous(Value);
}

// Reloads without taking a new backup, so RestoreBackup still returns to the state at binding and
// undoes the loaded settings too.
void TSignalGenForm::LoadSettings() {
  if (!FGenerator) return;
  if (LoadSettingsKeepingTemplates(FGenerator, *FGenerator->Sounds(), "Append existing signal templates?"))
    LoadGenerator(FGenerator, false);
}

// Shows the generator's templates and lines. KeepBackup is true only when a generator is being
// bound. A null generator is stored as well, which unbinds the form, but the controls then keep
// what they showed.
void TSignalGenForm::LoadGenerator(TSignalGenerator* Generator, bool KeepBackup) {
  FGenerator = Generator;
  if (!FGenerator) return;
  bool events;
  FSignalBox->DisableEvents(events);
  // The backup is taken before the list and the combo touch the generator's templates.
  if (KeepBackup) FBackup->Assign(FGenerator);
  // Refilling the combo and the rows sets off change signals. With this flag set, Edit0xExit,
  // LiveUpdate and the check mark handler ignore them.
  FLoading = true;
  FTemplateCombo->clear();
  const TStringStreamList& names = *FGenerator->Sounds()->Templates();
  for (int i = 0; i < names.Count(); ++i) FTemplateCombo->addItem(QString::fromStdString(names.Strings(i)));
  FTemplateCombo->setCurrentIndex(FGenerator->Sounds()->TemplateIndex());
  FSignalBox->SetTemplates(FGenerator->Sounds());
  FSignalBox->LoadTemplate();
  // Moving the focus can make a field report its exit; FLoading is still set, so old field
  // contents are not written into the newly loaded line.
  FTemplateCombo->setFocus();
  FContinuous1->setChecked(FGenerator->Continuous());
  // The generator now holds a callback into this form, so it must be removed before the form goes;
  // FormClosed does that.
  FGenerator->OnDisplayUpdate = [this](TObject*) { UpdateMessage(); };
  FLoading = false;
  FSignalBox->EnableEvents(events);
  UpdateMessage();
}

void TSignalGenForm::UpdateMessage() {
  if (FGenerator) FMessageLabel->setText(QString::fromStdString(FGenerator->ErrorText()));
}

// ---------------------------------------------------------------------------------------------
// Lines and their controls

int TSignalGenForm::LineCount() const { return FGenerator ? FGenerator->Sounds()->GetTemplate()->Count() : 0; }

// Needs a bound generator and an Index from 0 to LineCount() - 1; nothing is checked here.
// LineCount gives 0 without a generator, so testing an index against it covers both conditions.
TFuncSignalRecord* TSignalGenForm::Line(int Index) const { return FGenerator->Sounds()->GetTemplate()->Lines(Index); }

// Captions go to the fields in order and the remaining fields are hidden. With "Mean:" and
// "StdDev:", n is 2: fields 0 and 1 show, fields 2 to 6 disappear. Labels are emptied rather than
// hidden, so they go on holding the width of their column. At most seven captions are used.
void TSignalGenForm::ShowParameters(std::initializer_list<const char*> Captions) {
  const int n = static_cast<int>(Captions.size());
  auto caption = Captions.begin();
  for (int k = 0; k < 7; ++k) {
    FEdits[k]->setVisible(k < n);
    FLabels[k]->setText(k < n ? *caption++ : "");
  }
}

// Works from the type box and not from the record, so the box must be set first. One field serves
// different meanings: P[0] is a frequency for a sine, High for an impulse and the mean for
// RandGauss. A change of type relabels the fields but converts no values.
void TSignalGenForm::ShowSignalLayout() {
  FContinuousBox->setVisible(true);
  switch (FSignalTypeBox->currentIndex()) {
    case gfSine:
      ShowParameters({"Freq:", "Phase:", "Amplt:"});
      FCplxCheckBox->setVisible(true);
      break;
    case gfUnitImpulse:
      ShowParameters({});
      FCplxCheckBox->setVisible(false);
      break;
    case gfImpulse:
      ShowParameters({"High:", "Low:", "Raise:", "Fall:", "Amplt:"});
      FCplxCheckBox->setVisible(false);
      break;
    case gfTriangle:
      ShowParameters({"Freq:", "Phase:", "Amplt:", "Asym:"});
      FCplxCheckBox->setVisible(true);
      break;
    case gfSquare:
      ShowParameters({"Freq:", "Phase:", "Amplt:", "DC:"});
      FCplxCheckBox->setVisible(false);
      break;
    case gfRandGauss:
      ShowParameters({"Mean:", "StdDev:"});
      FCplxCheckBox->setVisible(true);
      break;
    case gfRandUniform:
      ShowParameters({"Low:", "Hi:"});
      FCplxCheckBox->setVisible(true);
      break;
    // The only type that uses all seven parameters, and so the one that sets the number of fields.
    case gfChirp:
      ShowParameters({"Freq:", "Phase:", "Amplt:", "DC:", "Freq2:", "Amplt2:", "Duty:"});
      FCplxCheckBox->setVisible(false);
      break;
    case gfConstant:
      ShowParameters({"Re:", "Im:"});
      FCplxCheckBox->setVisible(true);
      break;
    case -1: break;  // nothing chosen
    default: ShowParameters({}); break;  // the inputs
  }
}

// Limit is the only operator with parameters, its bounds in P[0] and P[1]. Like the signal layout,
// this reads the box, which must be set before the call.
void TSignalGenForm::ShowOperatorLayout() {
  if (FOpBox->currentIndex() == goLimit)
    ShowParameters({"Upper:", "Lower:"});
  else
    ShowParameters({});
}

void TSignalGenForm::ReadParameters(TFuncSignalRecord& L, int Count) {
  // The first text that is not a number ends the reading; the parameters before it are kept.
  for (int k = 0; k < Count; ++k)
    if (!StoreShown(*FEdits[k], L.P[k])) return;
}

void TSignalGenForm::ReadSignalLine(TFuncSignalRecord& L) {
  L.Kind = fkFunction;
  // The box index is itself the stored type code, so the entries must keep the order of the gf
  // constants. Reordering them would change the meaning of lines already stored.
  L.Function = static_cast<uint8_t>(FSignalTypeBox->currentIndex());
  L.Complex = FCplxCheckBox->isChecked();
  L.Continuous = FContinuousBox->isChecked();
  ReadParameters(L, 7);
}

// Two parameters are enough, for the bounds of Limit. Function, Complex and Continuous keep their
// values, since those controls do not apply to an operator line.
void TSignalGenForm::ReadOperatorLine(TFuncSignalRecord& L) {
  L.Kind = fkOperator;
  L.Operator = static_cast<uint8_t>(FOpBox->currentIndex());
  ReadParameters(L, 2);
}

// Fills the record from the controls, the reverse of SignalBoxKalUpdateEdits. The record's own
// Kind decides which controls are read, so a signal line never turns into an operator line here.
void TSignalGenForm::SignalBoxKalLineDefinition(int LineIndex, QTreeWidgetItem* Item) {
  if (!FGenerator || LineIndex >= LineCount()) return;
  TFuncSignalRecord& l = *Line(LineIndex);
  if (l.Kind == fkOperator)
    ReadOperatorLine(l);
  else
    ReadSignalLine(l);
  // Active has no control among the fields; the row's check mark is its only source.
  l.Active = Item->checkState(0) == Qt::Checked;
}

void TSignalGenForm::SignalBoxKalUpdateEdits(int LineIndex, QTreeWidgetItem* Item) {
  if (!FGenerator || LineIndex >= LineCount()) return;
  const TFuncSignalRecord& l = *Line(LineIndex);
  bool saved;
  // Setting the boxes and fields sends change signals. If those reached Edit0xExit, controls only
  // partly filled from this line would be stored over a record.
  FSignalBox->DisableEvents(saved);
  if (l.Kind == fkOperator) {
    FSignalTypeBox->setEnabled(false);
    FOpBox->setEnabled(true);
    FOpBox->setCurrentIndex(l.Operator);
    // Must follow setCurrentIndex, because the layout is chosen from the box.
    ShowOperatorLayout();
    FCplxCheckBox->setVisible(false);
    FContinuousBox->setVisible(false);
  } else {
    FSignalTypeBox->setCurrentIndex(l.Function);
    ShowSignalLayout();
    FSignalTypeBox->setEnabled(true);
    FOpBox->setEnabled(false);
    FCplxCheckBox->setChecked(l.Complex != 0);
    FContinuousBox->setChecked(l.Continuous != 0);
  }
  // Hidden fields are filled as well. ReadSignalLine goes through all seven, and a field left
  // alone would still hold a value of the line shown before.
  for (int k = 0; k < 7; ++k) FEdits[k]->SetPosition(static_cast<TSample>(l.P[k]));
  FSignalBox->RestoreEvents(saved);
  SetRowTexts(LineIndex, Item);
}

void TSignalGenForm::SetRowTexts(int LineIndex, QTreeWidgetItem* Item) {
  const TFuncSignalRecord& l = *Line(LineIndex);
  FSignalBox->SetLineTexts(
      Item, l.Active != 0,
      {l.Kind == fkOperator ? GeneratorOperatorName(l.Operator) : GeneratorFunctionName(l.Function)});
  Item->setTextAlignment(1, Qt::AlignCenter);
}

// Order matters: the record is filled, then the layout follows the chosen type, and LoadLine comes
// last. If LoadLine throws, the record already holds the new values and the fields already match
// them.
void TSignalGenForm::StoreSelectedLine() {
  const int sel = FSignalBox->SelectedIndex();
  if (!FGenerator || sel < 0 || sel >= LineCount()) return;
  TFuncSignalRecord& l = *Line(sel);
  if (l.Kind == fkOperator) {
    ReadOperatorLine(l);
    ShowOperatorLayout();
  } else {
    ReadSignalLine(l);
    ShowSignalLayout();
  }
  FGenerator->LoadLine(sel);
}

void TSignalGenForm::Edit0xExit() {
  if (!FGenerator || FLoading || !FSignalBox->EventsEnabled()) return;
  const int sel = FSignalBox->SelectedIndex();
  if (sel < 0 || sel >= LineCount()) return;
  // The row names the stored line also when the generator refuses it (an input it lacks).
  struct TRowTexts {
    TSignalGenForm* Form;
    int Row;
    // As a destructor this runs on a normal return, after any live update, and also when
    // StoreSelectedLine throws, in which case LiveUpdate is skipped. The row is looked up only
    // now, not kept as a pointer across the update. Nothing in here may throw, as that would end
    // the program.
    ~TRowTexts() { Form->SetRowTexts(Row, Form->FSignalBox->topLevelItem(Row)); }
  } texts{this, sel};
  StoreSelectedLine();
  if (FLive1->isChecked()) LiveUpdate();
}

// With Live off, typing stores nothing until the field is left or Enter is pressed; with Live on,
// each reported change is stored and followed by an update.
void TSignalGenForm::Edit0xChange() {
  if (FLive1->isChecked()) Edit0xExit();
}

void TSignalGenForm::LiveUpdate() {
  if (!FGenerator || FLoading || !FLive1->isChecked() || !FSignalBox->EventsEnabled()) return;
  // The handler is told before the generator updates; FormClosed keeps the same order.
  if (FOnParameterUpdate) FOnParameterUpdate(FGenerator);
  FGenerator->DoParameterUpdate();
}

// For changes to the set of lines, not to one line's values. The flag is cleared even with Live
// off; only the update depends on Live.
void TSignalGenForm::LinesChanged() {
  if (!FGenerator) return;
  FGenerator->SetLinesLoaded(false);
  LiveUpdate();
}

void TSignalGenForm::AddSignalButtonClick(bool Operator) {
  if (!FGenerator) return;
  if (FTemplateCombo->count() == 0) throw Exception("Define template name first.");
  TFuncSignalRecord l;
  l.Kind = Operator ? fkOperator : fkFunction;
  if (Operator)
    l.Function = NoSignalType;
  else
    l.Operator = NoOperatorType;
  // The record goes in before the row. With three lines present the new one has index 3, and a
  // callback for that row passes the LineCount test only once the count is 4.
  FGenerator->Sounds()->GetTemplate()->AddLine(l);
  FSignalBox->AddLine();
  LinesChanged();
}

void TSignalGenForm::ResyncButtonClick() {
  // Like the other line commands, nothing without a selected line.
  const int sel = FSignalBox->SelectedIndex();
  if (FGenerator && sel >= 0) FGenerator->Resync(sel);
}

// ---------------------------------------------------------------------------------------------
// Closing

void TSignalGenForm::RestoreBackup() {
  // Overwrites the generator with its state at binding, dropping line edits and loaded settings
  // alike. The display is not refreshed here.
  if (FGenerator) FGenerator->Assign(FBackup.get());
}

void TSignalGenForm::FormClosed() {
  // FGenerator is cleared further down, so a second call ends here.
  if (!FGenerator) return;
  if (!Cancelled()) {
    // A line the generator refuses is reported; the form still hands the generator back.
    RunGuarded([this] {
      // Stores a field that was still being edited. If this throws, LoadTemplate is skipped, but
      // the guard lets the steps below run. After a cancel nothing is stored, as that would bring
      // the dropped edits back.
      StoreSelectedLine();
      FSignalBox->LoadTemplate();
    });
  }
  TSignalGenerator* g = FGenerator;
  FGenerator = nullptr;  // focus leaving a field as the window goes stores nothing more
  g->SetEditorOpen(false);
  // Unlike LiveUpdate, this notice and the update run whatever Live says, and after a cancel too.
  if (FOnParameterUpdate) FOnParameterUpdate(g);
  g->DoParameterUpdate();
  // Removed only after the update, which may still call it; UpdateMessage then finds no generator
  // and does nothing. Later updates no longer reach this form.
  g->OnDisplayUpdate = nullptr;
  g->Sounds()->RefreshTemplate();
}

}  // namespace kalvo
