// Base of the pages that set up one chart series or tool: the chart editor creates a page by the
// editor class name the gallery gives for the object, hands it the object with SetEdited and
// shows it. The page reads the object when shown and writes every change straight into it; it
// forgets the object when the object is freed (its controls are then disabled).
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kalvo {

class TChart;
class TChartSeries;
class TComponent;
class TStyleButton;

class TChartEditorPage : public QWidget {
public:
  explicit TChartEditorPage(const std::string& Caption);
  ~TChartEditorPage() override;

  /// The series or tool the page edits (nil: none). Read again at once when the page is shown.
  void SetEdited(TComponent* Object);
  TComponent* Edited() const { return FEdited; }

protected:
  /// Shows the edited object's settings in the controls (runs when the page is shown).
  virtual void ReadEdited() = 0;
  /// True while ReadEdited runs: the controls' change events then write nothing.
  bool Reading() const { return FReading; }
  void showEvent(QShowEvent* Event) override;

  // Controls whose changes run Handler (errors go to the message service) except while the page
  // reads the object.
  void OnToggle(QCheckBox* Box, std::function<void(bool)> Handler);
  void OnChoice(QComboBox* Box, std::function<void(int)> Handler);
  void OnText(QLineEdit* Edit, std::function<void(const std::string&)> Handler);
  void OnClick(QPushButton* Button, std::function<void()> Handler);
  /// A style button of the page (its window closes when the edited object goes).
  TStyleButton* MakeStyleButton(const char* Name, const char* Caption);

  /// Fills Box with "(none)" and the series of Chart; enabled only when there is one.
  static void ListSeries(QComboBox* Box, const TChart* Chart, const TChartSeries* Selected);
  /// The series item Index of a box filled by ListSeries names, while it is still in Chart (nil
  /// for "(none)").
  static TChartSeries* ListedSeries(const QComboBox* Box, const TChart* Chart, int Index);

private:
  class TLink;
  void Read();
  void Forget();

  TComponent* FEdited = nullptr;
  std::unique_ptr<TLink> FLink;
  bool FReading = false;
  std::vector<TStyleButton*> FStyleButtons;
};

}  // namespace kalvo
