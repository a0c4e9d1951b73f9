// The about box both programs show: the product, a picture, the build's version and the
// computational precision.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace kalvo {

class TAboutForm : public QDialog {
public:
  /// Version: the build's version as the program knows it.
  explicit TAboutForm(const std::string& Version);
  /// Shows the box modally.
  void Execute();

  QLabel* VersionLabel() const { return FVersionLabel; }
  QLabel* PrecisionLabel() const { return FPrecisionLabel; }
  QPushButton* CloseButton() const { return FCloseButton; }

private:
  QLabel* FVersionLabel;
  QLabel* FPrecisionLabel;
  QPushButton* FCloseButton;
};

}  // namespace kalvo
