#include "analyzer/holders/Processing.h"

#include <algorithm>

namespace kalvo {

void TWorkerSet::Add(TKalProgressDialog* Dialog) {
  if (std::find(FDialogs.begin(), FDialogs.end(), Dialog) == FDialogs.end()) FDialogs.push_back(Dialog);
}

void TWorkerSet::Remove(TKalProgressDialog* Dialog) { std::erase(FDialogs, Dialog); }

void TWorkerSet::StopAll() {
  for (TKalProgressDialog* d : FDialogs) d->CancelClick();
}

bool TWorkerSet::Running() const {
  return std::any_of(FDialogs.begin(), FDialogs.end(), [](TKalProgressDialog* d) { return !d->Stopped(); });
}

TProcessing::TProcessing(int SlotCount) : FReaders(std::make_unique<TSignalReadList>(nullptr)) {
  FReaders->SetCount(SlotCount);
}

TProcessing::~TProcessing() = default;

}  // namespace kalvo
