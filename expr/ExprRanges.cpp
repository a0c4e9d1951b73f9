// The ":" operator: builds the parameters of a colon range, expanded when first read as a vector.
#include "expr/ExprOperators.h"

namespace kalvo {

// Stores only the two or three numbers written around the colon in the result's vector, in written
// order. Node->Callback is left alone here, so operand types are checked again on each run through
// this function.
void ColonCallback(TExprRec* Node) {
  TValueRec& r = Node->Result;
  r.InitRange();
  TVec& params = *r.Vector;
  TValueRec* left = Node->ArgCount > 0 ? Node->Args[0] : nullptr;
  TValueRec* right = Node->ArgCount > 1 ? Node->Args[1] : nullptr;
  if (!left && !right) {
    params.SetIt(false, {0, -1});
    return;
  }
  if (!left || !right) throw EKalParseError("Colon operator: missing one of the indices!");
  // How many numbers an operand contributes: one for a double, two for a range not yet expanded.
  // An ordinary vector is refused.
  auto count = [](const TValueRec& V) {
    if (V.ValueType == vtDouble) return 1;
    if (V.ValueType == vtVector && V.RangePending && V.Vector->Length() >= 2) return 2;
    throw EKalParseError("Colon operator: indices must be integer!");
  };
  const int nl = count(*left), nr = count(*right);
  // Keeps the total at three or less, the size of the values array below.
  if (nl + nr >= 4) throw EKalParseError("Colon operator can only be paired twice i:j:k");
  TSample values[3];
  int k = 0;
  // Left before right keeps the written order: with 1:2 on the left and 9 on the right, values
  // becomes 1, 2, 9.
  for (const TValueRec* v : {left, right}) {
    if (v->ValueType == vtDouble) {
      values[k++] = static_cast<TSample>(v->DoubleValue);
    } else {
      values[k++] = v->Vector->Values()[0];
      values[k++] = v->Vector->Values()[1];
    }
  }
  // k is 2 or 3 here.
  params.Size(k);
  for (int i = 0; i < k; ++i) params.Values()[i] = values[i];
}

}  // namespace kalvo
