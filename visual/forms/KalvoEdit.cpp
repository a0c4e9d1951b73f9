/*
 * Shows the values of a matrix or vector in a grid window whose menus edit, convert, load, save,
 * copy and paste them. The form works on its own copy, FKal, which the grid reads through a plain
 * pointer; after a command has changed it, Refresh brings the grid's dimensions and the menu
 * states up to date. ViewVector fills the copy and ShowValues applies the stored settings and
 * opens the window. Only a modal, editable window writes the values back to the source, when it
 * closes. Clipboard and text files share ValuesText for output and ParseText for input, both using
 * FDelimiter.
 */
#include "visual/forms/KalvoEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <filesystem>

#include "numeric/Kalvo.h"
#include "numeric/scalar/KalMathText.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/InputQuery.h"
#include "platform/qt/Settings.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "visual/grids/KalGrid.h"

namespace kalvo {

namespace {

constexpr const char* RegistryKey = "\\Software\\Veltar Research\\Kalvo";
// All editor windows share this section, so the one closed last decides how the next one opens.
constexpr const char* Section = "KalvoEditor";
/// Form styles as stored: normal, and always on top.
constexpr int fsNormal = 0;
// These numbers are what the settings hold, so changing one would make existing settings mean
// something else.
constexpr int fsStayOnTop = 3;
/// Position modes as stored: designed (stored left and top), centred on the screen.
constexpr int poDesigned = 0;
constexpr int poScreenCenter = 4;

// The filter's position, counted from 1, selects the file format in ALoadExecute, so the order
// here must match the cases there.
const char* const OpenFilter = "Kal files (*.kal)|*.KAL|Vec files (*.vec)|*.VEC|text file (*.txt)|*.TXT";
// The first three entries agree with the open filter; the fourth exists for saving only and
// matches case 4 in ASaveExecute.
const char* const SaveFilter =
    "Kal files (*.kal)|*.KAL|Vec files (*.vec)|*.VEC|text file (*.txt)|*.TXT|Matrix market files (*.mtx)|*.tmx";

// The list is created inside the function so that it is ready even if an item is registered while
// other static objects are still being set up. A null list differs from an empty one: with null, a
// form keeps its built-in chart entries.
std::unique_ptr<TKalEditTeeItems>& TeeItems() {
  static std::unique_ptr<TKalEditTeeItems> items;
  return items;
}

// A bare file name without a folder gives an empty string.
std::string FolderOf(const std::string& FileName) {
  return std::filesystem::path(FileName).parent_path().string();
}

/// "#9" for a tab and other single blanks, control characters and '#', else the text itself.
std::string DelimiterCaption(const std::string& Delimiter) {
  // The cast keeps characters above 127 from turning negative and passing as control characters. A
  // tab gives "#9" and ';' stays ';'. The sign '#' itself becomes "#35", since SetDelimiterText
  // would read a plain '#' as the start of a code.
  if (Delimiter.size() == 1 && (static_cast<unsigned char>(Delimiter[0]) <= ' ' || Delimiter[0] == '#'))
    return "#" + IntToStr(static_cast<unsigned char>(Delimiter[0]));
  return Delimiter;
}

/// A letter 'i' that marks an imaginary part (not the start of "inf").
bool HasImaginaryUnit(const std::string& Text) {
  // Each lower-case 'i' is tested with the two letters after it: "inf" alone is passed over, while
  // in "inf+2i" the second one counts.
  for (size_t p = Text.find('i'); p != std::string::npos; p = Text.find('i', p + 1))
    if (UpperCase(Text.substr(p, 3)) != "INF") return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Extension list

void RegisterEditTeeItem(std::unique_ptr<TKalEditTeeItem> Item) {
  if (!TeeItems()) TeeItems() = std::make_unique<TKalEditTeeItems>();
  TeeItems()->push_back(std::move(Item));
}

// Items leave in the order they came: the oldest goes first, whoever calls. Removing the last one
// also drops the list, so any pointer obtained from EditTeeItems is then invalid.
void UnregisterEditTeeItem() {
  auto& items = TeeItems();
  if (!items) return;
  if (!items->empty()) items->erase(items->begin());
  if (items->empty()) items.reset();
}

const TKalEditTeeItems* EditTeeItems() { return TeeItems().get(); }

// This works because the form is the parent of each action it creates. An action with another
// parent gives null.
TKalvoEditForm* EditFormOfAction(const QAction* Action) {
  return Action ? dynamic_cast<TKalvoEditForm*>(Action->parent()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening

TKalvoEditForm* ViewVector(TVec& Vec, const std::string& Caption, bool Modal, bool Editable, bool StayOnTop) {
  auto* form = new TKalvoEditForm;
  form->FDefaultExt = "vec";
  // Filter 2 is the vector format in both file dialogs.
  form->FOpenFilterIndex = form->FSaveFilterIndex = 2;
  form->FIsVector = true;
  form->FSource = &Vec;
  // An empty vector becomes a 0 by 0 matrix that still remembers whether it is complex; there is
  // no column to fill. A vector of 5 values becomes 5 rows by 1 column.
  if (Vec.Length() == 0) {
    form->FKal->Size(0, 0, Vec.Complex());
  } else {
    form->FKal->Size(Vec.Length(), 1, Vec.Complex());
    form->FKal->SetCol(Vec, 0);
  }
  // The form deletes itself when closed, which may happen before ShowValues returns. The guarded
  // pointer then turns null, so the caller does not get a dangling one.
  QPointer<TKalvoEditForm> guard(form);
  form->ShowValues(Caption, Modal, Editable, StayOnTop);
  return Modal ? nullptr : guard.data();
}

TKalvoEditForm::TKalvoEditForm() : QWidget(nullptr, Qt::Window), FKal(std::make_unique<TKal>()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("KalvoEditForm");
  setWindowTitle("View values");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FMenuBar = new QMenuBar(this);
  FMenuBar->setNativeMenuBar(false);
  layout->setMenuBar(FMenuBar);
  FGrid = new TKalvoGrid(this);
  FGrid->setObjectName("Grid");
  layout->addWidget(FGrid);
  // The values are attached before the menus are built, and InstallTeeItems comes after both
  // because it fills the chart menu and updates the actions.
  FGrid->SetValues(FKal.get());
  BuildMenus();
  InstallTeeItems();
  // Whether pasting is possible depends on the clipboard, which other programs change too. With
  // the form as context, Qt drops the connection when the form is destroyed.
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });
}

// FKal is destroyed before the child widgets, which go only with the QWidget base, so the grid
// must let go of its pointer first.
TKalvoEditForm::~TKalvoEditForm() { FGrid->SetValues(nullptr); }

QAction* TKalvoEditForm::AddAction(QMenu* Menu, const char* Name, const char* Caption, const char* Shortcut,
                                   void (TKalvoEditForm::*Handler)()) {
  // The form as parent is what lets Action() find the entry by name and EditFormOfAction find the
  // form again.
  auto* a = new QAction(QString::fromUtf8(Caption), this);
  a->setObjectName(Name);
  if (Shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(Shortcut)));
  Menu->addAction(a);
  // Exceptions from a command are caught here and do not reach Qt's event loop. Commands may
  // therefore simply throw to stop, as the paste and load commands do.
  if (Handler) QObject::connect(a, &QAction::triggered, this, [this, Handler] { RunGuarded([&] { (this->*Handler)(); }); });
  return a;
}

void TKalvoEditForm::BuildMenus() {
  QMenu* file = FMenuBar->addMenu("&File");
  AddAction(file, "ALoad", "&Load", "Ctrl+O", &TKalvoEditForm::ALoadExecute);
  AddAction(file, "ASave", "&Save", nullptr, &TKalvoEditForm::ASaveExecute);
  file->addSeparator();
  AddAction(file, "AClose", "&Close", "Ctrl+X", nullptr);
  // close() returns a bool and belongs to QWidget, so it does not fit the Handler type and is
  // connected separately.
  QObject::connect(Action("AClose"), &QAction::triggered, this, [this] { close(); });

  QMenu* edit = FMenuBar->addMenu("&Edit");
  AddAction(edit, "ACopy", "&Copy", "Ctrl+C", &TKalvoEditForm::ACopyExecute);
  AddAction(edit, "ACopyReal", "Copy as &real", nullptr, &TKalvoEditForm::ACopyRealExecute);
  edit->addSeparator();
  AddAction(edit, "APaste", "&Paste", "Ctrl+V", &TKalvoEditForm::APasteExecute);
  AddAction(edit, "APasteComplex", "Paste as c&omplex", nullptr, &TKalvoEditForm::APasteComplexExecute);
  edit->addSeparator();
  AddAction(edit, "ASize", "&Size", "Ctrl+S", &TKalvoEditForm::ASizeExecute);
  AddAction(edit, "ASetZero", "&Initialize to zero", "Ctrl+I", &TKalvoEditForm::ASetZeroExecute);
  QMenu* ops = edit->addMenu("Op&erations");
  AddAction(ops, "ARealPart", "&Real part", nullptr, &TKalvoEditForm::ARealPartExecute);
  AddAction(ops, "AImagPart", "&Imag part", nullptr, &TKalvoEditForm::AImagPartExecute);
  AddAction(ops, "ATransp", "&Transp", nullptr, &TKalvoEditForm::ATranspExecute);
  AddAction(ops, "AAdjung", "&Adjung", nullptr, &TKalvoEditForm::AAdjungExecute);
  AddAction(ops, "AMag", "&Mag", nullptr, &TKalvoEditForm::AMagExecute);

  QMenu* options = FMenuBar->addMenu("&Options");
  QAction* editable = AddAction(options, "AEditable", "&Editable", "Ctrl+E", nullptr);
  editable->setCheckable(true);
  // The signal triggered fires for the user's click but not for setChecked, so ShowValues and
  // ReadSettings can set the tick without running this handler.
  QObject::connect(editable, &QAction::triggered, this, [this](bool On) {
    FGrid->SetEditable(On);
    Refresh();
  });
  options->addSeparator();
  AddAction(options, "AColWidth", "Column &width", "Ctrl+W", &TKalvoEditForm::AColWidthExecute);
  AddAction(options, "ASetDelimiter", "&Delimiter = #9", nullptr, &TKalvoEditForm::ASetDelimiterExecute);
  options->addSeparator();
  AddAction(options, "AStrFmt", "S&tring format", nullptr, &TKalvoEditForm::AStrFmtExecute);
  QAction* sci = AddAction(options, "SciFormatAction", "Use &scientific format", nullptr, nullptr);
  sci->setCheckable(true);
  QObject::connect(sci, &QAction::triggered, this, [this](bool On) {
    FGrid->SetScientific(On);
    Refresh();
  });
  QAction* split = AddAction(options, "ASplitCplx", "Split &complex numbers", nullptr, nullptr);
  split->setCheckable(true);
  QObject::connect(split, &QAction::triggered, this, [this](bool On) {
    FGrid->SetSplitComplexNumbers(On);
    Refresh();
  });

  FChartMenu = FMenuBar->addMenu("C&hart");
  // These two disabled entries are placeholders; InstallTeeItems reuses them for the first two
  // registered items.
  AddAction(FChartMenu, "ChartColsAction", "Series in &columns", nullptr, nullptr)->setEnabled(false);
  AddAction(FChartMenu, "ChartRowsAction", "Series in &rows", nullptr, nullptr)->setEnabled(false);

  // The search is recursive, so the Operations submenu is covered too and its entries are brought
  // up to date just before they appear.
  for (QMenu* m : FMenuBar->findChildren<QMenu*>())
    QObject::connect(m, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

QAction* TKalvoEditForm::Action(const std::string& Name) const {
  // An unknown name gives null, and callers use the result without a test, so the names they pass
  // must match those given in BuildMenus.
  return findChild<QAction*>(QString::fromStdString(Name), Qt::FindDirectChildrenOnly);
}

// Runs in the constructor and again when the values are shown, so it has to give the same result
// when repeated.
void TKalvoEditForm::InstallTeeItems() {
  const TKalEditTeeItems* items = EditTeeItems();
  if (!items) return;  // no list: the menu keeps its own (disabled) entries
  FChartMenu->menuAction()->setVisible(!items->empty());
  QList<QAction*> entries = FChartMenu->actions();
  // Entries are only added, never removed: with 3 items and the 2 placeholders, one more named
  // "ChartItem2" is created.
  while (entries.size() < static_cast<qsizetype>(items->size())) {
    auto* a = new QAction(this);
    a->setObjectName("ChartItem" + QString::number(entries.size()));
    FChartMenu->addAction(a);
    entries.push_back(a);
  }
  for (qsizetype i = 0; i < entries.size(); ++i) {
    QAction* a = entries[i];
    // Without this, a second run would connect the same handler twice and one click would run it
    // twice.
    QObject::disconnect(a, &QAction::triggered, this, nullptr);
    // Entries beyond the list are hidden: with a single item the second placeholder disappears.
    a->setVisible(i < static_cast<qsizetype>(items->size()));
    if (i >= static_cast<qsizetype>(items->size())) continue;
    const TKalEditTeeItem& item = *(*items)[i];
    a->setText(QString::fromStdString(item.Caption()));
    a->setEnabled(true);
    // The handler is copied into the connection, so the click does not need the registered item to
    // exist any longer.
    if (item.OnExecute())
      QObject::connect(a, &QAction::triggered, this, [a, h = item.OnExecute()] { RunGuarded([&] { h(a); }); });
  }
  UpdateActions();
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TKalvoEditForm::ShowValues(const std::string& Caption, bool Modal, bool Editable, bool StayOnTop) {
  FModal = Modal;
  FGrid->SetEditable(Editable);
  Action("AEditable")->setChecked(Editable);
  // The caller's caption wins, then the caption stored with the values, then a general title.
  if (!Caption.empty()) setWindowTitle(QString::fromStdString(Caption));
  else if (!FKal->Caption().empty()) setWindowTitle(QString::fromStdString(FKal->Caption()));
  else setWindowTitle(FIsVector ? "Vector values" : "Matrix values");
  ReadSettings();
  // The argument can only switch staying on top on; false keeps the stored choice. The window flag
  // is set before show() because Qt hides a visible window when its flags change.
  if (StayOnTop) FFormStyle = fsStayOnTop;
  setWindowFlag(Qt::WindowStaysOnTopHint, FFormStyle == fsStayOnTop);
  FGrid->SetValues(FKal.get());
  InstallTeeItems();
  Refresh();
  if (!Modal) {
    show();
    return;
  }
  // The caller waits (with events running) until the editor closed, as for a dialog.
  setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  // The loop ends when the form is destroyed and not when closing is merely asked for, so a close
  // refused by closeEvent keeps the caller waiting. After exec() returns this object is gone, and
  // no member may be used.
  QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  show();
  loop.exec();
}

void TKalvoEditForm::ReadSettings() {
  TRegistryIniFile reg(RegistryKey);
  FFormStyle = reg.ReadInteger(Section, "FormStyle", fsNormal);
  const int position = reg.ReadInteger(Section, "FormPosition", poScreenCenter);
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
  const int w = reg.ReadInteger(Section, "Width", screen.width() / 2);
  const int h = reg.ReadInteger(Section, "Height", screen.height() / 2);
  // The lower bounds keep a tiny stored size from giving a window too small to use.
  resize(std::max(w, 120), std::max(h, 80));
  // Any other stored mode leaves the placement to the window system.
  if (position == poDesigned)
    move(reg.ReadInteger(Section, "FormLeft", x()), reg.ReadInteger(Section, "FormTop", y()));
  else if (position == poScreenCenter)
    move(screen.center() - QPoint(width() / 2, height() / 2));
  // The mode is kept only so that WriteSettings can store it again unchanged; a centred editor
  // stays centred although its left and top are stored as well.
  setProperty("FormPosition", position);
  // The settings hold the raw delimiter, but SetDelimiterText expects the form a user types, so a
  // stored tab travels as "#9" and comes out as a tab again.
  SetDelimiterText(DelimiterCaption(reg.ReadString(Section, "Delimiter", "\t")));
  FGrid->SetStringFormat(reg.ReadString(Section, "StringFormat", "0.0000"));
  FColumnWidth = reg.ReadInteger(Section, "ColumnWidth", 64);
  // The same limit and replacement apply in AColWidthExecute.
  if (FColumnWidth < 4) FColumnWidth = 64;
  FGrid->SetColumnWidths(FColumnWidth);
  const bool scientific = reg.ReadBool(Section, "Scientific", false);
  FGrid->SetScientific(scientific);
  Action("SciFormatAction")->setChecked(scientific);
  const bool split = reg.ReadBool(Section, "SplitCplx", false);
  FGrid->SetSplitComplexNumbers(split);
  Action("ASplitCplx")->setChecked(split);
  FLastSaveDir = reg.ReadString(Section, "LastSaveDir", "");
  FLastOpenDir = reg.ReadString(Section, "LastOpenDir", "");
}

void TKalvoEditForm::WriteSettings() {
  TRegistryIniFile reg(RegistryKey);
  // Taken from the window itself, so an editor opened on top by its caller stores that choice for
  // later ones too.
  reg.WriteInteger(Section, "FormStyle", windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? fsStayOnTop : fsNormal);
  reg.WriteInteger(Section, "FormPosition", property("FormPosition").isValid() ? property("FormPosition").toInt()
                                                                                 : poScreenCenter);
  reg.WriteInteger(Section, "FormLeft", x());
  reg.WriteInteger(Section, "FormTop", y());
  reg.WriteInteger(Section, "Width", width());
  reg.WriteInteger(Section, "Height", height());
  reg.WriteString(Section, "Delimiter", FDelimiter);
  reg.WriteString(Section, "StringFormat", FGrid->StringFormat());
  reg.WriteInteger(Section, "ColumnWidth", FColumnWidth);
  reg.WriteBool(Section, "Scientific", FGrid->Scientific());
  reg.WriteBool(Section, "SplitCplx", FGrid->SplitComplexNumbers());
  reg.WriteString(Section, "LastSaveDir", FLastSaveDir);
  reg.WriteString(Section, "LastOpenDir", FLastOpenDir);
}

void TKalvoEditForm::closeEvent(QCloseEvent* Event) {
  FGrid->CommitEdit();  // a value typed but not yet confirmed belongs to the values
  // An editor that is not modal, or not editable at the moment of closing, leaves the source as it
  // was. The Editable menu entry can therefore still decide this.
  if (FModal && FGrid->Editable() && FSource) {
    try {
      FSource->Copy(*FKal);
    } catch (const std::exception& e) {
      // The edited values would be lost: the editor stays open, so that they can be saved.
      ShowException(e);
      Event->ignore();
      return;
    }
  }
  // A failure to store the settings is caught here, so it cannot keep the window open.
  RunGuarded([this] { WriteSettings(); });
  FSource = nullptr;
  QWidget::closeEvent(Event);
}

void TKalvoEditForm::keyPressEvent(QKeyEvent* Event) {
  // Escape closes the editor wherever it arrives (an open cell editor takes its own Escape first).
  if (Event->key() == Qt::Key_Escape && !(Event->modifiers() & Qt::ControlModifier)) {
    // Escape takes the same path as any other close, so in a modal, editable window it keeps the
    // edits and does not discard them.
    close();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TKalvoEditForm::Refresh() {
  // The dimensions come first, since a command may have changed the number of rows and columns
  // that are about to be painted.
  FGrid->UpdateDimensions();
  FGrid->viewport()->update();
  UpdateActions();
}

void TKalvoEditForm::UpdateActions() {
  const bool complex = FKal->Complex();
  const QClipboard* clip = QGuiApplication::clipboard();
  const bool text = clip && !clip->text().isEmpty();
  Action("ACopyReal")->setEnabled(complex);
  Action("APaste")->setEnabled(text);
  Action("APasteComplex")->setEnabled(text);
  // These three make sense only while the values are complex, so after one of them has produced
  // real values they turn grey.
  for (const char* name : {"ARealPart", "AImagPart", "AMag"}) Action(name)->setEnabled(complex);
  // A vector must stay a single column, so both transposing commands are off for it.
  for (const char* name : {"ATransp", "AAdjung"}) Action(name)->setEnabled(!FIsVector);
  const TKalEditTeeItems* items = EditTeeItems();
  if (!items) return;
  const QList<QAction*> entries = FChartMenu->actions();
  // Both counts limit the loop because items may have been registered or removed since the menu
  // was last filled.
  for (size_t i = 0; i < items->size() && i < static_cast<size_t>(entries.size()); ++i)
    if (const auto& update = (*items)[i]->OnUpdate()) RunGuarded([&] { update(entries[static_cast<qsizetype>(i)]); });
}

// ---------------------------------------------------------------------------------------------
// File commands

void TKalvoEditForm::ALoadExecute() {
  TFileDialogRequest request;
  request.Filter = OpenFilter;
  request.FilterIndex = FOpenFilterIndex;
  request.InitialDir = FLastOpenDir;
  request.DefaultExt = FDefaultExt;
  const TFileDialogAnswer answer = RunFileDialog(request);
  // Refreshed also when the dialog was cancelled or the file refused.
  struct TRefreshOnExit {
    TKalvoEditForm* Form;
    ~TRefreshOnExit() { Form->Refresh(); }
  } refresh{this};
  if (!answer.Accepted) return;
  // The chosen filter, not the file's extension, decides how the file is read.
  FOpenFilterIndex = answer.FilterIndex;
  FLastOpenDir = FolderOf(answer.FileName);
  switch (answer.FilterIndex) {
    case 1:
      FKal->LoadFromFile(answer.FileName);
      break;
    case 2: {
      // A matrix file also passes for a vector stream of the oldest format, read as garbage.
      bool matrix = true;
      // The file is first read as a matrix into a scratch object. Success means that it is refused
      // as a vector; an exception here is the expected outcome for a real vector file.
      try {
        TKalvoTemp<TKal> probe;
        probe->LoadFromFile(answer.FileName);
      } catch (const Exception&) {
        matrix = false;
      }
      // This throws before FKal is touched, so the values on screen stay as they were.
      if (matrix) RaiseKalvoError(answer.FileName + " holds a matrix, not a vector: open it as a Kal file.");
      TKalvoTemp<TVec> vec;
      vec->LoadFromFile(answer.FileName);
      FKal->CopyFromVec(*vec, vec->Length());
      break;
    }
    case 3: {
      TStringList lines;
      lines.LoadFromFile(answer.FileName);
      ParseText(lines.Text());
      break;
    }
    default:
      break;
  }
}

void TKalvoEditForm::ASaveExecute() {
  TFileDialogRequest request;
  request.Save = true;
  request.Filter = SaveFilter;
  request.FilterIndex = FSaveFilterIndex;
  request.InitialDir = FLastSaveDir;
  request.DefaultExt = FDefaultExt;
  const TFileDialogAnswer answer = RunFileDialog(request);
  if (!answer.Accepted) return;
  // Filter and folder are remembered before anything is written, so the next dialog starts there
  // even if saving fails.
  FSaveFilterIndex = answer.FilterIndex;
  FLastSaveDir = FolderOf(answer.FileName);
  // Values are stored as singles whatever precision a loaded file had: no value is rounded.
  FKal->SetStorePrecision(prSingle);
  switch (answer.FilterIndex) {
    case 1:
      FKal->SaveToFile(answer.FileName, false);
      break;
    case 2: {
      TKalvoTemp<TVec> vec;
      vec->Copy(*FKal);
      // The vector is a separate object with a setting of its own, so the one made on FKal is
      // repeated here.
      vec->SetStorePrecision(prSingle);
      vec->SaveToFile(answer.FileName);
      break;
    }
    case 3: {
      TStringList lines;
      lines.SetText(ValuesText(*FKal));
      lines.SaveToFile(answer.FileName);
      break;
    }
    case 4:
      FKal->WriteMatrixMarket(answer.FileName);
      break;
    default:
      break;
  }
  Refresh();
}

// ---------------------------------------------------------------------------------------------
// Text

std::string TKalvoEditForm::ValuesText(const TKal& Values) const {
  // Every value exactly (not the 7 digits of the general format): text must give back the values.
  std::string text;
  // Delimiters stand only between values and each row ends in a line break: 2 by 2 values with a
  // tab give "1\t2\n3\t4\n". Empty values give an empty text.
  const int32_t cols = Values.Cols();
  for (int32_t r = 0; r < Values.Rows(); ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      if (c > 0) text += FDelimiter;
      text += Values.Complex() ? CplxToExactStr(Values.GetCplxValue(r, c)) : SampleToExactStr(Values.GetValue(r, c));
    }
    text += '\n';
  }
  return text;
}

void TKalvoEditForm::ParseText(const std::string& Text) {
  TStringList lines;
  // Editors on other systems begin text files with a byte order mark.
  lines.SetText(Text.rfind("\xEF\xBB\xBF", 0) == 0 ? Text.substr(3) : Text);
  // Blank lines at the end (editors and spreadsheets leave them) are no rows of zeros.
  while (lines.Count() > 0 && Trim(lines.Strings(lines.Count() - 1)).empty()) lines.Delete(lines.Count() - 1);
  // The text is parsed into a scratch matrix and copied at the very end, so text that cannot be
  // read leaves FKal unchanged.
  TKalvoTemp<TKal> parsed;
  parsed->StringsToValues(lines, FDelimiter);
  // Values written as complex numbers stay complex even when every imaginary part is zero.
  if (!parsed->Complex() && parsed->Length() > 0 && HasImaginaryUnit(Text)) {
    // Text such as "1+0i" can come out as real at first. The matrix is then sized as complex with
    // the same rows and columns and the lines are read a second time into it.
    parsed->Size(parsed->Rows(), parsed->Cols(), true);
    parsed->StringsToValues(lines, 0, lines.Count(), 0, 0, FDelimiter);
  }
  FKal->Copy(*parsed);
}

// ---------------------------------------------------------------------------------------------
// Edit commands

void TKalvoEditForm::ACopyExecute() {
  QGuiApplication::clipboard()->setText(QString::fromStdString(ValuesText(*FKal)));
  Refresh();
}

void TKalvoEditForm::ACopyRealExecute() {
  // The same memory read as real values: each complex column becomes a real and an imaginary one.
  TKalvoTemp<TKal> real;
  // The change to real is made on a copy, so the form's own values stay complex. A row holding
  // 1+2i and 3+4i is copied as the four values 1, 2, 3, 4.
  real->Copy(*FKal);
  real->SetComplex(false);
  QGuiApplication::clipboard()->setText(QString::fromStdString(ValuesText(*real)));
  Refresh();
}

void TKalvoEditForm::APasteExecute() {
  ParseText(QGuiApplication::clipboard()->text().toStdString());
  Refresh();
}

void TKalvoEditForm::APasteComplexExecute() {
  // ParseText replaces FKal before the number of columns is known, so the old values are kept for
  // the case that they must come back.
  TKalvoTemp<TKal> keep;
  keep->Copy(*FKal);
  ParseText(QGuiApplication::clipboard()->text().toStdString());
  // Real text with 3 columns cannot be paired and is refused; 4 columns become 2 complex ones.
  // Text that already held complex numbers needs no pairs.
  if (!FKal->Complex() && FKal->Cols() % 2 != 0) {
    const int32_t cols = FKal->Cols();
    FKal->Copy(*keep);
    // The grid is refreshed before the error is raised, because raising it leaves the function.
    Refresh();
    RaiseKalvoError("Paste as complex needs pairs of real and imaginary parts, but the text has " + IntToStr(cols) +
                    " columns.");
  }
  FKal->SetComplex(true);  // pairs of adjacent values become one complex value
  Refresh();
}

void TKalvoEditForm::ASizeExecute() {
  std::string rows = IntToStr(FKal->Rows());
  if (FIsVector) {
    if (!InputQuery("New vector length", "Length:", rows)) return;
    // An empty vector has 0 columns, and keeping that would leave it empty at any length, so at
    // least one column is used. Text that is no number raises an error before the size changes.
    ResizeZeroed(*FKal, StrToInt(rows), std::max(1, FKal->Cols()));
  } else {
    std::string cols = IntToStr(FKal->Cols());
    if (!InputQuery("New number of rows", "Rows:", rows)) return;
    // Cancelling this second question also drops the row count already entered.
    if (!InputQuery("New number of cols", "Cols:", cols)) return;
    ResizeZeroed(*FKal, StrToInt(rows), StrToInt(cols));
  }
  Refresh();
}

void TKalvoEditForm::ASetZeroExecute() {
  FKal->SetZero();
  Refresh();
}

// ---- Operations ----

void TKalvoEditForm::ARealPartExecute() {
  TKalvoTemp<TKal> work;
  // The result goes into a scratch matrix, so the source is not overwritten while it is being
  // read.
  work->RealPart(*FKal);
  FKal->Copy(*work);
  Refresh();
}

void TKalvoEditForm::AImagPartExecute() {
  TKalvoTemp<TKal> work;
  work->ImagPart(*FKal);
  FKal->Copy(*work);
  Refresh();
}

void TKalvoEditForm::AMagExecute() {
  TKalvoTemp<TKal> work;
  work->Mag(*FKal);
  FKal->Copy(*work);
  Refresh();
}

void TKalvoEditForm::ATranspExecute() {
  FKal->Transpose();
  Refresh();
}

void TKalvoEditForm::AAdjungExecute() {
  FKal->Adjungate();
  Refresh();
}

// ---- Options ----

void TKalvoEditForm::AColWidthExecute() {
  std::string answer = IntToStr(FColumnWidth);
  if (!InputQuery("Column width selection", "New column width:", answer)) return;
  // Text that is no number raises an error here, before the stored width changes.
  const int w = StrToInt(answer);
  // A width of 3 gives 64, not 4; a width of 4 is taken as it is.
  FColumnWidth = w < 4 ? 64 : w;  // narrower columns would hide the values
  FGrid->SetColumnWidths(FColumnWidth);
  Refresh();
}

void TKalvoEditForm::AStrFmtExecute() {
  std::string answer = FGrid->StringFormat();
  if (!InputQuery("String format selection", "New string format:", answer)) return;
  // The format affects only what the grid shows; ValuesText writes exact values whatever is set
  // here.
  FGrid->SetStringFormat(answer);
  Refresh();
}

void TKalvoEditForm::ASetDelimiterExecute() {
  // The question shows the coded form because a tab or blank could not be seen in the input field.
  std::string answer = DelimiterCaption(FDelimiter);
  if (!InputQuery("Set new delimiter", "Delimiter:", answer)) return;
  SetDelimiterText(answer);
  Refresh();
}

void TKalvoEditForm::SetDelimiterText(const std::string& Answer) {
  // Without a delimiter the values of a row would run together in text.
  if (Answer.empty()) return;
  std::string caption = Answer;
  // A '#' anywhere makes the rest a character code, so "#59" sets ';'. The code must lie between 1
  // and 255 to fit one character; "#0" or "#300" falls back to a tab. Without '#', the whole
  // answer is the delimiter and may be several characters long.
  const size_t hash = Answer.find('#');
  if (hash != std::string::npos) {
    int32_t code = 0;
    if (TryStrToInt(Answer.substr(hash + 1), code) && code >= 1 && code <= 255) {
      FDelimiter = std::string(1, static_cast<char>(code));
    } else {
      FDelimiter = "\t";
      caption = "#9";
    }
  } else {
    FDelimiter = Answer;
  }
  // ReadSettings comes through here as well, so the menus must exist before the settings are read.
  Action("ASetDelimiter")->setText(QString::fromStdString("&Delimiter = " + caption));
}

}  // namespace kalvo
