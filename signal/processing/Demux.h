// Channel layout conversions: one channel out of a multichannel signal, several single-channel
// signals interleaved into one, and two real signals joined into one complex signal, with the
// lists that connect whole banks of them.
#pragma once

#include "signal/tools/Signal.h"

namespace kalvo {

/// Takes channel Channel (counted from 0) out of its multichannel input.
class TSignalDemux : public TSignal {
  KALVO_CLASS(TSignalDemux, TSignal)

  explicit TSignalDemux(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalDemux>& P);

  /// One channel: every (input ChannelCount)-th value from index Channel.
  TPipeState InternalUpdate() override;

  int Channel() const { return FChannel; }
  void SetChannel(int Value) { FChannel = Value; }

private:
  int FChannel = 0;
};

/// Interleaves its inputs: item i of Inputs feeds channel i.
class TSignalMux : public TSignal {
  KALVO_CLASS(TSignalMux, TSignal)

  explicit TSignalMux(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalMux>& P);

  /// Every input's values into its channel; inputs must agree in length and complex flag.
  TPipeState InternalUpdate() override;
  /// Takes the inputs from InputList first.
  TPipeState InternalPull() override;
  /// With InputList set: connects the list's chain and makes item i of Inputs name list item i.
  virtual void ConnectInputList();

  /// A list whose items become the inputs; a plain reference that the owner keeps alive.
  TAnalysisList* InputList() const { return FInputList; }
  void SetInputList(TAnalysisList* Value) { FInputList = Value; }

private:
  TAnalysisList* FInputList = nullptr;
};

/// Joins a real and an imaginary part into one complex signal.
class TSignalToComplex : public TSignal {
  KALVO_CLASS(TSignalToComplex, TSignal)

  /// Two input items.
  explicit TSignalToComplex(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalToComplex>& P);

  TPipeState InternalUpdate() override;
  TPipeState InternalPull() override;

  TSignal* RealInput() const;
  void SetRealInput(TSignal* Value);
  TSignal* ImagInput() const;
  void SetImagInput(TSignal* Value);
};

/// Demultiplexers of every channel of Input, or of channel 0 of every item of Inputs.
class TSignalDemuxList : public TSignalList {
  KALVO_CLASS(TSignalDemuxList, TSignalList)

  explicit TSignalDemuxList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalDemuxList>& P);
  TKalComponent* CreateItem() override;
  /// With Input: one item per channel, item i taking channel i. With Inputs: one item per
  /// input item, each taking channel 0.
  void ConnectInputs() override;
  TSignalDemux* GetItems(int Index) const { return static_cast<TSignalDemux*>(Items(Index)); }
};

/// Multiplexers; each gathers its inputs through its own InputList.
class TSignalMuxList : public TSignalList {
  KALVO_CLASS(TSignalMuxList, TSignalList)

  explicit TSignalMuxList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalMuxList>& P);
  TKalComponent* CreateItem() override;
  /// Nothing.
  void ConnectInputs() override;
  TSignalMux* GetItems(int Index) const { return static_cast<TSignalMux*>(Items(Index)); }
};

/// Complex conversions of item i of RealInputs and item i of ImagInputs.
class TSignalToComplexList : public TSignalList {
  KALVO_CLASS(TSignalToComplexList, TSignalList)

  explicit TSignalToComplexList(TComponent* AOwner) : TSignalList(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalToComplexList>& P);
  TKalComponent* CreateItem() override;
  /// EKalvoException "RealInputs.Count <> ImagInputs.Count" when both are set and differ.
  void ConnectInputs() override;
  TSignalToComplex* GetItems(int Index) const { return static_cast<TSignalToComplex*>(Items(Index)); }

  /// Plain references.
  TSignalList* RealInputs() const { return FRealInputs; }
  void SetRealInputs(TSignalList* Value) { FRealInputs = Value; }
  TSignalList* ImagInputs() const { return FImagInputs; }
  void SetImagInputs(TSignalList* Value) { FImagInputs = Value; }

private:
  TSignalList* FRealInputs = nullptr;
  TSignalList* FImagInputs = nullptr;
};

/// Does nothing; a unit that calls it at start-up links the unit that registers every processing
/// class, so that a program using one of them can read streams naming any.
void LinkProcessingClasses();

}  // namespace kalvo
