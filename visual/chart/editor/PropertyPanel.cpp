/*
 * Shows an object's published properties as a two-column tree and writes edits straight back
 * through the property accessors. SetObject first collects the rows with AddRows, then gives each
 * an editor widget from MakeEditor and fills in the values. An edit goes through Write, which runs
 * the setter, reads the rows again and then calls OnChange. The editors' signal handlers hold
 * references into FRows, so that vector must not be resized between two calls of SetObject.
 * FShowing marks the time in which code, not the user, puts values into the editors.
 */
#include "visual/chart/editor/PropertyPanel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include "platform/qt/HandleException.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "visual/chart/ChartColors.h"

namespace kalvo {

namespace {

// Sub-objects deeper than this are not opened (no published graph of ours goes that deep).
constexpr int kMaxDepth = 4;

// A component is taken to live elsewhere and is picked from a list; objects of other classes are
// treated as parts of their owner and opened in place.
bool IsReference(const TPropInfo& P) {
  return P.Kind == tkClass && P.ClassRef && P.ClassRef->InheritsFrom(TComponent::StaticClass());
}

// Colours have no type kind of their own and are told by the end of the name: Color and LineColor
// pass, ColorIndex and Colors do not.
bool IsColor(const TPropInfo& P) {
  const std::string& n = P.Name;
  return P.Kind == tkInteger && n.size() >= 5 && n.compare(n.size() - 5, 5, "Color") == 0;
}

// Text of a value the panel shows in a line edit (or as read-only text).
std::string ValueText(TObject& Owner, const TPropInfo& P) {
  switch (P.Kind) {
    case tkInteger:
    case tkInt64: return IntToStr(P.GetOrd(Owner));
    case tkFloat: return FloatToStr(static_cast<double>(P.GetFloat(Owner)));
    case tkString: return P.GetStr(Owner);
    case tkEnumeration: return P.EnumType->Name(P.GetOrd(Owner));
    // EnumType describes the elements, and bit i stands for element i. A value of 5 has bits 0 and
    // 2 set and lists those two names between brackets; an empty set gives [].
    case tkSet: {
      std::string s;
      const int64_t bits = P.GetOrd(Owner);
      for (int i = 0; i < P.EnumType->Count(); ++i)
        if (bits & (int64_t(1) << i)) s += (s.empty() ? "" : ",") + P.EnumType->Name(i);
      return "[" + s + "]";
    }
    default: return {};
  }
}

void PaintSwatch(QToolButton& Button, TColor Color) {
  QPixmap swatch(28, 14);
  swatch.fill(Color == clNone ? QColor(Qt::transparent) : ToQColor(Color));
  QPainter frame(&swatch);
  frame.setPen(QColor(Qt::darkGray));
  // A one-pixel outline reaches one pixel past the rectangle's width and height; unadjusted, the
  // right and bottom edges would fall outside the swatch.
  frame.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  Button.setIcon(QIcon(swatch));
  Button.setText(Color == clNone ? "(none)" : Color == clDefault ? "(default)" : ToQColor(Color).name());
}

}  // namespace

TPropertyPanel::TPropertyPanel(QWidget* Parent) : QTreeWidget(Parent) {
  setColumnCount(2);
  setHeaderLabels({"Property", "Value"});
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  header()->setStretchLastSection(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setAlternatingRowColors(true);
  setUniformRowHeights(true);
}

void TPropertyPanel::SetObject(TObject* Object, TCandidates Candidates) {
  FObject = Object;
  FCandidates = std::move(Candidates);
  FRows.clear();
  clear();
  if (!Object) return;
  AddRows(*Object, nullptr, "", 0);
  // Editors are made only after AddRows has added the last row: their handlers keep a reference to
  // the row, and a growing vector may move its elements.
  for (TRow& row : FRows) {
    row.Editor = MakeEditor(row);
    if (row.Editor) setItemWidget(row.Item, 1, row.Editor);
  }
  RefreshValues();
  expandAll();
}

void TPropertyPanel::AddRows(TObject& Object, QTreeWidgetItem* Parent, const std::string& Prefix, int Depth) {
  for (const auto& p : Object.ClassType().Properties()) {
    // Events, and properties that cannot be read, have nothing to show.
    if (p->Kind == tkMethod || !p->HasGetter()) continue;
    const std::string path = Prefix + p->Name;
    auto* item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(p->Name));
    if (p->Kind == tkClass && !IsReference(*p)) {
      TObject* sub = p->GetObj(Object);
      // A nil sub-object, or one past the depth limit, keeps its name in the tree but gets neither
      // children nor an editor. The object given to SetObject has depth 0, so the deepest rows are
      // at depth 4.
      if (!sub || Depth >= kMaxDepth) continue;
      // A collection shows its entries, not its own properties. The index becomes part of the
      // path: Color of the third entry of Levels is Levels[2].Color.
      if (auto* coll = dynamic_cast<TCollection*>(sub)) {
        for (int i = 0; i < coll->Count(); ++i) {
          auto* entry = new QTreeWidgetItem(item);
          const std::string name = "[" + std::to_string(i) + "]";
          entry->setText(0, QString::fromStdString(name));
          AddRows(*coll->Items(i), entry, path + name + ".", Depth + 1);
        }
      } else {
        AddRows(*sub, item, path + ".", Depth + 1);
      }
      continue;
    }
    // The row points at the object that directly holds the property, so a write needs no walk
    // along the path. That object has to stay alive until the next SetObject.
    FRows.push_back({path, &Object, p.get(), item, nullptr});
  }
}

QWidget* TPropertyPanel::MakeEditor(TRow& Row) {
  const TPropInfo& p = *Row.Prop;
  QWidget* w = nullptr;
  // Sets are shown but not edited, so they fall through to the disabled line edit below.
  const bool writable = p.HasSetter() && p.Kind != tkSet;
  // Boolean is an enumeration too, so it has to be tested before the general case, which would
  // give it a list.
  if (writable && p.Kind == tkEnumeration && p.EnumType == &BooleanInfo()) {
    auto* box = new QCheckBox;
    connect(box, &QCheckBox::toggled, this, [this, &Row](bool on) {
      // toggled also fires when code sets the box; the test keeps a refresh from writing the value
      // back.
      if (!FShowing) Write(Row, [&Row, on] { Row.Prop->SetOrd(*Row.Owner, on ? 1 : 0); });
    });
    w = box;
  } else if (writable && p.Kind == tkEnumeration) {
    auto* combo = new QComboBox;
    for (int i = 0; i < p.EnumType->Count(); ++i) combo->addItem(QString::fromStdString(p.EnumType->Name(i)));
    // activated comes only from a choice by the user, so no FShowing test is needed.
    connect(combo, &QComboBox::activated, this, [this, &Row](int index) {
      Write(Row, [&Row, index] { Row.Prop->SetOrd(*Row.Owner, index); });
    });
    w = combo;
  } else if (writable && IsReference(p)) {
    auto* combo = new QComboBox;
    // An entry carries its component's address as a number, and 0 here makes the first entry set
    // the property to nil. Candidates without a name are left out, as the list shows names only.
    combo->addItem("(none)", QVariant::fromValue<quintptr>(0));
    if (FCandidates)
      for (TComponent* c : FCandidates())
        if (c && c->InheritsFrom(*p.ClassRef) && !c->Name().empty())
          combo->addItem(QString::fromStdString(c->Name()), QVariant::fromValue(reinterpret_cast<quintptr>(c)));
    connect(combo, &QComboBox::activated, this, [this, &Row, combo](int index) {
      auto* c = reinterpret_cast<TComponent*>(combo->itemData(index).value<quintptr>());
      Write(Row, [&Row, c] { Row.Prop->SetObj(*Row.Owner, c); });
    });
    w = combo;
  } else if (writable && IsColor(p)) {
    auto* button = new QToolButton;
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(28, 14));
    connect(button, &QToolButton::clicked, this, [this, &Row] { ChooseColor(Row); });
    w = button;
  } else if (p.Kind != tkClass) {
    auto* edit = new QLineEdit;
    edit->setEnabled(writable);
    connect(edit, &QLineEdit::editingFinished, this, [this, &Row, edit] {
      // editingFinished also comes when the field merely loses focus. The modified flag is set by
      // typing, so leaving an untouched field writes nothing.
      if (!FShowing && edit->isModified()) WriteText(Row, edit->text().toStdString());
    });
    w = edit;
  } else {
    auto* edit = new QLineEdit;  // a reference without setter
    edit->setEnabled(false);
    w = edit;
  }
  w->setObjectName(QString::fromStdString(Row.Path));
  w->setToolTip(QString::fromStdString(Row.Path));
  return w;
}

