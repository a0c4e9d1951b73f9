// Analysis lists: many components of one kind, one per slot or channel, driven together, their
// events routed to list-level events, item i connected to item i of an input list.
#pragma once

#include "signal/tools/Analysis.h"

namespace kalvo {

/// List of analysis components. Input (one component feeding every item) and Inputs (a list
/// whose item i feeds item i) exclude each other; both are references.
class TAnalysisList : public TKalComponentList {
  KALVO_CLASS(TAnalysisList, TKalComponentList)

  /// Active and Continuous.
  explicit TAnalysisList(TComponent* AOwner);
  /// Drops the links to the inputs.
  ~TAnalysisList() override;

  static void DeclareProperties(TPropertyBuilder<TAnalysisList>& P);

  /// Gives the item (a TAnalysis) its list index, Active, Continuous and suspend flag, routes
  /// its events to the list's, then appends it.
  int Add(TKalComponent* AItem) override;
  /// Forgets Input or Inputs when it is the destroyed component.
  void ReferenceDestroyed(TComponent* AComponent) override;

  /// True only while designing and not in template mode.
  virtual bool IsOutputsStored() const;
  /// Sizes the list to its input list (or keeps its count) and connects every item.
  virtual void ConnectInputs();
  /// Every item's list index := its position.
  virtual void ReindexItems();
  /// Reconnects when the input list changed its count, then updates every item; item 0's state.
  virtual TPipeState Update();
  /// Connects the chain, then pulls every item; item 0's state.
  virtual TPipeState Pull();
  /// Pulls until an item reports pipeEnd.
  virtual TPipeState PullUntilEnd();

  /// ConnectChain of the input list first (when Continuous), then ConnectInputs.
  void ConnectChain();
  /// NotifyConsumers of every item.
  void NotifyConsumers();
  /// Copies item SrcIndex's settings to every other item; EKalvoException
  /// "not CheckRange(0,SrcIndex,Count-1)" for a bad index.
  void PropagateSettings(int SrcIndex);

  TAnalysis* GetItems(int Index) const { return static_cast<TAnalysis*>(Items(Index)); }

  TAnalysis* Input() const { return FInput; }
  /// Nothing when unchanged; links to Value and drops Inputs.
  void SetInput(TAnalysis* Value);
  TAnalysisList* Inputs() const { return FInputs; }
  /// Nothing when unchanged; links to Value and drops Input.
  void SetInputs(TAnalysisList* Value);

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool Continuous() const { return FContinuous; }
  void SetContinuous(bool Value);
  bool SuspendNotifyUpdate() const { return FSuspendNotifyUpdate; }
  void SetSuspendNotifyUpdate(bool Value);

  /// Fired with the item as Sender.
  TNotifyEvent OnAfterUpdate;
  TNotifyEvent OnBeforeUpdate;
  TNotifyEvent OnParameterUpdate;
  TNotifyEvent OnDisplayUpdate;
  TNotifyEvent OnNotifyUpdate;

private:
  void DropInput();
  void DropInputs();

  TAnalysis* FInput = nullptr;
  TComponent* FInputComponent = nullptr;  // the same object, as a destroyed component reports it
  TAnalysisList* FInputs = nullptr;
  TComponent* FInputsComponent = nullptr;
  bool FActive = true;
  bool FContinuous = true;
  bool FSuspendNotifyUpdate = false;
};

/// Publishes Inputs of a list whose item i takes item i of another list as its input (stored
/// only while designing, outside template mode); WithInput publishes the single Input too.
template <class TList>
void DeclareListInputs(TPropertyBuilder<TList>& P, bool WithInput = false) {
  if (WithInput) P.Component("Input", &TList::Input, &TList::SetInput).Stored(&TList::IsOutputsStored);
  P.Component("Inputs", &TList::Inputs, &TList::SetInputs).Stored(&TList::IsOutputsStored);
}

}  // namespace kalvo
