// "Edit number properties": the small form in which the user changes a numeric edit box's number
// format and increment. Every change takes effect at once; Cancel puts the five settings back.
#pragma once

#include <QWidget>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kalvo {

class TKalFloatEdit;

class TKalStepEditForm : public QWidget {
public:
  /// A form serving Edit; it frees itself when closed.
  explicit TKalStepEditForm(TKalFloatEdit* Edit);
  ~TKalStepEditForm() override;

  /// Fills the controls from the edit box and remembers its settings for Cancel.
  void LoadFromEdit();
  /// The edit box goes away: the form serves nobody any more.
  void Detach() { FEdit = nullptr; }

  QLineEdit* RealPartEdit() const { return FRealPartEdit; }
  QLineEdit* ImagPartEdit() const { return FImagPartEdit; }
  QCheckBox* ScientificBox() const { return FScientificBox; }
  QCheckBox* AutoSelectBox() const { return FAutoSelectBox; }
  QLineEdit* IncrementEdit() const { return FIncrementEdit; }
  QPushButton* OkButton() const { return FOkButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  /// The box's editor-active flag is cleared; the form frees itself.
  void closeEvent(QCloseEvent* Event) override;

private:
  void IncrementEditChange();
  void CancelButtonClick();

  TKalFloatEdit* FEdit;
  QLineEdit* FRealPartEdit;
  QLineEdit* FImagPartEdit;
  QCheckBox* FScientificBox;
  QCheckBox* FAutoSelectBox;
  QLineEdit* FIncrementEdit;
  QPushButton* FOkButton;
  QPushButton* FCancelButton;
  bool FLoading = false;
  // The settings when the form opened.
  bool FOldAutoSelect = true;
  bool FOldScientific = false;
  std::string FOldReFormat, FOldImFormat, FOldIncrement;
};

}  // namespace kalvo
