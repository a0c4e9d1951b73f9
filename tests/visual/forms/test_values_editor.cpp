// The values viewer and editor: opening on a vector, what a modal and a non-modal editor write
// back, the menu and its enabling rules, files and the clipboard round-tripping every bit, damaged
// files refused with the values kept, NumPy's text read exactly, the questions (size, column
// width, format, delimiter), the operations, the stored settings and the "Chart" extension items.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "numeric/Kalvo.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/InputQuery.h"
#include "platform/rtl/StringList.h"
#include "tests/visual/FormsFixture.h"
#include "visual/forms/KalvoEdit.h"
#include "visual/grids/KalGrid.h"

namespace kalvo {
namespace {

/// The floats of an object as bits (NaN compared by bits too: nothing may change them).
std::vector<uint32_t> Bits(const TKalvo& X) {
  // A complex element is two floats, so a 3 x 2 complex matrix gives 12 words and a 12 x 1 real
  // vector gives 12 as well.
  const int n = (X.Complex() ? 2 : 1) * X.Length();
  std::vector<uint32_t> b(static_cast<size_t>(n));
  // Copying the raw bytes avoids float comparison, under which NaN differs from itself and -0
  // equals 0. An empty object skips the copy.
  if (n > 0) std::memcpy(b.data(), X.Values(), b.size() * 4);
  return b;
}

/// Awkward singles: a third, denormals, extremes, signed zeros, NaN and infinities.
const std::vector<TSample> Awkward = {1.0f / 3, -2.5f, 1e-45f, -1.17549435e-38f, 3.4028235e38f,
                                      -0.0f,    0.0f,  NAN,    INFINITY,         -INFINITY,
                                      0.1f,     16777217.0f};

// Runs editors with their dialogs scripted. A test queues answers in FileAnswers and Answers, the
// code under test takes them from the front, and each request is logged in Dialogs or Questions
// for later checks. Answers are used strictly in the order of the calls, so a leftover answer
// would go to the next question.
class ValuesEditorTest : public test::FormsTest {
protected:
  ValuesEditorTest() {
    // The previous handler is kept so that the destructor can put it back. The new one captures
    // this and must not outlive the fixture.
    FOldDialog = SetFileDialogHandler([this](const TFileDialogRequest& r) {
      Dialogs.push_back(r);
      // With nothing queued the dialog gets a default answer, so an unexpected dialog does not
      // block the test.
      if (FileAnswers.empty()) return TFileDialogAnswer{};
      TFileDialogAnswer a = FileAnswers.front();
      FileAnswers.erase(FileAnswers.begin());
      return a;
    });
    FOldInput = SetInputHandler([this](const std::string& Caption, const std::string& Prompt, std::string& Value) {
      // Logged before Value is overwritten, so the last part is the text the question proposed,
      // such as the 3 in "New vector length | Length: | 3".
      Questions.push_back(Caption + " | " + Prompt + " | " + Value);
      // Returning false leaves Value as it was.
      if (Answers.empty()) return false;
      Value = Answers.front();
      Answers.erase(Answers.begin());
      return true;
    });
  }
  // Editors left open are deleted before the old handlers return, so a question asked while a form
  // is going down still comes to this fixture.
  ~ValuesEditorTest() override {
    std::vector<QPointer<TKalvoEditForm>> open;  // collected first: a form takes its menus along
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<TKalvoEditForm*>(w)) open.emplace_back(f);
    // Deleting one form can take other widgets with it. The QPointer is then null, and deleting
    // null does nothing.
    for (auto& f : open) delete f.data();
    SetFileDialogHandler(FOldDialog);
    SetInputHandler(FOldInput);
  }
  /// A non-modal editor on Vec.
  TKalvoEditForm* Open(TVec& Vec, bool Editable = false) {
    // The flags after the caption are modal, editable and stay on top. A modal call would return
    // null only after closing, so this helper has to stay non-modal.
    TKalvoEditForm* f = ViewVector(Vec, "", false, Editable, false);
    EXPECT_NE(f, nullptr);
    return f;
  }
  /// A non-modal editor on a matrix.
  TKalvoEditForm* OpenMatrix(const TKal& A) {
    // The form holds its own copy of the matrix, filled before it is shown. Nobody deletes it
    // here: it goes when it is closed or in the fixture's destructor.
    auto* f = new TKalvoEditForm;
    f->Kal()->Copy(A);
    f->ShowValues("", false, false, false);
    return f;
  }
  // Filter counts from 1 in the order of the dialog's filter text: 1 kal, 2 vec, 3 text, 4
  // MatrixMarket (offered for saving).
  void Answer(bool Accepted, const std::string& Name, int Filter) { FileAnswers.push_back({Accepted, Name, Filter}); }
  std::string File(const char* Name) const { return (Dir.Path / Name).string(); }
  /// The text of the last error box, empty when none.
  std::string LastError() const {
    // Searches backwards for the latest error and passes over boxes of other types. Old requests
    // stay in the list, so a test that expects several errors clears it between cases.
    for (auto it = Messages.Requests.rbegin(); it != Messages.Requests.rend(); ++it)
      if (it->DlgType == mtError) return it->Text;
    return "";
  }
  /// The editor currently open (the one a modal call waits for).
  static TKalvoEditForm* OpenEditor() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<TKalvoEditForm*>(w); f && f->isVisible()) return f;
    return nullptr;
  }
  /// Types Text into data cell (1, Row) of the editor's grid and confirms it.
  static void TypeCell(TKalvoEditForm& F, int Row, const char* Text) {
    // Row 0 and column 0 of the grid are headings, so cell (1, Row) shows value (Row - 1, 0): row
    // 2 edits the second value.
    TKalvoGrid& g = *F.Grid();
    g.SetCurrentCell(1, Row);
    QTest::keyClick(&g, Qt::Key_F2);
    QLineEdit* e = nullptr;
    // An earlier cell editor may still be a child of the viewport while it waits for deletion, so
    // the visible one is taken.
    for (auto* w : g.viewport()->findChildren<QLineEdit*>())
      if (w->isVisible()) e = w;
    // A failed ASSERT leaves only this function, and the calling test goes on.
    ASSERT_NE(e, nullptr);
    // Typing replaces the selected text instead of adding to the value already shown.
    e->selectAll();
    QTest::keyClicks(e, Text);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();  // the item view commits after a queued call
  }

  test::TTempFolder Dir;
  std::vector<TFileDialogRequest> Dialogs;
  std::vector<TFileDialogAnswer> FileAnswers;
  std::vector<std::string> Questions;
  std::vector<std::string> Answers;

