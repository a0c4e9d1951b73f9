/*
 * Keeps, orders, streams and checks the frequency bands from which a filter is designed. A band
 * list owns its heap-allocated records, so the operations that remove bands free them, while
 * sorting only rearranges the pointers. TFilterList owns one working band list and hands it to the
 * template base class as the settings to save and load. CheckBands goes back through that owner to
 * reach the selected template and the filter's frequency limit.
 */
#include "signal/processing/FilterBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "signal/processing/SignalFilter.h"

namespace kalvo {

// A stop band with Ripple 40 gives 10^-2 = 0.01; a pass band with Ripple 1 gives (1 - 0.891) / 2,
// about 0.054.
double TBandFilterRecord::Deviation() const {
  const double f = std::pow(10.0, -Ripple / 20);
  return IsStopBand() ? f : (1 - f) / 2;
}

// ---------------------------------------------------------------------------------------------
// TBandFilterList

TBandFilterList::~TBandFilterList() { Clear(); }

int TBandFilterList::Add(TBandFilterRecord* Band) { return TStreamedList::Add(Band); }

void TBandFilterList::Delete(int Index) {
  // The record must be freed first: after the inherited Delete the index no longer names it.
  delete GetItems(Index);
  TStreamedList::Delete(Index);
}

void TBandFilterList::ClearItems() {
  for (int i = 0; i < Count(); ++i) delete GetItems(i);
  TStreamedList::ClearItems();
}

void TBandFilterList::CopyFrom(const TBandFilterList& Source) {
  // Clearing first would destroy the very records that are to be copied.
  if (&Source == this) return;
  Clear();
  for (int i = 0; i < Source.Count(); ++i) Add(new TBandFilterRecord(*Source.GetItems(i)));
}

void TBandFilterList::Sort() {
  std::vector<TBandFilterRecord*> bands;
  for (int i = 0; i < Count(); ++i) bands.push_back(GetItems(i));
  std::stable_sort(bands.begin(), bands.end(),
                   [](const TBandFilterRecord* A, const TBandFilterRecord* B) { return A->Start < B->Start; });
  // The inherited ClearItems is called on purpose: this class's own version would delete the
  // records that are about to be added again.
  TStreamedList::ClearItems();
  for (TBandFilterRecord* b : bands) Add(b);
}

void TBandFilterList::WriteToStream(TStream& Stream) {
  uint8_t rec[kBandRecordSize] = {};
  const double count = Count();
  std::memcpy(rec, &count, sizeof count);
  Stream.WriteBuffer(rec, kBandRecordSize);
  for (int i = 0; i < Count(); ++i) {
    const TBandFilterRecord& b = *GetItems(i);
    const double v[5] = {b.Start, b.Stop, b.Gain, b.Ripple, b.Reserved};
    std::memcpy(rec, v, sizeof v);
    // Five doubles fill bytes 0 to 39 and this byte is the last, so nothing of the previous record
    // remains in the reused buffer.
    rec[40] = b.Enabled ? 1 : 0;
    Stream.WriteBuffer(rec, kBandRecordSize);
  }
}

void TBandFilterList::ReadFromStream(TStream& Stream) {
  uint8_t rec[kBandRecordSize];
  Stream.ReadBuffer(rec, kBandRecordSize);
  double count;
  std::memcpy(&count, rec, sizeof count);
  // The count must be a whole number of records that the rest of the stream holds.
  const int64_t left = Stream.Size() - Stream.Position();
  // Written as a negated condition so that a NaN count fails as well. The test precedes the
  // allocation; with 82 bytes left, a count of 2 passes and 3 is refused.
  if (!(count >= 0 && count == std::floor(count) && count * kBandRecordSize <= static_cast<double>(left)))
    throw EReadError("Invalid band count in filter template");
  std::vector<TBandFilterRecord> bands(static_cast<size_t>(count));
  for (TBandFilterRecord& b : bands) {
    Stream.ReadBuffer(rec, kBandRecordSize);
    double v[5];
    std::memcpy(v, rec, sizeof v);
    b = {v[0], v[1], v[2], v[3], v[4], rec[40] != 0};
  }
  // The old bands go only after all new ones have been read, so an exception while reading leaves
  // the list unchanged.
  Clear();
  for (const TBandFilterRecord& b : bands) Add(new TBandFilterRecord(b));
}

// BandIndex counts in the copy sorted by start frequency, which may differ from the order in the
// template.
int TBandFilterList::CheckBands(int& BandIndex) const {
  BandIndex = 0;
  if (!FOwner || FOwner->TemplateIndex() < 0) return 0;
  FOwner->RefreshTemplate();
  TBandFilterList bands;
  bands.CopyFrom(*FOwner->Template());
  bands.Sort();
  const int n = bands.Count();
  // No filter is designed from fewer than two bands.
  if (n < 2) return 1;
  const double nyquist = FOwner->Filter()->DesignNyquist();
  // Runs from the top, so of several adjacent pairs the highest is reported, by the index of its
  // lower band.
  for (int i = n - 1; i > 0; --i)
    if (bands.GetItems(i)->IsStopBand() && bands.GetItems(i - 1)->IsStopBand()) {
      BandIndex = i - 1;
      return 2;
    }
  int result = 0;
  for (int i = 0; i < n; ++i) {
    const TBandFilterRecord& b = *bands.GetItems(i);
    if (b.Start >= b.Stop) {
      BandIndex = i;
      return 3;
    }
    if (i + 1 < n && b.Stop >= bands.GetItems(i + 1)->Start) {
      BandIndex = i + 1;
      // No return here: a later band with another error replaces this result. Touching bands count
      // too, as 100 to 200 followed by 200 to 300.
      result = 4;
    }
    if ((b.IsStopBand() && b.Ripple <= 1) || (b.Gain >= 1 && b.Ripple > 1)) {
      BandIndex = i;
      return 6;
    }
    if ((i + 1 < n && b.Stop < 0) || b.Start > nyquist) {
      BandIndex = i;
      return 5;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TFilterList

TFilterList::TFilterList(TSignalFilter* AOwner)
    : TStreamTemplates(AOwner), FFilter(AOwner), FBands(std::make_unique<TBandFilterList>(this)) {
  SetSettingsList(FBands.get());
}

// FBands is destroyed before the base class part, which must not keep a pointer to it.
TFilterList::~TFilterList() { SetSettingsList(nullptr); }

void TFilterList::SetTemplate(TBandFilterList*) { throw Exception("Operation not supported!"); }

}  // namespace kalvo
