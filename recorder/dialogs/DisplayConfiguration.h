// The display configuration: a small window, above the others, that sets how often the live
// display refreshes. Each change goes into the recorder state and on to the display at once.
#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

namespace kalvo {

class TKalFloatEdit;
class TRecorderAppState;

class TDisplayConfigurationForm : public QDialog {
public:
  /// State: the settings edited (not owned).
  explicit TDisplayConfigurationForm(TRecorderAppState* State, QWidget* Parent = nullptr);

  /// Called after each change of the rate.
  void SetChangeHandler(std::function<void()> Handler) { FChangeHandler = std::move(Handler); }
  /// Shows the state's rate and opens the window without blocking.
  void ShowConfig();
  /// The state takes the edit's rate (within its limits), then the change handler runs.
  void DisplayUpdateFreqEditChange();

  TKalFloatEdit* DisplayUpdateFreqEdit() const { return FEdit; }
  QPushButton* CloseButton() const { return FCloseButton; }

private:
  TRecorderAppState* FState;
  std::function<void()> FChangeHandler;
  TKalFloatEdit* FEdit;
  QPushButton* FCloseButton;
};

}  // namespace kalvo
