// Mixer component: opens a mixer device, describes it and holds a model of its destination
// lines, their source lines and the controls of each line (the model is the device layer's,
// see platform/audio/MixerDevice.h); line and control change notifications become events.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/rtl/Components.h"

namespace kalvo {

/// A line (ID: line identifier) or control (ID: control identifier) of mixer MixerH changed.
using TMixerChange = std::function<void(TObject* Sender, int MixerH, int ID)>;

/// List of untyped pointers; clearing calls the release callback, when set, for every item.
class TPointerList : public TObject {
  KALVO_CLASS(TPointerList, TObject)

  using TReleaseProc = std::function<void(void* Item)>;
  TPointerList(TObject* Owner, TReleaseProc Release = nullptr) : FOwner(Owner), FRelease(std::move(Release)) {}
  ~TPointerList() override { Clear(); }
  void Add(void* Item) { FItems.push_back(Item); }
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  void* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  TObject* Owner() const { return FOwner; }

private:
  TObject* FOwner;
  TReleaseProc FRelease;
  std::vector<void*> FItems;
};

/// The controls of one line: one block of records and a list pointing at each.
class TMixerControls : public TObject {
  KALVO_CLASS(TMixerControls, TObject)

  /// Queries every control of Line; the list stays empty when the query fails.
  TMixerControls(TMixerDevice* Mixer, const TMixerLine& Line);
  int Count() const { return FList.Count(); }
  const TMixerControl& Items(int Index) const { return *static_cast<TMixerControl*>(FList.Items(Index)); }

private:
  std::vector<TMixerControl> FBlock;
  TPointerList FList{this};
};

/// A source line of a destination and its controls.
class TMixerConnection : public TObject {
  KALVO_CLASS(TMixerConnection, TObject)

  TMixerConnection(TMixerDevice* Mixer, const TMixerLine& Line) : FLine(Line), FMixer(Mixer), FControls(Mixer, Line) {}
  const TMixerLine& Line() const { return FLine; }
  TMixerControls& Controls() { return FControls; }

private:
  TMixerLine FLine;
  TMixerDevice* FMixer;
  TMixerControls FControls;
};

/// The source lines of a destination; a failing source query leaves that source out.
class TMixerConnections : public TObject {
  KALVO_CLASS(TMixerConnections, TObject)

  TMixerConnections(TMixerDevice* Mixer, const TMixerLine& Destination);
  int Count() const { return FList.Count(); }
  TMixerConnection* Items(int Index) const { return static_cast<TMixerConnection*>(FList.Items(Index)); }

private:
  TMixerDevice* FMixer;
  TPointerList FList{this, [](void* P) { delete static_cast<TMixerConnection*>(P); }};
};

/// A destination line, its sources and its own controls.
class TMixerDestination : public TObject {
  KALVO_CLASS(TMixerDestination, TObject)

  TMixerDestination(TMixerDevice* Mixer, const TMixerLine& Line)
      : FLine(Line), FMixer(Mixer), FConnections(Mixer, Line), FControls(Mixer, Line) {}
  const TMixerLine& Line() const { return FLine; }
  TMixerConnections& Connections() { return FConnections; }
  TMixerControls& Controls() { return FControls; }

private:
  TMixerLine FLine;
  TMixerDevice* FMixer;
  TMixerConnections FConnections;
  TMixerControls FControls;
};

/// The destinations of a mixer.
class TMixerDestinations : public TPointerList {
  KALVO_CLASS(TMixerDestinations, TPointerList)

  TMixerDestinations() : TPointerList(nullptr, [](void* P) { delete static_cast<TMixerDestination*>(P); }) {}
  TMixerDestination* GetItems(int Index) const { return static_cast<TMixerDestination*>(Items(Index)); }
};

/// Opens a mixer device and models its lines and controls.
class TSignalOSMixer : public TComponent {
  KALVO_CLASS(TSignalOSMixer, TComponent)

  /// Opens mixer 0 when there is one.
  explicit TSignalOSMixer(TComponent* AOwner);
  ~TSignalOSMixer() override;
  static void DeclareProperties(TPropertyBuilder<TSignalOSMixer>& P);

  int MixerId() const { return FMixerId; }
  /// Opens mixer Value (ignored outside 0 .. device count − 1) and rebuilds the model.
  void SetMixerId(int Value);
  void CloseMixer();

  const std::string& Manufacturer() const { return FManufacturer; }
  const std::string& ProductName() const { return FProductName; }
  uint16_t ProductId() const { return FProductId; }
  uint32_t DriverVersion() const { return FDriverVersion; }
  int NumberOfLine() const { return FNumberOfLine; }
  TMixerDestinations& Destinations() { return *FDestinations; }
  /// The open device (nil when closed).
  TMixerDevice* Device() const { return FMixer.get(); }

  /// Sets the controls of a line of destination Destination: the destination line itself when
  /// Source is -1, else its source line Source. Volume (-1: left alone) goes to the line's volume
  /// control (the model's volume moves all channels together, so VolumeRight, which stands for
  /// the right channel, is not used apart); Switch (-1: left alone) goes to its mute switch, or,
  /// on a source line without one, to its capture switch, which selects the source for
  /// recording. False, with nothing set, without a mixer or for a line beyond the lists.
  bool SetLineControls(int Destination, int Source, int Volume, int VolumeRight, int Switch);

  TMixerChange OnLineChange;
  TMixerChange OnControlChange;

private:
  void HandleMessage(TMessage& Message);
  void BuildModel();

  int FNumDevs = 0;
  int FMixerId = -1;
  std::string FManufacturer;
  std::string FProductName;
  uint16_t FProductId = 0;
  uint32_t FDriverVersion = 0;
  int FNumberOfLine = 0;
  std::unique_ptr<TMixerDevice> FMixer;
  uintptr_t FTag = 0;
  std::unique_ptr<TMixerDestinations> FDestinations;
  TMessageReceiver FWindow;
};

}  // namespace kalvo
