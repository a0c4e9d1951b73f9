// The property grid view over named line sets: sets made, copied and deleted by name, lines
// added, deleted and reordered by dragging, and the hand-over between the selected row and the
// form's edit controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMimeData>
#include <QTest>

#include "platform/qt/InputQuery.h"
#include "platform/rtl/SysUtils.h"
#include "signal/tools/StreamTemplates.h"
#include "tests/visual/FormsFixture.h"
#include "visual/grids/KalGridView.h"

namespace kalvo {
namespace {

// A settings list of numbers, one per line.
class TNumberLines : public TStreamedList {
public:
  ~TNumberLines() override { Clear(); }
  void Delete(int Index) override {
    delete static_cast<int*>(Items(Index));
    TStreamedList::Delete(Index);
  }
  void WriteToStream(TStream& S) override {
    const int32_t n = Count();
    S.WriteBuffer(&n, 4);
    for (int i = 0; i < n; ++i) S.WriteBuffer(Items(i), 4);
  }
  void ReadFromStream(TStream& S) override {
    Clear();
    int32_t n = 0;
    S.ReadBuffer(&n, 4);
    for (int i = 0; i < n; ++i) {
      auto* v = new int;
      S.ReadBuffer(v, 4);
      Add(v);
    }
  }
  int Value(int I) const { return *static_cast<int*>(Items(I)); }
  std::vector<int> Values() const {
    std::vector<int> v;
    for (int i = 0; i < Count(); ++i) v.push_back(Value(i));
    return v;
  }
};

class GridViewTest : public test::FormsTest {
protected:
  GridViewTest() : Owner(nullptr), Sets(&Owner) {}
  void SetUp() override {
    FOldInput = SetInputHandler([this](const std::string& Caption, const std::string& Prompt, std::string& V) {
      Asked.push_back(Caption + " " + Prompt + " " + V);
      if (Names.empty()) return false;
      V = Names.front();
      Names.erase(Names.begin());
      return true;
    });
    Sets.SetSettingsList(&Lines);
    View = new TKalGridView(&Host);
    Combo = new QComboBox(&Host);
    View->SetComboBox(Combo);
    View->SetTemplates(&Sets);
    View->setColumnCount(2);
    // The form's side: one edit control holding a number.
    View->OnKalLineDefinition = [this](QWidget*, int I, QTreeWidgetItem*) {
      Log.push_back("def " + std::to_string(I));
      if (I == Lines.Count())
        Lines.Add(new int(Edit));
      else
        *static_cast<int*>(Lines.Items(I)) = Edit;
    };
    View->OnKalUpdateEdits = [this](QWidget*, int I, QTreeWidgetItem*) {
      Log.push_back("show " + std::to_string(I));
      Edit = Lines.Value(I);
    };
    View->OnKalDataIsDirty = [this](QWidget*) {
      for (int i = 0; i < View->topLevelItemCount(); ++i)
        View->SetLineTexts(View->topLevelItem(i), true, {std::to_string(Lines.Value(i))});
    };
    Host.resize(300, 300);
    View->resize(300, 260);
    Combo->move(0, 265);
    Host.show();
  }
  void TearDown() override { SetInputHandler(FOldInput); }

  // Lines added without the selection hand-over, each from its own value.
  void AddLines(std::initializer_list<int> Values) {
    for (int v : Values) {
      Edit = v;
      bool saved;
      View->DisableEvents(saved);
      View->AddLine();
      View->RestoreEvents(saved);
    }
  }
  std::vector<std::string> Texts(int Column) const {
    std::vector<std::string> t;
    for (int i = 0; i < View->topLevelItemCount(); ++i) t.push_back(View->topLevelItem(i)->text(Column).toStdString());
    return t;
  }
  void ExpectError(const std::function<void()>& F, const char* Message) {
    try {
      F();
      ADD_FAILURE() << "no error, expected " << Message;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), Message);
    }
  }

  TAnalysis Owner;
  TNumberLines Lines;
  TStreamTemplates Sets;
  QWidget Host;
  TKalGridView* View;
  QComboBox* Combo;
  int Edit = 0;
  std::vector<std::string> Log, Names, Asked;
  TInputHandler FOldInput;
};

