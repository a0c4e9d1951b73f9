// The editor dialog base: the form made by the class name the component gives, configured and
// shown once per component; configuration files saved and loaded through the file dialogs, and
// restoring every published property of each component class that has an editor form.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <fstream>
#include <iterator>

#include "platform/qt/FileDialogs.h"
#include "platform/qt/FormFactory.h"
#include "platform/rtl/SysUtils.h"
#include "signal/analysis/BifrequencyAnalyzer.h"
#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/Oscilan.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"
#include "signalio/SignalRead.h"
#include "signalio/sound/AudioSignal.h"
#include "tests/visual/FormsFixture.h"
#include "visual/dialogs/KalDialog.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

/// A component whose editor form is the test form.
class TEditedThing : public TAnalysis {
public:
  // No work of its own: analysis behaviour comes from TAnalysis, and the override below is all
  // that ties this component to an editor form.
  explicit TEditedThing(TComponent* AOwner) : TAnalysis(AOwner) {}
  std::string GetEditorFormClassName() const override { return "TTestEditorForm"; }
};

/// A dialog that records its PrepareForm calls.
class TRecordingDialog : public TKalDialog {
public:
  // Built without configuring anything; the tests set name, source and caption before opening it,
  // because the form is configured while it is being opened.
  explicit TRecordingDialog(TComponent* AOwner) : TKalDialog(AOwner) {}
  // Replaces the base step instead of extending it, so a test sees whether and with which Modal
  // value the dialog called it, and nothing else happens here.
  void PrepareForm(bool Modal) override { Prepared.push_back(Modal); }
  std::vector<bool> Prepared;
};

// Registers a small form under the class name TEditedThing returns and counts how many times the
// factory runs, which lets a test tell a reused form from a second one.
class KalDialogTest : public test::FormsTest {
protected:
  void SetUp() override {
    // The spelling is lower case on purpose of the lookup: TEditedThing asks for "TTestEditorForm"
    // and TearDown removes it under that name, so the tests also depend on class names being
    // matched without regard to case.
    RegisterFormClass("ttesteditorform", [this] {
      ++Created;
      auto* w = new QWidget;
      // Closing such a widget posts its deletion instead of deleting it on the spot, which is why
      // the tests call DeleteClosedForms before they expect the dialog to have lost its form.
      w->setAttribute(Qt::WA_DeleteOnClose);
      auto* e = new TKalFloatEdit(w);
      // The tests find the edit by this name, and the dialog's registry settings for it are kept
      // under the same name.
      e->SetName("GainEdit");
      return w;
    });
  }
  // The factory captures this fixture, so it has to go before the fixture does; otherwise a later
  // lookup would call into a destroyed object.
  void TearDown() override { UnRegisterFormClass("TTestEditorForm"); }
  // Delivers the posted deletions at once, without running the event loop.
  static void DeleteClosedForms() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  int Created = 0;
};

// Follows one form from Execute to its destruction. The checks run inside the answer callback,
// while Execute is still waiting for the form to be closed.
TEST_F(KalDialogTest, ExecuteOpensTheNamedFormOnceAndForgetsItWhenItGoes) {
  TEditedThing thing(nullptr);
  TRecordingDialog d(nullptr);
  d.SetName("SpectrumDialog1");
  d.SetSource(&thing);
  d.SetFormCaption("My editor");
  QWidget* before = nullptr;
  // Keeps the widget handed to the hook, so the callback can check that it was the very form that
  // is then shown.
  d.OnBeforeUpdate = [&](QWidget* f) { before = f; };
  // Execute shows the form modally and returns once it is closed.
  QWidget* form = nullptr;
  // The callback must end by closing the form, since that is what lets Execute return.
  test::TModalFormAnswer answer([&](QWidget& W) {
    ASSERT_EQ(Created, 1);
    form = d.Form();
    ASSERT_EQ(form, &W);
    EXPECT_EQ(before, form);
    EXPECT_EQ(form->windowTitle(), "My editor");
    EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(thing.EditorOpen());
    // One entry, true: the form was prepared once and as a modal one.
    EXPECT_EQ(d.Prepared, std::vector<bool>{true});
    // The numeric edits keep their settings under the dialog's key plus its name.
    auto* edit = form->findChild<TKalFloatEdit*>("GainEdit");
    EXPECT_EQ(edit->RegistryPath(), "\\Software\\Veltar Research\\Kalvo\\SpectrumDialog1");
    EXPECT_FALSE(edit->StoreInRegistry());

    // A second request while the component is being edited only shows the open form.
    form->hide();
    d.Show();
    EXPECT_EQ(Created, 1);
    EXPECT_EQ(d.Form(), form);
    EXPECT_TRUE(form->isVisible());
    form->close();
  });
  EXPECT_EQ(d.Execute(), mrNone);  // a form without OK and Cancel
  // Still null if the callback never ran or stopped before it stored the form, in which case the
  // checks inside it proved nothing.
  ASSERT_NE(form, nullptr);
  DeleteClosedForms();
  EXPECT_EQ(d.Form(), nullptr);
}

