// The one place the code shows message boxes. Programs show them as Qt message boxes; tests
// install an answering handler (a modal box would wait for a user forever).
#pragma once

#include <functional>
#include <string>

namespace kalvo {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

/// Buttons as a bit set.
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64 };
using TMsgDlgButtons = unsigned;

/// Button results.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

/// One request: what the user is shown and may answer.
struct TMessageRequest {
  std::string Caption;  ///< empty: the program's title
  std::string Text;
  TMsgDlgType DlgType = mtInformation;
  TMsgDlgButtons Buttons = mbOK;
};

/// Answers a request with the result of the button pressed.
using TMessageHandler = std::function<TModalResult(const TMessageRequest& Request)>;

/// Replaces the handler; empty restores the Qt message box. Returns the previous one.
TMessageHandler SetMessageHandler(TMessageHandler Handler);
/// Shows a message box through the current handler and returns the button pressed.
TModalResult MessageDlg(const std::string& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
/// As MessageDlg with a caption of its own.
TModalResult MessageBox(const std::string& Text, const std::string& Caption, TMsgDlgType DlgType,
                        TMsgDlgButtons Buttons);
/// An information box with an OK button.
void ShowMessage(const std::string& Text);

}  // namespace kalvo
