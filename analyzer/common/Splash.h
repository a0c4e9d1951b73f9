// The splash window of both programs: borderless, on top, centred on the screen, 506 × 306
// pixels, one picture with the program's name and what it is. It steps aside for any dialog that
// opens while it shows (a message of the start-up, for instance): a window that stays on top
// would hide the dialog the program waits for.
#pragma once

#include <QString>
#include <QWidget>

namespace kalvo {

class TSplashForm : public QWidget {
public:
  TSplashForm(QString Program = "Oscilan", QString Tagline = "Signal analyzer of the Quorvan suite");

  /// Hides the splash when a dialog window is about to show.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  QString FProgram, FTagline;
};

}  // namespace kalvo
