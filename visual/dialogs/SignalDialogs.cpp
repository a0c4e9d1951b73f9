/*
 * Lets one dialog edit either a single component or the chosen entry of a component list. Setting
 * a non-nil Source drops the list and setting a list clears Source, so at most one of them is in
 * use; GetActiveSource resolves whichever it is when TKalDialog opens the form. PrepareForm then
 * installs the parameter relay, lets the spectrum dialogs hide tab pages and binds the component.
 * The concrete dialogs add typed properties, and a static object registers their classes.
 */
#include "visual/dialogs/SignalDialogs.h"

#include <QTabWidget>
#include <algorithm>

#include "visual/forms/EditorForm.h"

namespace kalvo {

// ---- TCustomSignalDialog ----

TCustomSignalDialog::~TCustomSignalDialog() { SetSourceList(nullptr); }

void TCustomSignalDialog::DeclareProperties(TPropertyBuilder<TCustomSignalDialog>& P) { P.Event("OnParameterUpdate"); }

void TCustomSignalDialog::SetSource(TKalComponent* Component) {
  if (Component == TKalDialog::GetSource()) return;
  // The new component is stored before the list is dropped; SetSourceList(nullptr) does not touch
  // it, because it clears Source only for a non-nil list.
  TKalDialog::SetSource(Component);
  if (Component && FSourceList) SetSourceList(nullptr);
}

TKalComponent* TCustomSignalDialog::GetSource() const { return FSourceList ? nullptr : TKalDialog::GetSource(); }

// The index is kept as it was, even if the new list is shorter; GetActiveSource checks it against
// the count on each call.
void TCustomSignalDialog::SetSourceList(TAnalysisList* List) {
  if (List == FSourceList) return;
  if (FSourceList) ReferenceList()->RemoveReference(FSourceList);
  FSourceList = List;
  if (FSourceList) {
    TKalDialog::SetSource(nullptr);
    FSourceList->ReferenceList()->AddReference(this);
  }
}

void TCustomSignalDialog::SetSourceListIndex(int Value) {
  // With three entries 7 becomes 2 and -1 becomes 0. An empty list gives min(0, -1) = -1, for
  // which GetActiveSource returns nil.
  FSourceListIndex = FSourceList && Value >= 0 ? std::min(Value, FSourceList->GetCount() - 1) : 0;
}

TKalComponent* TCustomSignalDialog::GetActiveSource() const {
  if (!FSourceList) return TKalDialog::GetSource();
  if (FSourceListIndex < 0 || FSourceListIndex >= FSourceList->GetCount()) return nullptr;
  return FSourceList->GetItems(FSourceListIndex);
}

void TCustomSignalDialog::ReferenceDestroyed(TComponent* AComponent) {
  if (AComponent == FSourceList) FSourceList = nullptr;  // its links are going away with it
  TKalDialog::ReferenceDestroyed(AComponent);
}

void TCustomSignalDialog::DoParameterUpdate(TObject* Sender) {
  if (OnParameterUpdate) OnParameterUpdate(Sender);
}

void TCustomSignalDialog::PrepareForm(bool) {
  auto* form = dynamic_cast<TKalEditorForm*>(Form());
  if (!form) return;
  // The relay is set before the binding, so a change the form reports while binding already
  // reaches OnParameterUpdate.
  form->SetOnParameterUpdate([this](TObject* Sender) { DoParameterUpdate(Sender); });
  BeforeLoad(form);
  form->BindComponent(GetActiveSource(), ShowLive());
  form->SetDock(Docking());
  form->SetStayOnTop(StayOnTop());
}

// ---- TSpectrumAnalyzerDialogTabs ----

void TSpectrumAnalyzerDialogTabs::DeclareProperties(TPropertyBuilder<TSpectrumAnalyzerDialogTabs>& P) {
  using T = TSpectrumAnalyzerDialogTabs;
  P.Bool("Basic", &T::Basic, &T::SetBasic, true);
  P.Bool("Averaging", &T::Averaging, &T::SetAveraging, true);
  P.Bool("Peaks", &T::Peaks, &T::SetPeaks, true);
  P.Bool("Measurement", &T::Measurement, &T::SetMeasurement, true);
  P.Bool("Bands", &T::Bands, &T::SetBands, true);
  P.Bool("Phase", &T::Phase, &T::SetPhase, true);
  P.Bool("Info", &T::Info, &T::SetInfo, true);
  P.Bool("Report", &T::Report, &T::SetReport, true);
}

void TSpectrumAnalyzerDialogTabs::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSpectrumAnalyzerDialogTabs*>(Source);
  // Nil or an object of another class fails the cast and is left to the base class.
  if (!s) return TPersistent::Assign(Source);
  FBasic = s->FBasic;
  FAveraging = s->FAveraging;
  FPeaks = s->FPeaks;
  FMeasurement = s->FMeasurement;
  FBands = s->FBands;
  FPhase = s->FPhase;
  FInfo = s->FInfo;
  FReport = s->FReport;
}

