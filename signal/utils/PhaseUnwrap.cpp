// Phase unwrapping.
#include "signal/utils/PhaseUnwrap.h"

#include <cmath>
#include <numbers>

namespace kalvo {

TSample UnwrapPhase(const TVec& Src, TVec& Dst, TRunningPhase RunningPhase, TSample Threshold, bool Radians,
                    TSample Scale) {
  if (Src.Complex()) RaiseKalvoError("Src.Complex");
  const bool slope = RunningPhase == rpConstPhase || RunningPhase == rpPartial;
  if (slope && !(Scale > 0)) RaiseKalvoError("Scale <= 0");
  const int32_t n = Src.Length();
  if (&Dst != &Src) Dst.Copy(Src);
  if (n == 0) return 0;
  const double turn = Radians ? 2 * std::numbers::pi : 360.0;
  const double jump = turn - (Radians ? Threshold * std::numbers::pi / 180 : Threshold);
  TSample* d = Dst.Values();
  if (RunningPhase != rpPartial) {
    // Offsets are summed in double: a long phase ramp would otherwise lose its low bits.
    double offset = 0, prev = d[0];
    for (int32_t i = 1; i < n; ++i) {
      const double cur = d[i];
      const double step = cur - prev;
      if (step > jump)
        offset -= turn;
      else if (step < -jump)
        offset += turn;
      prev = cur;
      d[i] = static_cast<TSample>(cur + offset);
    }
  }
  const double e = turn / (2.0 * Scale);
  switch (RunningPhase) {
    case rpConstPhase:
      for (int32_t i = 0; i < n; ++i) d[i] = static_cast<TSample>(d[i] + e * i);
      return static_cast<TSample>(e * (n - 1));
    case rpIntegerLag: {
      // The whole number of half turns nearest to the last phase. (Rounding up instead would
      // take a lag of one sample out of a phase that merely ends a little off 0, as the phase of
      // every minimum-phase signal does.)
      const double last = d[n - 1];
      const double r = std::nearbyint(std::fabs(last / (turn / 2)));
      const double lag = last > 0 ? -r : r;
      for (int32_t j = 1; j < n; ++j) d[j] = static_cast<TSample>(d[j] + j * turn * lag / (2.0 * n));
      return static_cast<TSample>(lag);
    }
    case rpPartial: {
      int32_t p = NextPow2(static_cast<int32_t>(std::trunc(Scale)));
      if (static_cast<TSample>(p) != Scale) p /= 2;
      for (int32_t i = 0; i < n; ++i) {
        double v = d[i] + e * (i % p);
        if (v > turn / 2) v -= turn;
        d[i] = static_cast<TSample>(v);
      }
      return static_cast<TSample>(e);
    }
    default:
      return 0;
  }
}

}  // namespace kalvo
