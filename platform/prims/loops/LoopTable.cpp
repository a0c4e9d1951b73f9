#include "platform/prims/loops/LoopTable.h"

namespace kalvo::prims::detail {

// __builtin_cpu_supports also checks that the operating system saves the wider registers.
const LoopTable* LoopsAvx2() {
  static const LoopTable* const t =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx2")) ? &LoopsAvx2Unchecked() : nullptr;
  return t;
}

const LoopTable* LoopsAvx512() {
  static const LoopTable* const t =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") && LoopsAvx2()) ? &LoopsAvx512Unchecked() : nullptr;
  return t;
}

const LoopTable& Loops() {
  static const LoopTable& t = LoopsAvx512() ? *LoopsAvx512() : LoopsAvx2() ? *LoopsAvx2() : LoopsBase();
  return t;
}

}  // namespace kalvo::prims::detail
