// Scalar core of the numeric library: sample and complex types, constants, exceptions,
// floating-point setup and the scalar real and complex routines.
#pragma once

#include <string>

#include "platform/rtl/SysUtils.h"

namespace kalvo {

/// Errors of the numeric library raised through RaiseKalvoError (bare condition text).
class EKalvoException : public Exception { using Exception::Exception; };
/// Index and length range violations of vector and matrix operations.
class EKalvoRangeError : public EKalvoException { using EKalvoException::EKalvoException; };
/// Violated argument conditions: "Class.Method: condition".
class EKalvoInvalidArgument : public EKalvoException { using EKalvoException::EKalvoException; };

/// The library's common error exit: raises EKalvoException with Msg.
[[noreturn]] void RaiseKalvoError(const std::string& Msg);

}  // namespace kalvo
