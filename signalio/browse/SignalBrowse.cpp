#include "signalio/browse/SignalBrowse.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/prims/Stats.h"
#include "platform/qt/WaitEvents.h"
#include "signal/utils/FilterStates.h"
#include "signalio/SignalRead.h"

namespace kalvo {

namespace {

bool Exists(const std::string& Path) {
  std::error_code ec;
  return std::filesystem::exists(Path, ec);
}

void RemoveFile(const std::string& Path) {
  std::error_code ec;
  std::filesystem::remove(Path, ec);
}

}  // namespace

TSignalBrowse::TSignalBrowse(TComponent* AOwner)
    : TAnalysis(AOwner),
      FDataReader(std::make_unique<TSignalRead>(nullptr)),
      FPeakReader(std::make_unique<TSignalRead>(nullptr)),
      FPeakPeakReader(std::make_unique<TSignalRead>(nullptr)),
      FSpanData(std::make_unique<TVec>()),
      FMaxValues(std::make_unique<TVec>()),
      FMinValues(std::make_unique<TVec>()),
      FProgressDialog(std::make_unique<TKalProgressDialog>(nullptr)) {}

TSignalBrowse::~TSignalBrowse() {
  // The dialog goes first: a running build is stopped and its clean-up still finds the readers.
  FBuilding = false;
  OnProgressUpdate = nullptr;
  FProgressDialog.reset();
  FreeBuildObjects();
}

void TSignalBrowse::DeclareProperties(TPropertyBuilder<TSignalBrowse>& P) {
  P.Int("Increment", &TSignalBrowse::Increment, &TSignalBrowse::SetIncrement);
  P.Int("SpanLimit", &TSignalBrowse::SpanLimit, &TSignalBrowse::SetSpanLimit);
  P.Single("SpanTime", &TSignalBrowse::SpanTime, &TSignalBrowse::SetSpanTime);
  P.Int("SpanLength", &TSignalBrowse::SpanLength, &TSignalBrowse::SetSpanLength);
  P.Single("RecordTime", &TSignalBrowse::GetRecordTime, &TSignalBrowse::IgnoreSingle);
  P.Int("RecordNumber", &TSignalBrowse::GetRecordNumber, &TSignalBrowse::SetRecordNumber);
  P.Event("OnProgressUpdate");
  P.Bool("Threaded", &TSignalBrowse::Threaded, &TSignalBrowse::SetThreaded);
  P.String("OverviewRepositoryPath", &TSignalBrowse::OverviewRepositoryPath,
           &TSignalBrowse::SetOverviewRepositoryPath);
}

// ---- Names and files ------------------------------------------------------------------------

std::string TSignalBrowse::OverviewFileBase(const std::string& FileName) const {
  if (FOverviewRepositoryPath.empty()) return FileName;
  // Joined with a separator, so that a folder given without its trailing one still holds them.
  return (std::filesystem::path(FOverviewRepositoryPath) / std::filesystem::path(FileName).filename()).string();
}

std::string TSignalBrowse::PeakFileName(const std::string& FileName) const {
  return std::filesystem::path(OverviewFileBase(FileName)).replace_extension(".peak").string();
}

std::string TSignalBrowse::PeakPeakFileName(const std::string& FileName) const {
  return std::filesystem::path(OverviewFileBase(FileName)).replace_extension(".peakk").string();
}

bool TSignalBrowse::OverviewFilesExist(const std::string& FileName) const {
  const std::string peak = PeakFileName(FileName), peakk = PeakPeakFileName(FileName);
  const bool p = Exists(peak), pp = Exists(peakk);
  if (p && pp) return true;
  if (p) RemoveFile(peak);
  if (pp) RemoveFile(peakk);
  return false;
}

void TSignalBrowse::DeleteOverviewFiles(const std::string& FileName) const {
  RemoveFile(PeakFileName(FileName));
  RemoveFile(PeakPeakFileName(FileName));
}

void TSignalBrowse::OpenFile(const std::string& FileName) {
  // The end of a build is noticed on the main thread: the wait keeps events flowing, or it
  // could never see the build end. A build still running after 10 s is reported: returning
  // quietly would leave the caller showing the previous file as if it were this one.
  if (!WaitWithEvents([this] { return !FBuilding; }, 20, 500))
    RaiseKalvoError("Can not open " + FileName + ": SignalBrowse peak file update is in progress!");
  FDataReader->SetFileName(FileName);
  if (OverviewFilesExist(FileName)) {
    std::error_code e1, e2;
    const auto signalAge = std::filesystem::last_write_time(FileName, e1);
    const auto peakAge = std::filesystem::last_write_time(PeakFileName(FileName), e2);
    // Files as old as the signal can still be wrong: cut short, left by a cancelled build, or
    // made from another signal of the same name. Those are built again.
    if (!e1 && !e2 && signalAge <= peakAge && OverviewsMatchSignal()) {
      OpenOverviewFiles();
      return;
    }
    FPeakReader->CloseFile();
    FPeakPeakReader->CloseFile();
    DeleteOverviewFiles(FileName);
  }
  StartOverviewBuild(FileName);
}

void TSignalBrowse::CloseFiles() {
  FPeakReader->CloseFile();
  FPeakPeakReader->CloseFile();
  FDataReader->CloseFile();
}

// ---- Spans ----------------------------------------------------------------------------------

TSignalRead* TSignalBrowse::ActiveReader() const {
  const int64_t S = FSpanLength, I = FIncrement, L = FSpanLimit;
  if (S < L * I) return FDataReader.get();
  if (S > L * I * I) return FPeakPeakReader.get();
  return FPeakReader.get();
}

bool TSignalBrowse::UsesOverview() const { return ActiveReader() != FDataReader.get(); }

void TSignalBrowse::SetPosition(int64_t Value) {
  FPosition = Value;
  ReadSpan();
}

void TSignalBrowse::ReadSpan() {
  if (!FDataReader->IsOpen()) return;
  TSignalRead* r = ActiveReader();
  const int64_t C = std::max(r->ChannelCount(), 1), S = FSpanLength, I = FIncrement, P = FPosition;
  if (r == FDataReader.get()) {
    r->SetLength(int(C * S));
    r->SetRecordPosition((P / C) * C);
  } else {
    const int64_t factor = r == FPeakReader.get() ? I : I * I;
    r->SetLength(int(C * (S / factor) * 2));
    r->SetRecordPosition(2 * (((P / factor) / C) * C));
  }
  FSpanData->Copy(*r->Data());
  // The readers hold no large blocks between reads.
  for (TSignalRead* x : {FDataReader.get(), FPeakReader.get(), FPeakPeakReader.get()}) x->SetLength(2);
}

void TSignalBrowse::ShowAll() {
  SetSpanLength(int32_t(FDataReader->RecordLength()));
  SetPosition(0);
}

void TSignalBrowse::SetTimePosition(double Seconds) {
  SetPosition(RoundHalfEven(Seconds * FDataReader->SamplingFrequency()));
}

TSample TSignalBrowse::GetTimePosition() const {
  const TSignalRead* r = ActiveReader();
  return r == FDataReader.get() ? r->RecordTimePosition() : r->RecordTimePosition() / 2;
}

void TSignalBrowse::SetSpanTime(TSample Value) {
  // The data reader keeps its file's rate while closed.
  const double fs = FDataReader->SamplingFrequency();
  if (fs > 0) {
    const double samples = std::trunc(double(Value) * fs);
    FSpanLength = samples > 0 ? int32_t(std::min(samples, double(INT32_MAX))) : 0;
    FSpanTime = TSample(FSpanLength / fs);
  } else {
    FSpanTime = Value;
  }
}

void TSignalBrowse::SetSpanLength(int32_t Value) {
  FSpanLength = Value;
  const double fs = FDataReader->SamplingFrequency();
  if (fs > 0) FSpanTime = TSample(Value / fs);
}

void TSignalBrowse::SetIncrement(int32_t Value) {
  if (FBuilding) RaiseKalvoError("Can not change Increment: SignalBrowse peak file update is in progress!");
  FIncrement = std::max(Value, 1);
}

int TSignalBrowse::GetChannelCount() const { return ActiveReader()->ChannelCount(); }
TSample TSignalBrowse::GetDt() const { return ActiveReader()->Dt(); }
int32_t TSignalBrowse::GetRecordNumber() const { return ActiveReader()->RecordNumber(); }
TSample TSignalBrowse::GetRecordTime() const { return ActiveReader()->RecordTime(); }

void TSignalBrowse::SetRecordNumber(int32_t Value) {
  for (TSignalRead* r : {FDataReader.get(), FPeakReader.get(), FPeakPeakReader.get()}) r->SetRecordNumber(Value);
}

// ---- Building the overview files ------------------------------------------------------------

void TSignalBrowse::DoProgressUpdate(TKalProgressEvent Event) {
  if (OnProgressUpdate && !ComponentState().Contains(csDestroying)) OnProgressUpdate(this, Event);
}

void TSignalBrowse::StartOverviewBuild(const std::string& FileName) {
  FBuilding = false;
  TKalProgressDialog& d = *FProgressDialog;
  d.SetInternalLoop(false);
  d.OnCompute = [this](TObject* Sender) { BuildOverview(Sender); };
  d.OnProgressUpdate = [this](TObject* Sender, TKalProgressEvent E) { OverviewProgress(Sender, E); };
  FDataReader->SetFileName(FileName);
  FPeakReader->CloseFile();
  FPeakPeakReader->CloseFile();
  if (FThreaded) {
    d.Start();
    return;
  }
  OverviewProgress(&d, peInit);
  try {
    BuildOverview(&d);
  } catch (...) {
    // The files are finished with what was built, and the browser is idle again.
    try {
      OverviewProgress(&d, peCleanUp);
    } catch (const Exception&) {
    }
    throw;
  }
  OverviewProgress(&d, peCleanUp);
}

void TSignalBrowse::FreeBuildObjects() {
  for (auto& w : FWork) w.reset();
  std::unique_ptr<TSignalWrite> peak = std::move(FPeakWriter), peakk = std::move(FPeakPeakWriter);
  // Freeing a writer finishes and closes its file; both are closed even when one fails.
  std::string failure;
  for (auto* w : {&peak, &peakk}) {
    try {
      if (*w) (*w)->CloseFile();
    } catch (const Exception& e) {
      failure = e.Message();
    }
    w->reset();
  }
  if (!failure.empty()) RaiseKalvoError(failure);
}

void TSignalBrowse::OverviewProgress(TObject* Sender, TKalProgressEvent Event) {
  switch (Event) {
    case peInit: {
      FBuilding = true;
      FPeakReader->CloseFile();
      try {
        const std::string& name = FDataReader->FileName();
        const std::string names[2] = {PeakFileName(name), PeakPeakFileName(name)};
        FPeakWriter = std::make_unique<TSignalWrite>(nullptr);
        FPeakPeakWriter = std::make_unique<TSignalWrite>(nullptr);
        for (auto& w : FWork) w = std::make_unique<TVec>();
        int i = 0;
        for (TSignalWrite* w : {FPeakWriter.get(), FPeakPeakWriter.get()}) {
          // The writer writes its own Data, which the build fills.
          w->SetAutoFileFormat(false);
          w->SetFileName(names[i++]);
          w->SetFileFormat(ffDat);
          w->CreateFile();
        }
        FDataReader->OpenFile();
      } catch (...) {
        try {
          FreeBuildObjects();
        } catch (const Exception&) {
        }
        FBuilding = false;
        throw;
      }
      DoProgressUpdate(peInit);
      break;
    }
    case peCycle: DoProgressUpdate(peCycle); break;
    case peCleanUp: {
      try {
        FreeBuildObjects();
      } catch (...) {
        FBuilding = false;
        throw;
      }
      FBuilding = false;
      if (!ComponentState().Contains(csDestroying) && FProgressDialog) OpenOverviewFiles();
      DoProgressUpdate(peCleanUp);
      break;
    }
  }
}

namespace {

/// Makes room for Need more elements after the Fill elements V holds, keeping those; V's values
/// are complex when Complex (it is made so while it holds none).
void MakeRoom(TVec& V, int32_t Fill, int32_t Need, bool Complex) {
  if (V.Complex() != Complex && Fill == 0) V.Size(std::max(V.Length(), Need), Complex);
  if (V.Length() - Fill < Need) V.Resize(Fill + Need);
}

/// Appends Src's values to the Fill elements of Dst.
void AppendValues(TVec& Dst, int32_t& Fill, const TVec& Src) {
  MakeRoom(Dst, Fill, Src.Length(), Src.Complex());
  std::copy_n(Src.Values(), int64_t(Src.Length()) * (Src.Complex() ? 2 : 1),
              Dst.Values() + int64_t(Fill) * (Dst.Complex() ? 2 : 1));
  Fill += Src.Length();
}

/// While it lives, V is a view of its first Len elements.
class TFilledView {
public:
  TFilledView(TVec& V, int32_t Len) : FV(V) { FV.SetSubRange(0, Len); }
  ~TFilledView() { FV.SetFullRange(); }
  TFilledView(const TFilledView&) = delete;
  TFilledView& operator=(const TFilledView&) = delete;

private:
  TVec& FV;
};

}  // namespace

void TSignalBrowse::BuildOverview(TObject* Sender) {
  TKalProgressDialog& d = *FProgressDialog;
  TSignalRead& r = *FDataReader;
  const int32_t I = FIncrement;
  for (int32_t rec = 0; rec < r.NumberOfRecords(); ++rec) {
    r.SetRecordNumber(rec);
    r.SetLength(I * I * std::max(r.ChannelCount(), 16));
    r.Restart();
    // The counter goes up once for every block after the first: the range it runs through is
    // that of the build's own blocks.
    d.SetCounter(0);
    d.SetRange(0, int32_t(std::clamp<int64_t>(r.MaxFrames() - 1, 0, INT32_MAX)));
    int k = 0;
    for (TSignalWrite* w : {FPeakWriter.get(), FPeakPeakWriter.get()}) {
      w->SetPrecision(r.Precision());
      w->SetChannelCount(r.ChannelCount());
      w->SetComplex(r.Complex());
      w->SetSamplingFrequency(r.SamplingFrequency() / TSample(k++ == 0 ? I : I * I));
    }
    // The values of many blocks (some 500000 ".peak" values) go to the files in one write each:
    // the files are the same, and the system's cost of a write mostly goes with the number of
    // writes. The blocks' values are computed straight into the writers' Data, which a write
    // sees as a view of the values filled so far.
    constexpr int32_t kValuesPerWrite = 1 << 19;
    TVec& peak = *FPeakWriter->Data();
    TVec& peakk = *FPeakPeakWriter->Data();
    const int32_t blockPeakValues = std::max(2 * r.Length() / I, 1);
    const int32_t blocksPerWrite = std::max(kValuesPerWrite / blockPeakValues, 1);
    peak.Size(blocksPerWrite * blockPeakValues, r.Complex());
    peakk.Size(blocksPerWrite * std::max(blockPeakValues / I, 1), r.Complex());
    int32_t fill[2] = {0, 0};
    bool first = true;
    int pending = 0;
    auto flush = [&] {
      int i = 0;
      for (TSignalWrite* w : {FPeakWriter.get(), FPeakPeakWriter.get()}) {
        TFilledView filled(*w->Data(), fill[i++]);
        first ? w->WriteRecord() : w->WriteBlock();
      }
      first = false;
      pending = 0;
      fill[0] = fill[1] = 0;
    };
    auto add = [&] {
      ComputeOverviewBlock(peak, fill[0], peakk, fill[1]);
      ++pending;
    };
    try {
      add();
      while (r.Pull() != pipeEnd) {
        add();
        d.SetCounter(d.Counter() + 1);
        if (pending == blocksPerWrite) flush();
        if (FThreaded && d.Stopped()) break;
      }
    } catch (...) {
      // What was computed before the failure still goes into the files.
      try {
        if (pending > 0) flush();
      } catch (const Exception&) {
      }
      throw;
    }
    if (pending > 0 || first) flush();
    FPeakWriter->FinishRecord();
    FPeakPeakWriter->FinishRecord();
    if (FThreaded && d.Stopped()) break;
  }
}

void TSignalBrowse::ComputeOverviewBlock(TVec& Peak, int32_t& PeakFill, TVec& PeakPeak, int32_t& PeakPeakFill) {
  const TVec& block = *FDataReader->Data();
  const int C = std::max(FDataReader->ChannelCount(), 1);
  const int32_t I = FIncrement;
  const int32_t frames = block.Length() / C;
  if (!block.Complex() && I > 2 && block.Length() == frames * C && frames % (I * I) == 0) {
    // Real samples in whole blocks: one pass over the interleaved block gives what extracting,
    // reducing and interleaving each channel gives, without the copies.
    const int32_t pairs = frames / I, groups = pairs / I;
    MakeRoom(Peak, PeakFill, 2 * pairs * C, false);
    MakeRoom(PeakPeak, PeakPeakFill, 2 * groups * C, false);
    TSample* p = Peak.Values() + PeakFill;
    TSample* pp = PeakPeak.Values() + PeakPeakFill;
    prims::SegmentMinMax_32f(block.Values(), C, I, pairs, p, p + C, 2 * C);
    // Over the 2·I values of I pairs, as the peak values of each channel lie in the ".peak" block.
    prims::SegmentMinMax_32f(p, C, 2 * I, groups, pp, pp + C, 2 * C);
    PeakFill += 2 * pairs * C;
    PeakPeakFill += 2 * groups * C;
    return;
  }
  TVec& peak = *FWork[4];
  TVec& peakk = *FWork[5];
  TVec& channel = *FWork[0];
  TVec& pairs = *FWork[1];
  TVec& maxima = *FWork[2];
  TVec& minima = *FWork[3];
  for (int k = 0; k < C; ++k) {
    ExtractChannel(block, channel, C, k);
    PixelDownSample(pairs, channel.Length() / I, channel, nullptr, nullptr, 1);
    InterleaveChannel(pairs, peak, C, k);
    const int32_t blocks = pairs.Length() / (2 * I);
    DownSampleMax(maxima, blocks, pairs);
    DownSampleMin(minima, blocks, pairs);
    // (maximum, minimum) of every block as a two-channel vector.
    TVec& both = channel;  // the channel's samples are no longer needed
    both.SetComplex(maxima.Complex());
    both.SetLength(2 * maxima.Length());
    InterleaveChannel(maxima, both, 2, 0);
    InterleaveChannel(minima, both, 2, 1);
    InterleaveChannel(both, peakk, C, k);
  }
  AppendValues(Peak, PeakFill, peak);
  AppendValues(PeakPeak, PeakPeakFill, peakk);
}

void TSignalBrowse::OpenOverviewReaders() {
  const std::string& name = FDataReader->FileName();
  const std::string names[2] = {PeakFileName(name), PeakPeakFileName(name)};
  int i = 0;
  for (TSignalRead* r : {FPeakReader.get(), FPeakPeakReader.get()}) {
    r->SetAutoFileFormat(false);
    r->SetFileName(names[i++]);
    r->SetFileFormat(ffDat);
    r->OpenFile();
  }
}

bool TSignalBrowse::OverviewsMatchSignal() {
  TSignalRead& d = *FDataReader;
  d.OpenFile();  // a signal that does not open is reported as such
  try {
    OpenOverviewReaders();
    const int32_t records = d.NumberOfRecords();
    if (FPeakReader->NumberOfRecords() != records || FPeakPeakReader->NumberOfRecords() != records) return false;
    const int64_t I = FIncrement;
    for (int32_t rec = 0; rec < records; ++rec) {
      for (TSignalRead* r : {&d, FPeakReader.get(), FPeakPeakReader.get()}) r->SetRecordNumber(rec);
      // The build reads blocks of I²·max(C, 16) values, the last one padded with zeros, and
      // writes 2 values per channel for every I and every I² frames of each block.
      const int64_t C = std::max(d.ChannelCount(), 1);
      const int64_t blockFrames = I * I * std::max<int64_t>(C, 16) / C;
      const int64_t blocks = std::max<int64_t>((d.RecordLength() + blockFrames - 1) / blockFrames, 1);
      const double fs = d.SamplingFrequency();
      const struct {
        TSignalRead* Reader;
        int64_t Length;
        double Rate;
      } expected[] = {{FPeakReader.get(), blocks * 2 * (blockFrames / I), fs / double(I)},
                      {FPeakPeakReader.get(), blocks * 2 * (blockFrames / I / I), fs / double(I * I)}};
      for (const auto& e : expected) {
        const TSignalRead& r = *e.Reader;
        // Rates are stored from single precision: equal to a few parts in 10^7.
        if (r.ChannelCount() != C || r.RecordLength() != e.Length || !r.RecordComplete() ||
            !(std::fabs(double(r.SamplingFrequency()) - e.Rate) <= 1e-5 * e.Rate))
          return false;
      }
    }
    return true;
  } catch (const Exception&) {
    return false;  // an overview that does not open is no match either
  }
}

void TSignalBrowse::OpenOverviewFiles() {
  FDataReader->OpenFile();
  OpenOverviewReaders();
  // The amplitude range from the coarsest overview that holds anything.
  TSignalRead* r = FPeakPeakReader->RecordLength() > 0 ? FPeakPeakReader.get()
                   : FPeakReader->RecordLength() > 0   ? FPeakReader.get()
                                                       : FDataReader.get();
  const int C = std::max(r->ChannelCount(), 1);
  r->SetLength(int(C * r->RecordLength()));
  r->SetRecordPosition(0);
  const TVec& v = *r->Data();
  const bool complex = v.Complex();
  FMaxValues->SetComplex(complex);
  FMinValues->SetComplex(complex);
  FMaxValues->SetLength(C);
  FMinValues->SetLength(C);
  const int parts = complex ? 2 : 1;
  for (int k = 0; k < C; ++k)
    for (int part = 0; part < parts; ++part) {
      TSample mx = -INFINITY, mn = INFINITY;
      for (int j = k; j < v.Length(); j += C) {
        const TSample x = v.Values()[j * parts + part];
        mx = std::max(mx, x);
        mn = std::min(mn, x);
      }
      FMaxValues->Values()[k * parts + part] = mx;
      FMinValues->Values()[k * parts + part] = mn;
    }
  r->SetLength(0);
}

TKalComponent* TSignalBrowseList::CreateItem() { return new TSignalBrowse(nullptr); }

namespace {
[[maybe_unused]] const bool kLinksFileClasses = (LinkFileClasses(), true);
}  // namespace

}  // namespace kalvo
