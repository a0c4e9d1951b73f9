// The one place the code asks the user for a file name. Programs show Qt file dialogs; tests
// install an answering handler. Filters are written as pairs of description and patterns
// separated by '|' ("Config files (*.cfg)|*.cfg|All files (*.*)|*.*"); indexes count from 1.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kalvo {

struct TFileDialogRequest {
  bool Save = false;  ///< a save dialog, else an open dialog
  std::string Title;  ///< empty: "Open" or "Save As"
  std::string Filter;
  int FilterIndex = 1;
  std::string FileName;  ///< proposed name
  std::string InitialDir;  ///< folder shown first; empty: the dialog's own choice
  std::string DefaultExt;  ///< appended (with a '.') to a name typed without extension
  bool MultiSelect = false;  ///< an open dialog may return several files (FileNames)
  bool MustExist = true;  ///< an open dialog accepts only existing files
};

struct TFileDialogAnswer {
  bool Accepted = false;
  std::string FileName;  ///< the (first) file chosen
  int FilterIndex = 1;  ///< the filter chosen
  std::vector<std::string> FileNames;  ///< every file chosen in a multi-select dialog (FileName first)
};

using TFileDialogHandler = std::function<TFileDialogAnswer(const TFileDialogRequest& Request)>;

/// The filter as the Qt dialog lists it: "Text (patterns)" per pair, every pattern in lower and in
/// upper case (file names on Linux are case-sensitive), a pattern list the text already ends with
/// not repeated.
std::vector<std::string> FileDialogNameFilters(const std::string& Filter);

/// Replaces the handler; empty restores the Qt file dialog. Returns the previous one.
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler Handler);
/// Asks through the current handler.
TFileDialogAnswer RunFileDialog(const TFileDialogRequest& Request);

}  // namespace kalvo
