/*
 * Holds the recorder's persistent settings and works out where its defaults file lives. The state
 * object publishes its fields as a property table, which the inherited component stream uses,
 * while the slot list travels as a separate block ahead of it. The buffer functions turn stored
 * lengths in samples into seconds at rates derived from the sampling frequency. Title, defaults
 * name and defaults folder are function-local statics shared by the free functions at the top, and
 * the name is frozen at its first use.
 */
#include "recorder/app/AppConfigVantrel.h"

#include <cctype>
#include <filesystem>

#include "numeric/KalMath.h"
#include "platform/qt/UserFolders.h"

namespace kalvo {

TRecorderAppState* RecorderAppState = nullptr;

namespace {

// Built on first use and returned by reference so that SetApplicationTitle can overwrite it. An
// executable called "vanTREL.exe" gives "Vantrel". The casts to unsigned char are needed because
// toupper and tolower are undefined for negative char values.
std::string& Title() {
  static std::string title = [] {
    std::string name = std::filesystem::path(ProgramExecutable()).stem().string();
    for (size_t i = 0; i < name.size(); ++i)
      name[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(name[i]))
                                         : std::tolower(static_cast<unsigned char>(name[i])));
    return name;
  }();
  return title;
}

// The static captures the title once, so "Vantrel" gives "VantrelDefaults.sav" for the rest of the
// run, whatever the title becomes.
const std::string& DefaultsName() {
  static const std::string name = Title() + "Defaults.sav";
  return name;
}

std::string& DefaultsFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string DefaultsFileName() { return DefaultsName(); }
// Worked out anew at each call, so a later SetDefaultsFolder takes effect at once; only the file
// name is fixed.
std::string DefaultsFilePath() {
  const std::filesystem::path folder = DefaultsFolder().empty()
                                           ? std::filesystem::path(ProgramExecutable()).parent_path()
                                           : std::filesystem::path(DefaultsFolder());
  return (folder / DefaultsName()).string();
}
void SetDefaultsFolder(const std::string& Folder) { DefaultsFolder() = Folder; }
std::string ApplicationTitle() { return Title(); }
void SetApplicationTitle(const std::string& T) {
  // Called for its side effect: it fixes the file name from the old title. Without it, a first
  // request after the change would look for a file named after the new title.
  DefaultsName();
  Title() = T;
}

TRecorderAppState::TRecorderAppState(TComponent* AOwner)
    : TKalComponent(AOwner), FSlotList(std::make_unique<TSlotList>()) {}

TRecorderAppState::~TRecorderAppState() = default;

void TRecorderAppState::DeclareProperties(TPropertyBuilder<TRecorderAppState>& P) {
  using T = TRecorderAppState;
  P.Single("RightChannelScale", &T::RightChannelScale, &T::SetRightChannelScale);
  P.Single("LeftChannelScale", &T::LeftChannelScale, &T::SetLeftChannelScale);
  P.Single("RightChannelOffset", &T::RightChannelOffset, &T::SetRightChannelOffset);
  P.Single("LeftChannelOffset", &T::LeftChannelOffset, &T::SetLeftChannelOffset);
  P.Bool("StoreRawSignal", &T::StoreRawSignal, &T::SetStoreRawSignal);
  P.Bool("StoreEnvelope", &T::StoreEnvelope, &T::SetStoreEnvelope);
  P.Bool("StoreEnergy", &T::StoreEnergy, &T::SetStoreEnergy);
  P.Int("RawBufferLength", &T::RawBufferLength, &T::SetRawBufferLength);
  P.Int("EnvelopeBufferLength", &T::EnvelopeBufferLength, &T::SetEnvelopeBufferLength);
  P.Int("EnergyBufferLength", &T::EnergyBufferLength, &T::SetEnergyBufferLength);
  P.Int("SamplingFrequency", &T::SamplingFrequency, &T::SetSamplingFrequency);
  P.Int("Dynamics", &T::Dynamics, &T::SetDynamics);
  P.String("LastRecordingLocation", &T::LastRecordingLocation, &T::SetLastRecordingLocation);
  P.Single("DisplayUpdateFreq", &T::DisplayUpdateFreq, &T::SetDisplayUpdateFreq);
  P.Int("WaterfallSliceCount", &T::WaterfallSliceCount, &T::SetWaterfallSliceCount);
  P.Single("WaterfallSliceFrequency", &T::WaterfallSliceFrequency, &T::SetWaterfallSliceFrequency);
  P.Single("SpectrogramScreenUpdateFrequency", &T::SpectrogramScreenUpdateFrequency,
           &T::SetSpectrogramScreenUpdateFrequency);
  P.Int("SpectrogramSliceCount", &T::SpectrogramSliceCount, &T::SetSpectrogramSliceCount);
  P.Single("SpectrogramSliceFrequency", &T::SpectrogramSliceFrequency, &T::SetSpectrogramSliceFrequency);
  // This default, like those of ZoomSpectrumAtt and ChannelCount, equals the field's initialiser
  // in the class. A value equal to it is not written, so the two must change together.
  P.Int("RecordingDevice", &T::RecordingDevice, &T::SetRecordingDevice, -1);
  P.Bool("ZoomSpectrumEnabled", &T::ZoomSpectrumEnabled, &T::SetZoomSpectrumEnabled);
  P.Single("ZoomSpectrumStart", &T::ZoomSpectrumStart, &T::SetZoomSpectrumStart);
  P.Single("ZoomSpectrumStop", &T::ZoomSpectrumStop, &T::SetZoomSpectrumStop);
  P.Single("ZoomSpectrumResolution", &T::ZoomSpectrumResolution, &T::SetZoomSpectrumResolution);
  P.Int("ZoomSpectrumAtt", &T::ZoomSpectrumAtt, &T::SetZoomSpectrumAtt, 120);
  P.Bool("ZoomSpectrumExtResolution", &T::ZoomSpectrumExtResolution, &T::SetZoomSpectrumExtResolution);
  P.Int("ChannelCount", &T::ChannelCount, &T::SetChannelCount, 2);
}

void TRecorderAppState::SaveToStream(TStream& Stream) {
  // The slot list has to come first here and in LoadFromStream alike, since the reader takes the
  // blocks in the order they were written.
  FSlotList->SaveToStream(Stream);
  inherited::SaveToStream(Stream);
}

void TRecorderAppState::LoadFromStream(TStream& Stream) {
  FSlotList->LoadFromStream(Stream);
  inherited::LoadFromStream(Stream);
}

// The division by 30 is an integer one: 44100 gives 1470, the next power of two is 2048, and the
// rate is about 21.5 Hz. The default 2000 values then span about 93 seconds.
float TRecorderAppState::EnvBufferFS() const {
  return static_cast<float>(FSamplingFrequency) / static_cast<float>(NextPow2(FSamplingFrequency / 30));
}

float TRecorderAppState::EnergyBufferFS() const {
  return static_cast<float>(FSamplingFrequency) / static_cast<float>(NextPow2(FSamplingFrequency / 40));
}

float TRecorderAppState::EnvBufferTime() const { return static_cast<float>(FEnvelopeBufferLength) / EnvBufferFS(); }

float TRecorderAppState::EnergyBufferTime() const {
  return static_cast<float>(FEnergyBufferLength) / EnergyBufferFS();
}

// With zoom on, the rate is twice the band's width: 8000 samples over 0 to 4000 Hz last 1 second,
// against about 0.18 at 44100 Hz without zoom. The stop frequency must lie above the start.
float TRecorderAppState::RawBufferTime() const {
  if (FZoomSpectrumEnabled)
    return static_cast<float>(FRawBufferLength) / ((FZoomSpectrumStop - FZoomSpectrumStart) * 2);
  return static_cast<float>(FRawBufferLength) / static_cast<float>(FSamplingFrequency);
}

namespace {
// A static object ties registration to the program's lifetime. Its constructor calls StaticClass,
// so the descriptor is complete before this object is and outlives it, leaving it valid in the
// destructor.
struct TRecorderStateClasses {
  TRecorderStateClasses() { RegisterClasses({&TRecorderAppState::StaticClass()}); }
  ~TRecorderStateClasses() { UnRegisterClasses({&TRecorderAppState::StaticClass()}); }
} RecorderStateClasses;
}  // namespace

}  // namespace kalvo
