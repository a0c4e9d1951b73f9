/*
 * Builds the window a running job reports to and keeps the program's other windows out of reach
 * meanwhile. Show disables those windows and remembers them, SetRange and SetPosition drive the
 * bar, and Close hides the form and enables the remembered windows again. A click on the button
 * ends in OnCancel, and InstallProgressForm registers a maker that builds a new form per request.
 */
#include "visual/progress/ProgressForm.h"

#include <QApplication>
#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kalvo {

TKalProgressForm::TKalProgressForm()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle("Processing");
  // Without a primary screen an 800 × 600 area stands in, which gives a window of 100 × 60.
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 800, 600);
  resize(screen.width() / 8, screen.height() / 10);
  move(screen.center() - rect().center());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::NoFrame);
  panel->setFixedHeight(34);
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  FButton = new QPushButton("&Cancel", panel);
  FButton->setFixedSize(80, 24);
  QFont f = FButton->font();
  f.setPixelSize(11);
  FButton->setFont(f);
  FButton->setDefault(true);
  FButton->setFocusPolicy(Qt::NoFocus);
  panelLayout->addWidget(FButton, 0, Qt::AlignCenter);
  layout->addWidget(panel);
  FBar = new QProgressBar(this);
  FBar->setOrientation(Qt::Horizontal);
  FBar->setTextVisible(false);
  layout->addWidget(FBar, 1);
  // OnCancel is looked up at the click, so it may be set after construction; an empty one is
  // skipped.
  QObject::connect(FButton, &QPushButton::clicked, this, [this] {
    if (OnCancel) OnCancel();
  });
}

void TKalProgressForm::Show() {
  FDisabled.clear();
  // A window that was already disabled is not listed, so Close does not enable it by mistake.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible() && w->isEnabled()) {
      w->setEnabled(false);
      FDisabled.push_back(w);
    }
  show();
}

void TKalProgressForm::Close() {
  hide();
  for (QWidget* w : FDisabled) w->setEnabled(true);
  FDisabled.clear();
}

void TKalProgressForm::SetRange(int Min, int Max) { FBar->setRange(Min, Max); }

void TKalProgressForm::SetPosition(int Position) { FBar->setValue(Position); }

void InstallProgressForm() {
  SetProgressWindowMaker([]() -> std::unique_ptr<TProgressWindow> { return std::make_unique<TKalProgressForm>(); });
}

}  // namespace kalvo
