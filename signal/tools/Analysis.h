// The processing pipeline: TAnalysis, the base of every signal-processing component, and the
// connector items and collections that name a component's sources.
//
// A component is driven by push (Update recomputes and notifies every connector item that names
// it) or by pull (Pull first pulls the inputs whose data it has not consumed yet). Pipe states
// let stream-like components say that they need more input, hold more output or reached the end.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "numeric/component/KalBaseComp.h"

namespace kalvo {

class TAnalysis;
class TSignal;
class TSpectrum;

/// Result of one processing step.
KALVO_ENUM(TPipeState,
           pipeOK,      // the step produced its output
           pipeEnd,     // the source is exhausted
           pipeStream,  // input consumed, no complete output yet: more input needed
           pipeBuffer)  // output produced, enough buffered for at least one more without input

// ---------------------------------------------------------------------------------------------
// Connector items and collections

/// Collection of connector items with a notifier that every item takes over.
class TConnectorsCollection : public TKalCollection {
  KALVO_CLASS(TConnectorsCollection, TKalCollection)

  TConnectorsCollection(const TClassInfo& ItemClass, TPersistent* AOwner)
      : TKalCollection(ItemClass, AOwner) {}

  /// Stores the notifier and the object it belongs to and gives them to every existing item.
  void SetNotifier(TKalConnectNotify Callback, TObject* Chart);
  const TKalConnectNotify& Notifier() const { return FNotifier; }
  TObject* NotifierChart() const { return FNotifierChart; }

private:
  TKalConnectNotify FNotifier;
  TObject* FNotifierChart = nullptr;
};

/// Collection of the connector items of an analysis component.
class TAnalysisConnectorsCollection : public TConnectorsCollection {
  KALVO_CLASS(TAnalysisConnectorsCollection, TConnectorsCollection)
  using TConnectorsCollection::TConnectorsCollection;
};

/// Connector item that names one source component and carries the data-ready flag of the pull
/// protocol. It is linked into the source's reference list, so that the source can notify it and
/// so that it forgets a destroyed source.
class TSignalConnectItem : public TKalConnectItem {
  KALVO_CLASS(TSignalConnectItem, TKalConnectItem)

  /// Takes the notifier of its collection.
  explicit TSignalConnectItem(TCollection* Collection);
  /// Unlinks from the source without calling anything.
  ~TSignalConnectItem() override;

  TAnalysis* Input() const { return FInput; }
  /// Nothing while the collection is locked or for the current input; else moves the link from
  /// the old source to Value and clears the data-ready flag.
  void SetInput(TAnalysis* Value);
  /// Set by the source when it delivered, cleared by the owning component's update.
  bool DataReady() const { return FDataReady; }
  void SetDataReady(bool Value) { FDataReady = Value; }
  /// From another connector item: its input; else the inherited Assign.
  void Assign(TPersistent* Source) override;

private:
  TAnalysis* FInput = nullptr;
  TObject* FInputObject = nullptr;  // the source as the link reports it when it goes away
  bool FDataReady = false;
};

/// Connector item whose source is a signal.
class TSignalItem : public TSignalConnectItem {
  KALVO_CLASS(TSignalItem, TSignalConnectItem)

  /// Only inside a TSignalCollection: elsewhere Exception "Collection = nil!".
  explicit TSignalItem(TCollection* Collection);
  static void DeclareProperties(TPropertyBuilder<TSignalItem>& P);

  TSignal* GetInput() const;
  void SetInput(TSignal* Value);
};

/// Connector item whose source is a spectrum.
class TSpectrumItem : public TSignalConnectItem {
  KALVO_CLASS(TSpectrumItem, TSignalConnectItem)

  /// Only inside a TSpectrumCollection: elsewhere Exception "Collection = nil!".
  explicit TSpectrumItem(TCollection* Collection);
  static void DeclareProperties(TPropertyBuilder<TSpectrumItem>& P);

  TSpectrum* GetInput() const;
  void SetInput(TSpectrum* Value);
};

/// Inputs collection of signal connector items; the owning component is its owner.
class TSignalCollection : public TAnalysisConnectorsCollection {
  KALVO_CLASS(TSignalCollection, TAnalysisConnectorsCollection)

  explicit TSignalCollection(TPersistent* AOwner) : TAnalysisConnectorsCollection(TSignalItem::StaticClass(), AOwner) {}
  TSignalItem* Add() { return static_cast<TSignalItem*>(TCollection::Add()); }
  TSignalItem* GetItems(int Index) const { return static_cast<TSignalItem*>(Items(Index)); }
};

/// Inputs collection of spectrum connector items.
class TSpectrumCollection : public TAnalysisConnectorsCollection {
  KALVO_CLASS(TSpectrumCollection, TAnalysisConnectorsCollection)

