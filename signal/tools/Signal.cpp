/*
 * Holds a block of samples and keeps its duration, spacing, bandwidth and frequency step in
 * agreement. Changes of sampling frequency, channel count or data length are first turned into a
 * duration in double, and SetSamplingTime derives the rest from it. Resizes arrive through a
 * callback that the constructor attaches to the data vector. Marks live in a separate list that
 * owns its records and saves them as groups of four doubles. A static object registers the classes
 * for component streaming at start-up.
 */
#include "signal/tools/Signal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/scalar/KalMathText.h"
#include "signal/tools/TextColumns.h"
#include "signal/tools/FrequencyDomain.h"

namespace kalvo {

namespace {

// Bytes of one record of the mark stream.
constexpr int64_t kMarkRecordBytes = 32;

/// A stored double as a single; values beyond the single range become infinities.
TSample ToSingle(double X) {
  // Converting a double beyond the single range is undefined in C++, so the range is tested first:
  // 1e39 becomes infinity. NaN fails both tests and is converted as NaN.
  constexpr double top = std::numeric_limits<TSample>::max();
  if (X > top) return std::numeric_limits<TSample>::infinity();
  if (X < -top) return -std::numeric_limits<TSample>::infinity();
  return static_cast<TSample>(X);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMarkList

int TMarkList::Add(const TMarkRecord& Mark) {
  // Records are allocated one by one, so a pointer from GetItems survives later additions and
  // sorting. It ends when that mark is deleted or the list is cleared or replaced.
  FItems.push_back(std::make_unique<TMarkRecord>(Mark));
  return Count() - 1;
}

int TMarkList::AddEmpty() { return Add(TMarkRecord{}); }

void TMarkList::CopyFrom(const TMarkList& Source) {
  // Copying onto itself would clear the records before they are read.
  if (&Source == this) return;
  Clear();
  for (const auto& m : Source.FItems) Add(*m);
}

void TMarkList::Clear() { FItems.clear(); }

void TMarkList::Delete(int Index) {
  if (Index < 0 || Index > Count() - 1) return;
  FItems.erase(FItems.begin() + Index);
}

TMarkRecord* TMarkList::GetItems(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FItems[static_cast<size_t>(Index)].get();
}

void TMarkList::SortBy(TSample TMarkRecord::*Field) {
  std::sort(FItems.begin(), FItems.end(),
            [Field](const auto& a, const auto& b) { return (*a).*Field < (*b).*Field; });
}

void TMarkList::Sort() {
  switch (FSortOrder) {
    case 0: SortBy(&TMarkRecord::Freq); break;
    case 1: SortBy(&TMarkRecord::Amplt); break;
    case 2: SortBy(&TMarkRecord::Phase); break;
    case 3: SortBy(&TMarkRecord::Time); break;
    default: break;
  }
}

void TMarkList::SortByFreq() { SortBy(&TMarkRecord::Freq); }
void TMarkList::SortByAmplt() { SortBy(&TMarkRecord::Amplt); }
void TMarkList::SortByTime() { SortBy(&TMarkRecord::Time); }

void TMarkList::WriteToStream(TStream& Stream) const {
  TMarkRecordDoubleArray header = {0, 0, 0, static_cast<double>(Count())};
  Stream.WriteBuffer(header, kMarkRecordBytes);
  for (const auto& m : FItems) {
    TMarkRecordDoubleArray r = {m->Freq, m->Amplt, m->Phase, m->Time};
    Stream.WriteBuffer(r, kMarkRecordBytes);
  }
}

void TMarkList::ReadFromStream(TStream& Stream) {
  TMarkRecordDoubleArray header;
  Stream.ReadBuffer(header, kMarkRecordBytes);
  const double count = std::nearbyint(header[3]);
  // The count sizes what follows: one the stream cannot hold is damage.
  const int64_t left = Stream.Size() - Stream.Position();
  // The negated comparison refuses NaN along with negative counts. With 100 bytes left, 100 / 32
  // allows 3 records, and a count of 4 raises before anything is reserved.
  if (!(count >= 0) || count > static_cast<double>(left / kMarkRecordBytes)) throw EReadError("Stream read error");
  const auto n = static_cast<int64_t>(count);
  // Records collect in a local list, so a read that fails halfway leaves the present marks alone.
  std::vector<std::unique_ptr<TMarkRecord>> items;
  items.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    TMarkRecordDoubleArray r;
    Stream.ReadBuffer(r, kMarkRecordBytes);
    items.push_back(std::make_unique<TMarkRecord>(TMarkRecord{ToSingle(r[0]), ToSingle(r[1]), ToSingle(r[2]), ToSingle(r[3])}));
  }
  FItems = std::move(items);
}

// ---------------------------------------------------------------------------------------------
// TSignal

TSignal::TSignal(TComponent* AOwner) : TAnalysis(AOwner), FData(std::make_unique<TVec>()) {
  FMarks.SetSortOrder(3);
  // The callback and the frequency are in place before the length is set, so the resize to 128
  // finds 1 Hz and derives a duration of 128, a Dt of 1 and a bandwidth of 0.5.
  FData->SetOnSetSize([this](TObject* Sender) { DataSizeChanged(Sender); });
  SetSamplingFrequency(1);
  SetLength(128);
}

// The callback captures this, so it is removed before the members go.
TSignal::~TSignal() { FData->SetOnSetSize(nullptr); }

void TSignal::DeclareProperties(TPropertyBuilder<TSignal>& P) {
  P.Int("ChannelCount", &TSignal::ChannelCount, &TSignal::SetChannelCount, 1);
  P.Single("BandWidth", &TSignal::BandWidth, nullptr);
  P.Object("Data", &TSignal::Data, &TSignal::SetData).Stored(&TSignal::StoreDataValues);
  P.Int("Length", &TSignal::Length, &TSignal::SetLength, 128);
  P.Single("SamplingFrequency", &TSignal::SamplingFrequency, &TSignal::SetSamplingFrequency);
  P.Bool("Complex", &TSignal::Complex, &TSignal::SetComplex, false);
}

void TSignal::DefineProperties(TFiler& Filer) {
  TAnalysis::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "SignalBinaryData", [this](TStream& S) { ReadMarks(S); }, [this](TStream& S) { WriteMarks(S); },
      StoreDataValues());
}

void TSignal::WriteMarks(TStream& Stream) { FMarks.WriteToStream(Stream); }

void TSignal::ReadMarks(TStream& Stream) { FMarks.ReadFromStream(Stream); }

void TSignal::SetData(TVec* V) {
  if (V && V != FData.get()) FData->Copy(*V);
}

void TSignal::SetLength(int Value) { FData->SetLength(Value); }

void TSignal::SetStartFrequency(TSample Value) {
  FStartFrequency = Value;
  FStopFrequency = FStartFrequency + FBandWidth;
}

void TSignal::SetSamplingTime(double T) {
  // Recorded even without a duration, because DataSizeChanged scales by the length seen at the
  // last call.
  FComplex = FData->Complex();
  FLength = FData->Length();
  // No duration leaves every parameter as it is (also the duration itself, so that a resize
  // while the sampling frequency is 0 can still scale it).
  if (T <= 0) return;
  FSamplingTime = static_cast<TSample>(T);
  FStopTime = static_cast<TSample>(FStartTime + T);
  // Reached, for example, when the data is emptied while the sampling frequency is 0, since
  // DataSizeChanged then passes on the old duration.
  if (FLength < 1) {
    FBandWidth = 0;
    FSamplingTime = 0;
    FDt = 0;
    FFreqStep = 0;
    return;
  }
  // Derived in double from a duration in double, so that a sampling frequency carried through
  // a change of length or channel count comes back as the same single.
  const double perChannel = static_cast<double>(FLength) / FChannelCount;
  // With 256 real values in 2 channels over 64 seconds, a channel has 128 samples: the frequency
  // is 2, Dt 0.5, the step 1/64 and the bandwidth 1.
  const double fs = perChannel / T;
  FSamplingFrequency = static_cast<TSample>(fs);
  FDt = static_cast<TSample>(T / perChannel);
  if (FComplex) {
    FFreqStep = static_cast<TSample>(1 / (2 * T));
    FBandWidth = FSamplingFrequency;
  } else {
    FFreqStep = static_cast<TSample>(1 / T);
    FBandWidth = static_cast<TSample>(fs / 2);
  }
  FStopFrequency = FStartFrequency + FBandWidth;
}

void TSignal::SetSamplingFrequency(TSample Value) {
  const double perChannel = static_cast<double>(FData->Length()) / FChannelCount;
  SetSamplingTime(Value > 0 && FChannelCount > 0 ? perChannel / Value : 0);
  // Stored last, so the caller's exact value replaces the one derived from the duration. A value
  // of zero or less is remembered too, and later resizes then scale the duration instead.
  FSamplingFrequency = Value;
}

void TSignal::SetChannelCount(int Value) {
  if (Value == FChannelCount) return;
  FChannelCount = Value < 1 ? 1 : Value;
  // The duration in double from the sampling frequency the spacing stands for.
  const double perChannel = static_cast<double>(FData->Length()) / FChannelCount;
  // Going from 1 to 2 channels with 128 values at 1 Hz halves the duration from 128 to 64, and 64
  // / 64 gives 1 Hz again. Without a positive frequency the spacing Dt is held instead.
  SetSamplingTime(FSamplingFrequency > 0 ? perChannel / FSamplingFrequency : perChannel * FDt);
}

// A positive sampling frequency is held and the duration follows the length. Otherwise the old
// duration is scaled: 64 seconds over 128 values become 128 seconds over 256, and SetSamplingTime
// then derives a frequency from that. If the old or new length is zero there is no ratio, and the
// duration passes unchanged.
void TSignal::DataSizeChanged(TObject*) {
  const int newLength = FData->Length();
  double t;
  if (FSamplingFrequency > 0 && FChannelCount > 0) {
    t = static_cast<double>(newLength) / FChannelCount / FSamplingFrequency;
  } else {
    t = FSamplingTime;
    if (newLength > 0 && FLength > 0) t = t * newLength / FLength;
  }
  SetSamplingTime(t);
}

void TSignal::CopyInputParams() {
  if (!UsesInputs()) return;
  // The input of item 0, also with multiple inputs; none without items.
  auto* src = dynamic_cast<TSignal*>(InternalGetInput());
  if (!src) return;
  SetChannelCount(src->ChannelCount());
  SetComplex(src->Complex());
  SetStartFrequency(src->StartFrequency());
  // Comes last, because the derivation uses the channel count, the complex flag and the start
  // frequency set above.
  SetSamplingFrequency(src->SamplingFrequency());
}

void TSignal::UpdateAmpltRange() {
  if (FData->Length() == 0) {
    FMaxAmplt = FMinAmplt = 0;
    return;
  }
  if (FData->Complex()) {
    // Magnitudes go to a temporary vector, so Data stays complex; a value 3+4i counts as 5.
    TKalvoTemp<TVec> mag;
    mag->Mag(*FData);
    FMaxAmplt = mag->Max();
    FMinAmplt = mag->Min();
  } else {
    FMaxAmplt = FData->Max();
    FMinAmplt = FData->Min();
  }
}

namespace {

void AddHeader(TStringList& Strings, const std::string& First, const std::string& Second) {
  if (!First.empty() || !Second.empty()) Strings.Add(TextColumn(First) + Second);
}

}  // namespace

void TSignal::MarksToStrings(TStringList& Strings, const std::string& TimeFormat, const std::string& ValueFormat,
                             const std::string& TimeCaption, const std::string& ValueCaption) {
  Strings.BeginUpdate();
  Strings.Clear();
  AddHeader(Strings, TimeCaption, ValueCaption);
  for (int i = 0; i < FMarks.Count(); ++i) {
    const TMarkRecord* m = FMarks.GetItems(i);
    Strings.Add(TextColumn(FormatSample(TimeFormat, m->Time)) + FormatSample(ValueFormat, m->Amplt));
  }
  Strings.EndUpdate();
}

void TSignal::ValuesToStrings(TStringList& Strings, const std::string& TimeFormat, const std::string& ValueFormat,
                              const std::string& TimeCaption, const std::string& ValueCaption) {
  Strings.BeginUpdate();
  Strings.Clear();
  AddHeader(Strings, TimeCaption, ValueCaption);
  // The values are read as real samples, also in a complex vector.
  const TSample* v = FData->Values();
  for (int i = 0; i < FData->Length(); ++i)
    Strings.Add(TextColumn(FormatSample(TimeFormat, static_cast<TSample>(i) * FDt)) +
                FormatSample(ValueFormat, v[i]));
  Strings.EndUpdate();
}

TKalComponent* TSignalList::CreateItem() { return new TSignal(this); }

void CopySignalData(TSignal& Dst, const TSignal& Src) {
  Dst.Data()->Copy(*Src.Data());
  // Set after the copy, so the parameters are derived from the new length and Src's frequency
  // together. Dst keeps its own channel count, and the duration is computed with that.
  Dst.SetSamplingFrequency(Src.SamplingFrequency());
}

}  // namespace kalvo

namespace kalvo {

namespace {

// The framework's classes can be named by component streams from start-up on.
struct TFrameworkClasses {
  // Runs during static initialisation. The destructor's list must match this one, so a new class
  // belongs in both.
  TFrameworkClasses() {
    RegisterClasses({&TSignal::StaticClass(), &TSignalList::StaticClass(), &TSpectrum::StaticClass(),
                     &TSpectrumItem::StaticClass(), &TSignalItem::StaticClass(), &TSpectrumCollection::StaticClass(),
                     &TSignalCollection::StaticClass()});
  }
  ~TFrameworkClasses() {
    UnRegisterClasses({&TSignal::StaticClass(), &TSignalList::StaticClass(), &TSpectrum::StaticClass(),
                       &TSpectrumItem::StaticClass(), &TSignalItem::StaticClass(),
                       &TSpectrumCollection::StaticClass(), &TSignalCollection::StaticClass()});
  }
} FrameworkClasses;

}  // namespace

}  // namespace kalvo
