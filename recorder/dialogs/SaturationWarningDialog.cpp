/*
 * Shows the clipping status of one channel with three lamps and lets the user stop the recording
 * or silence the warning. ShowStatus is the way in: it remembers the warning, colours the lamps
 * and opens the window once the signal has clipped. The buttons act later on the remembered
 * warning, which may have been freed by then, so it is held through a watcher that turns the
 * pointer to null at that moment. All three buttons close the window.
 */
#include "recorder/dialogs/SaturationWarningDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/HandleException.h"
#include "recorder/components/RecorderAnalysis.h"

namespace kalvo {

namespace {

// The lamps' colours: blue before the first status, then red or green.
const QColor LampUnknown(0, 0, 255);
const QColor LampClipped(255, 0, 0);
const QColor LampClean(0, 128, 0);

}  // namespace

TLampShape::TLampShape(QWidget* Parent) : QWidget(Parent), FColor(LampUnknown) {
  setFixedSize(sizeHint());
}

void TLampShape::SetColor(const QColor& Value) {
  // An unchanged colour asks for no repaint, so a status that repeats costs nothing here.
  if (Value == FColor) return;
  FColor = Value;
  update();
}

void TLampShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(FColor);
  // The inset of 1.5 pixels keeps the 1-pixel outline and its smoothed edge inside the widget.
  p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

// Forgets the shown warning when it is freed (a list that shrinks at the next Start), so that a
// button pressed afterwards touches nothing.
class TSaturationWarningDialogForm::TWarningWatch : public TComponent {
public:
  TWarningWatch() : TComponent(nullptr) {}
  // Ends the subscription, so that a warning which outlives the dialog does not notify a watcher
  // already destroyed.
  ~TWarningWatch() override { Watch(nullptr); }
  TSignalSaturationWarning* Warning() const { return FWarning; }
  void Watch(TSignalSaturationWarning* Warning) {
    // The same warning arrives with each new status of a channel, and its subscription is left
    // alone then. For another one the old subscription is dropped before the new one is made; null
    // only drops.
    if (Warning == FWarning) return;
    if (FWarning) RemoveFreeNotification(FWarning);
    FWarning = Warning;
    if (FWarning) FreeNotification(FWarning);
  }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // The warning is being destroyed at this point, so its pointer is only compared and cleared,
    // and nothing is called on it.
    if (Operation == opRemove && AComponent == FWarning) FWarning = nullptr;
  }

private:
  TSignalSaturationWarning* FWarning = nullptr;
};

TSaturationWarningDialogForm::TSaturationWarningDialogForm(QWidget* Parent)
    : QDialog(Parent), FWatch(std::make_unique<TWarningWatch>()) {
  setObjectName("SaturationWarningDialogForm");
  setWindowTitle("Saturation warning");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
  setModal(false);
  // It opens in the middle of the user's work: it takes no keyboard focus, and no key stops the
  // recording by accident.
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* main = new QVBoxLayout(this);
  auto* text = new QLabel(
      "Signal saturation or clipping irreversably reduces signal quality. Recording volume  should be adjusted.");
  text->setObjectName("WarningLabel");
  text->setWordWrap(true);
  main->addWidget(text);

  auto* lamps = new QGridLayout;
  lamps->setHorizontalSpacing(10);
  const char* captions[3] = {"The signal has been clipped  at least once.",
                             "The signal has been clipped within last 5 seconds",
                             "The current window of the signal is  clipped."};
  for (int i = 0; i < 3; ++i) {
    FLamps[i] = new TLampShape;
    FLamps[i]->setObjectName(QString("Shape%1").arg(i + 1));
    FLabels[i] = new QLabel(captions[i]);
    FLabels[i]->setObjectName(QString("Label%1").arg(i + 1));
    lamps->addWidget(FLamps[i], i, 0);
    lamps->addWidget(FLabels[i], i, 1);
  }
  lamps->setColumnStretch(1, 1);
  main->addSpacing(4);
  main->addLayout(lamps);
  main->addSpacing(8);

  auto* buttons = new QHBoxLayout;
  FStopButton = new QPushButton("Stop recording");
  FStopButton->setObjectName("StopButton");
  FIgnoreButton = new QPushButton("Ignore once");
  FIgnoreButton->setObjectName("IgnoreButton");
  FIgnoreAllButton = new QPushButton("Ignore all");
  FIgnoreAllButton->setObjectName("IgnoreAllButton");
  // Enter presses the default button, Ignore once, even when the stop button has the focus; with
  // autoDefault on, the focused stop button would take the key and end the recording.
  FStopButton->setAutoDefault(false);
  FIgnoreButton->setDefault(true);
  buttons->addWidget(FStopButton);
  buttons->addStretch(1);
  buttons->addWidget(FIgnoreButton);
  buttons->addWidget(FIgnoreAllButton);
  main->addLayout(buttons);
  setMinimumWidth(420);

  connect(FStopButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { StopButtonClick(); }); });
  connect(FIgnoreButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { IgnoreButtonClick(); }); });
  connect(FIgnoreAllButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { IgnoreAllButtonClick(); }); });
}

// Defined here because the unique_ptr needs the complete TWarningWatch to delete it, and that
// class is known only in this source.
TSaturationWarningDialogForm::~TSaturationWarningDialogForm() = default;

// Null before the first status and again once the shown warning has been freed; the buttons test
// for it.
TSignalSaturationWarning* TSaturationWarningDialogForm::Warning() const { return FWatch->Warning(); }

void TSaturationWarningDialogForm::ShowStatus(TSignalSaturationWarning* Warning, int Channel) {
  // Warning must not be null: its flags are read just below without a test.
  FWatch->Watch(Warning);
  setWindowTitle(QString("Saturation warning for channel %1").arg(Channel));
  const bool flags[3] = {Warning->Clipped(), Warning->ClippedRecently(), Warning->ClippedNow()};
  for (int i = 0; i < 3; ++i) {
    FLamps[i]->SetColor(flags[i] ? LampClipped : LampClean);
    // The text beside a green lamp is greyed out, so only the conditions that hold stand out.
    FLabels[i]->setEnabled(flags[i]);
  }
  // A status without clipping updates the lamps but neither opens nor closes the window. A window
  // the user has closed opens again at the next status that still reports clipping.
  if (Warning->Clipped() && !isVisible()) show();
}

void TSaturationWarningDialogForm::StopButtonClick() {
  // The warning itself is neither reset nor switched off here; without a handler the button only
  // closes the window.
  if (FStopHandler) FStopHandler();
  close();
}

void TSaturationWarningDialogForm::IgnoreButtonClick() {
  // The warning stays active, so later clipping can bring the window back. If it has been freed,
  // there is nothing to reset.
  if (TSignalSaturationWarning* w = Warning()) w->Reset();
  close();
}

void TSaturationWarningDialogForm::IgnoreAllButtonClick() {
  if (TSignalSaturationWarning* w = Warning()) {
    // This call is what sets the button apart from Ignore once. It concerns only the warning shown
    // last and comes before Reset, so the reset meets a warning already switched off.
    w->SetActive(false);
    w->Reset();
  }
  close();
}

}  // namespace kalvo
