/*
 * Opens the editor form a component names, and saves or loads one component's settings through
 * file dialogs. Show, Execute and ExecuteEmbedded all end in DoExecute, which finds the component
 * through GetActiveSource, creates and configures the form, fires OnBeforeUpdate and lets the
 * virtual PrepareForm bind the component. The component's EditorOpen flag keeps a second form from
 * being opened for it. FForm follows the open form without keeping it alive, and FResult carries
 * the modal answer from the closing callback back to Execute.
 */
#include "visual/dialogs/KalDialog.h"

#include <QLayout>
#include <QVBoxLayout>
#include <filesystem>

#include "numeric/KalMath.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/FormFactory.h"
#include "platform/qt/ModalDialogs.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/EditorForm.h"

namespace kalvo {

TKalDialog::TKalDialog(TComponent* AOwner) : TKalComponent(AOwner) {}

TKalDialog::~TKalDialog() {
  delete FForm.data();
  SetSource(nullptr);
}

void TKalDialog::DeclareProperties(TPropertyBuilder<TKalDialog>& P) {
  P.String("FormCaption", &TKalDialog::FormCaption, &TKalDialog::SetFormCaption);
  P.Bool("ShowLive", &TKalDialog::ShowLive, &TKalDialog::SetShowLive, false).NoDefault();
  P.Bool("StayOnTop", &TKalDialog::StayOnTop, &TKalDialog::SetStayOnTop, false);
  P.Bool("Docking", &TKalDialog::Docking, &TKalDialog::SetDocking, false);
  P.Bool("StoreInRegistry", &TKalDialog::StoreInRegistry, &TKalDialog::SetStoreInRegistry, false);
  P.String("RegistryPath", &TKalDialog::RegistryPath, &TKalDialog::SetRegistryPath);
  P.Event("OnBeforeUpdate");
}

void TKalDialog::SetSource(TKalComponent* Component) {
  if (Component == FSource) return;
  if (FSource) ReferenceList()->RemoveReference(FSource);
  FSource = Component;
  if (FSource) FSource->ReferenceList()->AddReference(this);
}

void TKalDialog::ReferenceDestroyed(TComponent* AComponent) {
  if (AComponent == FSource) {
    FSource = nullptr;  // its links are going away with it
  }
  TKalComponent::ReferenceDestroyed(AComponent);
}

// Changes only which form is tracked; a previously tracked form is not deleted.
void TKalDialog::SetForm(QWidget* Form) {
  if (Form == FForm) return;
  FForm = Form;  // QPointer: cleared when the form is destroyed
}

void TKalDialog::Show() { DoExecute(false, nullptr); }

int TKalDialog::Execute() {
  DoExecute(true, nullptr);
  return FResult;
}

void TKalDialog::ExecuteEmbedded(QWidget* Parent) { DoExecute(false, Parent); }

void TKalDialog::DoExecute(bool Modal, QWidget* Parent) {
  TKalComponent* source = GetActiveSource();
  if (!source) RaiseKalvoError("Source = nil");
  // The flag belongs to the component, so another dialog may have set it; FForm is then nil here
  // and the call does nothing.
  if (source->EditorOpen()) {
    // An editor for it is open already: bring it forward.
    if (FForm) {
      FForm->show();
      FForm->raise();
      FForm->activateWindow();
    }
    return;
  }
  QWidget* form = CreateFormByName(source->GetEditorFormClassName());
  if (!form) return;
  SetForm(form);
  // Path and flag come before the load, because LoadFromRegistry returns at once while the flag is
  // off or the path empty. A dialog named Dlg1 adds \Dlg1 to the path, and each box reads the
  // section of its own name.
  for (TKalFloatEdit* e : form->findChildren<TKalFloatEdit*>()) {
    e->SetRegistryPath(FRegistryPath + "\\" + Name());
    e->SetStoreInRegistry(FStoreInRegistry);
    e->LoadFromRegistry();
  }
  if (!FFormCaption.empty()) form->setWindowTitle(QString::fromStdString(FFormCaption));
  source->SetEditorOpen(true);
  auto* editor = dynamic_cast<TKalEditorForm*>(form);
  if (editor && FDocking) editor->SetDragKind(dkDock);
  if (FStayOnTop) {
    if (editor)
      editor->SetStayOnTopStyle(true);
    else
      form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  if (Parent) {
    // Reparenting hides the widget and replaces its window flags, so the form becomes a plain
    // child and needs the show() below.
    form->setParent(Parent, Qt::Widget);
    if (!Parent->layout()) {
      auto* l = new QVBoxLayout(Parent);
      l->setContentsMargins(0, 0, 0, 0);
    }
    Parent->layout()->addWidget(form);
    form->show();
  }
  if (OnBeforeUpdate) OnBeforeUpdate(form);
  PrepareForm(Modal);
  if (Parent) return;
  if (!Modal) {
    form->setWindowModality(Qt::NonModal);
    form->show();
    form->raise();
    return;
  }
  // Modal: the call returns once the form is closed, with the user's choice as the result.
  FResult = mrNone;
  QPointer<QWidget> shown(form);
  // If the form is gone or is no TKalEditorForm, the cast gives nil and FResult stays mrNone.
  ShowModalForm(*form, [this, shown] {
    if (auto* editor = dynamic_cast<TKalEditorForm*>(shown.data())) FResult = editor->ModalResult();
  });
}

void TComponentEditDialog::PrepareForm(bool) {
  auto* form = dynamic_cast<TKalEditorForm*>(Form());
  if (!form) return;
  form->BindComponent(GetActiveSource(), ShowLive());
  form->SetDock(Docking());
  form->SetStayOnTop(StayOnTop());
}

bool LoadComponentSettings(TKalComponent* Component) {
  TFileDialogRequest r;
  r.Filter = ConfigFileFilter;
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) return false;
  if (!FileExists(a.FileName)) RaiseKalvoError("File not found!");
  Component->SetTemplateMode(true);
  // Leaves template mode on an exception too, so a failed load does not keep the component in it.
  TScopeExit clear([&] { Component->SetTemplateMode(false); });
  Component->LoadTemplateFromFile(a.FileName);
  return true;
}

bool SaveComponentSettings(TKalComponent* Component) {
  TFileDialogRequest r;
  r.Save = true;
  r.Filter = ConfigFileFilter;
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) return false;
  std::string name = a.FileName;
  // With the first filter, run.txt and run both become run.cfg; with the other one the chosen name
  // is used as it is.
  if (a.FilterIndex == 1) name = std::filesystem::path(name).replace_extension(".cfg").string();
  Component->SetTemplateMode(true);
  TScopeExit clear([&] { Component->SetTemplateMode(false); });
  Component->SaveTemplateToFile(name);
  return true;
}

}  // namespace kalvo
