/*
 * Checks that RaiseKalvoError throws the general exception, not the range error, and keeps the
 * condition text unchanged.
 */
#include <gtest/gtest.h>

#include "numeric/KalMath.h"

namespace kalvo {

TEST(KalvoErrors, RaiseKalvoErrorCarriesBareCondition) {
  try {
    RaiseKalvoError("Row > Rows-1");
    FAIL() << "no exception";
  } catch (const EKalvoRangeError&) {
    FAIL() << "wrong class";
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "Row > Rows-1");
  }
}

}  // namespace kalvo