void TSpectrumAnalyzerDialogTabs::ApplyTo(QTabWidget& Pages) const {
  const std::pair<const char*, bool> pages[] = {
      {"BasicSheet", FBasic}, {"AveragingSheet", FAveraging}, {"MeasurementSheet", FMeasurement},
      {"PhaseSheet", FPhase}, {"PeaksSheet", FPeaks},         {"InfoSheet", FInfo},
      {"ReportSheet", FReport}, {"BandsSheet", FBands}};
  // Hiding a tab keeps its page and index, so the scan over count() stays valid. Pages are matched
  // by object name, not by position, and a form without some of them is no error.
  for (auto [name, visible] : pages)
    for (int i = 0; i < Pages.count(); ++i)
      if (Pages.widget(i)->objectName() == name) Pages.setTabVisible(i, visible);
}

// ---- TCustomSpectrumDialog ----

TCustomSpectrumDialog::TCustomSpectrumDialog(TComponent* AOwner)
    : TCustomSignalDialog(AOwner), FTabsVisible(std::make_unique<TSpectrumAnalyzerDialogTabs>()) {}

TCustomSpectrumDialog::~TCustomSpectrumDialog() = default;

// Open forms keep their pages: the flags are applied in BeforeLoad, when a form is being prepared.
void TCustomSpectrumDialog::SetTabsVisible(TSpectrumAnalyzerDialogTabs* Value) {
  if (Value && Value != FTabsVisible.get()) FTabsVisible->Assign(Value);
}

void TCustomSpectrumDialog::BeforeLoad(QWidget* Form) {
  // A form without a tab widget of this name keeps its pages as they are.
  if (auto* pages = Form->findChild<QTabWidget*>("PageControl1")) FTabsVisible->ApplyTo(*pages);
}

// ---- the typed dialogs ----

namespace {
// Source (stored only without a list), SourceList and SourceListIndex, typed for dialog T.
template <class T, class TSource, class TList> void DeclareSources(TPropertyBuilder<T>& P) {
  // The lambda narrows the setter to TSource, while the getter's dynamic_cast yields nil for a
  // component of another class.
  P.Component("Source", &T::Source, [](T& D, TSource* V) { D.SetSource(V); }).Stored(&T::IsSourceStored);
  P.Component("SourceList", &T::SourceList, [](T& D, TList* V) { D.SetSourceList(V); });
  // Comes after SourceList: an index assigned while no list is set becomes 0.
  P.Int("SourceListIndex", &T::SourceListIndex, &T::SetSourceListIndex);
}
}  // namespace

void TSpectrumAnalyzerDialog::DeclareProperties(TPropertyBuilder<TSpectrumAnalyzerDialog>& P) {
  DeclareSources<TSpectrumAnalyzerDialog, TSpectrumAnalyzer, TSpectrumAnalyzerList>(P);
  P.Object("TabsVisible", &TSpectrumAnalyzerDialog::TabsVisible, &TSpectrumAnalyzerDialog::SetTabsVisible);
}

void TCrossSpectrumAnalyzerDialog::DeclareProperties(TPropertyBuilder<TCrossSpectrumAnalyzerDialog>& P) {
  DeclareSources<TCrossSpectrumAnalyzerDialog, TCrossSpectrumAnalyzer, TCrossSpectrumAnalyzerList>(P);
  P.Object("TabsVisible", &TCrossSpectrumAnalyzerDialog::TabsVisible, &TCrossSpectrumAnalyzerDialog::SetTabsVisible);
}

void TSignalGeneratorDialog::DeclareProperties(TPropertyBuilder<TSignalGeneratorDialog>& P) {
  DeclareSources<TSignalGeneratorDialog, TSignalGenerator, TSignalGeneratorList>(P);
}

void TSignalFilterDialog::DeclareProperties(TPropertyBuilder<TSignalFilterDialog>& P) {
  DeclareSources<TSignalFilterDialog, TSignalFilter, TSignalFilterList>(P);
}

namespace {
// Forms name their dialogs in component streams from start-up on.
struct TSignalDialogClasses {
  TSignalDialogClasses() {
    RegisterClasses({&TSpectrumAnalyzerDialog::StaticClass(), &TCrossSpectrumAnalyzerDialog::StaticClass(),
                     &TSignalGeneratorDialog::StaticClass(), &TSignalFilterDialog::StaticClass()});
  }
  // Has to name the same classes as the constructor, so that none stays registered after this
  // object is gone.
  ~TSignalDialogClasses() {
    UnRegisterClasses({&TSpectrumAnalyzerDialog::StaticClass(), &TCrossSpectrumAnalyzerDialog::StaticClass(),
                       &TSignalGeneratorDialog::StaticClass(), &TSignalFilterDialog::StaticClass()});
  }
} SignalDialogClasses;
}  // namespace

}  // namespace kalvo