private:
  TFileDialogHandler FOldDialog;
  TInputHandler FOldInput;
};

TVec* Filled(TVec& V, std::initializer_list<TSample> Values) {
  // The false marks the values as real. The complex vectors below use the overload that takes
  // TCplx.
  V.SetIt(false, Values);
  return &V;
}

TEST_F(ValuesEditorTest, OpensOnACopyOfTheVector) {
  TVec v;
  Filled(v, {1, 2, 3, 4, 5});
  TKalvoEditForm* f = Open(v);
  EXPECT_EQ(f->windowTitle().toStdString(), "Vector values");
  // Five values and one heading row make 6 rows. One value column and the heading column make 2.
  EXPECT_EQ(f->Grid()->RowCount(), 6);
  EXPECT_EQ(f->Grid()->ColCount(), 2);
  EXPECT_EQ(f->Kal()->Rows(), 5);
  EXPECT_EQ(f->Kal()->Cols(), 1);
  EXPECT_EQ(f->Grid()->InfoLine(0), "5 x 1");
  EXPECT_FALSE(f->Grid()->Editable());
  EXPECT_EQ(f->Grid()->GetEditText(1, 5), "5.0000");  // the stored mask's default
  TVec c;
  c.SetIt({TCplx{1, 2}});
  TKalvoEditForm* g = ViewVector(c, "Spectrum", false, true, false);
  EXPECT_EQ(g->windowTitle().toStdString(), "Spectrum");
  EXPECT_TRUE(g->Kal()->Complex());
  EXPECT_TRUE(g->Action("AEditable")->isChecked());
  // Empty vectors open too.
  TVec empty;
  // An empty vector reports 0 x 0, not 0 x 1.
  EXPECT_EQ(Open(empty)->Grid()->InfoLine(0), "0 x 0");
  // A matrix is captioned by its own caption, else "Matrix values".
  TKal m;
  m.SetIt(1, 1, false, {1});
  EXPECT_EQ(OpenMatrix(m)->windowTitle().toStdString(), "Matrix values");
  auto* captioned = new TKalvoEditForm;
  captioned->Kal()->Copy(m);
  captioned->Kal()->SetCaption("Coherence");
  captioned->ShowValues("", false, false, false);
  EXPECT_EQ(captioned->windowTitle().toStdString(), "Coherence");
}

// Each case changes the second value in the editor and then looks at the vector. Only modal and
// editable together may carry the change over. The other two cases must leave the 2 in the vector
// although the editor's own copy has changed.
TEST_F(ValuesEditorTest, OnlyAModalEditableEditorWritesBack) {
  struct TCase {
    bool Modal, Editable;
    TSample Expected;
  } cases[] = {{true, true, 7.5f}, {false, true, 2}, {true, false, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Modal ? "modal" : "non-modal") + (c.Editable ? " editable" : " read-only"));
    TVec v;
    Filled(v, {1, 2, 3});
    // Runs on the open editor: from a timer inside the modal call, or directly after a non-modal
    // one.
    auto act = [&] {
      TKalvoEditForm* f = OpenEditor();
      ASSERT_NE(f, nullptr);
      if (c.Editable) {
        TypeCell(*f, 2, "7.5");
        EXPECT_EQ(f->Kal()->GetValue(1, 0), 7.5f);
      } else {
        f->ASetZeroExecute();  // commands change the values of a read-only editor too
      }
      QTest::keyClick(f->Grid(), Qt::Key_Escape);  // Escape closes the editor
    };
    if (c.Modal) {
      // The timer has to be set before ViewVector, which does not return until the editor closes.
      // It fires in the event loop of the modal editor, and it is what closes it.
      QTimer::singleShot(0, act);
      EXPECT_EQ(ViewVector(v, "", true, c.Editable, false), nullptr);  // returns once closed
    } else {
      ViewVector(v, "", false, c.Editable, false);
      act();
      // Lets the pending events of the closing run before the checks below.
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(OpenEditor(), nullptr);
    ASSERT_EQ(v.Length(), 3);
    // The read-only case compares with the original 2: its editor set the values to zero, and the
    // vector must not notice.
    EXPECT_EQ(v.Values()[1], c.Editable ? c.Expected : 2);
  }
  // A value typed but not confirmed when the editor closes is kept.
  TVec w;
  Filled(w, {1, 2});
  // Set before the modal call, as above. No Return is pressed here, so the cell editor is still
  // open when AClose is triggered, and closing has to commit the -4 first.
  QTimer::singleShot(0, [&] {
    TKalvoEditForm* f = OpenEditor();
    f->Grid()->SetCurrentCell(1, 2);
    QTest::keyClick(f->Grid(), Qt::Key_F2);
    QLineEdit* e = f->Grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClicks(e, "-4");
    f->Action("AClose")->trigger();
  });
  ViewVector(w, "", true, true, false);
  EXPECT_EQ(w.Values()[1], -4);
  // A modal editor that reshaped the values gives the vector all of them.
  TVec v;
  Filled(v, {1, 2});
  QTimer::singleShot(0, [&] {
    TKalvoEditForm* f = OpenEditor();
    // The answer must be queued before ASizeExecute asks for the new length. Growing from 2 to 3
    // adds a 0 at the end.
    Answers = {"3"};
    f->ASizeExecute();
    f->close();
  });
  ViewVector(v, "", true, true, false);
  // Checked with ASSERT because the next line reads the third element, which exists only if the
  // new length arrived.
  ASSERT_EQ(v.Length(), 3);
  EXPECT_EQ(v.Values()[2], 0);
}

