// How a holder reaches the user while it works: the progress of a run, the wait cursor and
// messages. The main form implements THolderHost for every holder; a holder without a host uses
// its own TPanelHolderHost on the panel SetProgressPanel gave it, so that it also works on its
// own (tests, tools).
#pragma once

#include <string>

namespace kalvo {

class TKalPositionPanel;

class THolderHost {
public:
  virtual ~THolderHost() = default;
  /// A run starts: its progress at 0 of 100, captioned Caption; shown at once with Show.
  virtual void ProgressStart(const std::string& Caption, bool Show) = 0;
  /// The run is Percent done; with Show the progress is shown (again).
  virtual void Progress(const std::string& Caption, double Percent, bool Show) = 0;
  /// The run has ended: its progress hides.
  virtual void ProgressEnd() = 0;
  /// The wait cursor goes on (calls nest) or comes off.
  virtual void WaitCursor(bool On) = 0;
  /// Tells the user Text, as a warning with Warning.
  virtual void Message(const std::string& Text, bool Warning) = 0;
};

/// The progress on a position panel (none: no progress is shown), the application's wait cursor
/// and the message service.
class TPanelHolderHost : public THolderHost {
public:
  void SetPanel(TKalPositionPanel* Panel) { FPanel = Panel; }
  TKalPositionPanel* Panel() const { return FPanel; }

  void ProgressStart(const std::string& Caption, bool Show) override;
  void Progress(const std::string& Caption, double Percent, bool Show) override;
  void ProgressEnd() override;
  void WaitCursor(bool On) override;
  void Message(const std::string& Text, bool Warning) override;

private:
  TKalPositionPanel* FPanel = nullptr;
};

}  // namespace kalvo