TEST_F(KalDialogTest, RegistrySettingsOfTheFormsEditsAreReadWhenStoring) {
  {
    // The scope ends before the dialog is made, so the entry has been handed over by the time the
    // form's edits look for it.
    TRegistryIniFile reg("\\Software\\VeltarResearch\\Kalvo\\Dlg");
    reg.WriteString("GainEdit", "Increment", "5");
  }
  TEditedThing thing(nullptr);
  TKalDialog d(nullptr);
  d.SetName("Dlg");
  d.SetSource(&thing);
  // With the dialog's name appended this gives the key written above, ending in Dlg, where the
  // section GainEdit holds the increment.
  d.SetRegistryPath("\\Software\\VeltarResearch\\Kalvo");
  // Storing, like the stay-on-top flag, is set before Show because the form takes both over while
  // it is configured.
  d.SetStoreInRegistry(true);
  d.SetStayOnTop(true);
  d.Show();
  auto* edit = d.Form()->findChild<TKalFloatEdit*>("GainEdit");
  EXPECT_TRUE(edit->StoreInRegistry());
  // The value 5 can come from the stored entry alone, as a new edit steps by 0.1.
  EXPECT_EQ(edit->Increment(), "5");
  // Show, unlike Execute, leaves the rest of the program usable.
  EXPECT_EQ(d.Form()->windowModality(), Qt::NonModal);
  EXPECT_TRUE(d.Form()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // An edit that stores its settings writes them when destroyed; switching that off keeps this
  // test from writing to the store on its way out.
  edit->SetStoreInRegistry(false);
}

TEST_F(KalDialogTest, EmbeddedFormFillsItsParent) {
  TEditedThing thing(nullptr);
  TKalDialog d(nullptr);
  d.SetSource(&thing);
  QWidget host;
  host.resize(300, 200);
  // Returns with the form in place as a child of host, so the caller keeps control and decides
  // when the host is shown.
  d.ExecuteEmbedded(&host);
  ASSERT_NE(d.Form(), nullptr);
  EXPECT_EQ(d.Form()->parentWidget(), &host);
  EXPECT_FALSE(d.Form()->isWindow());
  // The geometry is compared after showing, with the host at its final size: the child has to
  // cover 0, 0, 300 by 200.
  host.show();
  EXPECT_EQ(d.Form()->geometry(), host.rect());
}

TEST_F(KalDialogTest, NoSourceRaisesAndAnUnknownFormShowsNothing) {
  // One dialog goes through three states: a source that was destroyed, a source whose form class
  // is not registered, and no form as the outcome.
  TKalDialog d(nullptr);
  {
    auto* thing = new TEditedThing(nullptr);
    d.SetSource(thing);
    // Deleting the source while the dialog still refers to it must clear the link, or GetSource
    // would return a dangling pointer.
    delete thing;
  }
  EXPECT_EQ(d.GetSource(), nullptr);
  // Written with try and catch because the message is checked too; ADD_FAILURE catches the case
  // where nothing is thrown.
  try {
    d.Execute();
    ADD_FAILURE() << "executed without a source";
  } catch (const EKalvoException& e) {
    EXPECT_STREQ(e.what(), "Source = nil");
  }
  // TearDown removes the same name again, so removing a name that is no longer registered has to
  // be harmless.
  UnRegisterFormClass("TTestEditorForm");
  TEditedThing thing(nullptr);
  d.SetSource(&thing);
  // An unknown form class is no error: the call returns without throwing and without a form.
  d.Execute();
  EXPECT_EQ(d.Form(), nullptr);
  // The component must not stay marked as being edited when no form came up, since that mark makes
  // a later request look for an open form.
  EXPECT_FALSE(thing.EditorOpen());
}

// ---- configuration files ----

class ConfigFileTest : public test::FormsTest {
protected:
  // Puts a recording handler in place of the file dialogs. It keeps the request for later checks
  // and returns whatever Answer holds at that moment, so a test sets Answer before it saves or
  // loads.
  void SetUp() override {
    FOld = SetFileDialogHandler([this](const TFileDialogRequest& r) {
      Requests.push_back(r);
      return Answer;
    });
  }
  // The handler captures this fixture, so the previous one has to be back before the fixture is
  // destroyed.
  void TearDown() override { SetFileDialogHandler(FOld); }
  // Full path of Name inside the settings directory of the base fixture.
  std::string In(const std::string& Name) const { return (Settings.Path / Name).string(); }
  std::vector<TFileDialogRequest> Requests;
  // As constructed it stands for a cancelled dialog; the tests fill in accepted, file name and the
  // index of the chosen filter, counted from 1.
  TFileDialogAnswer Answer;
  TFileDialogHandler FOld;
};

// Checks what is asked of the file dialogs, how the typed name becomes the written one, and that
// failures leave the component's mode alone.
TEST_F(ConfigFileTest, NamesFiltersAndFailures) {
  TOscilan a(nullptr);
  // Cancelled dialogs do nothing.
  EXPECT_FALSE(SaveComponentSettings(&a));
  EXPECT_FALSE(LoadComponentSettings(&a));
  ASSERT_EQ(Requests.size(), 2u);
  EXPECT_TRUE(Requests[0].Save);
  EXPECT_FALSE(Requests[1].Save);
  // Text and mask alternate, so filter 1 is *.cfg and filter 2 is *.*; the table below relies on
  // these numbers.
  EXPECT_EQ(Requests[0].Filter, "Config files (*.cfg)|*.cfg|All files (*.*)|*.*");

  // Under filter 1 the extension becomes .cfg, added to "plain" and replacing the one of
  // "other.txt". Under filter 2 the name is used as typed, even without an extension.
  const struct {
    const char* Typed;
    int Filter;
    const char* Written;
  } names[] = {{"plain", 1, "plain.cfg"}, {"other.txt", 1, "other.cfg"}, {"kept.txt", 2, "kept.txt"}, {"bare", 2, "bare"}};
  for (const auto& n : names) {
    Answer = {true, In(n.Typed), n.Filter};
    EXPECT_TRUE(SaveComponentSettings(&a));
    EXPECT_TRUE(FileExists(In(n.Written))) << n.Typed;
  }
  // Template mode is on only while a configuration is written; left on, it would change what the
  // component stores from then on.
  EXPECT_FALSE(a.GetTemplateMode());

  // This name is not in the table above, so no earlier save has created the file.
  Answer = {true, In("missing.cfg"), 1};
  try {
    LoadComponentSettings(&a);
    ADD_FAILURE() << "loaded a missing file";
  } catch (const EKalvoException& e) {
    EXPECT_STREQ(e.what(), "File not found!");
  }
  // A file of another component class is refused and leaves the component as it was.
  TSignalRead r(nullptr);
  // The loop above wrote plain.cfg from a TOscilan, so its contents do not fit a TSignalRead.
  Answer = {true, In("plain.cfg"), 1};
  EXPECT_THROW(LoadComponentSettings(&r), Exception);
  // Holds although the load threw, so the mode has to be reset on the error path as well.
  EXPECT_FALSE(r.GetTemplateMode());
}

// Gives every writable published property of Obj (and of its owned sub-objects) a value other
// than the one it has, as far as the setters accept it.
void ChangeEveryProperty(TObject& Obj, int Depth = 0) {
  // Works from the published property list, so a property added to a class later is covered
  // without touching the test.
  for (const auto& p : Obj.ClassType().Properties()) {
    if (p->Name == "Name" || p->Name == "Tag" || p->Name == "FileName") continue;
    if (p->Kind == tkClass) {
      // Goes down at most two levels below the starting object. Properties that refer to
      // components are passed over, because they are links to other objects and not owned parts.
      if (Depth < 2 && p->GetObj && p->ClassRef && !p->ClassRef->InheritsFrom(TComponent::StaticClass()))
        if (TObject* sub = p->GetObj(Obj)) ChangeEveryProperty(*sub, Depth + 1);
      continue;
    }
    // Both accessors are needed, since the new value is worked out from the old one.
    if (!p->HasSetter() || !p->HasGetter()) continue;
    switch (p->Kind) {
      case tkInteger:
      case tkInt64:
        // An integer of 100 becomes 103, a number the round trip test checks by name for
        // CorrTaps1.
        p->SetOrd(Obj, p->GetOrd(Obj) + 3);
        break;
      case tkEnumeration:
        // The remainder wraps the last value to the first: with three values, ordinal 2 becomes 0.
        // Without it the setter could be given an ordinal outside the type.
        p->SetOrd(Obj, (p->GetOrd(Obj) + 1) % p->EnumType->Count());
        break;
      case tkSet:
        // Flips the lowest bit and leaves the other members of the set as they are.
        p->SetOrd(Obj, p->GetOrd(Obj) ^ 1);
        break;
      case tkFloat:
        // Gives 1.25 for 0 and 3.25 for 4, so a default of zero moves too and large values do not
        // grow.
        p->SetFloat(Obj, p->GetFloat(Obj) * 0.5L + 1.25L);
        break;
      case tkString:
        p->SetStr(Obj, p->GetStr(Obj) + "x");
        break;
      default:
        break;
    }
  }
}

// Every published value that A writes into its stream (A in template mode) equals B's.
void ExpectSameProperties(TObject& A, TObject& B, const std::string& Path, int Depth = 0) {
  for (const auto& p : A.ClassType().Properties()) {
    // Whether a property is stored is asked of A alone, so A's mode at the time of the call
    // decides what gets compared.
    if (p->Name == "Name" || !p->HasGetter() || !p->IsStored(A)) continue;
    // Builds a dotted path such as TOscilan.Report.TimeFormat, so a failure names the nested
    // property.
    const std::string where = Path + "." + p->Name;
    if (p->Kind == tkClass) {
      // Same limits as in ChangeEveryProperty, so the comparison reaches the objects that were
      // changed.
      if (Depth < 2 && p->ClassRef && !p->ClassRef->InheritsFrom(TComponent::StaticClass())) {
        TObject* sa = p->GetObj(A);
        TObject* sb = p->GetObj(B);
        if (sa && sb) ExpectSameProperties(*sa, *sb, where, Depth + 1);
      }
      continue;
    }
    if (p->IsOrdinal()) {
      EXPECT_EQ(p->GetOrd(A), p->GetOrd(B)) << where;
    } else if (p->Kind == tkFloat) {
      // Compared exactly: a configuration file must bring a number back without rounding.
      EXPECT_EQ(p->GetFloat(A), p->GetFloat(B)) << where;
    } else if (p->Kind == tkString) {
      EXPECT_EQ(p->GetStr(A), p->GetStr(B)) << where;
    }
  }
}

// For each class in the table, a changed component is saved, loaded into a fresh one and compared
// property by property; then the file is searched for sample data.
TEST_F(ConfigFileTest, EveryEditableComponentClassComesBackWhole) {
  // A class listed here must name an editor form, which the first assertion in the loop checks.
  const TClassInfo* classes[] = {&TSignalRead::StaticClass(),         &TSignalIn::StaticClass(),
                                 &TSignalOut::StaticClass(),          &TOscilan::StaticClass(),
                                 &TSpectrumAnalyzer::StaticClass(),   &TCrossSpectrumAnalyzer::StaticClass(),
                                 &TBiSpectrumAnalyzer::StaticClass(), &TSignalFilter::StaticClass(),
                                 &TSignalGenerator::StaticClass()};
  for (const TClassInfo* c : classes) {
    std::unique_ptr<TComponent> a(c->CreateComponent(nullptr));
    ASSERT_FALSE(static_cast<TKalComponent*>(a.get())->GetEditorFormClassName().empty()) << c->ClassName();
    ChangeEveryProperty(*a);
    // No extension is given, so the save adds .cfg under filter 1; the load below has to spell it
    // out.
    Answer = {true, In(c->ClassName()), 1};
    ASSERT_TRUE(SaveComponentSettings(static_cast<TKalComponent*>(a.get()))) << c->ClassName();
    // A new component still has its defaults, so values equal to those of a can only have come
    // through the file.
    std::unique_ptr<TComponent> b(c->CreateComponent(nullptr));
    Answer = {true, In(c->ClassName() + ".cfg"), 1};
    ASSERT_TRUE(LoadComponentSettings(static_cast<TKalComponent*>(b.get()))) << c->ClassName();
    auto* ka = static_cast<TKalComponent*>(a.get());
    // Switched on for the comparison alone, since otherwise properties that a configuration file
    // leaves out would be compared as well.
    ka->SetTemplateMode(true);  // the stored rules of a configuration file
    ExpectSameProperties(*a, *b, c->ClassName());
    ka->SetTemplateMode(false);
    // Guards against an empty success: if no setter had accepted its new value, the comparison
    // above would pass with two components at their defaults.
    if (c == &TOscilan::StaticClass()) {  // the values did change, nested ones too
      auto* o = static_cast<TOscilan*>(b.get());
      EXPECT_EQ(o->CorrTaps1(), 103);
      EXPECT_TRUE(o->Report()->ReportItems()->Mean);
      EXPECT_EQ(o->Report()->TimeFormat, static_cast<TOscilan*>(a.get())->Report()->TimeFormat);
      // Equal to the saved component and unlike a new one, so the nested value was changed and
      // travelled through the file.
      EXPECT_NE(o->Report()->TimeFormat, TOscilan(nullptr).Report()->TimeFormat);
    }
    // Parameters only: no sample data travels in a configuration file.
    std::ifstream f(In(c->ClassName() + ".cfg"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Property names appear as plain text in the stream, so a byte search is enough to show that
    // the property was not written.
    EXPECT_EQ(bytes.find("SignalBinaryData"), std::string::npos) << c->ClassName();
    EXPECT_EQ(bytes.find("SpectrumBinaryData"), std::string::npos) << c->ClassName();
  }
}

}  // namespace
}  // namespace kalvo
