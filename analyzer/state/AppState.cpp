/*
 * Keeps the analyzer's persistent state and the parameters of its batch file operations, and binds
 * the stored properties of both to their getters and setters by name. The processing settings hang
 * under the state as a nested property, while the two slot lists follow the component in the
 * stream as streams of their own, so saving and loading must keep the same order. The folder
 * setters accept existing folders only, and the two clearing methods delete from whatever folders
 * are set at that moment.
 */
#include "analyzer/state/AppState.h"

#include <filesystem>
#include <system_error>

#include "analyzer/common/CommonRoutines.h"
#include "signalio/writer/SignalWrite.h"

namespace kalvo {

TFileAnalyzerAppState* AppState = nullptr;

// ---- TFileProcessingSettings ----

TFileProcessingSettings::TFileProcessingSettings() { ResetJobSettings(); }

// The quoted names identify the values in the stored settings, so renaming one cuts it off from
// files already written. Access goes through the getter and setter pairs that the header's macros
// generate.
void TFileProcessingSettings::DeclareProperties(TPropertyBuilder<TFileProcessingSettings>& P) {
  using T = TFileProcessingSettings;
  P.Int("ProcessingQuality", &T::ProcessingQuality, &T::SetProcessingQuality);
  P.String("SourceFile", &T::SourceFile, &T::SetSourceFile);
  P.String("DestinationDir", &T::DestinationDir, &T::SetDestinationDir);
  P.Single("RateConversionFactor", &T::RateConversionFactor, &T::SetRateConversionFactor);
  P.Single("EnvelopeBandwidth", &T::EnvelopeBandwidth, &T::SetEnvelopeBandwidth);
  P.Single("CenterFrequency", &T::CenterFrequency, &T::SetCenterFrequency);
  P.Single("Bandwidth", &T::Bandwidth, &T::SetBandwidth);
  P.Single("FilterRipple", &T::FilterRipple, &T::SetFilterRipple);
  P.Single("FilterTransBW", &T::FilterTransBW, &T::SetFilterTransBW);
  P.Enum("FileFormat", &T::FileFormat, &T::SetFileFormat);
  P.Bool("SourceFileFormat", &T::SourceFileFormat, &T::SetSourceFileFormat);
  P.Enum("FilePrecision", &T::FilePrecision, &T::SetFilePrecision);
  P.Bool("SourceFilePrecision", &T::SourceFilePrecision, &T::SetSourceFilePrecision);
  P.Single("ScaleFactor", &T::ScaleFactor, &T::SetScaleFactor);
  P.String("MathExpression", &T::MathExpression, &T::SetMathExpression);
  P.String("DestinationFile", &T::DestinationFile, &T::SetDestinationFile);
  P.Int("SelectionStart", &T::SelectionStart, &T::SetSelectionStart);
  P.Int("SelectionStop", &T::SelectionStop, &T::SetSelectionStop);
  P.Single("ModulatorFactor", &T::ModulatorFactor, &T::SetModulatorFactor);
  P.Single("ModulatorCenterFrequency", &T::ModulatorCenterFrequency, &T::SetModulatorCenterFrequency);
  P.String("TextRealFormat", &T::TextRealFormat, &T::SetTextRealFormat);
  P.String("TextImagFormat", &T::TextImagFormat, &T::SetTextImagFormat);
  P.Single("GeneratorSamplingFrequency", &T::GeneratorSamplingFrequency, &T::SetGeneratorSamplingFrequency);
  P.Int("GeneratorSampleCount", &T::GeneratorSampleCount, &T::SetGeneratorSampleCount);
  P.Single("HeaderSamplingFrequency", &T::HeaderSamplingFrequency, &T::SetHeaderSamplingFrequency);
  P.Int("HeaderChannelCount", &T::HeaderChannelCount, &T::SetHeaderChannelCount);
  P.Enum("HeaderPrecision", &T::HeaderPrecision, &T::SetHeaderPrecision);
  P.Bool("HeaderComplex", &T::HeaderComplex, &T::SetHeaderComplex);
  P.Int("CrossCorrKernel", &T::CrossCorrKernel, &T::SetCrossCorrKernel);
  P.String("CrossCorrFile", &T::CrossCorrFile, &T::SetCrossCorrFile);
  P.String("CrossCorrSlot", &T::CrossCorrSlot, &T::SetCrossCorrSlot);
  P.Int("CrossCorrSelStart", &T::CrossCorrSelStart, &T::SetCrossCorrSelStart);
  P.Int("CrossCorrSelStop", &T::CrossCorrSelStop, &T::SetCrossCorrSelStop);
  P.Int("DestinationSlot", &T::DestinationSlot, &T::SetDestinationSlot);
  P.Enum("ProcessMode", &T::ProcessMode, &T::SetProcessMode);
  P.Single("RateConversionDstFS", &T::RateConversionDstFS, &T::SetRateConversionDstFS);
  P.Bool("RateConversionDstFSCustom", &T::RateConversionDstFSCustom, &T::SetRateConversionDstFSCustom);
  // The extra argument repeats the field's initial value from the header; change the two together.
  P.Enum("Integration", &T::Integration, &T::SetIntegration, inOnce);
  P.Bool("NormalizationScale", &T::NormalizationScale, &T::SetNormalizationScale);
}

// Resets nine fields and leaves the rest, such as source file, destination folder, filters and
// file format, as the last job set them. In the constructor it repeats the header's initial
// values.
void TFileProcessingSettings::ResetJobSettings() {
  FSourceFilePrecision = true;
  FSourceFileFormat = true;
  FScaleFactor = 1.0f;
  FMathExpression.clear();
  FSelectionStart = 0;
  // With a start of 0, the stop of -1 selects the whole signal whatever its length.
  FSelectionStop = -1;
  FTextImagFormat.clear();
  FTextRealFormat.clear();
  // Clears only the flag; the custom target frequency in FRateConversionDstFS is kept.
  FRateConversionDstFSCustom = false;
}

void TFileProcessingSettings::ResetSlotJobSettings() {
  ResetJobSettings();
  // These must follow ResetJobSettings, which sets both flags to true; left true, they would make
  // the destination take the source's format and precision instead of the two fixed below.
  FSourceFilePrecision = false;
  FSourceFileFormat = false;
  FFileFormat = ffDat;
  FFilePrecision = prSingle;
}

// ---- TFileAnalyzerAppState ----

namespace {

bool FolderExists(const std::string& Path) {
  std::error_code ec;
  // The error_code overload turns an unreadable path into false instead of an exception, so a
  // setter just ignores it.
  return !Path.empty() && std::filesystem::is_directory(Path, ec);
}

/// Path with a trailing '/' (the file enumeration appends the mask directly).
std::string WithDelimiter(std::string Path) {
  // "/data/peaks" becomes "/data/peaks/", while an empty path stays empty: turned into "/", it
  // would name the root folder and pass FolderExists.
  if (!Path.empty() && Path.back() != '/') Path += '/';
  return Path;
}

/// Deletes the regular files of Folder whose names match Mask and that Keep does not claim;
/// anything else is left, and a file that cannot go is skipped.
template <class Pred> void DeleteMatching(const std::string& Mask, const std::string& Folder, Pred Keep) {
  std::vector<std::string> files;
  // The list is complete before the first file goes, so deleting does not disturb the enumeration.
  ListFiles(Mask, Folder, files);
  for (const std::string& f : files) {
    std::error_code ec;
    // Keep is asked about regular files only. The error code is dropped, so one failed removal
    // does not stop the loop.
    if (std::filesystem::is_regular_file(f, ec) && !Keep(f)) std::filesystem::remove(f, ec);
  }
}

}  // namespace

TFileAnalyzerAppState::TFileAnalyzerAppState(TComponent* AOwner)
    : TKalComponent(AOwner),
      FSlotSelectionList(std::make_unique<TSlotSelectionList>()),
      FSlotList(std::make_unique<TSlotList>()),
      FFileProcessing(std::make_unique<TFileProcessingSettings>()) {
  FSlotList->SetCount(32);
  // Assigned directly because the setters refuse a folder that does not exist yet; the folders are
  // created just below.
  FRepositoryPath = GetPeakFolder();
  FWorkPath = GetWorkFolder();
  // A failure to create a folder is not reported: the path stays set and construction goes on.
  std::error_code ec;
  std::filesystem::create_directories(FRepositoryPath, ec);
  std::filesystem::create_directories(FWorkPath, ec);
}

TFileAnalyzerAppState::~TFileAnalyzerAppState() {
  // The explicit order matters: left to reverse declaration order, the slot list would be
  // destroyed before the selections.
  FFileProcessing.reset();
  FSlotSelectionList.reset();
  FSlotList.reset();
}

void TFileAnalyzerAppState::DeclareProperties(TPropertyBuilder<TFileAnalyzerAppState>& P) {
  using T = TFileAnalyzerAppState;
  // SetFileProcessing ignores its argument, so the settings object made in the constructor stays
  // the only one and pointers to it hold for the state's lifetime.
  P.Object("FileProcessing", &T::FileProcessing, &T::SetFileProcessing);
  P.Int("SlotSelectionIndex", &T::SlotSelectionIndex, &T::SetSlotSelectionIndex);
  P.Single("FramesPerSecond", &T::FramesPerSecond, &T::SetFramesPerSecond);
  P.Single("PlaybackSpeed", &T::PlaybackSpeed, &T::SetPlaybackSpeed);
  P.Int("PlaybackFrequency", &T::PlaybackFrequency, &T::SetPlaybackFrequency);
  P.Bool("Allow24bitPlayback", &T::Allow24bitPlayback, &T::SetAllow24bitPlayback);
  P.Bool("AmplifyToDynamicRange", &T::AmplifyToDynamicRange, &T::SetAmplifyToDynamicRange, true);
  P.String("LastPath", &T::LastPath, &T::SetLastPath);
  P.String("RepositoryPath", &T::RepositoryPath, &T::SetRepositoryPath);
  P.String("WorkPath", &T::WorkPath, &T::SetWorkPath);
  P.Bool("AggressiveThreading", &T::AggressiveThreading, &T::SetAggressiveThreading);
  P.Int("CpuCoreCount", &T::CpuCoreCount, &T::SetCpuCoreCount);
}

void TFileAnalyzerAppState::SaveToStream(TStream& Stream) {
  inherited::SaveToStream(Stream);
  FSlotList->SaveToStream(Stream);
  FSlotSelectionList->SaveToStream(Stream);
}

void TFileAnalyzerAppState::LoadFromStream(TStream& Stream) {
  // Whole or not at all: the component reads whole by itself; the two lists are read into spares
  // first, and only when both read are they read again into the state's own lists (which the
  // forms hold on to).
  TMemoryStream own;
  // The inherited call saves the component part alone; this class's own SaveToStream would add the
  // two lists, which the restore below does not read.
  inherited::SaveToStream(own);
  inherited::LoadFromStream(Stream);
  // Remembers where the lists begin, since they are read twice; the stream must therefore be able
  // to seek back.
  const int64_t lists = Stream.Position();
  try {
    TSlotList slots;
    slots.LoadFromStream(Stream);
    TSlotSelectionList selections;
    selections.LoadFromStream(Stream);
  } catch (...) {
    // Writing left the position at the end of the copy, so it has to go back to 0 before the old
    // properties can be read.
    own.SetPosition(0);
    inherited::LoadFromStream(own);
    throw;
  }
  // The trial read has consumed the lists; this goes back so the same bytes fill the real ones.
  Stream.SetPosition(lists);
  FSlotList->LoadFromStream(Stream);
  FSlotSelectionList->LoadFromStream(Stream);
}

void TFileAnalyzerAppState::SetLastPath(const std::string& Value) {
  // Stored as given, without the trailing '/' that the other two folder setters add.
  if (Value != FLastPath && FolderExists(Value)) FLastPath = Value;
}

void TFileAnalyzerAppState::SetRepositoryPath(const std::string& Value) {
  // Adding the delimiter before the comparison makes "/tmp/work" and "/tmp/work/" count as the
  // same folder.
  const std::string v = WithDelimiter(Value);
  if (v != FRepositoryPath && FolderExists(v)) FRepositoryPath = v;
}

void TFileAnalyzerAppState::SetWorkPath(const std::string& Value) {
  const std::string v = WithDelimiter(Value);
  if (v != FWorkPath && FolderExists(v)) FWorkPath = v;
}

void TFileAnalyzerAppState::ClearPeakFiles() {
  // Only the two overview kinds: the mask alone would also take a user's "x.peak.bak".
  DeleteMatching("*.peak*", FRepositoryPath, [](const std::string& f) {
    // extension() gives the last suffix only: "x.peakk" yields ".peakk" and is deleted,
    // "x.peak.bak" yields ".bak" and is kept.
    const std::string ext = std::filesystem::path(f).extension().string();
    return ext != ".peak" && ext != ".peakk";
  });
}

void TFileAnalyzerAppState::ClearWorkFiles() {
  DeleteMatching("*.*", FWorkPath, [](const std::string&) { return false; });
}

}  // namespace kalvo
