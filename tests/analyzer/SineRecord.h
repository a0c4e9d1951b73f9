// A generator line that plays a continuous sine, for the generator tests.
#pragma once

#include "signal/processing/Generator.h"

namespace kalvo::test {

inline TFuncSignalRecord Sine(double Frequency, double Amplitude) {
  TFuncSignalRecord r;
  r.Active = 1;
  r.Kind = fkFunction;
  r.Function = gfSine;
  r.P = {Frequency, 0, Amplitude};
  r.Continuous = 1;
  return r;
}

}  // namespace kalvo::test
