// Each routine runs the loop of the widest instruction set this processor has (loops/).
#include "platform/prims/Arith.h"

#include "platform/prims/loops/LoopTable.h"

namespace kalvo::prims {

// The table is looked up once per call, not per element, so very short arrays pay mostly for the
// call. Each name here needs an entry of the same name in the loop table.
void Add_32f(const float* a, const float* b, float* dst, int len) { detail::Loops().Add_32f(a, b, dst, len); }
void Add_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len) { detail::Loops().Add_32fc(a, b, dst, len); }
void Add_32f_I(const float* src, float* srcDst, int len) { detail::Loops().Add_32f_I(src, srcDst, len); }
void Add_32fc_I(const Cplx* src, Cplx* srcDst, int len) { detail::Loops().Add_32fc_I(src, srcDst, len); }
void Sub_32f(const float* a, const float* b, float* dst, int len) { detail::Loops().Sub_32f(a, b, dst, len); }
void Sub_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len) { detail::Loops().Sub_32fc(a, b, dst, len); }
// The in-place forms put the operand before the array they change, so src 2 and srcDst 5 leave 3,
// not -3.
void Sub_32f_I(const float* src, float* srcDst, int len) { detail::Loops().Sub_32f_I(src, srcDst, len); }
void Sub_32fc_I(const Cplx* src, Cplx* srcDst, int len) { detail::Loops().Sub_32fc_I(src, srcDst, len); }
void Mul_32f(const float* a, const float* b, float* dst, int len) { detail::Loops().Mul_32f(a, b, dst, len); }
// A complex product, not one taken part by part: (1+2i)*(3+4i) gives -5+10i.
void Mul_32fc(const Cplx* a, const Cplx* b, Cplx* dst, int len) { detail::Loops().Mul_32fc(a, b, dst, len); }
void Mul_32f_I(const float* src, float* srcDst, int len) { detail::Loops().Mul_32f_I(src, srcDst, len); }
void Mul_32fc_I(const Cplx* src, Cplx* srcDst, int len) { detail::Loops().Mul_32fc_I(src, srcDst, len); }
// Both inputs have the same type, so swapping them still compiles: num 1 and den 4 give 0.25, the
// other order 4.
void Div_32f_A24(const float* num, const float* den, float* dst, int len) {
  detail::Loops().Div_32f_A24(num, den, dst, len);
}
void Inv_32f_A24(const float* src, float* dst, int len) { detail::Loops().Inv_32f_A24(src, dst, len); }
void AddC_32fc_I(Cplx* srcDst, int len, Cplx val) { detail::Loops().AddC_32fc_I(srcDst, len, val); }
void SubC_32fc_I(Cplx* srcDst, int len, Cplx val) { detail::Loops().SubC_32fc_I(srcDst, len, val); }
// The scalar is the minuend: val 1 turns 3+2i into -2-2i, where SubC_32fc_I gives 2+2i.
void SubCRev_32fc_I(Cplx* srcDst, int len, Cplx val) { detail::Loops().SubCRev_32fc_I(srcDst, len, val); }
void MulC_32f(const float* src, float* dst, int len, float val) { detail::Loops().MulC_32f(src, dst, len, val); }
void MulC_32f_I(float* srcDst, int len, float val) { detail::Loops().MulC_32f_I(srcDst, len, val); }
void MulC_32fc_I(Cplx* srcDst, int len, Cplx val) { detail::Loops().MulC_32fc_I(srcDst, len, val); }
// A quotient rounds once per element; multiplying by a stored 1/val would round twice and could
// differ in the last bit.
void DivC_32f_I(float* srcDst, int len, float val) { detail::Loops().DivC_32f_I(srcDst, len, val); }
void MulCAdd_32f(const float* src, const float* add, float* dst, int len, float val) {
  detail::Loops().MulCAdd_32f(src, add, dst, len, val);
}
void MulCSub_32f(const float* src, const float* sub, float* dst, int len, float val) {
  detail::Loops().MulCSub_32f(src, sub, dst, len, val);
}
// Both scalars are floats, so their order matters: src 2, val 3, add 1 gives 7, while swapped
// scalars give 5.
void MulCAddC_32f(const float* src, float* dst, int len, float val, float add) {
  detail::Loops().MulCAddC_32f(src, dst, len, val, add);
}
void Sqr_32f(const float* src, float* dst, int len) { detail::Loops().Sqr_32f(src, dst, len); }
void Sqr_32fc(const Cplx* src, Cplx* dst, int len) { detail::Loops().Sqr_32fc(src, dst, len); }
// Source and destination are the same pointer here, so every Sqr_32f loop must read an element
// before it overwrites it; Abs_32f_I asks the same of Abs_32f.
void Sqr_32f_I(float* srcDst, int len) { Sqr_32f(srcDst, srcDst, len); }
void Sqr_32fc_I(Cplx* srcDst, int len) { Sqr_32fc(srcDst, srcDst, len); }
void Abs_32f(const float* src, float* dst, int len) { detail::Loops().Abs_32f(src, dst, len); }
void Abs_32f_I(float* srcDst, int len) { Abs_32f(srcDst, srcDst, len); }
// The subtraction comes first: src 7, sub 1, div 2 gives 3.
void Normalize_32f(const float* src, float* dst, int len, float sub, float div) {
  detail::Loops().Normalize_32f(src, dst, len, sub, div);
}

}  // namespace kalvo::prims
