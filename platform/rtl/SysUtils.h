// Base exception of the runtime and the messages of the run-time library.
#pragma once

#include <exception>
#include <string>

namespace kalvo {

/// Root of every exception the system raises; carries only its message.
class Exception : public std::exception {
public:
  explicit Exception(std::string msg) : FMessage(std::move(msg)) {}
  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(const std::string& v) { FMessage = v; }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

}  // namespace kalvo
