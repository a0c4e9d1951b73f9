// Mixer device layer. Every backend presents one model of a mixer:
//   - two destinations, "Playback" (index 0) and "Capture" (index 1);
//   - the sources of a destination are the card's simple elements that have a volume or a switch
//     in that direction, in the card's element order;
//   - each line has up to three controls: "Volume" (0..65535, all channels together), "Mute"
//     (0/1, playback lines with a switch) and "Capture Source" (0/1, capture lines with a switch).
// Destinations themselves carry no controls. Line and control identifiers are assigned when the
// device is opened and stay fixed while it is open; change notifications are posted to the
// caller's receiver as MM_MIXM_LINE_CHANGE / MM_MIXM_CONTROL_CHANGE with WParam the mixer tag and
// LParam the line or control identifier.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/MessageQueue.h"

namespace kalvo {

/// A line of the open mixer was added, removed or changed.
constexpr uint32_t MM_MIXM_LINE_CHANGE = 0x3D0;
/// A control of the open mixer changed its value.
constexpr uint32_t MM_MIXM_CONTROL_CHANGE = 0x3D1;

/// Description of a mixer device.
struct TMixerCaps {
  uint16_t ManufacturerId = 0;
  uint16_t ProductId = 0;
  uint32_t DriverVersion = 0;
  std::string ProductName;
  uint32_t Destinations = 0;
};

/// What a control does.
enum TMixerControlKind { mckVolume, mckMute, mckCaptureSource };

/// A destination (Source −1) or a source line of a destination.
struct TMixerLine {
  int Destination = 0;
  int Source = -1;
  uint32_t LineID = 0;
  std::string Name;
  int Channels = 0;
  /// Sources of a destination; 0 for a source.
  int Connections = 0;
  int Controls = 0;
};

/// A control of a line.
struct TMixerControl {
  uint32_t ControlID = 0;
  TMixerControlKind Kind = mckVolume;
  std::string Name;
  int32_t Minimum = 0;
  int32_t Maximum = 65535;
};

/// One element of a card as the backends see it.
struct TMixerElement {
  std::string Name;
  int Channels = 2;
  bool PlaybackVolume = false;
  bool PlaybackSwitch = false;
  bool CaptureVolume = false;
  bool CaptureSwitch = false;
};

/// An open mixer: the model above, built from the card's elements when opened.
class TMixerDevice {
public:
  virtual ~TMixerDevice() = default;
  const TMixerCaps& Caps() const { return FCaps; }
  /// Destination Index; MMSYSERR_INVALPARAM outside the destinations.
  int GetDestination(int Index, TMixerLine& Line) const;
  /// Source Source of destination Destination.
  int GetSource(int Destination, int Source, TMixerLine& Line) const;
  /// Every control of line LineID, in order.
  int GetLineControls(uint32_t LineID, std::vector<TMixerControl>& Controls) const;
  /// Current value of a control (volume 0..65535, switches 0/1).
  virtual int GetControlValue(uint32_t ControlID, int32_t& Value) = 0;
  virtual int SetControlValue(uint32_t ControlID, int32_t Value) = 0;

protected:
  struct TControlRef {
    TMixerControl Control;
    int Element;
  };
  struct TLineRef {
    TMixerLine Line;
    int Element;  // −1 for a destination
    std::vector<int> Controls;
  };
  /// Builds the two destinations and their lines from Elements.
  void BuildModel(const std::vector<TMixerElement>& Elements);
  /// The control, nil for an unknown identifier.
  const TControlRef* FindControl(uint32_t ControlID) const;
  /// Identifier of the control of Kind on Element's line in the given direction; 0 when none.
  uint32_t ControlOf(int Element, bool Capture, TMixerControlKind Kind) const;

  TMixerCaps FCaps;
  std::vector<TLineRef> FLines;  // destinations first (0: Playback, 1: Capture), then sources
  std::vector<TControlRef> FControls;
};

}  // namespace kalvo
