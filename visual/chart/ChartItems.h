// Connector items of the analysis charts: each ties one chart series to the signal or spectrum
// it shows, named directly (Input) or as entry InputsItemIndex of a component list (Inputs), and
// turns that component's update notification into a redraw request to its chart.
#pragma once

#include <string>

#include "signal/tools/Analysis.h"
#include "signal/tools/AnalysisList.h"

namespace kalvo {

class TChart;
class TChartSeries;
class TSignal;
class TSignalList;
class TSpectrum;
class TSpectrumList;

/// Connector item of a chart. Input and Inputs exclude each other; the item is linked as a
/// notified consumer to Input, or to Inputs[InputsItemIndex] when that index is in range, and to
/// the Inputs list itself only to hear of its destruction.
class TDSPTeeItem : public TKalConnectItem {
  KALVO_CLASS(TDSPTeeItem, TKalConnectItem)

  explicit TDSPTeeItem(TCollection* Collection);
  /// Clears Input and Inputs, then unlinks everything.
  ~TDSPTeeItem() override;

  static void DeclareProperties(TPropertyBuilder<TDSPTeeItem>& P);

  TAnalysis* Input() const { return FInput; }
  /// Links to Value and drops Inputs (and its index, which becomes −1).
  void SetInput(TAnalysis* Value);
  TAnalysisList* Inputs() const { return FInputs; }
  /// Links to the list (for its destruction) and drops Input; an index that is in range for
  /// the new list links its entry, any other index is kept and links nothing.
  void SetInputs(TAnalysisList* Value);
  int InputsItemIndex() const { return FInputsItemIndex; }
  /// Stores the index and, with Inputs set, moves the entry link to Inputs[Value] when in range.
  /// Redraws nothing.
  void SetInputsItemIndex(int Value);
  /// Input, else Inputs[InputsItemIndex] when in range, else nil.
  TAnalysis* Source() const;

  TChartSeries* Series() const { return FSeries; }
  /// Binds the series; the chart (the collection's owner) is told when it is freed.
  void SetSeries(TChartSeries* Value);
  /// The bound series' Name, else the stored name.
  std::string SeriesName() const;
  /// Renames the bound series (its name errors pass through, the stored name is then kept), or
  /// stores the name and binds the chart's series of that name (RelinkSeries).
  void SetSeriesName(const std::string& Value);
  /// Binds the first series of the chart whose Name equals the stored name (case-sensitive).
  void RelinkSeries();
  /// When not empty, the series' title on every redraw.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }

  /// From another item: InputsItemIndex, Series and Caption (not the inputs).
  void Assign(TPersistent* Source) override;

  /// The chart that owns the collection (nil outside a chart's collection).
  TChart* OwnerChart() const;

private:
  void LinkEntry();
  void UnlinkEntry();
  void SourceDestroyed(TObject* Destroyed);

  TAnalysis* FInput = nullptr;
  TAnalysisList* FInputs = nullptr;
  std::string FCaption;
  TChartSeries* FSeries = nullptr;
  int FInputsItemIndex = 0;
  std::string FSeriesName;
  // The list entry the item is linked to: unlinking goes to this one even when the list has
  // changed its entries since.
  TAnalysis* FLinkedEntry = nullptr;
};

/// Item of a signal chart; its inputs are signals.
class TSignalTeeItem : public TDSPTeeItem {
  KALVO_CLASS(TSignalTeeItem, TDSPTeeItem)

  /// Exception "not (Collection is TSignalTeeCollection)!" outside such a collection.
  explicit TSignalTeeItem(TCollection* Collection);
  static void DeclareProperties(TPropertyBuilder<TSignalTeeItem>& P);

  TSignal* GetInput() const;
  TSignalList* GetInputs() const;
  /// Nothing while the collection is locked.
  void SetInput(TSignal* Value);
  void SetInputs(TSignalList* Value);
};

/// Item of a spectrum chart; its inputs are spectra.
class TSpectrumTeeItem : public TDSPTeeItem {
  KALVO_CLASS(TSpectrumTeeItem, TDSPTeeItem)

  /// Exception "Collection = nil!" outside a TSpectrumTeeCollection.
  explicit TSpectrumTeeItem(TCollection* Collection);
  static void DeclareProperties(TPropertyBuilder<TSpectrumTeeItem>& P);

  TSpectrum* GetInput() const;
  TSpectrumList* GetInputs() const;
  /// Nothing while the collection is locked.
  void SetInput(TSpectrum* Value);
  void SetInputs(TSpectrumList* Value);
};

/// The Signals of a signal chart.
class TSignalTeeCollection : public TConnectorsCollection {
  KALVO_CLASS(TSignalTeeCollection, TConnectorsCollection)

  explicit TSignalTeeCollection(TChart* Chart);
  /// A new item with the collection's notifier.
  TSignalTeeItem* Add();
  /// Item Index; EListError outside 0..Count-1.
  TSignalTeeItem* GetItem(int Index) const { return static_cast<TSignalTeeItem*>(Items(Index)); }
  /// RelinkSeries of every item, in order.
  void RelinkSeries();
};

/// The Spectrums of a spectrum chart.
class TSpectrumTeeCollection : public TConnectorsCollection {
  KALVO_CLASS(TSpectrumTeeCollection, TConnectorsCollection)

  explicit TSpectrumTeeCollection(TChart* Chart);
  TSpectrumTeeItem* Add();
  TSpectrumTeeItem* GetItem(int Index) const { return static_cast<TSpectrumTeeItem*>(Items(Index)); }
  void RelinkSeries();
};

}  // namespace kalvo
