/*
 * Catches a std::exception from a handler and shows its text as an error box through MessageDlg.
 */
#include "platform/qt/HandleException.h"

#include "platform/qt/MessageService.h"

namespace kalvo {

void ShowException(const std::exception& E) { MessageDlg(E.what(), mtError, mbOK); }

void RunGuarded(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

}  // namespace kalvo
