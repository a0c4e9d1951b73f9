// The analyzer's two small tool windows: navigation (frame overlap, file position, time and block
// length) and playback options (speed, screen rate, output rate, 24-bit playback, amplification).
// Both stay on top, slightly translucent, and report every change of a control to the main form
// with that control; they write nothing themselves.
#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;

namespace kalvo {

class TKalFloatEdit;
class TSignalRead;

/// Receives the control whose value changed.
using TValueChangedEvent = std::function<void(QWidget* Control)>;

class TFileNavigationForm : public QWidget {
public:
  explicit TFileNavigationForm(QWidget* MainForm = nullptr);

  void SetOnValueChanged(TValueChangedEvent Method) { FOnValueChanged = std::move(Method); }
  /// Shows the reader's overlap, position, time and block length; reports nothing while filling.
  void ShowReader(TSignalRead* Reader);

  TKalFloatEdit* OverlappingEdit() const { return FOverlappingEdit; }
  TKalFloatEdit* OverlappingEditP() const { return FOverlappingEditP; }
  TKalFloatEdit* FilePositionEdit() const { return FFilePositionEdit; }
  TKalFloatEdit* TimeEdit() const { return FTimeEdit; }
  QComboBox* SamplesBox() const { return FSamplesBox; }
  /// The typed file position and time, read in double precision (the edits' own values are
  /// single: positions beyond 2^24 samples would lose samples); 0 for an unreadable text.
  double FilePosition() const;
  double Time() const;

private:
  void Changed(QWidget* Control);

  TValueChangedEvent FOnValueChanged;
  TKalFloatEdit* FOverlappingEdit;
  TKalFloatEdit* FOverlappingEditP;
  TKalFloatEdit* FFilePositionEdit;
  TKalFloatEdit* FTimeEdit;
  QComboBox* FSamplesBox;
};

class TPlaybackOptionsForm : public QWidget {
public:
  explicit TPlaybackOptionsForm(QWidget* MainForm = nullptr);

  void SetOnValueChanged(TValueChangedEvent Method) { FOnValueChanged = std::move(Method); }
  /// Tells the main form that Control changed.
  void NotifyChange(QWidget* Control);

  TKalFloatEdit* PlaybackSpeedBox() const { return FSpeedBox; }
  TKalFloatEdit* FPSBox() const { return FFPSBox; }
  QComboBox* PlaybackFSBox() const { return FFSBox; }
  QCheckBox* PlaybackBox() const { return FPlaybackBox; }
  QCheckBox* AmplifyBox() const { return FAmplifyBox; }

private:
  TValueChangedEvent FOnValueChanged;
  TKalFloatEdit* FSpeedBox;
  TKalFloatEdit* FFPSBox;
  QComboBox* FFSBox;
  QCheckBox* FPlaybackBox;
  QCheckBox* FAmplifyBox;
};

}  // namespace kalvo
