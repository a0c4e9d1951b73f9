// The splash window of both programs: borderless, on top, centred on the screen, 506 × 306
// pixels, one picture with the program's name and what it is.
#pragma once

#include <QString>
#include <QWidget>

namespace kalvo {

class TSplashForm : public QWidget {
public:
  TSplashForm(QString Program = "Oscilan", QString Tagline = "Signal analyzer of the Quorvan suite");

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  QString FProgram, FTagline;
};

}  // namespace kalvo
