#include "signalio/sound/SigMixer.h"

namespace kalvo {

void TPointerList::Clear() {
  if (FRelease)
    for (void* p : FItems) FRelease(p);
  FItems.clear();
}

TMixerControls::TMixerControls(TMixerDevice* Mixer, const TMixerLine& Line) {
  if (!Mixer || Mixer->GetLineControls(Line.LineID, FBlock) != MMSYSERR_NOERROR) {
    FBlock.clear();
    return;
  }
  for (TMixerControl& c : FBlock) FList.Add(&c);
}

TMixerConnections::TMixerConnections(TMixerDevice* Mixer, const TMixerLine& Destination) : FMixer(Mixer) {
  for (int s = 0; s < Destination.Connections; ++s) {
    TMixerLine line;
    if (Mixer->GetSource(Destination.Destination, s, line) != MMSYSERR_NOERROR) continue;
    FList.Add(new TMixerConnection(Mixer, line));
  }
}

TSignalOSMixer::TSignalOSMixer(TComponent* AOwner)
    : TComponent(AOwner), FDestinations(std::make_unique<TMixerDestinations>()),
      FWindow([this](TMessage& M) { HandleMessage(M); }) {
  FNumDevs = AudioBackend().MixerCount();
  if (FNumDevs > 0) SetMixerId(0);
}

TSignalOSMixer::~TSignalOSMixer() { CloseMixer(); }

void TSignalOSMixer::DeclareProperties(TPropertyBuilder<TSignalOSMixer>& P) {
  P.Int("MixerId", &TSignalOSMixer::MixerId, &TSignalOSMixer::SetMixerId);
  P.String("Manufacturer", &TSignalOSMixer::Manufacturer, nullptr);
  P.String("ProductName", &TSignalOSMixer::ProductName, nullptr);
  P.Int("ProductId", [](const TSignalOSMixer& M) { return int(M.ProductId()); }, nullptr);
  P.Int("DriverVersion", [](const TSignalOSMixer& M) { return int(M.DriverVersion()); }, nullptr);
  P.Int("NumberOfLine", &TSignalOSMixer::NumberOfLine, nullptr);
  P.Event("OnLineChange");
  P.Event("OnControlChange");
}

void TSignalOSMixer::CloseMixer() {
  if (FMixer) {
    FMixer.reset();
    FMixerId = -1;
  }
  FDestinations = std::make_unique<TMixerDestinations>();
}

void TSignalOSMixer::SetMixerId(int Value) {
  if (Value < 0 || Value >= FNumDevs) return;
  CloseMixer();
  TAudioBackend& b = AudioBackend();
  FTag = NewWaveTag();
  // With notifications, twice; then without them.
  if (b.OpenMixer(Value, &FWindow, FTag, FMixer) != MMSYSERR_NOERROR &&
      b.OpenMixer(Value, &FWindow, FTag, FMixer) != MMSYSERR_NOERROR &&
      b.OpenMixer(Value, nullptr, FTag, FMixer) != MMSYSERR_NOERROR) {
    FMixer.reset();
    FMixerId = -1;
    FNumberOfLine = 0;
    return;
  }
  FMixerId = Value;
  const TMixerCaps& caps = FMixer->Caps();
  FManufacturer = caps.ManufacturerId == 1 ? "Microsoft" : std::to_string(caps.ManufacturerId) + " = Unknown";
  FDriverVersion = caps.DriverVersion;
  FProductId = caps.ProductId;
  FProductName = caps.ProductName;
  FNumberOfLine = static_cast<int>(caps.Destinations);
  BuildModel();
}

void TSignalOSMixer::BuildModel() {
  for (int d = 0; d < FNumberOfLine; ++d) {
    TMixerLine line;
    if (FMixer->GetDestination(d, line) != MMSYSERR_NOERROR) continue;
    FDestinations->Add(new TMixerDestination(FMixer.get(), line));
  }
}

void TSignalOSMixer::HandleMessage(TMessage& Message) {
  if (Message.WParam != FTag) return;
  const int id = static_cast<int>(Message.LParam);
  if (Message.Msg == MM_MIXM_LINE_CHANGE && OnLineChange) OnLineChange(this, static_cast<int>(FTag), id);
  else if (Message.Msg == MM_MIXM_CONTROL_CHANGE && OnControlChange) OnControlChange(this, static_cast<int>(FTag), id);
}

}  // namespace kalvo
