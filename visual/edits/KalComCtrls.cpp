#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <cmath>
#include <limits>

#include "numeric/scalar/KalMathText.h"
#include "numeric/scalar/RoundEven.h"
#include "platform/qt/Beep.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/Settings.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/SysUtils.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/edits/KalStepEdit.h"

namespace kalvo {

namespace {

// Text as a number; unreadable text gives 0, as an empty one does.
TCplx ParseCplx(const std::string& Text) {
  if (Text.empty()) return CplxZero;
  try {
    return StrToCplx(Text);
  } catch (const std::exception&) {
    return CplxZero;
  }
}

bool IsZero(const TCplx& Z) { return Z.Re == 0 && Z.Im == 0; }

// Same value, NaN parts counting as equal.
bool SameCplx(const TCplx& A, const TCplx& B) {
  auto same = [](TSample x, TSample y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  return same(A.Re, B.Re) && same(A.Im, B.Im);
}

}  // namespace

TKalFloatEdit::TKalFloatEdit(QWidget* Parent) : QLineEdit(Parent), FButton(new TUDButton(this)) {
  setText("0.00");
  FButton->SetFocusControl(this);
  FButton->OnUpClick = [this](QWidget*) { RunGuarded([this] { UpClick(); }); };
  FButton->OnDownClick = [this](QWidget*) { RunGuarded([this] { DownClick(); }); };
  FButton->setCursor(Qt::ArrowCursor);
  // The text never runs under the spin button.
  setTextMargins(0, 0, ButtonWidth, 0);
  resize(90, sizeHint().height());
  PlaceButton();
}

TKalFloatEdit::~TKalFloatEdit() {
  if (FStepEditor) {
    FStepEditor->Detach();
    delete FStepEditor;
  }
  try {
    SaveToRegistry();
  } catch (const std::exception&) {
    // A settings store that cannot be written loses the box's format, nothing else.
  }
}

QSize TKalFloatEdit::sizeHint() const { return QSize(90, QLineEdit::sizeHint().height()); }

QSize TKalFloatEdit::minimumSizeHint() const {
  return QSize(ButtonWidth + 24, QLineEdit::minimumSizeHint().height());
}

void TKalFloatEdit::PlaceButton() {
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
  FButton->setGeometry(width() - fw - ButtonWidth, fw, ButtonWidth, height() - 2 * fw);
  FButton->LayoutArrows();  // a hidden widget gets its resize event only when shown
}

void TKalFloatEdit::resizeEvent(QResizeEvent* Event) {
  QLineEdit::resizeEvent(Event);
  PlaceButton();
}

// ---- value and limits ----

TCplx TKalFloatEdit::GetComplexValue() const { return ParseCplx(Value()); }

TCplx TKalFloatEdit::ClampValue(const TCplx& Z) const {
  if (IsZero(FMax) && IsZero(FMin)) return Z;
  TCplx r = Z;
  // "not above or equal" also catches NaN parts; the upper limit is applied last and so wins.
  if (!(r.Re >= FMin.Re)) r.Re = FMin.Re;
  if (!(r.Im >= FMin.Im)) r.Im = FMin.Im;
  if (r.Re > FMax.Re) r.Re = FMax.Re;
  if (r.Im > FMax.Im) r.Im = FMax.Im;
  return r;
}

void TKalFloatEdit::SetComplexValue(const TCplx& Z) { setText(QString::fromStdString(TextOf(ClampValue(Z)))); }

std::string TKalFloatEdit::TextOf(const TCplx& Z) const {
  return FScientific ? CplxToStr(Z, 0, 7) : FormatCplx(Z, FReFormat, FImFormat);
}

void TKalFloatEdit::SetValue(const std::string& Text) {
  if (Text.empty()) return;
  try {
    SetComplexValue(StrToCplx(Text));
  } catch (const std::exception&) {
    // A value that cannot be read leaves the box as it is.
  }
}

std::string TKalFloatEdit::MinValue() const { return CplxToStr(FMin, 0, 7); }
std::string TKalFloatEdit::MaxValue() const { return CplxToStr(FMax, 0, 7); }
std::string TKalFloatEdit::Increment() const { return CplxToStr(FIncrement, 0, 7); }

void TKalFloatEdit::SetMaxValue(const std::string& Text) {
  FMax = ParseCplx(Text);
  const TCplx cur = GetComplexValue();
  SetComplexValue(CplxLess(cur, FMax) ? cur : FMax);
}

void TKalFloatEdit::SetMinValue(const std::string& Text) {
  FMin = ParseCplx(Text);
  const TCplx cur = GetComplexValue();
  SetComplexValue(CplxGreater(cur, FMin) ? cur : FMin);
}

void TKalFloatEdit::SetIncrement(const std::string& Text) {
  TCplx z = ParseCplx(Text);
  if (FIntegerIncrement) z = TCplx{TSample(RoundEven(z.Re)), TSample(RoundEven(z.Im))};
  FIncrement = IsZero(z) ? CplxOne : z;
}

void TKalFloatEdit::SetIntegerIncrement(bool Value) {
  FIntegerIncrement = Value;
  SetIncrement(Increment());
}

void TKalFloatEdit::SetReFormat(const std::string& Value) {
  FReFormat = Value;
  SetComplexValue(GetComplexValue());
}

void TKalFloatEdit::SetImFormat(const std::string& Value) {
  FImFormat = Value;
  SetComplexValue(GetComplexValue());
}

int TKalFloatEdit::IntPosition() const {
  const double p = RoundEven(Position());
  if (std::isnan(p)) return 0;
  if (p >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (p <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(p);
}

void TKalFloatEdit::StepBy(TSample Sign) {
  if (isReadOnly()) {
    MessageBeep(0);
    return;
  }
  // A real value steps in double precision: in single, values beyond 2^24 (sample positions of
  // long files) would move by more or less than the increment.
  long double value = 0, step = 0;
  if (!FScientific && !FReFormat.empty() && FIncrement.Im == 0 && TryStrToFloat(Value(), value) &&
      TryStrToFloat(Increment(), step)) {
    double next = double(value + Sign * step);
    if (!(IsZero(FMax) && IsZero(FMin))) next = std::min(std::max(next, double(FMin.Re)), double(FMax.Re));
    setText(QString::fromStdString(FormatFloat(FReFormat, next)));
    return;
  }
  const TCplx z = GetComplexValue();
  SetComplexValue(TCplx{z.Re + Sign * FIncrement.Re, z.Im + Sign * FIncrement.Im});
}

void TKalFloatEdit::UpClick() { StepBy(1); }
void TKalFloatEdit::DownClick() { StepBy(-1); }

// ---- settings store ----

void TKalFloatEdit::LoadFromRegistry() {
  if (!FStoreInRegistry || FRegistryPath.empty()) return;
  TRegistryIniFile reg(FRegistryPath);
  const std::string sec = Name();
  SetScientific(reg.ReadBool(sec, "Scientific", FScientific));
  SetReFormat(reg.ReadString(sec, "ReFormat", FReFormat));
  SetImFormat(reg.ReadString(sec, "ImFormat", FImFormat));
  SetIncrement(reg.ReadString(sec, "Increment", Increment()));
}

void TKalFloatEdit::SaveToRegistry() {
  if (!FStoreInRegistry || FRegistryPath.empty()) return;
  TRegistryIniFile reg(FRegistryPath);
  const std::string sec = Name();
  reg.WriteString(sec, "Value", Value());
  reg.WriteBool(sec, "Scientific", FScientific);
  reg.WriteString(sec, "ReFormat", FReFormat);
  reg.WriteString(sec, "ImFormat", FImFormat);
  reg.WriteString(sec, "Increment", Increment());
}

// ---- number-format form ----

void TKalFloatEdit::OpenStepEditor(bool Modal) {
  if (FStepEditor) throw Exception(Name() + ": Editor is already active!");
  auto* form = new TKalStepEditForm(this);
  form->LoadFromEdit();
  FStepEditor = form;
  // Modal blocks the other windows without a loop of its own: the form's changes apply at once,
  // so nobody waits for a result.
  form->setWindowModality(Modal ? Qt::ApplicationModal : Qt::NonModal);
  form->show();
}

// ---- keyboard, focus, mouse ----

namespace {

/// Widget's window is a dialog with a visible default button, which Return presses.
bool DialogTakesEnter(const QWidget* Widget) {
  const auto* dialog = qobject_cast<const QDialog*>(Widget->window());
  if (!dialog) return false;
  for (const QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->isDefault() && b->isVisible()) return true;
  return false;
}

}  // namespace

bool TKalFloatEdit::IsValidChar(QChar Key) const {
  return Key == '+' || Key == '-' || (Key >= '0' && Key <= '9') || Key == 'i' ||
         Key == QChar(DecimalSeparatorChar());
}

void TKalFloatEdit::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Up)
    RunGuarded([this] { UpClick(); });
  else if (Event->key() == Qt::Key_Down)
    RunGuarded([this] { DownClick(); });
  if ((Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Cut)) && !ClipboardEditAllowed()) {
    Event->accept();
    return;
  }
  // Return in a dialog presses its default button, as in any edit of the dialog; the box lets
  // the key pass (the line edit hands it on).
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  if (enter && DialogTakesEnter(this)) {
    QLineEdit::keyPressEvent(Event);
    return;
  }
  const QString t = Event->text();
  if (!t.isEmpty() && !(Event->modifiers() & Qt::ControlModifier)) {
    const QChar c = t.front();
    // Carriage return counts as a printable key here: the box holds one line.
    const bool typed = c.isPrint() || c == '\r' || c == '\n';
    if (typed && !IsValidChar(c)) {
      MessageBeep(0);
      Event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(Event);
}

void TKalFloatEdit::focusInEvent(QFocusEvent* Event) {
  QLineEdit::focusInEvent(Event);
  if (FAutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton)) selectAll();
}

void TKalFloatEdit::focusOutEvent(QFocusEvent* Event) {
  QLineEdit::focusOutEvent(Event);
  if (text().isEmpty()) return;
  // A typed value inside the limits keeps its typed form; one outside is clamped and reformatted.
  const TCplx z = GetComplexValue();
  if (!SameCplx(ClampValue(z), z)) SetValue(Value());
}

void TKalFloatEdit::mousePressEvent(QMouseEvent* Event) {
  FCtrlDoubleClick = false;
  QLineEdit::mousePressEvent(Event);
}

void TKalFloatEdit::mouseDoubleClickEvent(QMouseEvent* Event) {
  FCtrlDoubleClick = Event->button() == Qt::LeftButton && (Event->modifiers() & Qt::ControlModifier);
  QLineEdit::mouseDoubleClickEvent(Event);
}

void TKalFloatEdit::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && FCtrlDoubleClick) {
    FCtrlDoubleClick = false;
    RunGuarded([this] { OpenStepEditor(true); });
    return;
  }
  // The middle button pastes the selection on X11: a paste like any other.
  if (Event->button() == Qt::MiddleButton && !ClipboardEditAllowed()) {
    Event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(Event);
}

QMenu* TKalFloatEdit::CreateContextMenu() {
  QMenu* menu = createStandardContextMenu();
  for (QAction* a : menu->actions()) {
    // The standard entries are known by their shortcuts.
    const QString t = a->text();
    if (t.endsWith(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)))
      a->setObjectName("edit-paste");
    else if (t.endsWith(QKeySequence(QKeySequence::Cut).toString(QKeySequence::NativeText)))
      a->setObjectName("edit-cut");
    if (!ClipboardEditAllowed() && (a->objectName() == "edit-paste" || a->objectName() == "edit-cut"))
      a->setEnabled(false);
  }
  return menu;
}

void TKalFloatEdit::contextMenuEvent(QContextMenuEvent* Event) {
  QMenu* menu = CreateContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(Event->globalPos());
}

void TKalFloatEdit::dropEvent(QDropEvent* Event) {
  if (!ClipboardEditAllowed()) {
    Event->ignore();
    return;
  }
  QLineEdit::dropEvent(Event);
}

}  // namespace kalvo