TEST_F(ValuesEditorTest, MenuCaptionsAndShortcuts) {
  TVec v;
  Filled(v, {1});
  TKalvoEditForm* f = Open(v);
  // An empty shortcut means the action must have none, so a shortcut added to such an action fails
  // here too.
  const struct {
    const char* Name;
    const char* Caption;
    const char* Shortcut;
  } menu[] = {
      {"ALoad", "Load", "Ctrl+O"},          {"ASave", "Save", ""},
      {"AClose", "Close", "Ctrl+X"},        {"ACopy", "Copy", "Ctrl+C"},
      {"ACopyReal", "Copy as real", ""},    {"APaste", "Paste", "Ctrl+V"},
      {"APasteComplex", "Paste as complex", ""}, {"ASize", "Size", "Ctrl+S"},
      {"ASetZero", "Initialize to zero", "Ctrl+I"}, {"ARealPart", "Real part", ""},
      {"AImagPart", "Imag part", ""},        {"ATransp", "Transp", ""},
      {"AAdjung", "Adjung", ""},            {"AMag", "Mag", ""},
      {"AEditable", "Editable", "Ctrl+E"},  {"AColWidth", "Column width", "Ctrl+W"},
      {"ASetDelimiter", "Delimiter = #9", ""}, {"AStrFmt", "String format", ""},
      {"SciFormatAction", "Use scientific format", ""}, {"ASplitCplx", "Split complex numbers", ""},
      {"ChartColsAction", "Series in columns", ""}, {"ChartRowsAction", "Series in rows", ""},
  };
  for (const auto& m : menu) {
    QAction* a = f->Action(m.Name);
    ASSERT_NE(a, nullptr) << m.Name;
    // The ampersands mark the access keys and are taken out, so a change of access key does not
    // break the test.
    EXPECT_EQ(a->text().remove('&').toStdString(), m.Caption);
    EXPECT_EQ(a->shortcut().toString().toStdString(), m.Shortcut) << m.Name;
  }
  QStringList titles;
  for (QAction* a : f->MenuBar()->actions()) titles << a->text().remove('&');
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "Options", "Chart"}));
}

TEST_F(ValuesEditorTest, EnablingRules) {
  TVec real, cplx;
  Filled(real, {1, 2});
  cplx.SetIt({TCplx{1, 2}});
  TKal matrix;
  matrix.SetIt(1, 2, true, {1, 2, 3, 4});
  // The clipboard is shared by the whole application, and text left by an earlier test would
  // enable the paste actions.
  QGuiApplication::clipboard()->clear();
  struct TCase {
    const char* Name;
    TKalvoEditForm* Form;
    bool Complex, Vector;
  } cases[] = {{"real vector", Open(real), false, true},
               {"complex vector", Open(cplx), true, true},
               {"complex matrix", OpenMatrix(matrix), true, false}};
  // All three editors are open together, so each must follow its own values and not the editor
  // opened last.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const char* n : {"ACopyReal", "ARealPart", "AImagPart", "AMag"})
      EXPECT_EQ(c.Form->Action(n)->isEnabled(), c.Complex) << n;
    // Transposing is offered for matrices only. The complex vector has it disabled as well, so the
    // number of columns decides and not the kind of number.
    for (const char* n : {"ATransp", "AAdjung"}) EXPECT_EQ(c.Form->Action(n)->isEnabled(), !c.Vector) << n;
    for (const char* n : {"APaste", "APasteComplex"}) EXPECT_FALSE(c.Form->Action(n)->isEnabled()) << n;
    for (const char* n : {"ACopy", "ASize", "ASetZero", "ALoad", "ASave"}) EXPECT_TRUE(c.Form->Action(n)->isEnabled());
  }
  // The forms are already open, so their paste action has to follow a later change of the
  // clipboard.
  QGuiApplication::clipboard()->setText("1\t2");
  for (const TCase& c : cases) EXPECT_TRUE(c.Form->Action("APaste")->isEnabled()) << c.Name;
}

