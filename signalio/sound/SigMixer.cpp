/*
 * Opens a mixer device through the audio backend and builds a tree of its destinations, their
 * source lines and the controls of each. SetMixerId closes the old device, opens the new one,
 * copies its capabilities and then calls BuildModel, whose constructors query the device level by
 * level. SetLineControls finds a line by its index in that tree and writes to the device.
 * Notifications reach HandleMessage through FWindow and are matched by FTag.
 */
#include "signalio/sound/SigMixer.h"

#include <algorithm>

namespace kalvo {

void TPointerList::Clear() {
  // A list without a release callback does not own its items, as in TMixerControls, whose pointers
  // lead into its own block.
  if (FRelease)
    for (void* p : FItems) FRelease(p);
  FItems.clear();
}

TMixerControls::TMixerControls(TMixerDevice* Mixer, const TMixerLine& Line) {
  if (!Mixer || Mixer->GetLineControls(Line.LineID, FBlock) != MMSYSERR_NOERROR) {
    FBlock.clear();
    return;
  }
  // The list holds addresses inside FBlock, so the vector must not grow or be reassigned after
  // this loop.
  for (TMixerControl& c : FBlock) FList.Add(&c);
}

TMixerConnections::TMixerConnections(TMixerDevice* Mixer, const TMixerLine& Destination) : FMixer(Mixer) {
  for (int s = 0; s < Destination.Connections; ++s) {
    TMixerLine line;
    // A skipped source closes the gap: if source 1 of 3 fails, device source 2 sits at list index
    // 1. SetLineControls counts by list index.
    if (Mixer->GetSource(Destination.Destination, s, line) != MMSYSERR_NOERROR) continue;
    FList.Add(new TMixerConnection(Mixer, line));
  }
}

TSignalOSMixer::TSignalOSMixer(TComponent* AOwner)
    : TComponent(AOwner), FDestinations(std::make_unique<TMixerDestinations>()),
      FWindow([this](TMessage& M) { HandleMessage(M); }) {
  FNumDevs = AudioBackend().MixerCount();
  // FNumDevs has to be set first, because SetMixerId checks its argument against it.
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
  // An empty model replaces the old one, not a null pointer, since Destinations() and
  // SetLineControls dereference it unchecked.
  FDestinations = std::make_unique<TMixerDestinations>();
}

void TSignalOSMixer::SetMixerId(int Value) {
  // An index out of range leaves the mixer that is open now untouched.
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
  // BuildModel loops up to this count, so it is set before the call.
  FNumberOfLine = static_cast<int>(caps.Destinations);
  BuildModel();
}

void TSignalOSMixer::BuildModel() {
  for (int d = 0; d < FNumberOfLine; ++d) {
    TMixerLine line;
    // A failing destination is left out, so the list can be shorter than FNumberOfLine.
    if (FMixer->GetDestination(d, line) != MMSYSERR_NOERROR) continue;
    FDestinations->Add(new TMixerDestination(FMixer.get(), line));
  }
}

bool TSignalOSMixer::SetLineControls(int Destination, int Source, int Volume, int VolumeRight, int Switch) {
  (void)VolumeRight;
  if (!FMixer || Destination < 0 || Destination >= FDestinations->Count()) return false;
  TMixerDestination* destination = FDestinations->GetItems(Destination);
  TMixerControls* controls = &destination->Controls();
  if (Source != -1) {
    if (Source < 0 || Source >= destination->Connections().Count()) return false;
    controls = &destination->Connections().Items(Source)->Controls();
  }
  // A value of -1 counts as done from the start, which lets the loop end as soon as the requested
  // controls are set.
  bool volumeDone = Volume == -1, switchDone = Switch == -1;
  auto set = [this](const TMixerControl& C, int Value) {
    // Values are limited to the control's own range: with 0 to 65535, a Volume of 70000 is written
    // as 65535.
    FMixer->SetControlValue(C.ControlID, std::clamp<int32_t>(Value, C.Minimum, C.Maximum));
  };
  for (int i = 0; i < controls->Count() && !(volumeDone && switchDone); ++i) {
    const TMixerControl& c = controls->Items(i);
    if (c.Kind == mckVolume && !volumeDone) {
      set(c, Volume);
      volumeDone = true;
    } else if (c.Kind == mckMute && !switchDone) {
      set(c, Switch);
      switchDone = true;
    }
  }
  // The recording selector of this model is the capture switch of each source line; the
  // switches are independent of one another, so no other source is deselected.
  if (!switchDone && Source != -1)
    for (int i = 0; i < controls->Count(); ++i)
      if (controls->Items(i).Kind == mckCaptureSource) {
        set(controls->Items(i), Switch);
        break;
      }
  // True means that the line was found, even if it has no matching control.
  return true;
}

void TSignalOSMixer::HandleMessage(TMessage& Message) {
  // Notifications that carry another tag than the latest open are dropped.
  if (Message.WParam != FTag) return;
  const int id = static_cast<int>(Message.LParam);
  if (Message.Msg == MM_MIXM_LINE_CHANGE && OnLineChange) OnLineChange(this, static_cast<int>(FTag), id);
  else if (Message.Msg == MM_MIXM_CONTROL_CHANGE && OnControlChange) OnControlChange(this, static_cast<int>(FTag), id);
}

}  // namespace kalvo
