// TKalDialog: the non-visual component that opens the editor form a component names, by class
// name, configures it and shows it; and the "Save settings..." / "Load settings..." routines that
// keep one component's parameters in a ".cfg" file.
//
// ".cfg" file: int32 n, n bytes of the class name, then the component stream written with an
// empty name in template mode (no "SignalBinaryData" or "SpectrumBinaryData").
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "numeric/component/KalBaseComp.h"

namespace kalvo {

/// Event of a dialog about its form; Sender is the form.
using TFormNotifyEvent = std::function<void(QWidget* Sender)>;

/// Opens the editor form of a component.
class TKalDialog : public TKalComponent {
  KALVO_CLASS(TKalDialog, TKalComponent)

  explicit TKalDialog(TComponent* AOwner);
  /// Frees an open form first.
  ~TKalDialog() override;
  static void DeclareProperties(TPropertyBuilder<TKalDialog>& P);

  /// The edited component went away: it is forgotten.
  void ReferenceDestroyed(TComponent* AComponent) override;
  /// Called last before the form is shown; descendants hand the component to the form here.
  virtual void PrepareForm(bool Modal) {}
  /// Links the edited component both ways, so that its destruction reaches ReferenceDestroyed.
  virtual void SetSource(TKalComponent* Component);
  virtual TKalComponent* GetSource() const { return FSource; }
  /// Shows the form modeless inside Parent, filling it.
  virtual void ExecuteEmbedded(QWidget* Parent);
  /// The component the form edits.
  virtual TKalComponent* GetActiveSource() const { return GetSource(); }

  /// Shows the form modeless.
  void Show();
  /// Shows the form modal (through the modal-window service) and returns once it is closed: mrOk
  /// or mrCancel as the user chose (mrNone when no form was shown or it has no such choice).
  int Execute();
  /// The open form, nil when none.
  QWidget* Form() const { return FForm; }
  /// Tracks Form: its destruction clears the reference.
  void SetForm(QWidget* Form);

  const std::string& FormCaption() const { return FFormCaption; }
  void SetFormCaption(const std::string& Value) { FFormCaption = Value; }
  bool ShowLive() const { return FShowLive; }
  void SetShowLive(bool Value) { FShowLive = Value; }
  bool StayOnTop() const { return FStayOnTop; }
  void SetStayOnTop(bool Value) { FStayOnTop = Value; }
  bool Docking() const { return FDocking; }
  void SetDocking(bool Value) { FDocking = Value; }
  bool StoreInRegistry() const { return FStoreInRegistry; }
  void SetStoreInRegistry(bool Value) { FStoreInRegistry = Value; }
  const std::string& RegistryPath() const { return FRegistryPath; }
  void SetRegistryPath(const std::string& Value) { FRegistryPath = Value; }

  /// Fired with the form before it is shown.
  TFormNotifyEvent OnBeforeUpdate;

protected:
  void DoExecute(bool Modal, QWidget* Parent);

private:
  TKalComponent* FSource = nullptr;
  QPointer<QWidget> FForm;
  int FResult = 0;
  std::string FFormCaption;
  bool FShowLive = false;
  bool FStayOnTop = false;
  bool FDocking = false;
  bool FStoreInRegistry = false;
  std::string FRegistryPath = "\\Software\\Veltar Research\\Kalvo";
};

/// Dialog for components whose editor form derives from TKalEditorForm: binds the form to the
/// component (with a backup for Cancel) and hands over ShowLive, Docking and StayOnTop.
class TComponentEditDialog : public TKalDialog {
  KALVO_CLASS(TComponentEditDialog, TKalDialog)

  explicit TComponentEditDialog(TComponent* AOwner) : TKalDialog(AOwner) {}
  void PrepareForm(bool Modal) override;
};

/// The filter of the configuration-file dialogs.
inline constexpr const char* ConfigFileFilter = "Config files (*.cfg)|*.cfg|All files (*.*)|*.*";

/// Asks for a ".cfg" file and loads Component's parameters from it; false when cancelled.
/// A chosen file that does not exist raises EKalvoException "File not found!".
bool LoadComponentSettings(TKalComponent* Component);
/// Asks for a file name and saves Component's parameters into it; false when cancelled. With the
/// first filter chosen the name's extension becomes ".cfg".
bool SaveComponentSettings(TKalComponent* Component);

}  // namespace kalvo
