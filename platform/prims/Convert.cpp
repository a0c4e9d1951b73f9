// Each routine runs the loop of the widest instruction set this processor has (loops/).
#include "platform/prims/Convert.h"

#include "platform/prims/loops/LoopTable.h"

namespace kalvo::prims {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
void Round_32f(const float* src, float* dst, int len) { detail::Loops().Round_32f(src, dst, len); }
// The three directed forms differ on negatives: -1.5 truncates to -1, has ceiling -1 and floor -2.
void Trunc_32f(const float* src, float* dst, int len) { detail::Loops().Trunc_32f(src, dst, len); }
void Ceil_32f(const float* src, float* dst, int len) { detail::Loops().Ceil_32f(src, dst, len); }
void Floor_32f(const float* src, float* dst, int len) { detail::Loops().Floor_32f(src, dst, len); }
void Convert_32f64f(const float* src, double* dst, int len) { detail::Loops().Convert_32f64f(src, dst, len); }
void Convert_64f32f(const double* src, float* dst, int len) { detail::Loops().Convert_64f32f(src, dst, len); }
// A positive scaleFactor shrinks and a negative one enlarges: 1000 with factor 2 becomes 250, and
// 0.5 with factor -15 becomes 16384.
void Convert_32f32s_Sfs(const float* src, int32_t* dst, int len, RoundMode mode, int scaleFactor) {
  detail::Loops().Convert_32f32s_Sfs(src, dst, len, mode, scaleFactor);
}
// Full scale saturates instead of wrapping: 1.0 with factor -15 is 32768 and is stored as 32767.
void Convert_32f16s_Sfs(const float* src, int16_t* dst, int len, RoundMode mode, int scaleFactor) {
  detail::Loops().Convert_32f16s_Sfs(src, dst, len, mode, scaleFactor);
}
// Negative inputs saturate to 0 in the unsigned targets.
void Convert_32f16u_Sfs(const float* src, uint16_t* dst, int len, RoundMode mode, int scaleFactor) {
  detail::Loops().Convert_32f16u_Sfs(src, dst, len, mode, scaleFactor);
}
void Convert_32f8s_Sfs(const float* src, int8_t* dst, int len, RoundMode mode, int scaleFactor) {
  detail::Loops().Convert_32f8s_Sfs(src, dst, len, mode, scaleFactor);
}
void Convert_32f8u_Sfs(const float* src, uint8_t* dst, int len, RoundMode mode, int scaleFactor) {
  detail::Loops().Convert_32f8u_Sfs(src, dst, len, mode, scaleFactor);
}
// dst needs 3 * len bytes, low byte first: 0x010203 is stored as 03 02 01, and 8388608 saturates
// to 8388607.
void Convert_32s24s_Sfs(const int32_t* src, uint8_t* dst, int len, RoundMode mode, int scaleFactor) {
  detail::Loops().Convert_32s24s_Sfs(src, dst, len, mode, scaleFactor);
}
// Singles hold 24 significant bits, so 16777217 becomes 16777216; the narrower integer formats
// below convert exactly.
void Convert_32s32f(const int32_t* src, float* dst, int len) { detail::Loops().Convert_32s32f(src, dst, len); }
void Convert_16s32f(const int16_t* src, float* dst, int len) { detail::Loops().Convert_16s32f(src, dst, len); }
void Convert_16u32f(const uint16_t* src, float* dst, int len) { detail::Loops().Convert_16u32f(src, dst, len); }
void Convert_8s32f(const int8_t* src, float* dst, int len) { detail::Loops().Convert_8s32f(src, dst, len); }
void Convert_8u32f(const uint8_t* src, float* dst, int len) { detail::Loops().Convert_8u32f(src, dst, len); }
// src holds 3 * len bytes and the third byte carries the sign, so FF FF FF is -1.
void Convert_24s32f(const uint8_t* src, float* dst, int len) { detail::Loops().Convert_24s32f(src, dst, len); }
// Input is on the 16-bit scale, so samples in [-1, 1] must be scaled up first; 0.3 would round to
// 0.
void LinToMuLaw_32f8u(const float* src, uint8_t* dst, int len) { detail::Loops().LinToMuLaw_32f8u(src, dst, len); }
// Output is on the 16-bit scale too, reaching 32124 in magnitude, not 1.0.
void MuLawToLin_8u32f(const uint8_t* src, float* dst, int len) { detail::Loops().MuLawToLin_8u32f(src, dst, len); }
void LinToALaw_32f8u(const float* src, uint8_t* dst, int len) { detail::Loops().LinToALaw_32f8u(src, dst, len); }
// Mu-law and A-law codes are both plain bytes, so the caller must keep track of which law encoded
// them.
void ALawToLin_8u32f(const uint8_t* src, float* dst, int len) { detail::Loops().ALawToLin_8u32f(src, dst, len); }

}  // namespace kalvo::prims
