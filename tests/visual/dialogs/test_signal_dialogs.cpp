// The signal component dialogs: the component named directly or as a list entry (with the
// index clamped against the list), the links that forget a destroyed source or list, the relay
// of parameter changes with the edited component as Sender, the spectrum forms' hidden pages,
// forms of other engineers' components found by class name, and a live graph.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "platform/qt/FormFactory.h"
#include "platform/rtl/Classes.h"
#include "signal/processing/Generator.h"
#include "tests/visual/FormsFixture.h"
#include "visual/dialogs/SignalDialogs.h"
#include "visual/forms/EditorForms.h"
#include "visual/forms/FrequencyForms.h"

namespace kalvo {
namespace {

// Registers the editor forms ahead of each test, so that the dialogs find them by class name.
class SignalDialogTest : public test::FormsTest {
protected:
  SignalDialogTest() { RegisterEditorForms(); }
  // A closed form is deleted by a posted event; this delivers it at once, so that d.Form() can be
  // checked for null right after closing.
  static void DeleteClosedForms() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// Runs one dialog per case, then checks an index set before its list and a list without entries.
TEST_F(SignalDialogTest, SourceListIndexIsClampedAgainstTheList) {
  TSpectrumAnalyzerList list(nullptr);
  TSpectrumAnalyzerList empty(nullptr);
  list.SetCount(3);
  // List and Value go into the dialog in that order; Stored is the index it should then report.
  struct TCase {
    TAnalysisList* List;
    int Value;
    int Stored;
  };
  // The list has 3 entries, so 5 becomes 2 and -4 becomes 0. An empty list has count - 1 = -1 as
  // its upper bound and that bound wins, giving -1. Without a list the index is 0.
  const TCase cases[] = {{&list, 5, 2}, {&list, 1, 1}, {&list, -4, 0}, {&empty, 5, -1}, {nullptr, 2, 0}};
  for (const auto& c : cases) {
    TSpectrumAnalyzerDialog d(nullptr);
    d.SetSourceList(c.List);
    d.SetSourceListIndex(c.Value);
    EXPECT_EQ(d.SourceListIndex(), c.Stored) << c.Value;
    // Asks the filled list only for a valid index; the empty list has its own expected result on
    // the next line.
    const TKalComponent* active = c.Stored >= 0 && c.List ? list.GetItems(c.Stored) : nullptr;
    // Without a list there is no active source to compare, so that case checks the index alone.
    if (c.List) EXPECT_EQ(d.GetActiveSource(), c.List == &empty ? nullptr : active) << c.Value;
  }
  // Set before the list, the index is 0 whatever was asked.
  TSpectrumAnalyzerDialog d(nullptr);
  // With no list there is nothing to clamp against, so the 2 is dropped and not remembered for the
  // list that follows.
  d.SetSourceListIndex(2);
  d.SetSourceList(&list);
  EXPECT_EQ(d.GetActiveSource(), list.GetItems(0));
  // No active source: the dialog refuses.
  d.SetSourceList(&empty);
  EXPECT_THROW(d.Execute(), EKalvoException);
}

TEST_F(SignalDialogTest, SourceAndSourceListExcludeEachOtherAndForgetWhatIsDestroyed) {
  TSpectrumAnalyzer analyzer(nullptr);
  TSpectrumAnalyzerDialog d(nullptr);
  // Held by pointer so that it can be destroyed while the dialog still refers to it.
  auto list = std::make_unique<TSpectrumAnalyzerList>(nullptr);
  list->SetCount(2);
  d.SetSource(&analyzer);
  // Setting either link clears the other, in both directions, so the dialog has one place to look
  // for its component.
  d.SetSourceList(list.get());
  EXPECT_EQ(d.Source(), nullptr);
  EXPECT_EQ(d.SourceList(), list.get());
  d.SetSource(&analyzer);
  EXPECT_EQ(d.Source(), &analyzer);
  EXPECT_EQ(d.SourceList(), nullptr);
  d.SetSourceList(list.get());
  list.reset();
  EXPECT_EQ(d.SourceList(), nullptr);
  // Losing the list does not bring back the analyzer that was set before it.
  EXPECT_EQ(d.Source(), nullptr);
  {
    // The block destroys this analyzer while it is the dialog's source; the link must then read as
    // null.
    TSpectrumAnalyzer gone(nullptr);
    d.SetSource(&gone);
  }
  EXPECT_EQ(d.Source(), nullptr);
}

// Writes a dialog to a stream, looks for property names in the bytes and reads the stream into a
// second dialog.
TEST_F(SignalDialogTest, AStoredDialogNamesOneSourceAndItsPages) {
  // The list and the dialog share this owner, which also frees them.
  TComponent owner(nullptr);
  auto* list = new TSpectrumAnalyzerList(&owner);
  // The link from the dialog to the list is stored as this name, so the list needs one.
  list->SetName("Analyzers");
  auto* d = new TSpectrumAnalyzerDialog(&owner);
  d->SetName("SpectrumDialog");
  d->SetSourceList(list);
  d->TabsVisible()->SetPhase(false);
  TMemoryStream s;
  d->SaveToStream(s);
  const std::string text(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
  // The extra byte after the name keeps the search from matching SourceList, which starts with the
  // same letters.
  EXPECT_EQ(text.find("Source\x07"), std::string::npos);  // no Source beside the list
  EXPECT_NE(text.find("SourceList"), std::string::npos);
  EXPECT_NE(text.find("Analyzers"), std::string::npos);
  EXPECT_NE(text.find("TabsVisible.Phase"), std::string::npos);
  EXPECT_EQ(text.find("TabsVisible.Basic"), std::string::npos);  // at its default
  TSpectrumAnalyzerDialog back(nullptr);
  // Writing left the position at the end; reading has to start from the beginning.
  s.SetPosition(0);
  back.LoadFromStream(s);
  EXPECT_FALSE(back.TabsVisible()->Phase());
  // Averaging kept its default and comes back as true, while Phase comes back as the false that
  // was written.
  EXPECT_TRUE(back.TabsVisible()->Averaging());
}

TEST_F(SignalDialogTest, TheFormOpensOnTheListEntryAndRelaysItsChangesWithTheEntryAsSender) {
  TSpectrumAnalyzerList list(nullptr);
  list.SetCount(3);
  // Sets entry 2 apart from its neighbours, so the window box below shows that the form was bound
  // to the right entry.
  list.GetItems(2)->SetWindow(wtHamming);
  TSpectrumAnalyzerDialog d(nullptr);
  d.SetSourceList(&list);
  d.SetSourceListIndex(2);
  // With live editing on, the pick further down reaches the component while the form is still
  // open.
  d.SetShowLive(true);
  d.TabsVisible()->SetAveraging(false);
  d.TabsVisible()->SetPhase(false);
  std::vector<TObject*> senders;
  // Collects the Sender of each relayed change, giving both the number of calls and the component
  // they name.
  d.OnParameterUpdate = [&](TObject* Sender) { senders.push_back(Sender); };
  d.Show();
  // The cast fails, and the assertion with it, if another form class was opened.
  auto* f = dynamic_cast<TSpectrumAnaForm*>(d.Form());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Spectral analysis");
  EXPECT_EQ(f->EditedComponent(), list.GetItems(2));
  // The box lists the windows in the order of the enumeration, so its index can be compared with
  // the value itself.
  EXPECT_EQ(f->findChild<QComboBox*>("WindowBox")->currentIndex(), int(wtHamming));
  QTabWidget* pages = f->PageControl();
  QStringList shown;
  for (int i = 0; i < pages->count(); ++i)
    if (pages->isTabVisible(i)) shown << pages->tabText(i);
  // Averaging and Phase are missing and the remaining pages keep their order.
  EXPECT_EQ(shown.join("|").toStdString(), "Basic|Peaks|Bands|Measurement|Info|Report");
  EXPECT_EQ(pages->currentWidget()->objectName(), "BasicSheet");
  test::PickItem(f, "WindowBox", 1);
  EXPECT_EQ(list.GetItems(2)->Window(), wtHanning);
  // One pick gives one call, so opening and binding the form did not report a change of its own.
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], list.GetItems(2));
  f->close();
  EXPECT_EQ(senders.size(), 2u);  // once more when the form closes
  EXPECT_EQ(senders.back(), list.GetItems(2));
  DeleteClosedForms();
  EXPECT_EQ(d.Form(), nullptr);
}

TEST_F(SignalDialogTest, HiddenFirstPagesOpenTheFirstVisibleOne) {
  TCrossSpectrumAnalyzer cross(nullptr);
  TCrossSpectrumAnalyzerDialog d(nullptr);
  d.SetSource(&cross);
  // Runs the three setters through member pointers, hiding Basic, Averaging and Peaks before the
  // form is opened.
  for (auto set : {&TSpectrumAnalyzerDialogTabs::SetBasic, &TSpectrumAnalyzerDialogTabs::SetAveraging,
                   &TSpectrumAnalyzerDialogTabs::SetPeaks})
    (d.TabsVisible()->*set)(false);
  d.Show();
  auto* f = dynamic_cast<TCrossSpectrumAnaForm*>(d.Form());
  ASSERT_NE(f, nullptr);
  // Basic would normally be in front; with it and the next two hidden, Bands is the first page
  // left.
  EXPECT_EQ(f->PageControl()->currentWidget()->objectName(), "BandsSheet");
  f->close();
  DeleteClosedForms();
}

// A stand-in for a form another part of the program registers by class name.
class TStandInForm : public TKalEditorForm {
public:
  TStandInForm() : TKalEditorForm("Stand-in") { FinishForm(); }
  // Records what the dialog passes in and fires the update handler at once, so a test can see that
  // the dialog connects the relay before it binds the component.
  void BindComponent(TKalComponent* Component, bool Live) override {
    Bound = dynamic_cast<TAnalysis*>(Component);
    BoundLive = Live;
    if (OnParameterUpdate()) OnParameterUpdate()(Bound);
  }
  // The dialog uses the edited component as Sender, so this returns the one that was bound.
  TAnalysis* EditedComponent() const override { return Bound; }
  // Nothing is changed in this form, so there is nothing to put back; closing needs no work
  // either.
  void RestoreBackup() override {}
  void FormClosed() override {}
  TAnalysis* Bound = nullptr;
  bool BoundLive = false;
};

// The generator is reached through a list index and the filter through a direct source, so both
// ways of naming a component meet a form known only by its class name.
TEST_F(SignalDialogTest, GeneratorAndFilterDialogsPrepareWhateverFormIsRegisteredByName) {
  for (const char* name : {"TSignalGenForm", "TFIRDesignForm"}) {
    RegisterFormClass(name, [] { return new TStandInForm; });
    TSignalGeneratorList generators(nullptr);
    generators.SetCount(2);
    TSignalFilter filter(nullptr);
    std::unique_ptr<TCustomSignalDialog> d;
    // Set in both branches; it is the component the form should receive and the Sender the handler
    // should see.
    TAnalysis* edited;
    if (std::string(name) == "TSignalGenForm") {
      auto* g = new TSignalGeneratorDialog(nullptr);
      g->SetSourceList(&generators);
      g->SetSourceListIndex(1);
      edited = generators.GetItems(1);
      // From here the base type is enough; the source setters above needed the concrete dialog.
      // The pointer also takes over ownership.
      d.reset(g);
    } else {
      auto* g = new TSignalFilterDialog(nullptr);
      g->SetSource(&filter);
      edited = &filter;
      d.reset(g);
    }
    d->SetShowLive(true);
    d->SetStayOnTop(true);
    std::vector<TObject*> senders;
    d->OnParameterUpdate = [&](TObject* Sender) { senders.push_back(Sender); };
    d->Show();
    auto* f = dynamic_cast<TStandInForm*>(d->Form());
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f->Bound, edited) << name;
    EXPECT_TRUE(f->BoundLive) << name;
    EXPECT_TRUE(f->StayOnTopStyle()) << name;
    // Exactly one call, the one made while binding, with the component and not the form as Sender.
    EXPECT_EQ(senders, std::vector<TObject*>{edited}) << name;
    f->close();
    // The form is gone before its class name is removed and the next name is tried.
    DeleteClosedForms();
    UnRegisterFormClass(name);
  }
}

// Changes the window through the form while a timer drives the graph, and measures the effect in
// the analyzer's output.
TEST_F(SignalDialogTest, LiveEditingReachesTheNextBlockOfARunningGraph) {
  TSignalGenerator gen(nullptr);
  gen.SetSamplingFrequency(1024);
  // 1024 samples at a rate of 1024 give bins 1 apart, so a tone at 100.5 lies halfway between bins
  // 100 and 101.
  gen.SetLength(1024);
  TFuncSignalRecord sine;
  sine.Active = 1;
  sine.Kind = fkFunction;
  sine.Function = gfSine;
  sine.P = {100.5, 0, 1};  // between two bins: the window shows in the leakage
  gen.Sounds()->GetTemplate()->AddLine(sine);
  TSpectrumAnalyzer analyzer(nullptr);
  analyzer.SetInput(&gen);
  TSpectrumAnalyzerDialog d(nullptr);
  d.SetSource(&analyzer);
  d.SetShowLive(true);
  int updates = 0;
  d.OnParameterUpdate = [&](TObject*) { ++updates; };
  d.Show();
  auto* f = dynamic_cast<TSpectrumAnaForm*>(d.Form());
  ASSERT_NE(f, nullptr);
  // The graph runs block by block on a timer of the event loop.
  QTimer timer;
  int blocks = 0;
  // The generator goes first, so one timeout carries one new block through to the analyzer. Both
  // are captured by reference and outlive the timer.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    gen.Update();
    analyzer.Update();
    ++blocks;
  });
  timer.start(1);
  // Runs the event loop until the condition holds, so several blocks have been analysed before the
  // first reading.
  QTRY_VERIFY(blocks > 2);
  // Stops here if the result is shorter, because the readings below use index 300.
  ASSERT_EQ(analyzer.Length(), 512);
  // A copy, taken while the analyzer still has its first window; later blocks overwrite the array.
  const float rectangular = analyzer.Amplt()->Values()[300];
  test::PickItem(f, "WindowBox", int(wtBlackmanHarris));
  EXPECT_EQ(updates, 1);
  const int before = blocks;
  // Waits for further blocks after the change, so the next reading was computed with the new
  // window.
  QTRY_VERIFY(blocks > before + 2);  // the event loop kept running
  timer.stop();
  // Far from the tone the Blackman-Harris window leaks much less than the rectangular one.
  EXPECT_LT(analyzer.Amplt()->Values()[300], rectangular / 50);
  f->close();
  DeleteClosedForms();
}

}  // namespace
}  // namespace kalvo
