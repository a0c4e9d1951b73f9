// Each routine runs the loop of the widest instruction set this processor has (loops/).
#include "platform/prims/Filter.h"

#include "platform/prims/loops/LoopTable.h"

namespace kalvo::prims {

// Two sections need 10 coefficients and 24 state values. Passing the same State to the next call
// continues each lane where it stopped.
void IirSectionsLanes_64f(const double* Coeffs, int Sections, double* State, const float* Src, float* Dst, int Len) {
  detail::Loops().IirSectionsLanes_64f(Coeffs, Sections, State, Src, Dst, Len);
}

void PhaseInterpDot_32f(const float* Taps, const float* Slopes, int Stride, const int* Phase, const float* Frac,
                        const int* Start, const float* Src, float* Dst, int Len) {
  detail::Loops().PhaseInterpDot_32f(Taps, Slopes, Stride, Phase, Frac, Start, Src, Dst, Len);
}

// Start, Phase and Frac feed PhaseInterpDot_32f. With First 1, Step 0.5, Base 0, P 4 and N at
// least 1, x = 0.5 gives Start 1, Phase 2, Frac 0.
void PhasePositions_64f(double First, double Step, double Base, int N, int P, int* Start, int* Phase, float* Frac,
                        int Len) {
  detail::Loops().PhasePositions_64f(First, Step, Base, N, P, Start, Phase, Frac, Len);
}

}  // namespace kalvo::prims
