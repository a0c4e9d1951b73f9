// The one place the code asks the user for a line of text. Programs show a Qt input dialog;
// tests install an answering handler.
#pragma once

#include <functional>
#include <string>

namespace kalvo {

/// Answers a question: true with the text when confirmed, false when cancelled.
using TInputHandler =
    std::function<bool(const std::string& Caption, const std::string& Prompt, std::string& Value)>;

/// Replaces the handler; empty restores the Qt dialog. Returns the previous one.
TInputHandler SetInputHandler(TInputHandler Handler);
/// Asks with Value proposed; true and the answer in Value when confirmed.
bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value);
/// The answer, or Default when cancelled.
std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default);

}  // namespace kalvo