void TPropertyPanel::ShowValue(const TRow& Row) {
  const TPropInfo& p = *Row.Prop;
  TObject& o = *Row.Owner;
  if (auto* box = qobject_cast<QCheckBox*>(Row.Editor)) {
    box->setChecked(p.GetOrd(o) != 0);
  } else if (auto* combo = qobject_cast<QComboBox*>(Row.Editor)) {
    if (IsReference(p)) {
      // The address passes through TComponent* as it did in MakeEditor, so that equal components
      // give equal numbers.
      const auto current = reinterpret_cast<quintptr>(static_cast<TComponent*>(p.GetObj(o)));
      const int index = combo->findData(QVariant::fromValue(current));
      combo->setCurrentIndex(index >= 0 ? index : 0);
    } else {
      // The entries were added by ordinal from 0, so the value is also the index.
      combo->setCurrentIndex(static_cast<int>(p.GetOrd(o)));
    }
  } else if (auto* button = qobject_cast<QToolButton*>(Row.Editor)) {
    PaintSwatch(*button, static_cast<TColor>(p.GetOrd(o)));
  } else if (auto* edit = qobject_cast<QLineEdit*>(Row.Editor)) {
    if (IsReference(p)) {
      auto* c = static_cast<TComponent*>(p.GetObj(o));
      edit->setText(c ? QString::fromStdString(c->Name()) : "(none)");
    } else {
      edit->setText(QString::fromStdString(ValueText(o, p)));
    }
    edit->setModified(false);
    // Shows the start of a text too long for the column, not its end.
    edit->setCursorPosition(0);
  }
}

