/*
 * Turns a card's elements into flat lists of lines and controls and answers queries by searching
 * them. A line refers to its controls by index into FControls, and both remember their element,
 * which lets ControlOf go from an element back to an identifier. BuildModel has to run before the
 * queries can find anything.
 */
#include "platform/audio/MixerDevice.h"

#include "platform/audio/WaveDevice.h"

namespace kalvo {

void TMixerDevice::BuildModel(const std::vector<TMixerElement>& Elements) {
  FLines.clear();
  FControls.clear();
  static const char* const DestinationNames[2] = {"Playback", "Capture"};
  // Control identifiers start at 1 because ControlOf returns 0 for none.
  uint32_t nextLine = 0, nextControl = 1;
  for (int d = 0; d < 2; ++d) {
    TLineRef dest;
    dest.Line.Destination = d;
    dest.Line.LineID = nextLine++;
    dest.Line.Name = DestinationNames[d];
    dest.Line.Channels = 2;
    dest.Element = -1;
    FLines.push_back(dest);
  }
  for (int d = 0; d < 2; ++d) {
    const bool capture = d == 1;
    for (int e = 0; e < static_cast<int>(Elements.size()); ++e) {
      const TMixerElement& el = Elements[static_cast<size_t>(e)];
      const bool volume = capture ? el.CaptureVolume : el.PlaybackVolume;
      const bool swtch = capture ? el.CaptureSwitch : el.PlaybackSwitch;
      if (!volume && !swtch) continue;
      TLineRef src;
      src.Line.Destination = d;
      // The destination's counter numbers its sources from 0 and ends as their count. Skipped
      // elements leave no gap.
      src.Line.Source = FLines[static_cast<size_t>(d)].Line.Connections++;
      src.Line.LineID = nextLine++;
      src.Line.Name = el.Name;
      src.Line.Channels = el.Channels;
      src.Element = e;
      auto add = [&](TMixerControlKind Kind, const char* Name, int32_t Max) {
        TControlRef c;
        c.Control.ControlID = nextControl++;
        c.Control.Kind = Kind;
        c.Control.Name = Name;
        c.Control.Maximum = Max;
        c.Element = e;
        // The index is taken before the push, so it is the new control's place; unlike a pointer,
        // it survives growth of the vector.
        src.Controls.push_back(static_cast<int>(FControls.size()));
        FControls.push_back(c);
      };
      if (volume) add(mckVolume, "Volume", 65535);
      if (swtch && !capture) add(mckMute, "Mute", 1);
      if (swtch && capture) add(mckCaptureSource, "Capture Source", 1);
      src.Line.Controls = static_cast<int>(src.Controls.size());
      FLines.push_back(src);
    }
  }
  FCaps.Destinations = 2;
}

int TMixerDevice::GetDestination(int Index, TMixerLine& Line) const {
  if (Index < 0 || Index >= 2 || FLines.size() < 2) return MMSYSERR_INVALPARAM;
  Line = FLines[static_cast<size_t>(Index)].Line;
  return MMSYSERR_NOERROR;
}

// Destinations carry Source -1; the Element test keeps a request for source -1 from finding them.
int TMixerDevice::GetSource(int Destination, int Source, TMixerLine& Line) const {
  for (const TLineRef& l : FLines)
    if (l.Element >= 0 && l.Line.Destination == Destination && l.Line.Source == Source) {
      Line = l.Line;
      return MMSYSERR_NOERROR;
    }
  return MMSYSERR_INVALPARAM;
}

// A destination succeeds with an empty list; an unknown line leaves Controls as it was.
int TMixerDevice::GetLineControls(uint32_t LineID, std::vector<TMixerControl>& Controls) const {
  for (const TLineRef& l : FLines)
    if (l.Line.LineID == LineID) {
      Controls.clear();
      for (int c : l.Controls) Controls.push_back(FControls[static_cast<size_t>(c)].Control);
      return MMSYSERR_NOERROR;
    }
  return MMSYSERR_INVALPARAM;
}

// The pointer is valid until BuildModel runs again.
const TMixerDevice::TControlRef* TMixerDevice::FindControl(uint32_t ControlID) const {
  for (const TControlRef& c : FControls)
    if (c.Control.ControlID == ControlID) return &c;
  return nullptr;
}

uint32_t TMixerDevice::ControlOf(int Element, bool Capture, TMixerControlKind Kind) const {
  for (const TLineRef& l : FLines)
    if (l.Element == Element && (l.Line.Destination == 1) == Capture)
      for (int c : l.Controls)
        if (FControls[static_cast<size_t>(c)].Control.Kind == Kind) return FControls[static_cast<size_t>(c)].Control.ControlID;
  return 0;
}

}  // namespace kalvo
