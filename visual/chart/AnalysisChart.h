// Analysis charts: the charts that show signals and spectra. Each keeps a collection of
// connector items; when an item's component finishes an update, the chart redraws that item's
// series from the component's current data. Charts never pull or update their inputs.
#pragma once

#include "visual/chart/Chart.h"
#include "visual/chart/ChartItems.h"
#include "visual/chart/VectorDrawing.h"

namespace kalvo {

/// Which vector of a spectrum a chart draws.
KALVO_ENUM(TSpectrumPart, sppAmplt, sppPhase)

/// The run time's error for a method that a class does not implement.
class EAbstractError : public Exception {
  using Exception::Exception;
};

/// Base of the signal and spectrum charts: the redraw protocol of the items.
class TAnalysisChart : public TChart {
  KALVO_CLASS(TAnalysisChart, TChart)

  /// AutoAnalysisUpdate on, PixelDownSample off, white, flat, lowered bevel.
  explicit TAnalysisChart(TComponent* AOwner, QWidget* Parent = nullptr);

  static void DeclareProperties(TPropertyBuilder<TAnalysisChart>& P);

  /// Redraws the series of item Index; nothing in the base.
  virtual void DrawItem(int Index) {}
  /// Number of items; EAbstractError "Abstract Error" in the base.
  virtual int ItemCount() const;
  /// The connector collection; nil in the base.
  virtual TConnectorsCollection* GetItems() const { return nullptr; }
  /// DrawItem(Index).
  virtual void UpdateItem(int Index);
  /// UpdateItem of every item, in order.
  virtual void UpdateItems();
  /// The items' notifier: UpdateItem(Item.Index) while AutoAnalysisUpdate is on. Charts are
  /// widgets, which only the GUI thread touches: a notification from another thread redraws
  /// nothing there; the redraw is queued to the chart's thread and the fault counted.
  void ItemChanged(TKalConnectItem* Item);
  /// Notifications that came from a thread other than the charts' since the program started.
  static int ForeignThreadNotifications();

  /// Passed to DrawVector for every item.
  bool PixelDownSample() const { return FPixelDownSample; }
  void SetPixelDownSample(bool Value) { FPixelDownSample = Value; }
  /// Item notifications redraw only while this is on.
  bool AutoAnalysisUpdate() const { return FAutoAnalysisUpdate; }
  void SetAutoAnalysisUpdate(bool Value) { FAutoAnalysisUpdate = Value; }

protected:
  /// Input, else Inputs[InputsItemIndex] when in range, else nil.
  static TAnalysis* ItemSource(const TDSPTeeItem& Item) { return Item.Source(); }
  /// Items whose Series is the freed component forget it.
  void ForgetSeries(TConnectorsCollection* Items, TComponent* AComponent);

private:
  bool FPixelDownSample = false;
  bool FAutoAnalysisUpdate = true;
};

/// Chart of time signals, real or complex.
class TSignalChart : public TAnalysisChart {
  KALVO_CLASS(TSignalChart, TAnalysisChart)

  explicit TSignalChart(TComponent* AOwner, QWidget* Parent = nullptr);
  /// Frees the items (they unlink from their inputs) before the chart goes.
  ~TSignalChart() override;

  static void DeclareProperties(TPropertyBuilder<TSignalChart>& P);

  /// Draws the source signal of item Index into its series against time.
  void DrawItem(int Index) override;
  int ItemCount() const override { return FSignals->Count(); }
  TConnectorsCollection* GetItems() const override { return FSignals.get(); }

  TSignalTeeCollection* GetSignals() const { return FSignals.get(); }
  /// Assigns Value's items into the chart's own collection.
  void SetSignals(TSignalTeeCollection* Value);
  /// What a complex signal is reduced to; stored only (the next redraw uses it).
  TComplexSignalPart ComplexSignalPart() const { return FComplexSignalPart; }
  void SetComplexSignalPart(TComplexSignalPart Value) { FComplexSignalPart = Value; }
  /// Some item with a series has a complex source.
  bool HasComplexInput() const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void DrawSignalItem(TSignal& Signal, TSignalTeeItem& Item);

  std::unique_ptr<TSignalTeeCollection> FSignals;
  TComplexSignalPart FComplexSignalPart = cspReal;
};

/// Chart of amplitude or phase spectra.
class TSpectrumChart : public TAnalysisChart {
  KALVO_CLASS(TSpectrumChart, TAnalysisChart)

  explicit TSpectrumChart(TComponent* AOwner, QWidget* Parent = nullptr);
  ~TSpectrumChart() override;

  static void DeclareProperties(TPropertyBuilder<TSpectrumChart>& P);

  /// Draws Amplt or Phase of the source spectrum of item Index against frequency; an item
  /// without series first takes the chart's series number Index.
  void DrawItem(int Index) override;
  int ItemCount() const override { return FSpectrums->Count(); }
  TConnectorsCollection* GetItems() const override { return FSpectrums.get(); }

  TSpectrumTeeCollection* GetSpectrums() const { return FSpectrums.get(); }
  void SetSpectrums(TSpectrumTeeCollection* Value);
  TSpectrumPart SpectrumPart() const { return FSpectrumPart; }
  /// An unknown value counts as sppAmplt; a change redraws every item, then OnSpectrumMode.
  void SetSpectrumPart(TSpectrumPart Value);

  /// Fired by the spectrum mark tool after marking.
  TNotifyEvent OnAfterMarkPeak;
  /// Fired after SpectrumPart changed.
  TNotifyEvent OnSpectrumMode;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  std::unique_ptr<TSpectrumTeeCollection> FSpectrums;
  TSpectrumPart FSpectrumPart = sppAmplt;
};

}  // namespace kalvo
