// The controls through which numbers are entered: TKalFloatEdit, an edit box with a spin button
// that holds one real or complex number as text, keeps it inside limits, steps it and can keep
// its format in the settings store; TUDButton, its up/down button; TTimerSpeedButton, the
// auto-repeating arrow; TKalPositionPanel, a panel with a draggable slider.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>

#include "numeric/KalMath.h"

class QMenu;

namespace kalvo {

class TKalStepEditForm;

/// Event of a control; Sender is the control.
using TWidgetNotify = std::function<void(QWidget* Sender)>;

/// Timer of the arrow buttons' auto-repeat. Tests replace it through SetRepeatTimerFactory, so
/// that a clock of their own drives the repeats.
class TRepeatTimer {
public:
  virtual ~TRepeatTimer() = default;
  /// (Re)starts with the interval in milliseconds.
  virtual void Start(int IntervalMs) = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
  virtual int Interval() const = 0;
  /// Called at every expiry.
  std::function<void()> OnTimer;
};
using TRepeatTimerFactory = std::function<std::unique_ptr<TRepeatTimer>()>;
/// Replaces the maker of repeat timers (empty: Qt timers); returns the previous one.
TRepeatTimerFactory SetRepeatTimerFactory(TRepeatTimerFactory Factory);

/// Arrow button that clicks again and again while it is held: first after 400 ms, then every
/// 100 ms.
class TTimerSpeedButton : public QToolButton {
public:
  explicit TTimerSpeedButton(QWidget* Parent);
  ~TTimerSpeedButton() override;
  bool RepeatAllowed() const { return FRepeatAllowed; }
  void SetRepeatAllowed(bool Value) { FRepeatAllowed = Value; }
  bool FocusRect() const { return FFocusRect; }
  void SetFocusRect(bool Value);
  /// The repeat timer; nil until the first press.
  TRepeatTimer* RepeatTimer() const { return FTimer.get(); }

protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

private:
  void TimerExpired();
  bool FRepeatAllowed = true;
  bool FFocusRect = false;
  std::unique_ptr<TRepeatTimer> FTimer;
};

/// Up/down spin button: two auto-repeating arrows, the upper half steps up.
class TUDButton : public QWidget {
public:
  explicit TUDButton(QWidget* Parent);

  TTimerSpeedButton* UpButton() const { return FUp; }
  TTimerSpeedButton* DownButton() const { return FDown; }
  /// The arrow that has the keyboard focus of the spin button.
  TTimerSpeedButton* FocusedButton() const { return FFocused; }
  /// The control that takes the keyboard focus when an arrow is pressed.
  QWidget* FocusControl() const { return FFocusControl; }
  void SetFocusControl(QWidget* Value) { FFocusControl = Value; }
  /// Places the arrows: the upper half (height div 2) up, the rest down; at least 15 wide.
  void LayoutArrows();

  TWidgetNotify OnUpClick;
  TWidgetNotify OnDownClick;

protected:
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void SetFocusBtn(TTimerSpeedButton* Button);
  void ArrowClicked(TTimerSpeedButton* Button);
  TTimerSpeedButton* FUp;
  TTimerSpeedButton* FDown;
  TTimerSpeedButton* FFocused;
  QPointer<QWidget> FFocusControl;
};

/// Edit box of one real or complex number. Its change event is the text change of the line edit
/// (bind it with BindChange). The widget's objectName is the box's Name.
class TKalFloatEdit : public QLineEdit {
  Q_OBJECT  // found by findChildren<TKalFloatEdit*> among a form's edits

public:
  explicit TKalFloatEdit(QWidget* Parent = nullptr);
  /// Saves the settings when StoreInRegistry is on.
  ~TKalFloatEdit() override;

  /// Width of the spin button in pixels.
  static constexpr int ButtonWidth = 17;

  std::string Name() const { return objectName().toStdString(); }
  void SetName(const std::string& Value) { setObjectName(QString::fromStdString(Value)); }

  /// The text of the box.
  std::string Value() const { return text().toStdString(); }
  /// Parsed, clamped and formatted; an empty text or a failure leaves the box unchanged.
  void SetValue(const std::string& Text);
  std::string MinValue() const;
  void SetMinValue(const std::string& Text);
  std::string MaxValue() const;
  void SetMaxValue(const std::string& Text);
  std::string Increment() const;
  void SetIncrement(const std::string& Text);
  bool IntegerIncrement() const { return FIntegerIncrement; }
  void SetIntegerIncrement(bool Value);
  const std::string& ReFormat() const { return FReFormat; }
  void SetReFormat(const std::string& Value);
  const std::string& ImFormat() const { return FImFormat; }
  void SetImFormat(const std::string& Value);
  bool Scientific() const { return FScientific; }
  /// Only stored: the text changes at the next change of the value.
  void SetScientific(bool Value) { FScientific = Value; }
  /// Real part of the value.
  TSample Position() const { return GetComplexValue().Re; }
  void SetPosition(TSample X) { SetComplexValue(TCplx{X, 0}); }
  /// Position rounded to the nearest integer, halves to even.
  int IntPosition() const;
  void SetIntPosition(int N) { SetPosition(static_cast<TSample>(N)); }
  /// When False, paste and cut are refused.
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  const std::string& RegistryPath() const { return FRegistryPath; }
  void SetRegistryPath(const std::string& Value) { FRegistryPath = Value; }
  bool StoreInRegistry() const { return FStoreInRegistry; }
  void SetStoreInRegistry(bool Value) { FStoreInRegistry = Value; }

