/*
 * Builds the controls that the editor forms are made of, and stores what a number edit shows into
 * a field without losing digits the edit hides.
 */
#include "visual/forms/FormBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

#include "numeric/scalar/KalMathText.h"
#include "platform/rtl/SysUtils.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {

TKalFloatEdit* MakeFloatEdit(const TFloatEditSpec& Spec) {
  auto* e = new TKalFloatEdit;
  e->SetName(Spec.Name);
  e->SetRegistryPath(FormsRegistryPath);
  e->SetReFormat(Spec.ReFormat);
  e->SetImFormat(Spec.ImFormat);
  e->SetScientific(Spec.Scientific);
  e->SetIntegerIncrement(Spec.IntegerIncrement);
  e->SetIncrement(Spec.Increment);
  e->SetMinValue(Spec.MinValue);
  e->SetMaxValue(Spec.MaxValue);
  e->SetValue(Spec.Value);
  return e;
}

QComboBox* MakeCombo(const char* Name, std::initializer_list<const char*> Items) {
  auto* c = new QComboBox;
  c->setObjectName(Name);
  for (const char* i : Items) c->addItem(i);
  return c;
}

QWidget* NewPage(QWidget* Pages, const char* Name, const char* Caption) {
  auto* page = new QWidget;
  page->setObjectName(Name);
  page->setProperty("Caption", Caption);
  // A Pages of any other class takes no page, and the new page then has no parent to delete it.
  if (auto* tabs = qobject_cast<QTabWidget*>(Pages))
    tabs->addTab(page, Caption);
  else if (auto* stack = qobject_cast<QStackedWidget*>(Pages))
    stack->addWidget(page);
  return page;
}

QCheckBox* MakeCheck(const char* Name, const char* Caption, const char* Hint) {
  auto* c = new QCheckBox(Caption);
  c->setObjectName(Name);
  // A null Hint leaves the box without a tool tip.
  if (Hint) c->setToolTip(Hint);
  return c;
}

QLabel* MakeLabel(const char* Name, const std::string& Text) {
  auto* l = new QLabel(QString::fromStdString(Text));
  l->setObjectName(Name);
  return l;
}

bool StoreShown(const TKalFloatEdit& Edit, double& Field) {
  const std::string text = Edit.Value();
  // If the edit shows 0.123456 as "0.123" and nobody changed it, both texts agree and Field keeps
  // 0.123456.
  if (text == Edit.TextOf(TCplx{static_cast<TSample>(Field), 0})) return true;
  try {
    // The assignment comes after the conversion, so an EConvertError leaves before Field is
    // touched.
    Field = StrToSample(text);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

}  // namespace kalvo
