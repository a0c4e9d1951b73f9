// Each routine runs the loop of the widest instruction set this processor has (loops/).
#include "platform/prims/Threshold.h"

#include "platform/prims/loops/LoopTable.h"

namespace kalvo::prims {

// The length is passed on unchecked, so the table's loop has to cope with a zero or negative len
// itself.
void Threshold_LT_32f_I(float* srcDst, int len, float level) { detail::Loops().Threshold_LT_32f_I(srcDst, len, level); }
void Threshold_GT_32f_I(float* srcDst, int len, float level) { detail::Loops().Threshold_GT_32f_I(srcDst, len, level); }
void Threshold_LT_32fc_I(Cplx* srcDst, int len, float level) {
  detail::Loops().Threshold_LT_32fc_I(srcDst, len, level);
}
void Threshold_GT_32fc_I(Cplx* srcDst, int len, float level) {
  detail::Loops().Threshold_GT_32fc_I(srcDst, len, level);
}
// With levels -1 and 1 and values 0 and 9, an input of -3 becomes 0, 2 becomes 9 and 0.5 stays.
void Threshold_LTValGTVal_32f(const float* src, float* dst, int len, float ltLevel, float ltValue, float gtLevel,
                              float gtValue) {
  detail::Loops().Threshold_LTValGTVal_32f(src, dst, len, ltLevel, ltValue, gtLevel, gtValue);
}
void Threshold_LTValGTVal_32f_I(float* srcDst, int len, float ltLevel, float ltValue, float gtLevel, float gtValue) {
  // One array serves as source and destination, so the table's loop must load elements before it
  // overwrites them.
  Threshold_LTValGTVal_32f(srcDst, srcDst, len, ltLevel, ltValue, gtLevel, gtValue);
}
// With level 0.5, x = -0.1 is first raised to -0.5 and gives -2, so a positive level bounds the
// result's magnitude by 1/level.
void Threshold_LTInv_32f(const float* src, float* dst, int len, float level) {
  detail::Loops().Threshold_LTInv_32f(src, dst, len, level);
}
void Threshold_LTInv_32f_I(float* srcDst, int len, float level) { Threshold_LTInv_32f(srcDst, srcDst, len, level); }
void Threshold_LTInv_32fc(const Cplx* src, Cplx* dst, int len, float level) {
  detail::Loops().Threshold_LTInv_32fc(src, dst, len, level);
}
void Threshold_LTInv_32fc_I(Cplx* srcDst, int len, float level) { Threshold_LTInv_32fc(srcDst, srcDst, len, level); }

}  // namespace kalvo::prims