  explicit TSpectrumCollection(TPersistent* AOwner)
      : TAnalysisConnectorsCollection(TSpectrumItem::StaticClass(), AOwner) {}
  TSpectrumItem* Add() { return static_cast<TSpectrumItem*>(TCollection::Add()); }
  TSpectrumItem* GetItems(int Index) const { return static_cast<TSpectrumItem*>(Items(Index)); }
};

// ---------------------------------------------------------------------------------------------
// The pipeline

/// Base of every signal-processing component.
class TAnalysis : public TKalComponent {
  KALVO_CLASS(TAnalysis, TKalComponent)

  /// Active and Continuous, one input item, no flags set.
  explicit TAnalysis(TComponent* AOwner);
  /// Unlinks the input, frees Inputs.
  ~TAnalysis() override;

  static void DeclareProperties(TPropertyBuilder<TAnalysis>& P);

  /// Exception "MultiChannel <> TAnalysis(Source).MultiChannel!" from an analysis component
  /// whose multiple-inputs flag differs; else the inherited Assign.
  void Assign(TPersistent* Source) override;

  // ---- Virtual operations of the pipeline ----

  /// Item 0 of Inputs takes Value (an item is added to an empty collection).
  virtual void InternalSetInput(TAnalysis* Value);
  /// The input of item 0, nil when Inputs is empty.
  virtual TAnalysis* InternalGetInput() const;
  virtual TAnalysisConnectorsCollection* InternalGetInputs() const;
  virtual void SetActive(bool Value);
  /// True only while designing and not in template mode: run-time streams hold no connections.
  virtual bool IsInputStored() const;
  /// A new TSignalCollection owned by the component.
  virtual TAnalysisConnectorsCollection* CreateInputs();
  /// The class's processing step.
  virtual TPipeState InternalUpdate();
  /// Hook run when an editor changed a parameter.
  virtual void ParametersChanged();
  /// Copies format parameters from the input before every step.
  virtual void CopyInputParams();
  /// Updates every collection item linked to the component, in link order.
  virtual void NotifyConsumers();
  virtual TPipeState InternalPull();
  /// The push entry: checks inputs, runs the step, marks consumers ready and notifies them.
  /// Library exceptions come out as Exception "Name: message".
  virtual TPipeState Update();
  virtual TPipeState Pull();
  /// Pulls with notification suspended until a pull returns pipeEnd, then restores the flag.
  virtual TPipeState PullUntilEnd();

  /// ParametersChanged, then OnParameterUpdate.
  void DoParameterUpdate();
  /// Inputs takes Source's items (each item Source's input), then the single input from item 0.
  void SetInputs(TCollection* Source);

  bool Active() const { return FActive; }
  bool Continuous() const { return FContinuous; }
  void SetContinuous(bool Value) { FContinuous = Value; }
  bool MultipleInputs() const { return FMultipleInputs; }
  bool UsesInputs() const { return FUsesInputs; }
  bool SuspendNotifyUpdate() const { return FSuspendNotifyUpdate; }
  void SetSuspendNotifyUpdate(bool Value) { FSuspendNotifyUpdate = Value; }
  TPipeState PipeState() const { return FPipeState; }
  void SetPipeState(TPipeState Value) { FPipeState = Value; }
  /// Position in the list that holds the component.
  int ListIndex() const { return FListIndex; }
  void SetListIndex(int Value) { FListIndex = Value; }
  /// The uses-inputs flag; published only by the sound-card input.
  void SetUsesInputs(bool Value) { FUsesInputs = Value; }

  /// Sets the data-ready flag of every connector item that names this component.
  void MarkConsumersReady();
  /// Clears the data-ready flag of every own input item.
  void ClearInputsReady();
  /// Every item with an input has its data-ready flag.
  bool InputsReady() const;

  TNotifyEvent OnAfterUpdate;
  TNotifyEvent OnBeforeUpdate;
  TNotifyEvent OnParameterUpdate;
  /// Fires only while the component's editor form is open.
  TNotifyEvent OnDisplayUpdate;
  /// Fired before the step, when the handler may connect or fill the input.
  TNotifyEvent OnGetInput;
  TNotifyEvent OnNotifyUpdate;

protected:
  void SetMultipleInputs(bool Value) { FMultipleInputs = Value; }
  /// Replaces Inputs by a collection from CreateInputs with one item; constructors of classes
  /// that override CreateInputs call it (the constructor of the base cannot reach the override).
  void RecreateInputs();
  /// Pulls the inputs whose data is not ready; returns the combined state.
  TPipeState PullInputs();
  /// pipeEnd when any is pipeEnd, else pipeStream when any is, else pipeBuffer when all are,
  /// else pipeOK.
  static TPipeState CombineInputStates(const std::vector<TPipeState>& States);

private:
  void CheckInputs();

  std::unique_ptr<TAnalysisConnectorsCollection> FInputs;
  bool FActive = true;
  bool FContinuous = true;
  bool FMultipleInputs = false;
  bool FUsesInputs = false;
  bool FSuspendNotifyUpdate = false;
  TPipeState FPipeState = pipeOK;
  int FListIndex = 0;
};

}  // namespace kalvo
