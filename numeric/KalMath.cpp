/*
 * Turns an error text into a thrown exception.
 */
#include "numeric/KalMath.h"

namespace kalvo {

// Handlers for the derived exception classes miss this base type.
void RaiseKalvoError(const std::string& Msg) { throw EKalvoException(Msg); }

}  // namespace kalvo
