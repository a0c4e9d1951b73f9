/*
 * Reads numbers back from a dialog's float edits, keeping the current value when the edit stores
 * none and limiting a changed one to what the edit allows.
 */
#include "recorder/dialogs/DialogEdits.h"

#include <cmath>

#include "visual/edits/KalComCtrls.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

double EditValue(TKalFloatEdit& Edit, double Current) {
  double v = Current;
  if (!StoreShown(Edit, v)) return Current;
  if (v == Current) return Current;
  v = std::fmax(-3.0e38, std::fmin(v, 3.0e38));  // the edits hold single values
  const double clamped = Edit.ClampValue(TCplx{static_cast<TSample>(v), 0}).Re;
  // Rewritten only when clamping changed the value, so the edit shows what is returned.
  if (clamped != static_cast<TSample>(v)) Edit.SetPosition(static_cast<TSample>(clamped));
  return clamped;
}

int EditInt(TKalFloatEdit& Edit, int Current) {
  return static_cast<int>(std::lround(EditValue(Edit, Current)));
}

}  // namespace kalvo
