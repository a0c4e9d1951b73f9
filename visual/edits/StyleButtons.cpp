/*
 * Builds editing controls for an object by walking its runtime property list, so a new property of
 * a supported kind gets a control with no code here. A click on a style button asks Target for the
 * object and opens one tool window, whose controls keep a reference to that object and write
 * straight into it. The object must therefore outlive the window, and CloseEditor has to run
 * before the object goes.
 */
#include "visual/edits/StyleButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "platform/qt/ColorDialog.h"
#include "platform/qt/EventSemantics.h"
#include "platform/qt/HandleException.h"
#include "platform/rtl/Objects.h"
#include "visual/chart/ChartColors.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace {

// "psDashDot" → "Dash Dot": the value names without their type prefix, words apart.
QString ValueCaption(const std::string& Name) {
  size_t i = 0;
  while (i < Name.size() && std::islower(static_cast<unsigned char>(Name[i]))) ++i;
  // A name wholly in lower case would lose every letter as prefix, so it is kept whole.
  if (i == Name.size()) i = 0;
  QString out;
  for (size_t k = i; k < Name.size(); ++k) {
    // Each capital after the first starts a word: "bsBDiagonal" gives "B Diagonal".
    if (k > i && std::isupper(static_cast<unsigned char>(Name[k]))) out += ' ';
    out += QChar(Name[k]);
  }
  return out;
}

bool EndsWith(const std::string& S, const std::string& Tail) {
  // The size test comes first: with S shorter than Tail the unsigned subtraction would wrap and
  // compare would throw.
  return S.size() >= Tail.size() && S.compare(S.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// The controls of Object's settings into Form; nested objects as groups.
void AddControls(QFormLayout* Form, TPersistent& Object, const std::function<void()>& Changed) {
  for (const auto& prop : Object.ClassType().Properties()) {
    const TPropInfo& p = *prop;
    const QString name = QString::fromStdString(p.Name);
    if (p.Kind == tkClass && p.GetObj) {
      auto* inner = dynamic_cast<TPersistent*>(p.GetObj(Object));
      // A part that is null or not a TPersistent gets no group.
      if (!inner) continue;
      auto* group = new QGroupBox(name);
      group->setObjectName(name);
      auto* form = new QFormLayout(group);
      AddControls(form, *inner, Changed);
      Form->addRow(group);
      continue;
    }
    if (!p.IsOrdinal() || !p.GetOrd || !p.SetOrd) continue;
    // Object and p are held by reference for as long as the control lives. Changed runs only when
    // SetOrd did not throw.
    const auto set = [&Object, &p, Changed](int64_t V) {
      RunGuarded([&] {
        p.SetOrd(Object, V);
        if (Changed) Changed();
      });
    };
    // Booleans are enumerations as well, so they are tested before the general case, which would
    // give them a list.
    if (p.Kind == tkEnumeration && p.EnumType == &BooleanInfo()) {
      auto* box = new QCheckBox(name);
      box->setObjectName(name);
      box->setChecked(p.GetOrd(Object) != 0);
      QObject::connect(box, &QCheckBox::toggled, box, [set](bool On) { set(On ? 1 : 0); });
      Form->addRow(box);
    } else if (p.Kind == tkEnumeration && p.EnumType) {
      auto* list = new QComboBox;
      list->setObjectName(name);
      for (int i = 0; i < p.EnumType->Count(); ++i) list->addItem(ValueCaption(p.EnumType->Name(i)));
      // Names were added from 0 upwards, so the list index is the ordinal value in both
      // directions.
      list->setCurrentIndex(static_cast<int>(p.GetOrd(Object)));
      QObject::connect(list, &QComboBox::activated, list, [set](int I) { set(I); });
      Form->addRow(name + ":", list);
    } else if (p.Kind == tkInteger && EndsWith(p.Name, "Color")) {
      // A colour is an ordinary integer property; only the ending of its name sets it apart, so
      // this test precedes the number field.
      auto* button = new TColorButton(name + "...");
      button->setObjectName(name);
      button->SetColor(static_cast<TColor>(p.GetOrd(Object)));
      button->OnChange = [set](TColor C) { set(C); };
      Form->addRow(button);
    } else if (p.Kind == tkInteger) {
      auto* edit = new TKalFloatEdit;
      edit->SetName(p.Name);
      edit->SetReFormat("0");
      edit->SetIntegerIncrement(true);
      const bool percent = p.Name == "Transparency", width = p.Name == "Width";
      // The range hangs on the exact name: Transparency 0 to 100, Width 1 to 50, any other integer
      // -100000 to 100000.
      edit->SetMinValue(percent ? "0" : width ? "1" : "-100000");
      edit->SetMaxValue(percent ? "100" : width ? "50" : "100000");
      edit->SetValue(std::to_string(p.GetOrd(Object)));
      BindChange(edit, [edit, set] {
        int32_t v;
        // Text that is no 32-bit integer, such as a lone minus sign while typing, leaves the
        // object as it is.
        if (TryStrToInt(edit->text().toStdString(), v)) set(v);
      });
      Form->addRow(name + ":", edit);
    }
  }
}

}  // namespace

TColorButton::TColorButton(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent) {
  // FColor already starts black; this call is needed to draw the first swatch.
  SetColor(clBlack);
  QObject::connect(this, &QPushButton::clicked, this, [this] { RunGuarded([this] { Pick(); }); });
}

void TColorButton::SetColor(TColor Value) {
  FColor = Value;
  QPixmap swatch(14, 14);
  swatch.fill(Value == clNone ? QColor(Qt::transparent) : ToQColor(Value));
  QPainter p(&swatch);
  p.setPen(Qt::black);
  // A one-pixel pen makes this 13 by 13 rectangle cover the 14 by 14 pixmap's edge, so clNone
  // still shows as an empty frame.
  p.drawRect(0, 0, 13, 13);
  setIcon(QIcon(swatch));
}

void TColorButton::Pick() {
  QColor c = ToQColor(FColor);
  if (!ChooseColor(c)) return;
  // The colour is stored before OnChange runs, so a handler that reads Color() gets the new one. A
  // cancelled dialog reaches neither step.
  SetColor(FromQColor(c));
  if (OnChange) OnChange(FColor);
}

TStyleEditor::TStyleEditor(QWidget* Parent, const QString& Caption, TPersistent& Object, std::function<void()> Changed)
    : QWidget(Parent, Qt::Tool) {
  // Closing destroys the window, which clears the QPointer in the button that opened it.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("StyleEditor");
  setWindowTitle(Caption);
  auto* form = new QFormLayout(this);
  AddControls(form, Object, Changed);
}

TStyleButton::TStyleButton(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent) {
  QObject::connect(this, &QPushButton::clicked, this, [this] { RunGuarded([this] { Open(); }); });
}

void TStyleButton::Open() {
  TPersistent* object = Target ? Target() : nullptr;
  if (!object) return;
  // One editor per button: the earlier window goes before a new one is built. When Target gives
  // null, it stays open.
  CloseEditor();
  QString caption = text();
  caption.remove('&').remove("...");
  // The editor gets a copy of OnChange, so assigning a new handler later does not reach a window
  // already open.
  FEditor = new TStyleEditor(window(), caption, *object, OnChange);
  FEditor->show();
}

void TStyleButton::CloseEditor() {
  // Deleting at once, rather than closing, which defers the deletion, means no control can touch
  // the object after this returns. The QPointer then reads null, so a second call does nothing.
  if (FEditor) delete FEditor.data();
}

}  // namespace kalvo
