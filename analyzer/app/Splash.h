// The splash window: borderless, on top, centred on the screen, 506 × 306 pixels, one picture.
#pragma once

#include <QWidget>

namespace kalvo {

class TSplashForm : public QWidget {
public:
  TSplashForm();

protected:
  void paintEvent(QPaintEvent* Event) override;
};

}  // namespace kalvo
