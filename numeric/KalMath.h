// Scalar core of the numeric library: sample and complex types, constants, exceptions,
// floating-point setup and the scalar real and complex routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kalvo {

/// The floating element type of the libraries: a 4-byte IEEE single.
using TSample = float;

/// Complex scalar: real part, then imaginary part (8 bytes, no padding).
struct TCplx {
  TSample Re;
  TSample Im;
};
static_assert(sizeof(TCplx) == 8);

using TSingleArray = std::vector<float>;
using TDoubleArray = std::vector<double>;
using TIntegerArray = std::vector<int32_t>;
using TPointerIntegerArray = std::vector<int32_t>;
using TByteArray = std::vector<uint8_t>;
using TCplxArray = std::vector<TCplx>;
using T2DSampleArray = std::vector<TSingleArray>;

/// Encoding of stored values; the ordinal is written into streams.
enum TPrecision { prDouble, prSingle, prInteger, prCardinal, prSmallInt, prWord, prShortInt, prByte,
                  prMuLaw, prALaw, prInt24 };

/// How stored floats become integers.
enum TRounding { rnTrunc, rnRound };

/// Errors of the numeric library raised through RaiseKalvoError (bare condition text).
class EKalvoException : public Exception { using Exception::Exception; };
/// Index and length range violations of vector and matrix operations.
class EKalvoRangeError : public EKalvoException { using EKalvoException::EKalvoException; };
/// Violated argument conditions: "Class.Method: condition".
class EKalvoInvalidArgument : public EKalvoException { using EKalvoException::EKalvoException; };

/// The library's common error exit: raises EKalvoException with Msg.
[[noreturn]] void RaiseKalvoError(const std::string& Msg);

}  // namespace kalvo
