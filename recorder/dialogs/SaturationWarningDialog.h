// The saturation warning: a small window, above the others, that opens during a recording as soon
// as a channel has clipped. Three lamps show whether the channel clipped at all, within the last
// seconds and in the newest block; the buttons stop the recording or silence the warning. It
// never blocks: buffers keep arriving and being processed while it is shown.
#pragma once

#include <QColor>
#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace kalvo {

class TSignalSaturationWarning;

/// A round lamp filled with one colour.
class TLampShape : public QWidget {
public:
  explicit TLampShape(QWidget* Parent = nullptr);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& Value);
  QSize sizeHint() const override { return {20, 20}; }

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  QColor FColor;
};

class TSaturationWarningDialogForm : public QDialog {
public:
  explicit TSaturationWarningDialogForm(QWidget* Parent = nullptr);
  ~TSaturationWarningDialogForm() override;

  /// What "Stop recording" calls before the window closes.
  void SetStopHandler(std::function<void()> Handler) { FStopHandler = std::move(Handler); }
  /// Shows Warning's three flags for Channel (numbered from 0) and opens the window, without
  /// blocking, when Warning has clipped; an open window stays where it is.
  void ShowStatus(TSignalSaturationWarning* Warning, int Channel);
  /// The warning shown last; nil before the first status and once that warning is freed.
  TSignalSaturationWarning* Warning() const;

  void StopButtonClick();
  /// The shown warning's flags are cleared; it goes on watching.
  void IgnoreButtonClick();
  /// The shown channel is no longer judged until the graph is configured again.
  void IgnoreAllButtonClick();

  /// Lamp and caption 1 (clipped at least once), 2 (within the window), 3 (now).
  TLampShape* Lamp(int Index) const { return FLamps[Index - 1]; }
  QLabel* LampLabel(int Index) const { return FLabels[Index - 1]; }
  QPushButton* StopButton() const { return FStopButton; }
  QPushButton* IgnoreButton() const { return FIgnoreButton; }
  QPushButton* IgnoreAllButton() const { return FIgnoreAllButton; }

private:
  class TWarningWatch;

  std::function<void()> FStopHandler;
  std::unique_ptr<TWarningWatch> FWatch;
  TLampShape* FLamps[3] = {};
  QLabel* FLabels[3] = {};
  QPushButton* FStopButton;
  QPushButton* FIgnoreButton;
  QPushButton* FIgnoreAllButton;
};

}  // namespace kalvo