TEST_F(ValuesEditorTest, FilesRoundTripEveryBit) {
  TVec realVec;
  // The 12 awkward floats fill each shape exactly: 12 x 1 real, 3 x 2 complex (6 pairs) and 4 x 3
  // real.
  realVec.SetIt(false, std::span<const TSample>(Awkward));
  TKal cplxMat;
  cplxMat.SetIt(3, 2, true, std::span<const TSample>(Awkward));
  TKal realMat;
  realMat.SetIt(4, 3, false, std::span<const TSample>(Awkward));
  struct TObj {
    const char* Name;
    TKalvoEditForm* Form;
  } objects[] = {{"real vector", Open(realVec)}, {"complex matrix", OpenMatrix(cplxMat)},
                 {"real matrix", OpenMatrix(realMat)}};
  for (const TObj& o : objects) {
    const std::vector<uint32_t> original = Bits(*o.Form->Kal());
    const int rows = o.Form->Kal()->Rows(), cols = o.Form->Kal()->Cols();
    for (int filter : {1, 2, 3}) {
      SCOPED_TRACE(std::string(o.Name) + " filter " + std::to_string(filter));
      const std::string name = File("values") + std::to_string(filter);
      // Saving and loading take one answer each. The values are set to zero between them, so a
      // load that did nothing could not pass as a round trip.
      Answer(true, name, filter);
      o.Form->ASaveExecute();
      o.Form->ASetZeroExecute();
      Answer(true, name, filter);
      o.Form->ALoadExecute();
      EXPECT_EQ(LastError(), "");
      // A vector file holds one column: the matrix comes back as Rows·Cols × 1.
      EXPECT_EQ(o.Form->Kal()->Rows(), filter == 2 ? rows * cols : rows);
      EXPECT_EQ(Bits(*o.Form->Kal()), original);
      // After filter 2 the 4 x 3 matrix is 12 x 1. Without this step the next filter would be
      // tested on a single column.
      o.Form->Kal()->CopyFromVec(*o.Form->Kal(), rows);  // back to its shape for the next filter
    }
  }
  // Filter 4 writes MatrixMarket text, whatever the name.
  Answer(true, File("m.tmx"), 4);
  objects[1].Form->ASaveExecute();
  TStringList mm;
  mm.LoadFromFile(File("m.tmx"));
  ASSERT_GT(mm.Count(), 4);
  EXPECT_EQ(mm.Strings(0), "%%MatrixMarket matrix array complex general ");
  EXPECT_EQ(mm.Strings(3), "3 2 ");
  // The dialogs: the filters in order, a vector's default extension and filter, the last folders.
  ASSERT_FALSE(Dialogs.empty());
  // Dialogs 0 and 1 are the first save and load of the real vector, and 2 is its second save. The
  // load dialog does not offer MatrixMarket. The second save must start in the folder the first
  // one used.
  EXPECT_EQ(Dialogs[0].Filter,
            "Kal files (*.kal)|*.KAL|Vec files (*.vec)|*.VEC|text file (*.txt)|*.TXT|Matrix market files (*.mtx)|*.tmx");
  EXPECT_EQ(Dialogs[0].DefaultExt, "vec");
  EXPECT_EQ(Dialogs[0].FilterIndex, 2);
  EXPECT_EQ(Dialogs[1].Filter, "Kal files (*.kal)|*.KAL|Vec files (*.vec)|*.VEC|text file (*.txt)|*.TXT");
  EXPECT_EQ(Dialogs[2].InitialDir, Dir.Path.string());
}

TEST_F(ValuesEditorTest, ClipboardRoundTripsEveryBit) {
  TKal cplx;
  cplx.SetIt(2, 3, true, std::span<const TSample>(Awkward));
  TKalvoEditForm* f = OpenMatrix(cplx);
  const std::vector<uint32_t> original = Bits(cplx);
  // The first pair goes through complex text. The second writes 6 real columns and joins them in
  // pairs to 3 complex ones again.
  struct TCase {
    const char* Copy;
    const char* Paste;
  } cases[] = {{"ACopy", "APaste"}, {"ACopyReal", "APasteComplex"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Copy);
    f->Action(c.Copy)->trigger();
    // Clears the editor so that the values compared below can only come from the clipboard.
    f->ASetZeroExecute();
    f->Action(c.Paste)->trigger();
    EXPECT_TRUE(f->Kal()->Complex());
    EXPECT_EQ(f->Kal()->Rows(), 2);
    EXPECT_EQ(f->Kal()->Cols(), 3);
    EXPECT_EQ(Bits(*f->Kal()), original);
  }
  // "Copy as real" gives each complex column as a real and an imaginary column.
  f->ACopyRealExecute();
  const std::string text = QGuiApplication::clipboard()->text().toStdString();
  // The first row holds floats 0 to 5. Each is written with enough digits to read back to the same
  // single, and -0 keeps its sign.
  EXPECT_EQ(text.substr(0, text.find('\n')), "0.33333334\t-2.5\t1e-45\t-1.1754944e-38\t3.4028235e+38\t-0");
  // Complex values whose imaginary parts are all zero stay complex.
  TKal zeroIm;
  // One imaginary part is -0, so the comparison of bits also proves that its sign survives the
  // text.
  zeroIm.SetIt(1, 2, true, {1, 0, 2, -0.0f});
  TKalvoEditForm* g = OpenMatrix(zeroIm);
  g->ACopyExecute();
  g->ASetZeroExecute();
  g->APasteExecute();
  EXPECT_EQ(Bits(*g->Kal()), Bits(zeroIm));
  EXPECT_TRUE(g->Kal()->Complex());
}