TEST_F(GridViewTest, LinesAddedSelectedAndDeleted) {
  ExpectError([this] { View->AddLine(); }, "Define template name first.");
  Names = {"Bands"};
  View->NewTemplate();
  EXPECT_EQ(Asked, std::vector<std::string>{"New template: Save this template as: Template 1"});
  EXPECT_EQ(Combo->currentText(), "Bands");
  ExpectError([this] { View->DeleteLine(); }, "Nothing to Delete");

  AddLines({10, 20, 30});
  EXPECT_EQ(Lines.Values(), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(View->SelectedIndex(), 2);
  EXPECT_EQ(View->topLevelItem(1)->checkState(0), Qt::Checked);

  // Adding with the hand-over on: the new line is defined from the controls, then the row left
  // takes the controls too, then the new row is shown.
  Log.clear();
  Edit = 30;
  View->AddLine();
  EXPECT_EQ(Log, (std::vector<std::string>{"def 3", "def 2", "show 3"}));
  View->setCurrentItem(View->topLevelItem(2));
  View->DeleteLine();
  ASSERT_EQ(Lines.Values(), (std::vector<int>{10, 20, 30}));
  View->setCurrentItem(View->topLevelItem(2));

  // Moving to another row stores the edits into the row left, then shows the row entered.
  Log.clear();
  Edit = 33;
  QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, View->visualItemRect(View->topLevelItem(0)).center());
  EXPECT_EQ(Log, (std::vector<std::string>{"def 2", "show 0"}));
  EXPECT_EQ(Lines.Values(), (std::vector<int>{10, 20, 33}));
  EXPECT_EQ(Edit, 10);

  // Every line passes the edit controls, the selected one last.
  Log.clear();
  View->UpdateLines();
  EXPECT_EQ(Log, (std::vector<std::string>{"show 1", "show 2", "show 0"}));

  View->DeleteLine();  // the selected first line
  EXPECT_EQ(Lines.Values(), (std::vector<int>{20, 33}));
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(View->SelectedIndex(), 0);
  View->clearSelection();
  View->DeleteLine();  // nothing selected: the last line
  EXPECT_EQ(Lines.Values(), std::vector<int>{20});

  View->SetLineTexts(View->topLevelItem(0), false, {"x", "y"});
  EXPECT_EQ(View->topLevelItem(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(View->topLevelItem(0)->text(2), "y");
}

TEST_F(GridViewTest, DraggingRowThreeOntoRowOneReordersTheSet) {
  Names = {"Bands"};
  View->NewTemplate();
  AddLines({10, 20, 30});
  View->setCurrentItem(View->topLevelItem(2));
  QMimeData mime;
  mime.setData("application/x-qabstractitemmodeldatalist", QByteArray());
  const QPoint onRowOne = View->visualItemRect(View->topLevelItem(0)).center();
  // The drag enters the view, then drops on row 1.
  QDragEnterEvent enter(onRowOne, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(View->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(onRowOne, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(View->viewport(), &drop);
  EXPECT_EQ(Lines.Values(), (std::vector<int>{30, 10, 20}));
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Texts(1), (std::vector<std::string>{"30", "10", "20"}));
  EXPECT_EQ(View->SelectedIndex(), 0);
  // The moved order is what the set holds: it survives switching sets.
  Sets.RefreshTemplate();
  EXPECT_EQ(Lines.Values(), (std::vector<int>{30, 10, 20}));
}

TEST_F(GridViewTest, SetsMadeCopiedSwitchedAndDeleted) {
  Names = {"A"};
  View->NewTemplate();
  AddLines({1, 2});
  Names = {"A"};
  ExpectError([this] { View->NewTemplate(); }, "Name already exists!");
  EXPECT_EQ(Combo->count(), 1);
  Names = {"B"};
  View->SaveTemplateAs();  // a copy of A's lines
  EXPECT_EQ(Combo->currentText(), "B");
  EXPECT_EQ(Lines.Values(), (std::vector<int>{1, 2}));
  AddLines({3});
  Names = {};  // cancelled: the current name comes back, nothing happens
  View->SaveTemplateAs();
  EXPECT_EQ(Combo->count(), 2);

  // Choosing A in the combo box shows A's lines.
  Combo->setCurrentIndex(0);
  emit Combo->activated(0);
  EXPECT_EQ(Lines.Values(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Texts(1), (std::vector<std::string>{"1", "2"}));

  View->DeleteTemplate();  // A goes, B is shown
  EXPECT_EQ(Combo->count(), 1);
  EXPECT_EQ(Combo->currentText(), "B");
  EXPECT_EQ(Lines.Values(), (std::vector<int>{1, 2, 3}));
  View->DeleteTemplate();  // the only set: everything empties
  EXPECT_EQ(Combo->count(), 0);
  EXPECT_EQ(View->topLevelItemCount(), 0);
  EXPECT_TRUE(View->EventsEnabled());
}

}  // namespace
}  // namespace kalvo
