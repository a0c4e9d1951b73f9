/*
 * Keeps a list of frequency bands, measures the RMS of each in the owner's spectrum, and stores or
 * prints the list. A band has four corner frequencies: a rising ramp between the first two, a flat
 * part, and a falling ramp between the last two. Update converts the corners to bins and writes
 * the result into each enabled band's RMS, which BandsToStrings and WriteToStream then read as it
 * stands, so Update has to run before them for current figures.
 */
#include "signal/analysis/FrequencyBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "numeric/scalar/KalMathText.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/tools/TextColumns.h"

namespace kalvo {

namespace {

// Copies bytes because the record's doubles start at odd offsets such as 1 and 33, where a direct
// double access would be misaligned.
void PutF64(uint8_t* P, double V) { std::memcpy(P, &V, 8); }

double GetF64(const uint8_t* P) {
  double v;
  std::memcpy(&v, P, 8);
  return v;
}

/// The RMS figure of Len amplitudes from Index, weighted by a ramp: rising 0, 1/Len, ... or
/// falling 1, 1 - 1/Len, ...; the plain values when Ramp is 0.
TSample WeightedRMS(const TVec& A, int Index, int Len, int Ramp, TSpectrumType Type, bool UseType) {
  // A section without width adds nothing, so a band with equal outer and inner corners has no ramp
  // on that side.
  if (Len <= 0) return 0;
  TKalvoTemp<TVec> part;
  // The weights go into a copy, so the spectrum's own amplitudes stay unchanged.
  part->Size(Len, false);
  part->Copy(A, Index, 0, Len);
  TSample* p = part->Values();
  if (Ramp > 0)
    for (int i = 0; i < Len; ++i) p[i] *= static_cast<TSample>(static_cast<double>(i) / Len);
  else if (Ramp < 0)
    for (int i = 0; i < Len; ++i) p[i] *= static_cast<TSample>(1 - static_cast<double>(i) / Len);
  return BandRMS(*part, Type, UseType, Len, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSpectrumBands

TSpectrumBands::~TSpectrumBands() { Clear(); }

int TSpectrumBands::Add(const TBandRecord& Band) { return TStreamedList::Add(new TBandRecord(Band)); }

// Takes ownership of the pointer itself, where Add stores a copy; the record must come from new,
// since Delete and ClearItems delete it.
int TSpectrumBands::AddRecord(TBandRecord* Band) { return TStreamedList::Add(Band); }

void TSpectrumBands::Delete(int Index) {
  delete GetItems(Index);
  TStreamedList::Delete(Index);
}

void TSpectrumBands::ClearItems() {
  for (int i = 0; i < Count(); ++i) delete GetItems(i);
  TStreamedList::ClearItems();
}

void TSpectrumBands::WriteToStream(TStream& Stream) {
  uint8_t rec[kSpectrumBandRecordSize] = {};
  // The first record is a header: it carries the number of bands as a double in the place where
  // band records hold their RMS, and zeros elsewhere.
  PutF64(rec + 33, Count());
  Stream.WriteBuffer(rec, kSpectrumBandRecordSize);
  for (int i = 0; i < Count(); ++i) {
    const TBandRecord& b = *GetItems(i);
    rec[0] = b.Enabled ? 1 : 0;
    for (int j = 0; j < 4; ++j) PutF64(rec + 1 + 8 * j, b.Freqs[j]);
    PutF64(rec + 33, b.RMS);
    rec[41] = b.Mode;
    rec[42] = b.UseType ? 1 : 0;
    std::memcpy(rec + 43, &b.K, 4);
    Stream.WriteBuffer(rec, kSpectrumBandRecordSize);
  }
}

void TSpectrumBands::ReadFromStream(TStream& Stream) {
  uint8_t rec[kSpectrumBandRecordSize];
  Stream.ReadBuffer(rec, kSpectrumBandRecordSize);
  const double count = GetF64(rec + 33);
  const int64_t left = Stream.Size() - Stream.Position();
  // Written as a negated condition so that NaN is refused along with negative and fractional
  // counts. Comparing with the bytes left stops a corrupt count from causing a huge allocation.
  if (!(count >= 0 && count == std::floor(count) && count * kSpectrumBandRecordSize <= static_cast<double>(left)))
    throw EReadError("Invalid band count in spectrum band template");
  std::vector<TBandRecord> bands(static_cast<size_t>(count));
  for (TBandRecord& b : bands) {
    Stream.ReadBuffer(rec, kSpectrumBandRecordSize);
    b.Enabled = rec[0] != 0;
    for (int j = 0; j < 4; ++j) b.Freqs[j] = static_cast<TSample>(GetF64(rec + 1 + 8 * j));
    b.RMS = static_cast<TSample>(GetF64(rec + 33));
    b.Mode = rec[41];
    b.UseType = rec[42] != 0;
    std::memcpy(&b.K, rec + 43, 4);
  }
  // The old bands are dropped after the whole template has been read, so a read that throws leaves
  // the list as it was.
  Clear();
  for (const TBandRecord& b : bands) Add(b);
}

void TSpectrumBands::Update() {
  TSpectrum* s = FOwner ? FOwner->Spectrum() : nullptr;
  if (!s) return;
  auto* stat = dynamic_cast<TStaticSpectrumAnalyzer*>(s);
  const TSpectrumType type = stat ? stat->Descriptor()->SpectrumType : spAmplt;
  const double ratio = stat ? stat->Descriptor()->PaddingRatio : 1;
  const double h = s->HzRes(), start = s->StartFrequency();
  const int len = s->Length();
  for (int i = 0; i < Count(); ++i) {
    TBandRecord& b = *GetItems(i);
    if (!b.Enabled) continue;
    int bins[4] = {0, 0, 0, 0};
    double r = 1;
    bool valid = true;
    // The factor r turns stored corners into spectrum frequencies; other modes take them as they
    // are. In mode 3 with mark K at 50 Hz, a corner of 0.9 means 45 Hz. A K outside the marks
    // leaves every bin at 0, and the band's RMS becomes 0.
    switch (b.Mode) {
      case 1: r = s->SamplingFrequency(); break;
      case 2: r = stat ? stat->Peaks()->NormalizedFreq()->PendingNormalizer() : 1; break;
      case 3:
        valid = b.K >= 0 && b.K < s->Marks().Count();
        if (valid) r = s->Marks().GetItems(b.K)->Freq;
        break;
      default: break;
    }
    if (valid && len > 0)
      for (int j = 0; j < 4; ++j) {
        const double x = h > 0 ? (r * b.Freqs[j] - start) / h : 0;
        bins[j] = static_cast<int>(std::clamp(std::nearbyint(x), 0.0, static_cast<double>(len - 1)));  // halves to even
      }
    const TVec& a = *s->Amplt();
    const TSample rise = WeightedRMS(a, bins[0], std::abs(bins[1] - bins[0]), 1, type, b.UseType);
    const TSample flat = WeightedRMS(a, bins[1], std::abs(bins[2] - bins[1]), 0, type, b.UseType);
    const TSample fall = WeightedRMS(a, bins[2], std::abs(bins[3] - bins[2]), -1, type, b.UseType);
    // The three sections combine as a root of summed squares, reduced by the padding ratio:
    // figures of 3, 4 and 0 give 5 at ratio 1 and 2.5 at ratio 4.
    const double sum = double{rise} * rise + double{flat} * flat + double{fall} * fall;
    b.RMS = static_cast<TSample>(std::sqrt(sum / ratio));
  }
}

// ---------------------------------------------------------------------------------------------
// TSpectrumBandsAnalyzer

TSpectrumBandsAnalyzer::TSpectrumBandsAnalyzer(TSpectrum* AOwner)
    : TStreamTemplates(AOwner), FSpectrum(AOwner), FBands(std::make_unique<TSpectrumBands>(this)) {
  SetSettingsList(FBands.get());
}

// Detaches the list first, because FBands is destroyed before the base class destructor runs and
// the base would be left with a dangling pointer.
TSpectrumBandsAnalyzer::~TSpectrumBandsAnalyzer() { SetSettingsList(nullptr); }

void TSpectrumBandsAnalyzer::DeclareProperties(TPropertyBuilder<TSpectrumBandsAnalyzer>&) {}

void TSpectrumBandsAnalyzer::SetTemplate(TSpectrumBands*) { throw Exception("Operation not supported!"); }

void TSpectrumBandsAnalyzer::BandsToStrings(TStringList& Strings, const std::string& FrequencyFormat,
                                            const std::string& ValueCaption, const std::string& RangeCaption,
                                            const std::string& ValueFormat) {
  constexpr int W = ListingColumnWidth;
  auto padded = [](const std::string& Text, int Width) {
    std::string r;
    PadText(Text, Width, 0, r);
    return r;
  };
  int header = -1;
  if (!ValueCaption.empty() || !RangeCaption.empty()) header = Strings.Add(padded(RangeCaption, 4 * W) + ValueCaption);
  bool transitions = false;
  for (int i = 0; i < FBands->Count(); ++i) {
    const TBandRecord& b = *FBands->GetItems(i);
    if (!b.Enabled) continue;
    std::string line;
    if (b.Freqs[0] != b.Freqs[1]) {
      line += padded(FormatSample(FrequencyFormat, b.Freqs[0]), W);
      transitions = true;
    }
    line += padded(FormatSample(FrequencyFormat, b.Freqs[1]), W);
    line += padded(FormatSample(FrequencyFormat, b.Freqs[2]), W);
    if (b.Freqs[3] != b.Freqs[2]) {
      line += padded(FormatSample(FrequencyFormat, b.Freqs[3]), W);
      transitions = true;
    }
    Strings.Add(line + FormatSample(ValueFormat, b.RMS));
  }
  // The header was laid out for four frequency columns before the bands were seen. If no printed
  // band has a ramp, the lines hold two, so the value caption moves left to match.
  if (header >= 0 && !transitions) Strings.Put(header, padded(RangeCaption, 2 * W) + ValueCaption);
}

}  // namespace kalvo
