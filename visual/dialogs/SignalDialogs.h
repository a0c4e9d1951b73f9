// The dialogs through which applications edit their signal components: a spectrum analyzer, a
// cross-spectrum analyzer, a signal generator or a signal filter, named directly (Source) or as
// entry SourceListIndex of a component list (SourceList), so that one dialog serves every slot.
// Each opens the editor form the component names (TKalDialog), relays the form's parameter
// changes to OnParameterUpdate with the edited component as Sender, and hands the component and
// the live, docking and stay-on-top options to the form. The forms are reached through the
// editor-form base only, so every form registered under the component's form name plugs in.
#pragma once

#include <memory>

#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"
#include "signal/tools/AnalysisList.h"
#include "visual/dialogs/KalDialog.h"

class QTabWidget;

namespace kalvo {

/// Dialog of a component named directly or as an entry of a component list.
class TCustomSignalDialog : public TKalDialog {
  KALVO_CLASS(TCustomSignalDialog, TKalDialog)

  explicit TCustomSignalDialog(TComponent* AOwner) : TKalDialog(AOwner) {}
  ~TCustomSignalDialog() override;
  static void DeclareProperties(TPropertyBuilder<TCustomSignalDialog>& P);

  /// Assigning a component (not nil) drops SourceList.
  void SetSource(TKalComponent* Component) override;
  /// Nil while SourceList is assigned.
  TKalComponent* GetSource() const override;
  /// The base Source, or entry SourceListIndex of SourceList (nil outside the list).
  TKalComponent* GetActiveSource() const override;
  void ReferenceDestroyed(TComponent* AComponent) override;
  /// Hands the relay, the component and the options to an editor form.
  void PrepareForm(bool Modal) override;

  TAnalysisList* GetSourceList() const { return FSourceList; }
  /// Assigning a list (not nil) clears Source; the list's destruction clears it again.
  void SetSourceList(TAnalysisList* List);
  int SourceListIndex() const { return FSourceListIndex; }
  /// With a list and Value >= 0: min(Value, Count - 1), -1 for an empty list; else 0.
  void SetSourceListIndex(int Value);
  /// Source is written only while no list is named.
  bool IsSourceStored() const { return FSourceList == nullptr; }

  void SetOnParameterUpdate(TNotifyEvent Value) { OnParameterUpdate = std::move(Value); }
  /// Fires OnParameterUpdate(Sender); the forms call it with the edited component.
  void DoParameterUpdate(TObject* Sender);

  /// Fired, with the edited component as Sender, whenever the form reports a change.
  TNotifyEvent OnParameterUpdate;

protected:
  /// Between the relay and the component's load: the spectrum dialogs hide pages here.
  virtual void BeforeLoad(QWidget* Form) {}

private:
  TAnalysisList* FSourceList = nullptr;
  int FSourceListIndex = 0;
};

/// The pages the spectrum editor forms show; all visible in a new set.
class TSpectrumAnalyzerDialogTabs : public TPersistent {
  KALVO_CLASS(TSpectrumAnalyzerDialogTabs, TPersistent)
  TSpectrumAnalyzerDialogTabs() = default;
  static void DeclareProperties(TPropertyBuilder<TSpectrumAnalyzerDialogTabs>& P);

  bool Basic() const { return FBasic; }
  void SetBasic(bool Value) { FBasic = Value; }
  bool Averaging() const { return FAveraging; }
  void SetAveraging(bool Value) { FAveraging = Value; }
  bool Peaks() const { return FPeaks; }
  void SetPeaks(bool Value) { FPeaks = Value; }
  bool Measurement() const { return FMeasurement; }
  void SetMeasurement(bool Value) { FMeasurement = Value; }
  bool Bands() const { return FBands; }
  void SetBands(bool Value) { FBands = Value; }
  bool Phase() const { return FPhase; }
  void SetPhase(bool Value) { FPhase = Value; }
  bool Info() const { return FInfo; }
  void SetInfo(bool Value) { FInfo = Value; }
  bool Report() const { return FReport; }
  void SetReport(bool Value) { FReport = Value; }

  void Assign(TPersistent* Source) override;
  /// The pages' visibility by page name ("BasicSheet", ...) in Pages; unknown pages stay.
  void ApplyTo(QTabWidget& Pages) const;

private:
  bool FBasic = true;
  bool FAveraging = true;
  bool FPeaks = true;
  bool FMeasurement = true;
  bool FBands = true;
  bool FPhase = true;
  bool FInfo = true;
  bool FReport = true;
};

/// Base of the two spectrum dialogs: the visible pages.
class TCustomSpectrumDialog : public TCustomSignalDialog {
  KALVO_CLASS(TCustomSpectrumDialog, TCustomSignalDialog)
  explicit TCustomSpectrumDialog(TComponent* AOwner);
  ~TCustomSpectrumDialog() override;

  TSpectrumAnalyzerDialogTabs* TabsVisible() const { return FTabsVisible.get(); }
  /// Copies the members of Value (the dialog keeps its own set).
  void SetTabsVisible(TSpectrumAnalyzerDialogTabs* Value);

protected:
  void BeforeLoad(QWidget* Form) override;

private:
  std::unique_ptr<TSpectrumAnalyzerDialogTabs> FTabsVisible;
};

class TSpectrumAnalyzerDialog : public TCustomSpectrumDialog {
  KALVO_CLASS(TSpectrumAnalyzerDialog, TCustomSpectrumDialog)
  explicit TSpectrumAnalyzerDialog(TComponent* AOwner) : TCustomSpectrumDialog(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSpectrumAnalyzerDialog>& P);
  TSpectrumAnalyzer* Source() const { return dynamic_cast<TSpectrumAnalyzer*>(GetSource()); }
  TSpectrumAnalyzerList* SourceList() const { return dynamic_cast<TSpectrumAnalyzerList*>(GetSourceList()); }
};

class TCrossSpectrumAnalyzerDialog : public TCustomSpectrumDialog {
  KALVO_CLASS(TCrossSpectrumAnalyzerDialog, TCustomSpectrumDialog)
  explicit TCrossSpectrumAnalyzerDialog(TComponent* AOwner) : TCustomSpectrumDialog(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TCrossSpectrumAnalyzerDialog>& P);
  TCrossSpectrumAnalyzer* Source() const { return dynamic_cast<TCrossSpectrumAnalyzer*>(GetSource()); }
  TCrossSpectrumAnalyzerList* SourceList() const {
    return dynamic_cast<TCrossSpectrumAnalyzerList*>(GetSourceList());
  }
};

class TSignalGeneratorDialog : public TCustomSignalDialog {
  KALVO_CLASS(TSignalGeneratorDialog, TCustomSignalDialog)
  explicit TSignalGeneratorDialog(TComponent* AOwner) : TCustomSignalDialog(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalGeneratorDialog>& P);
  TSignalGenerator* Source() const { return dynamic_cast<TSignalGenerator*>(GetSource()); }
  TSignalGeneratorList* SourceList() const { return dynamic_cast<TSignalGeneratorList*>(GetSourceList()); }
};

class TSignalFilterDialog : public TCustomSignalDialog {
  KALVO_CLASS(TSignalFilterDialog, TCustomSignalDialog)
  explicit TSignalFilterDialog(TComponent* AOwner) : TCustomSignalDialog(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalFilterDialog>& P);
  TSignalFilter* Source() const { return dynamic_cast<TSignalFilter*>(GetSource()); }
  TSignalFilterList* SourceList() const { return dynamic_cast<TSignalFilterList*>(GetSourceList()); }
};

}  // namespace kalvo