  /// The text parsed; an empty or unreadable text gives 0.
  TCplx GetComplexValue() const;
  /// Clamps Z and shows it (general format with 7 digits when Scientific, else the masks).
  void SetComplexValue(const TCplx& Z);
  /// The text Z is shown as (not clamped).
  std::string TextOf(const TCplx& Z) const;
  /// Z inside the limits, each part on its own; no limits when both are 0.
  TCplx ClampValue(const TCplx& Z) const;

  /// Reads Scientific, the masks and the increment from the settings store (not the value).
  void LoadFromRegistry();
  /// Writes the value, Scientific, the masks and the increment to the settings store.
  void SaveToRegistry();
  /// Opens the number-format form; raises "<Name>: Editor is already active!" while it is open.
  /// Modal: the other windows are blocked while it is open (it never runs a loop of its own).
  void OpenStepEditor(bool Modal);
  /// The open number-format form, nil when none.
  TKalStepEditForm* StepEditor() const { return FStepEditor; }

  /// Printable characters that may be typed: '+', '-', digits, 'i' and the decimal separator.
  virtual bool IsValidChar(QChar Key) const;
  virtual void UpClick();
  virtual void DownClick();

  TUDButton* Button() const { return FButton; }
  /// The context menu with paste and cut disabled where they are refused (the caller owns it).
  QMenu* CreateContextMenu();
  /// Paste and cut are allowed now.
  bool ClipboardEditAllowed() const { return FEditorEnabled && !isReadOnly(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  friend class TKalStepEditForm;
  void PlaceButton();
  void StepBy(TSample Sign);

  TCplx FMin{0, 0};
  TCplx FMax{0, 0};
  TCplx FIncrement{0.1f, 0};
  bool FIntegerIncrement = false;
  std::string FReFormat = "0.00#;-0.00#";
  std::string FImFormat = "+0.00#i;-0.00#i";
  bool FScientific = false;
  bool FEditorEnabled = true;
  bool FAutoSelect = true;
  std::string FRegistryPath = "\\Software\\Veltar Research\\Kalvo";
  bool FStoreInRegistry = false;
  bool FCtrlDoubleClick = false;  // the last press was a double click with Ctrl held
  TUDButton* FButton;
  TKalStepEditForm* FStepEditor = nullptr;  // the open number-format form
};

/// Panel with a slider of a given span that the mouse drags over a value range.
class TKalPositionPanel : public QFrame {
public:
  explicit TKalPositionPanel(QWidget* Parent = nullptr);

  double SliderMin() const { return FMin; }
  void SetSliderMin(double Value);
  double SliderMax() const { return FMax; }
  void SetSliderMax(double Value);
  double SliderRange() const { return FRange; }
  void SetSliderRange(double Value);
  /// Left end of the slider.
  double SliderPosition() const { return FPosition; }
  void SetSliderPosition(double Value);
  /// Width of the slider in value units.
  double SliderSpan() const { return FSpan; }
  void SetSliderSpan(double Value);
  /// Smallest drawn width of the slider in pixels.
  int SliderSpanMin() const { return FSpanMin; }
  void SetSliderSpanMin(int Value) { FSpanMin = Value; }
  QColor SliderColor() const { return FSliderColor; }
  void SetSliderColor(const QColor& Value);
  bool CancelMouse() const { return FCancelMouse; }
  void SetCancelMouse(bool Value) { FCancelMouse = Value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);

  /// Fires on every change of the position.
  TWidgetNotify OnChangePosition;
  /// Fires when the mouse button is released.
  TWidgetNotify OnSetPosition;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  double ValueAt(double X) const;
  void ClampSpan();
  double FMin = 0;
  double FMax = 100;
  double FRange = 100;
  double FPosition = 0;
  double FSpan = 100;
  int FSpanMin = 5;
  QColor FSliderColor{0x00, 0x00, 0x80};
  bool FCancelMouse = false;
  std::string FCaption;
  bool FDragging = false;
  float FGrab = 0;       // value under the mouse at the start of the drag
  float FDragStart = 0;  // slider position at the start of the drag
};

}  // namespace kalvo