TEST_F(ValuesEditorTest, NumPyTextReadsExactly) {
  // Text that NumPy wrote (make_values_text.py) loads to NumPy's singles, bit for bit.
  TVec v;
  Filled(v, {1});
  TKalvoEditForm* f = Open(v);
  struct TCase {
    const char* Text;
    const char* Values;
    int Rows, Cols;
    bool Complex;
  } cases[] = {{"values_real.txt", "values_real.f32", 4, 3, false}, {"values_cplx.txt", "values_cplx.f32", 3, 2, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string dir = std::string(KALVO_TEST_DATA) + "/visual/";
    std::ifstream in(dir + c.Values, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
    // The file is taken as plain 4-byte singles in the byte order of this machine, with no header.
    std::vector<uint32_t> expected(raw.size() / 4);
    std::memcpy(expected.data(), raw.data(), raw.size());
    Answer(true, dir + c.Text, 3);
    f->ALoadExecute();
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(f->Kal()->Rows(), c.Rows);
    EXPECT_EQ(f->Kal()->Cols(), c.Cols);
    // Whether the values are complex is found from the text itself, since the dialog answer says
    // only "text file".
    EXPECT_EQ(f->Kal()->Complex(), c.Complex);
    EXPECT_EQ(Bits(*f->Kal()), expected);
  }
}

TEST_F(ValuesEditorTest, DamagedFilesAreRefusedAndTheValuesKept) {
  TKal m;
  m.SetIt(2, 2, false, {1, 2, 3, 4});
  TKalvoEditForm* f = OpenMatrix(m);
  // The editor writes a good file first, and the damaged ones are made from its bytes. They
  // therefore differ from a valid file in one respect each.
  Answer(true, File("good.kal"), 1);
  f->ASaveExecute();
  TVec v;
  Filled(v, {5, 6, 7});
  v.SaveToFile(File("good.vec"));
  std::ifstream in(File("good.kal"), std::ios::binary);
  const std::string kal((std::istreambuf_iterator<char>(in)), {});
  auto write = [&](const char* Name, const std::string& Bytes) {
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before anyone reads it.
    std::ofstream(File(Name), std::ios::binary) << Bytes;
    return File(Name);
  };
  std::string badMark = kal;
  // Byte 75 is the top byte of the 19th float in little-endian order, and 0x40 flips the highest
  // bit of its exponent. The length of the file stays right, so only a check of the mark can
  // refuse it.
  badMark[18 * 4 + 3] ^= 0x40;  // the exponent of the format mark
  std::string hugeRows = kal;
  const float rows = 1e9f;
  // The row count is the second float of the header. With 1e9 rows of 2 singles the file would
  // claim about 8 GB of data.
  std::memcpy(hugeRows.data() + 4, &rows, 4);
  // An empty Message accepts any error text, since an empty string is found in every string. The
  // line numbers in the text errors count from 0, so "line number 1" is the second line, where
  // both bad text files have their fault.
  struct TCase {
    const char* Name;
    std::string File;
    int Filter;
    const char* Message;  // a part of the error shown
  } cases[] = {
      {"truncated matrix", write("cut.kal", kal.substr(0, kal.size() - 5)), 1, "TKal: Error reading stream!"},
      {"header only", write("head.kal", kal.substr(0, 20)), 1, ""},
      {"damaged header", write("mark.kal", badMark), 1, ""},
      {"empty file", write("empty.kal", ""), 1, ""},
      {"huge row count", write("huge.kal", hugeRows), 1, ""},
      {"matrix read as vector", File("good.kal"), 2, "holds a matrix, not a vector"},
      {"vector read as matrix", File("good.vec"), 1, ""},
      {"missing file", File("none.kal"), 1, ""},
      {"text with a word", write("bad.txt", "1\t2\n3\tabc\n"), 3, "When reading line number 1"},
      {"text row too long", write("long.txt", "1\t2\n3\t4\t5\n"), 3, "When reading line number 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without this, the error of the case before would satisfy the checks of this one.
    Messages.Requests.clear();
    // Each case starts from the same values, so a load that damaged them fails its own case only.
    f->Kal()->Copy(m);
    Answer(true, c.File, c.Filter);
    f->Action("ALoad")->trigger();
    EXPECT_NE(LastError(), "");
    EXPECT_NE(LastError().find(c.Message), std::string::npos) << LastError();
    EXPECT_EQ(f->Kal()->Rows(), 2);
    EXPECT_EQ(f->Kal()->Cols(), 2);
    EXPECT_EQ(Bits(*f->Kal()), Bits(m));
  }
  // A blank line at the end of a text file adds no row; a byte order mark and CR LF line ends
  // are read over.
  Answer(true, write("blank.txt", "1\t2\n3\t4\n\n\n"), 3);
  f->ALoadExecute();
  EXPECT_EQ(f->Kal()->Rows(), 2);
  // The literal is split after the byte order mark because the 5 is a hex digit and would
  // otherwise become part of the \xBF escape.
  Answer(true, write("bom.txt", "\xEF\xBB\xBF" "5\t6\r\n7\t8\r\n"), 3);
  f->ALoadExecute();
  EXPECT_EQ(Bits(*f->Kal()), (std::vector<uint32_t>{std::bit_cast<uint32_t>(5.0f), std::bit_cast<uint32_t>(6.0f),
                                                    std::bit_cast<uint32_t>(7.0f), std::bit_cast<uint32_t>(8.0f)}));
}

TEST_F(ValuesEditorTest, Questions) {
  TVec v;
  Filled(v, {1, 2, 3});
  TKalvoEditForm* f = Open(v);
  // Size of a vector: one question; a matrix: two; grown elements are 0.
  Answers = {"5"};
  f->ASizeExecute();
  EXPECT_EQ(Questions.back(), "New vector length | Length: | 3");
  ASSERT_EQ(f->Kal()->Rows(), 5);
  EXPECT_EQ(f->Kal()->GetValue(2, 0), 3);
  EXPECT_EQ(f->Kal()->GetValue(4, 0), 0);
  Answers = {"abc"};
  // A refused answer must show the error and leave the length of 5 from the step before.
  f->Action("ASize")->trigger();
  EXPECT_EQ(LastError(), "'abc' is not a valid integer value");
  EXPECT_EQ(f->Kal()->Rows(), 5);
  TKal m;
  m.SetIt(2, 2, false, {1, 2, 3, 4});
  TKalvoEditForm* g = OpenMatrix(m);
  Questions.clear();
  Answers = {"3", "1"};
  g->ASizeExecute();
  EXPECT_EQ(Questions, (std::vector<std::string>{"New number of rows | Rows: | 2", "New number of cols | Cols: | 2"}));
  // Going from 2 x 2 to 3 x 1 keeps the first column, 1 and 3, and adds a 0. Values keep their row
  // and column: cutting the plain sequence would have given 1, 2, 3.
  EXPECT_EQ(Bits(*g->Kal()), (std::vector<uint32_t>{std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(3.0f), 0}));

  // Column width: a whole number; below 4 gives 64.
  Answers = {"90"};
  f->AColWidthExecute();
  EXPECT_EQ(f->Grid()->ColWidth(1), 90);
  Answers = {"2"};
  f->AColWidthExecute();
  EXPECT_EQ(f->Grid()->ColWidth(1), 64);
  Answers = {"x"};
  f->Action("AColWidth")->trigger();
  EXPECT_EQ(LastError(), "'x' is not a valid integer value");

  // String format.
  Answers = {"0.0"};
  f->AStrFmtExecute();
  // The question proposes the mask in use. With the new mask 0.0 the first value changes from
  // "1.0000" to "1.0".
  EXPECT_EQ(Questions.back(), "String format selection | New string format: | 0.0000");
  EXPECT_EQ(f->Grid()->GetEditText(1, 1), "1.0");

  // Delimiter answers: "#" and a code, anything else as it stands.
  struct TDelim {
    const char* Answer;
    const char* Delimiter;
    const char* Caption;
  } delimiters[] = {{"#44", ",", "Delimiter = #44"}, {"#x", "\t", "Delimiter = #9"}, {";", ";", "Delimiter = ;"},
                    {"", ";", "Delimiter = ;"},  // no delimiter would run the values together: kept
                    {"#59", ";", "Delimiter = #59"}, {"#35", "#", "Delimiter = #35"}};
  for (const TDelim& d : delimiters) {
    Answers = {d.Answer};
    f->ASetDelimiterExecute();
    EXPECT_EQ(f->Delimiter(), d.Delimiter) << d.Answer;
    EXPECT_EQ(f->Action("ASetDelimiter")->text().remove('&').toStdString(), d.Caption) << d.Answer;
  }
  // The delimiter separates the values in text.
  Answers = {"#44"};
  f->ASetDelimiterExecute();
  QGuiApplication::clipboard()->setText("1,2.5\n3,4\n");
  f->APasteExecute();
  EXPECT_EQ(f->Kal()->Cols(), 2);
  EXPECT_EQ(f->Kal()->GetValue(0, 1), 2.5f);
  // Pairs need an even number of columns.
  QGuiApplication::clipboard()->setText("1,2,3\n");
  f->Action("APasteComplex")->trigger();
  EXPECT_NE(LastError().find("pairs of real and imaginary parts"), std::string::npos);
  EXPECT_EQ(f->Kal()->Rows(), 2);
}

TEST_F(ValuesEditorTest, Operations) {
  TKal m;
  // Two rows of three pairs: 3+4i, 1-1i, 2i and 5+12i, -6+8i, 0. The magnitudes are therefore 5,
  // the root of 2, 2, 13, 10 and 0.
  m.SetIt(2, 3, true, {3, 4, 1, -1, 0, 2, 5, 12, -6, 8, 0, 0});
  struct TCase {
    const char* Action;
    int Rows, Cols;
    bool Complex;
    std::vector<TSample> Values;
  } cases[] = {
      {"ARealPart", 2, 3, false, {3, 1, 0, 5, -6, 0}},
      {"AImagPart", 2, 3, false, {4, -1, 2, 12, 8, 0}},
      {"AMag", 2, 3, false, {5, std::sqrt(2.0f), 2, 13, 10, 0}},
      {"ATransp", 3, 2, true, {3, 4, 5, 12, 1, -1, -6, 8, 0, 2, 0, 0}},
      {"AAdjung", 3, 2, true, {3, -4, 5, -12, 1, 1, -6, -8, 0, -2, 0, -0.0f}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Action);
    // A fresh editor for each operation, since each one replaces the values it works on.
    TKalvoEditForm* f = OpenMatrix(m);
    f->Action(c.Action)->trigger();
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(f->Kal()->Rows(), c.Rows);
    EXPECT_EQ(f->Kal()->Cols(), c.Cols);
    EXPECT_EQ(f->Kal()->Complex(), c.Complex);
    const std::vector<TSample> got(f->Kal()->Values(), f->Kal()->Values() + (c.Complex ? 2 : 1) * f->Kal()->Length());
    // Compared as floats, so 0 and -0 count as equal here and the sign of a zero is not tested.
    EXPECT_EQ(got, c.Values);
    // The grid must follow the new shape: 3 value columns become 2 after transposing, plus the
    // heading column.
    EXPECT_EQ(f->Grid()->ColCount(), c.Cols + 1);
    f->close();
  }
}

TEST_F(ValuesEditorTest, SettingsAreStoredWhenTheEditorCloses) {
  TVec v;
  v.SetIt({TCplx{1, 2}});
  {
    // The inner scope ends the life of this object before the editor opens and reads the settings.
    TRegistryIniFile reg("\\Software\\Veltar Research\\Kalvo");
    // A stored width below 4 is treated like a typed one and gives 64.
    reg.WriteInteger("KalvoEditor", "ColumnWidth", 2);
    reg.WriteBool("KalvoEditor", "SplitCplx", true);
    reg.WriteBool("KalvoEditor", "Scientific", true);
  }
  TKalvoEditForm* f = Open(v);
  EXPECT_EQ(f->Grid()->ColWidth(1), 64);
  EXPECT_TRUE(f->Grid()->SplitComplexNumbers());
  EXPECT_TRUE(f->Action("ASplitCplx")->isChecked());
  EXPECT_TRUE(f->Action("SciFormatAction")->isChecked());
  EXPECT_EQ(f->Grid()->StringFormat(), "0.0000");
  // Options chosen from the menu.
  f->Action("SciFormatAction")->trigger();
  f->Action("ASplitCplx")->trigger();
  EXPECT_FALSE(f->Grid()->Scientific());
  EXPECT_FALSE(f->Grid()->SplitComplexNumbers());
  // Taken in the order of the three calls below: width, format, delimiter. Changing the order of
  // the calls would hand each question the wrong answer.
  Answers = {"80", "0.00", "#35"};
  f->AColWidthExecute();
  f->AStrFmtExecute();
  f->ASetDelimiterExecute();
  // Saving gives the editor a last folder. The declined save dialog at the end of the test must
  // still start there, in a later editor.
  Answer(true, File("x.vec"), 2);
  f->ASaveExecute();
  f->resize(500, 300);
  f->close();
  // Lets the closing finish before the next editor is opened on the stored settings.
  QCoreApplication::processEvents();

  TKalvoEditForm* g = Open(v);
  EXPECT_EQ(g->Grid()->ColWidth(1), 80);
  EXPECT_EQ(g->Grid()->StringFormat(), "0.00");
  EXPECT_FALSE(g->Grid()->Scientific());
  EXPECT_FALSE(g->Grid()->SplitComplexNumbers());
  EXPECT_EQ(g->Delimiter(), "#");
  EXPECT_EQ(g->Action("ASetDelimiter")->text().remove('&').toStdString(), "Delimiter = #35");
  EXPECT_EQ(g->size(), QSize(500, 300));
  EXPECT_FALSE(g->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  g->close();
  // Stay on top asked by the caller is kept as the stored style.
  ViewVector(v, "", false, false, true)->close();
  // The default of -1 tells a missing entry from a stored one. The 3 stands for stay on top, as
  // the next editor shows.
  EXPECT_EQ(TRegistryIniFile("\\Software\\Veltar Research\\Kalvo").ReadInteger("KalvoEditor", "FormStyle", -1), 3);
  // This call does not ask for stay on top, so the flag found below can only come from the stored
  // style.
  g = Open(v);
  EXPECT_TRUE(g->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  Answer(false, "", 1);
  g->ALoadExecute();
  Answer(false, "", 1);
  g->ASaveExecute();
  EXPECT_EQ(Dialogs.back().InitialDir, Dir.Path.string());
}

TEST_F(ValuesEditorTest, EscapeCancelsACellEditFirstThenCloses) {
  TVec v;
  Filled(v, {1, 2});
  // The form deletes itself after closing. The QPointer turns null then, while a plain pointer
  // would dangle.
  QPointer<TKalvoEditForm> f = Open(v, true);
  TKalvoGrid* g = f->Grid();
  g->SetCurrentCell(1, 1);
  QTest::keyClick(g, Qt::Key_F2);
  QLineEdit* e = g->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(e, nullptr);
  QTest::keyClicks(e, "9");
  // Sent to the cell editor, this Escape drops the typed 9 and must leave the form open. The
  // second one goes to the grid and closes the form.
  QTest::keyClick(e, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f);
  EXPECT_EQ(f->Kal()->GetValue(0, 0), 1);
  QTest::keyClick(g, Qt::Key_Escape);
  QCoreApplication::processEvents();
  // processEvents does not carry out deferred deletions asked for at this level, so they are sent
  // by hand before the pointer is tested.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(f);
}

/// A chart item that records what it was handed.
struct TRecordingItem : TKalEditTeeItem {
  // Log is kept as a pointer and written whenever the item runs, so it must live longer than the
  // item.
  TRecordingItem(const char* Name, std::vector<std::string>* Log) {
    SetCaption(Name);
    SetOnExecute([this, Log](QAction* A) {
      TKalvoEditForm* f = EditFormOfAction(A);
      // Records the row count of the form the action belongs to, or -1 when no form is found for
      // it.
      Log->push_back(Caption() + " " + std::to_string(f ? f->Kal()->Rows() : -1));
    });
    // Enables the item only when the values have more than one column, so the test can see whether
    // the handler is called again after a resize.
    SetOnUpdate([](QAction* A) { A->setEnabled(EditFormOfAction(A)->Kal()->Cols() > 1); });
  }
};

TEST_F(ValuesEditorTest, ChartMenuShowsTheRegisteredItems) {
  TKal m;
  m.SetIt(3, 1, false, {1, 2, 3});
  // No list: the menu keeps its two disabled entries.
  ASSERT_EQ(EditTeeItems(), nullptr);
  TKalvoEditForm* plain = OpenMatrix(m);
  EXPECT_TRUE(plain->ChartMenu()->menuAction()->isVisible());
  EXPECT_FALSE(plain->Action("ChartColsAction")->isEnabled());

  std::vector<std::string> log;
  RegisterEditTeeItem(std::make_unique<TRecordingItem>("Series in rows", &log));
  RegisterEditTeeItem(std::make_unique<TRecordingItem>("Series in cols", &log));
  // Opened after the registration: the menu of this editor is expected to show the items instead
  // of its own two entries.
  TKalvoEditForm* f = OpenMatrix(m);
  QStringList captions;
  for (QAction* a : f->ChartMenu()->actions())
    if (a->isVisible()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"Series in rows", "Series in cols"}));
  QAction* rows = f->ChartMenu()->actions()[0];
  EXPECT_FALSE(rows->isEnabled());  // the update handler: one column
  // Resizing from 3 x 1 to 3 x 2 must run the update handler again, because the check below does
  // not open the menu first.
  Answers = {"3", "2"};
  f->ASizeExecute();
  EXPECT_TRUE(rows->isEnabled());
  rows->trigger();
  f->ChartMenu()->actions()[1]->trigger();
  EXPECT_EQ(log, (std::vector<std::string>{"Series in rows 3", "Series in cols 3"}));

  // An emptied list is freed; an editor opened meanwhile hides the menu while the list is empty.
  UnregisterEditTeeItem();
  // Each call removes one item. With two registered, the list is still there after the first call
  // and gone after the second.
  ASSERT_NE(EditTeeItems(), nullptr);
  UnregisterEditTeeItem();
  EXPECT_EQ(EditTeeItems(), nullptr);
  // A new list can be started after the old one was freed.
  RegisterEditTeeItem(std::make_unique<TKalEditTeeItem>());
  UnregisterEditTeeItem();
  EXPECT_EQ(EditTeeItems(), nullptr);
}

TEST_F(ValuesEditorTest, AwkwardValuesShowAndEdit) {
  // NaN, infinities, a 1 x 1 matrix and an empty one show, edit and resize without harm.
  TKal one;
  one.SetIt(1, 1, false, {NAN});
  TKalvoEditForm* f = OpenMatrix(one);
  // OpenMatrix opens read-only, and typing into a cell needs an editable grid.
  f->Grid()->SetEditable(true);
  EXPECT_EQ(f->Grid()->GetEditText(1, 1), "NAN");
  TypeCell(*f, 1, "-INF");
  EXPECT_EQ(f->Kal()->GetValue(0, 0), -INFINITY);
  f->ASetZeroExecute();
  EXPECT_EQ(f->Kal()->GetValue(0, 0), 0);
  Answers = {"0", "0"};
  // Both sizes may be 0. The commands triggered below then run on no values at all and must not
  // raise an error.
  f->ASizeExecute();
  EXPECT_EQ(f->Kal()->Length(), 0);
  EXPECT_EQ(f->Grid()->InfoLine(0), "0 x 0");
  for (const char* n : {"ACopy", "ASetZero", "ATransp", "AAdjung"}) f->Action(n)->trigger();
  EXPECT_EQ(LastError(), "");
  // Edit and cursor keys on an empty grid must find nothing to act on. The grid still counts 2
  // rows: the heading and one row below it.
  QTest::keyClick(f->Grid(), Qt::Key_F2);
  QTest::keyClick(f->Grid(), Qt::Key_Down);
  EXPECT_EQ(f->Grid()->RowCount(), 2);
}

}  // namespace
}  // namespace kalvo