void TPropertyPanel::RefreshValues() {
  FShowing = true;
  // A setter may change other properties as well, so every row is read again.
  for (const TRow& row : FRows) {
    const QSignalBlocker block(row.Editor);
    ShowValue(row);
  }
  FShowing = false;
}

void TPropertyPanel::Write(const TRow& Row, const std::function<void()>& Set) {
  RunGuarded(Set);
  // Reading back shows what the setter made of the value. OnChange follows last, so its listener
  // finds the panel up to date.
  RefreshValues();
  if (OnChange) OnChange();
}

void TPropertyPanel::WriteText(const TRow& Row, const std::string& Text) {
  const TPropInfo& p = *Row.Prop;
  // Holding the row and property by reference is enough, because Write runs the function before it
  // returns.
  Write(Row, [&p, &Row, Text] {
    switch (p.Kind) {
      case tkInteger: p.SetOrd(*Row.Owner, StrToInt(Text)); break;
      case tkInt64: {
        long double v = 0;
        // The text is read as a floating value and accepted only when the cast loses nothing: 12
        // passes, 12.5 would become 12 and is refused.
        if (!TryStrToFloat(Text, v) || v != static_cast<long double>(static_cast<int64_t>(v)))
          throw EConvertError("'" + Text + "' is not a valid integer value");
        p.SetOrd(*Row.Owner, static_cast<int64_t>(v));
        break;
      }
      case tkFloat: p.SetFloat(*Row.Owner, StrToFloat(Text)); break;
      case tkString: p.SetStr(*Row.Owner, Text); break;
      default: break;
    }
  });
}

void TPropertyPanel::ChooseColor(const TRow& Row) {
  const TColor old = static_cast<TColor>(Row.Prop->GetOrd(*Row.Owner));
  auto* dialog = new QColorDialog(ToQColor(old), this);
  dialog->setObjectName("ColorDialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Comes only when the dialog is accepted; cancelling leaves the property as it was.
  connect(dialog, &QColorDialog::colorSelected, this, [this, &Row](const QColor& c) {
    // TColor keeps red in the lowest byte, then green, then blue: red 255, green 128 and blue 0
    // give 255 + 32768 = 33023.
    const TColor v = c.red() | (c.green() << 8) | (c.blue() << 16);
    Write(Row, [&Row, v] { Row.Prop->SetOrd(*Row.Owner, v); });
  });
  dialog->open();  // window-modal, returns at once
}

// Nil for an unknown path and for a line that only opens a sub-object, since AddRows stores no row
// for it.
QWidget* TPropertyPanel::Editor(const std::string& Path) const {
  for (const TRow& row : FRows)
    if (row.Path == Path) return row.Editor;
  return nullptr;
}

std::vector<std::string> TPropertyPanel::Paths() const {
  std::vector<std::string> out;
  for (const TRow& row : FRows) out.push_back(row.Path);
  return out;
}

}  // namespace kalvo
