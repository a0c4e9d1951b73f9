// The signal generator form: the parameter captions follow the line's type (a table of types and
// captions), each control writes the selected line at its commit point (a table of control,
// action, field and commit point), lines are added and deleted, the live generator produces the
// sine NumPy computes, a formula that does not evaluate reports its error, and loading writes
// nothing while Cancel restores the generator byte for byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "platform/qt/FileDialogs.h"
#include "platform/rtl/Classes.h"
#include "signal/processing/Generator.h"
#include "tests/signal/utils/FilterTestUtil.h"
#include "tests/support/ReferenceCases.h"
#include "tests/visual/FormsFixture.h"
#include "visual/dialogs/KalDialog.h"
#include "visual/dialogs/SignalDialogs.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/EditorForms.h"
#include "visual/forms/SignalGen.h"
#include "visual/grids/KalGridView.h"

namespace kalvo {
namespace {

// The bytes the object writes when it is saved, so that two states can be compared as a whole
// without listing fields. The size is passed to the string explicitly, because the binary image
// may contain zero bytes.
std::string StreamOf(TAnalysis& A) {
  TMemoryStream s;
  A.SaveToStream(s);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// Builds an active, continuous source line. Kind stays at the record's default, and so do
// parameters beyond the list. The copy has no bound of its own, so the list must not be longer
// than P.
TFuncSignalRecord Signal(uint8_t Type, std::initializer_list<double> P) {
  TFuncSignalRecord r;
  r.Active = 1;
  r.Function = Type;
  r.Operator = 14;
  r.Continuous = 1;
  std::copy(P.begin(), P.end(), r.P.begin());
  return r;
}
// The counterpart for operator lines: here Operator carries the type and Function holds a fixed
// 17, the same value the form is expected to store for a line added with "AddOpButton".
TFuncSignalRecord Operator(uint8_t Type, double P0 = 0, double P1 = 0) {
  TFuncSignalRecord r;
  r.Active = 1;
  r.Kind = fkOperator;
  r.Function = 17;
  r.Operator = Type;
  r.P[0] = P0;
  r.P[1] = P1;
  return r;
}

class SignalGenFormTest : public test::FormsTest {
public:
  SignalGenFormTest() : Form(new TSignalGenForm) {
    Gen.SetName("Gen");
    // 24 samples hold three whole periods of a sine at an eighth of the rate, so consecutive
    // blocks start at the same phase.
    Gen.SetLength(24);
    Gen.Sounds()->NewTemplate("Mix");
    for (const auto& l : {Signal(gfSine, {16, 0, 1}), Signal(gfConstant, {0.5}), Operator(goAdd)})
      Gen.Sounds()->GetTemplate()->AddLine(l);
    Gen.SetEditorOpen(true);
    // Attached after the lines are built, so building them is not counted. Loading comes later and
    // must leave the count at 0, which tests rely on when they compare Updates with exact numbers.
    Gen.OnParameterUpdate = [this](TObject*) { ++Updates; };
    Form->LoadGenerator(&Gen, true);
    Form->show();
  }
  ~SignalGenFormTest() override {
    // A form that was already destroyed leaves the QPointer null and is not deleted twice. Closing
    // comes first and Gen is still alive here, because members are destroyed only after this body.
    if (Form) {
      Form->close();
      delete Form.data();
    }
  }
  template <class W> W* Control(const char* Name) { return test::FindControl<W>(Form, Name); }
  void Pick(const char* Combo, int Index) { test::PickItem(Form, Combo, Index); }
  void Type(const char* Edit, const char* Text) { test::TypeInto(Form, Edit, Text); }
  void Enter(const char* Name) { test::PressEnter(Form, Name); }
  void Leave(const char* Name) { test::LeaveControl(Form, Name); }
  // Row and line index are the same number. A row that does not exist gives a null item, which
  // clears the current item instead of failing.
  void Select(int Row) { Form->SignalBox()->setCurrentItem(Form->SignalBox()->topLevelItem(Row)); }
  // The line as the current template stores it, not the generator's running copy. The reference
  // points into the template, so it is good only while that line exists.
  TFuncSignalRecord& Stored(int Index) { return *Gen.Sounds()->GetTemplate()->Lines(Index); }
  // Column 1 holds the name of the function or operator; column 0 carries the check box that
  // switches the line on and off.
  std::string RowText(int Row) { return Form->SignalBox()->topLevelItem(Row)->text(1).toStdString(); }
  /// Captions of the parameters shown, in order.
  std::vector<std::string> ShownCaptions() {
    std::vector<std::string> r;
    // Seven label and edit pairs, 0 to 6, enough for the chirp, which uses them all. A hidden pair
    // must also have an empty label, so a caption left over from the previous type is caught.
    for (int k = 0; k < 7; ++k) {
      const std::string n = std::to_string(k);
      // isHidden reports the widget's own flag, so the answer does not depend on whether its
      // parents are on the screen.
      const bool shown = !Control<QWidget>(("Edit" + n + "x").c_str())->isHidden();
      const std::string caption = Control<QLabel>(("Label" + n + "x").c_str())->text().toStdString();
      if (shown) r.push_back(caption);
      else EXPECT_EQ(caption, "") << "hidden parameter " << k << " keeps a caption";
    }
    return r;
  }

  TSignalGenerator Gen{nullptr};
  QPointer<TSignalGenForm> Form;
  int Updates = 0;
};

using TCaptions = std::vector<std::string>;

// Takes one line through the types in table order, then checks an operator line. The order matters
// for the input type at the end: it expects "Cplx" visible only because the constant before it
// left it so.
TEST_F(SignalGenFormTest, ParameterCaptionsFollowTheSignalType) {
  const struct {
    // Used both as the index picked in the combo box and as the value expected in the record, so
    // the items must stand in the order of the type numbers.
    int Type;
    TCaptions Captions;
    bool Cplx;
  } table[] = {
      {gfSine, {"Freq:", "Phase:", "Amplt:"}, true},
      {gfUnitImpulse, {}, false},
      {gfImpulse, {"High:", "Low:", "Raise:", "Fall:", "Amplt:"}, false},
      {gfTriangle, {"Freq:", "Phase:", "Amplt:", "Asym:"}, true},
      {gfSquare, {"Freq:", "Phase:", "Amplt:", "DC:"}, false},
      {gfRandGauss, {"Mean:", "StdDev:"}, true},
      {gfRandUniform, {"Low:", "Hi:"}, true},
      {gfChirp, {"Freq:", "Phase:", "Amplt:", "DC:", "Freq2:", "Amplt2:", "Duty:"}, false},
      {gfConstant, {"Re:", "Im:"}, true},
      {gfInput0 + 3, {}, true},  // an input leaves "Cplx" as it was
  };
  Select(0);
  for (const auto& t : table) {
    Pick("SignalTypeBox", t.Type);
    EXPECT_EQ(ShownCaptions(), t.Captions) << t.Type;
    EXPECT_EQ(!Control<QWidget>("CplxCheckBox")->isHidden(), t.Cplx) << t.Type;
    EXPECT_FALSE(Control<QWidget>("ContinuousBox")->isHidden()) << t.Type;
    // The type is stored at once and the row reads its name.
    EXPECT_EQ(Stored(0).Function, t.Type);
    EXPECT_EQ(RowText(0), GeneratorFunctionName(t.Type));
  }
  // The generator has no input 3: its own error reaches the user.
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "i > Inputs.Count-1");
  // An operator line: type box off, operator box on, no flags; "Limit" has two parameters.
  Select(2);
  EXPECT_FALSE(Control<QWidget>("SignalTypeBox")->isEnabled());
  EXPECT_TRUE(Control<QWidget>("OpBox")->isEnabled());
  EXPECT_TRUE(Control<QWidget>("CplxCheckBox")->isHidden());
  EXPECT_TRUE(Control<QWidget>("ContinuousBox")->isHidden());
  // The addition takes its operands from other lines and has no parameters of its own.
  EXPECT_EQ(ShownCaptions(), TCaptions{});
  Pick("OpBox", goLimit);
  // Unlike the signal type, a picked operator is stored only on Enter, so the captions and the row
  // text are checked after it.
  Enter("OpBox");
  EXPECT_EQ(ShownCaptions(), (TCaptions{"Upper:", "Lower:"}));
  EXPECT_EQ(RowText(2), "Limit");
  // And back to a signal line.
  Select(1);
  EXPECT_TRUE(Control<QWidget>("SignalTypeBox")->isEnabled());
  EXPECT_FALSE(Control<QWidget>("OpBox")->isEnabled());
  EXPECT_EQ(ShownCaptions(), (TCaptions{"Re:", "Im:"}));
}

// A control, what is done to it, the field it writes and when the write happens.
struct TCommitCase {
  const char* Control;
  int Row;
  std::function<void(SignalGenFormTest&)> Act;
  const char* CommitBy;  // "change": at once; "exit", "enter": on leaving the field or on Enter
  // Must be false for the line as it stands before the action, unless the control commits at once.
  // Otherwise the check before the commit point would fail or prove nothing.
  std::function<bool(const TFuncSignalRecord&)> Holds;
};

TEST_F(SignalGenFormTest, EachControlWritesTheSelectedLineAtItsCommitPoint) {
  // The actions are generic lambdas, so t has a dependent type and calls to Control with a
  // template argument need the "template" keyword. The last case picks the limit first, because an
  // addition shows no parameter edits.
  const TCommitCase table[] = {
      {"Edit0x", 0, [](auto& t) { t.Type("Edit0x", "32"); }, "exit", [](auto& l) { return l.P[0] == 32; }},
      {"Edit2x", 0, [](auto& t) { t.Type("Edit2x", "0.25"); }, "enter", [](auto& l) { return l.P[2] == 0.25; }},
      {"CplxCheckBox", 0, [](auto& t) { t.template Control<QCheckBox>("CplxCheckBox")->click(); }, "exit",
       [](auto& l) { return l.Complex == 1; }},
      {"ContinuousBox", 0, [](auto& t) { t.template Control<QCheckBox>("ContinuousBox")->click(); }, "change",
       [](auto& l) { return l.Continuous == 0; }},
      {"SignalTypeBox", 1, [](auto& t) { t.Pick("SignalTypeBox", gfRandUniform); }, "change",
       [](auto& l) { return l.Function == gfRandUniform; }},
      {"OpBox", 2, [](auto& t) { t.Pick("OpBox", goMul); }, "enter", [](auto& l) { return l.Operator == goMul; }},
      {"Edit1x", 2, [](auto& t) { t.Pick("OpBox", goLimit), t.Type("Edit1x", "-2"); }, "exit",
       [](auto& l) { return l.P[1] == -2; }},
  };
  for (const auto& c : table) {
    Select(c.Row);
    c.Act(*this);
    const std::string commit = c.CommitBy;
    // One comparison covers both directions. With "32" typed into "Edit0x" the stored value is
    // still 16, so Holds is false and must be false; for a "change" control it must already be
    // true.
    EXPECT_EQ(c.Holds(Stored(c.Row)), commit == "change") << c.Control << " before its commit point";
    if (commit == "exit") Leave(c.Control);
    if (commit == "enter") Enter(c.Control);
    EXPECT_TRUE(c.Holds(Stored(c.Row))) << c.Control;
    // Stored lines reach the generator's running state.
    EXPECT_TRUE(c.Holds(Gen.Line(c.Row))) << c.Control;
  }
  EXPECT_EQ(Updates, 0) << "nothing recomputes with Live off";
  // With Live on every keystroke stores the line and updates the generator.
  Form->SetLive(true);
  Select(0);
  Type("Edit0x", "8");
  // No Enter and no change of focus comes before this check: the keystroke alone has to reach the
  // template and the running copy.
  EXPECT_EQ(Stored(0).P[0], 8);
  EXPECT_EQ(Gen.Line(0).P[0], 8);
  EXPECT_GT(Updates, 0);
}

// Parameters are read from the edits in order, up to the first text that is not a number. 5 and 45
// are stored, "abc" stops the reading, P[2] keeps its 1, and the 7 behind it is ignored although
// it is valid. No message appears.
TEST_F(SignalGenFormTest, ATextThatIsNotANumberEndsTheReading) {
  Select(0);
  // setText fills the edits without simulated typing, and it also works on "Edit3x", which a sine
  // does not show.
  Control<QLineEdit>("Edit0x")->setText("5");
  Control<QLineEdit>("Edit1x")->setText("45");
  Control<QLineEdit>("Edit2x")->setText("abc");
  Control<QLineEdit>("Edit3x")->setText("7");
  // One Enter commits the whole set of parameters, not just the edit that received it: P[1]
  // changes as well.
  Enter("Edit0x");
  EXPECT_EQ(Stored(0).P[0], 5);
  EXPECT_EQ(Stored(0).P[1], 45);
  EXPECT_EQ(Stored(0).P[2], 1);
  EXPECT_EQ(Stored(0).P[3], 0);
  EXPECT_TRUE(Messages.Requests.empty());
}

TEST_F(SignalGenFormTest, AddingAndDeletingLines) {
  Select(1);  // the constant 0.5 in the edits
  QTest::mouseClick(Control<QPushButton>("AddOpButton"), Qt::LeftButton);
  // A fatal check, because Stored(3) below dereferences the fourth line.
  ASSERT_EQ(Gen.Sounds()->GetTemplate()->Count(), 4);
  const TFuncSignalRecord& op = Stored(3);
  EXPECT_EQ(op.Kind, fkOperator);
  EXPECT_EQ(op.Function, 17);
  EXPECT_EQ(op.Operator, goAdd);
  // A new line takes its parameters from the edits, which still show the constant that was
  // selected.
  EXPECT_EQ(op.P[0], 0.5);
  EXPECT_EQ(op.Active, 1);
  EXPECT_EQ(RowText(3), "+");
  EXPECT_EQ(Form->SignalBox()->SelectedIndex(), 3);
  QTest::mouseClick(Control<QPushButton>("AddSignalButton"), Qt::LeftButton);
  ASSERT_EQ(Gen.Sounds()->GetTemplate()->Count(), 5);
  EXPECT_EQ(Stored(4).Kind, fkFunction);
  EXPECT_EQ(Stored(4).Operator, 14);
  // The count goes from 5 to 4 to 3. Only the number of lines is checked, not which ones remain.
  QTest::mouseClick(Control<QPushButton>("DeleteSignalButton"), Qt::LeftButton);
  QTest::mouseClick(Control<QPushButton>("DeleteSignalButton"), Qt::LeftButton);
  EXPECT_EQ(Gen.Sounds()->GetTemplate()->Count(), 3);
  // The generator takes the changed lines at its next block.
  EXPECT_FALSE(Gen.LinesLoaded());
  // Without a template the line is refused in the system's words.
  Gen.Sounds()->ClearTemplates();
  Form->LoadGenerator(&Gen, false);
  QTest::mouseClick(Control<QPushButton>("AddSignalButton"), Qt::LeftButton);
  ASSERT_FALSE(Messages.Requests.empty());
  EXPECT_EQ(Messages.Requests.back().Text, "Define template name first.");
  // With all templates cleared GetTemplate still returns an object, whose line count stays 0 after
  // the refusal.
  EXPECT_EQ(Gen.Sounds()->GetTemplate()->Count(), 0);
}

// Follows an edit from the form to computed samples: the first block contains the constant, the
// next must be the plain sine. The second half switches the operator off to provoke an evaluation
// error.
TEST_F(SignalGenFormTest, LiveEditsReachTheNextBlock) {
  const auto ref = testing::LoadReferenceCases<testing::TField>("generator.txt");
  const std::vector<double>& sine = ref.at("sine").at("y").Values;  // a unit sine at an eighth of the rate
  std::vector<TObject*> senders;
  Form->SetOnParameterUpdate([&](TObject* Sender) { senders.push_back(Sender); });
  Form->SetLive(true);
  Gen.Update();
  EXPECT_NEAR(Gen.Data()->Values()[0], 0.5, 1e-6);  // sin(0) + 0.5
  Select(1);
  Type("Edit0x", "0");  // the constant now adds nothing
  // The new block can be compared with the reference from index 0 whether or not the sine runs on,
  // since the first block ended after three full periods.
  Gen.Update();
  ASSERT_EQ(Gen.Data()->Length(), 24);
  for (int i = 0; i < 24; ++i) EXPECT_NEAR(Gen.Data()->Values()[i], sine[i], 1e-5) << i;
  EXPECT_EQ(Control<QLabel>("MessageLabel")->text(), "");
  EXPECT_FALSE(senders.empty());
  // The form passes on the generator as the sender, not itself or the edit that was typed into.
  for (TObject* s : senders) EXPECT_EQ(s, &Gen);
  // The handler refers to the local vector, while the form lives until the fixture is destroyed,
  // so it is detached before the test ends.
  Form->SetOnParameterUpdate(nullptr);

  // A formula that does not evaluate: two sources with no operator to join them.
  Form->SignalBox()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(Stored(2).Active, 0);
  Gen.Update();
  EXPECT_EQ(Control<QLabel>("MessageLabel")->text(), "Invalid expression: Missing operator!");
}

TEST_F(SignalGenFormTest, ResyncRestartsTheSelectedLineOrAll) {
  std::vector<int> resynced;
  Gen.OnResync = [&](TObject*, int Line) { resynced.push_back(Line); };
  // Clearing the selection leaves the current item in place in Qt, so both have to be reset to
  // reach the state with no line chosen.
  Form->SignalBox()->clearSelection();
  Form->SignalBox()->setCurrentItem(nullptr);
  QTest::mouseClick(Control<QPushButton>("ResyncButton"), Qt::LeftButton);
  EXPECT_EQ(resynced, std::vector<int>{}) << "no line selected, nothing restarts";
  Select(1);
  QTest::mouseClick(Control<QPushButton>("ResyncButton"), Qt::LeftButton);
  EXPECT_EQ(resynced, std::vector<int>{1});
  QTest::mouseClick(Control<QPushButton>("ResyncAllButton"), Qt::LeftButton);
  // The list still holds the 1 from the single restart; restarting all adds one call per line, 0,
  // 1, 2, in line order.
  EXPECT_EQ(resynced, (std::vector<int>{1, 0, 1, 2}));
}

TEST_F(SignalGenFormTest, LoadingWritesNothingAndCancelRestoresTheGenerator) {
  TSignalGenerator other(nullptr);
  other.Sounds()->NewTemplate("First");
  // 1/3 has no exact binary or short decimal form, so a load that wrote the displayed text back
  // into the line would change the bytes.
  other.Sounds()->GetTemplate()->AddLine(Signal(gfSine, {1.0 / 3, 10, 0.7}));
  TFuncSignalRecord off = Signal(gfRandGauss, {0.1, 2});
  off.Active = 0;  // a line switched off stays off
  other.Sounds()->GetTemplate()->AddLine(off);
  other.Sounds()->GetTemplate()->AddLine(Operator(goLimit, 0.3, -0.3));
  other.Sounds()->AddTemplate("Second");
  // The prepared lines are in the first template, so it is made current before the reference image
  // is taken.
  other.Sounds()->SetTemplateIndex(0);
  const std::string before = StreamOf(other);
  Form->LoadGenerator(&other, true);
  EXPECT_TRUE(StreamOf(other) == before);
  EXPECT_EQ(Control<QComboBox>("TemplateCombo")->count(), 2);
  EXPECT_EQ(RowText(1), "RandGauss");
  EXPECT_EQ(RowText(2), "Limit");
  EXPECT_EQ(Form->SignalBox()->topLevelItem(1)->checkState(0), Qt::Unchecked);

  Select(0);
  Type("Edit1x", "90");
  Leave("Edit1x");
  QTest::mouseClick(Control<QPushButton>("DeleteSignalButton"), Qt::LeftButton);
  // Shows that the edit and the deletion really changed the generator; without this the equality
  // after Cancel could hold with nothing restored.
  EXPECT_FALSE(StreamOf(other) == before);
  // The flag and the counter are set only now, so the single update expected below comes from
  // Cancel alone and not from loading or editing.
  other.SetEditorOpen(true);
  int updates = 0;
  other.OnParameterUpdate = [&](TObject*) { ++updates; };
  QTest::mouseClick(Form->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(Form->ModalResult(), mrCancel);
  EXPECT_TRUE(StreamOf(other) == before);
  EXPECT_FALSE(other.EditorOpen());
  EXPECT_EQ(updates, 1);
  // The local generator is destroyed before the fixture's form, so closing has to remove the
  // display hook that connects them.
  EXPECT_FALSE(other.OnDisplayUpdate);
}

TEST_F(SignalGenFormTest, OkStoresTheSelectedLine) {
  Select(0);
  // The edit gets neither Enter nor a change of focus from the test, so the OK button itself has
  // to store the pending text.
  Type("Edit2x", "3");
  QTest::mouseClick(Form->OKButton(), Qt::LeftButton);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Stored(0).P[2], 3);
  EXPECT_FALSE(Gen.EditorOpen());
}

TEST_F(SignalGenFormTest, MenuOptionsAndSettingsFiles) {
  QStringList captions;
  for (QAction* a : Form->WindowEditMenu()->actions()) captions << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(captions.join("|").toStdString(), "Live|Continuous|-|Stay on top|Dock|-|Save settings...|Load settings...");
  EXPECT_FALSE(Form->MenuItem("Dock")->isChecked());
  Form->MenuItem("Continuous")->trigger();
  EXPECT_FALSE(Gen.Continuous());
  QTest::mouseClick(Form->UpdateButton(), Qt::LeftButton);
  // Exactly one: switching "Continuous" off raised no update, and one click on the button raises a
  // single one.
  EXPECT_EQ(Updates, 1);

  const std::string file = (Settings.Path / "generator.cfg").string();
  // The replaced handler answers both the save and the load with the same path. It is global and
  // refers to a local string, so the old one is put back at the end.
  TFileDialogHandler old =
      SetFileDialogHandler([&](const TFileDialogRequest&) { return TFileDialogAnswer{true, file, 1}; });
  Form->MenuItem("Save settings...")->trigger();
  Gen.Sounds()->AddTemplate("Extra");
  // The question is asked while the load runs, so the answer has to be in place before the menu
  // item is triggered.
  Messages.Answer = mrYes;
  Form->MenuItem("Load settings...")->trigger();
  EXPECT_EQ(Messages.Requests.back().Text, "Append existing signal templates?");
  // One template was saved and two are present, so appending gives 3. "Extra" at index 2 shows
  // that the existing templates are placed after the loaded ones.
  ASSERT_EQ(Gen.Sounds()->Templates()->Count(), 3);
  EXPECT_EQ(Gen.Sounds()->Templates()->Strings(2), "Extra");
  EXPECT_EQ(Control<QComboBox>("TemplateCombo")->count(), 3);
  SetFileDialogHandler(old);
}

TEST_F(SignalGenFormTest, OpenedByItsDialogOnAListEntryWhichIsTheSenderOfLiveChanges) {
  RegisterEditorForms();
  TSignalGeneratorList list(nullptr);
  list.SetCount(2);
  TSignalGenerator& g = *list.GetItems(1);
  g.Sounds()->NewTemplate("One");
  g.Sounds()->GetTemplate()->AddLine(Signal(gfSquare, {2, 0, 1, 0}));
  TSignalGeneratorDialog d(nullptr);
  d.SetSourceList(&list);
  d.SetSourceListIndex(1);
  d.SetShowLive(true);
  std::vector<TObject*> senders;
  d.OnParameterUpdate = [&](TObject* Sender) { senders.push_back(Sender); };
  bool shown = false;
  // Execute does not return until the form closes, so the checks run from this callback while it
  // is open. A failed ASSERT leaves only the callback; shown proves afterwards that it ran.
  test::TModalFormAnswer answer([&](QWidget& W) {
    auto* form = dynamic_cast<TSignalGenForm*>(&W);
    ASSERT_NE(form, nullptr);
    shown = true;
    EXPECT_EQ(form->windowTitle(), "Signal Generator/Mixer/Modulator");
    EXPECT_EQ(form->findChild<QComboBox*>("SignalTypeBox")->currentText(), "Square");
    // Drops whatever opening the form reported, so only the keystroke below is judged.
    senders.clear();
    auto* amplitude = form->findChild<QLineEdit*>("Edit2x");
    // Selecting the text first makes the key replace the amplitude 1; otherwise the digit would
    // join it instead of giving 3.
    amplitude->selectAll();
    QTest::keyClicks(amplitude, "3");
    EXPECT_EQ(g.Sounds()->GetTemplate()->Lines(0)->P[2], 3);
    ASSERT_FALSE(senders.empty());
    for (TObject* s : senders) EXPECT_EQ(s, &g);
    form->close();
  });
  EXPECT_EQ(d.Execute(), mrOk);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(g.EditorOpen());
  // No event loop runs here, so the form's deferred deletion has to be delivered by hand before
  // the dialog's pointer can be seen to be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(d.Form(), nullptr);
}

}  // namespace
}  // namespace kalvo
