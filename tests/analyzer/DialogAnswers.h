// Answers for the dialogs a test runs: modal dialogs worked by a handler, file choices answered
// with a prepared name.
#pragma once

#include <string>
#include <vector>

#include "platform/qt/FileDialogs.h"
#include "platform/qt/ModalDialogs.h"

namespace kalvo::test {

/// Works every modal dialog with Answer while it lives.
class TModalAnswer {
public:
  explicit TModalAnswer(TModalHandler Answer) : FOld(SetModalHandler(std::move(Answer))) {}
  ~TModalAnswer() { SetModalHandler(FOld); }

private:
  TModalHandler FOld;
};

/// Answers every file dialog with FileName (cancelled when empty) and keeps the requests.
class TFileAnswer {
public:
  TFileAnswer()
      : FOld(SetFileDialogHandler([this](const TFileDialogRequest& R) {
          Requests.push_back(R);
          TFileDialogAnswer a;
          a.Accepted = !FileName.empty();
          a.FileName = FileName;
          a.FilterIndex = R.FilterIndex;
          return a;
        })) {}
  ~TFileAnswer() { SetFileDialogHandler(FOld); }
  std::string FileName;
  std::vector<TFileDialogRequest> Requests;

private:
  TFileDialogHandler FOld;
};

}  // namespace kalvo::test
