#include "visual/forms/EditorForms.h"

#include "platform/qt/FormFactory.h"
#include "visual/forms/AudioForms.h"
#include "visual/forms/FIRDesign.h"
#include "visual/forms/FileReadForm.h"
#include "visual/forms/SignalGen.h"
#include "visual/forms/TimeAnaForm.h"

namespace kalvo {

namespace {
const char* const FormNames[] = {"TTimeAnaForm", "TFileReadDialogForm", "TSignalInDialogForm", "TSignalOutDialogForm",
                            "TFIRDesignForm", "TSignalGenForm"};
}

void RegisterEditorForms() {
  RegisterFormClass("TTimeAnaForm", [] { return new TTimeAnaForm; });
  RegisterFormClass("TFileReadDialogForm", [] { return new TFileReadDialogForm; });
  RegisterFormClass("TSignalInDialogForm", [] { return new TSignalInDialogForm; });
  RegisterFormClass("TSignalOutDialogForm", [] { return new TSignalOutDialogForm; });
  RegisterFormClass("TFIRDesignForm", [] { return new TFIRDesignForm; });
  RegisterFormClass("TSignalGenForm", [] { return new TSignalGenForm; });
}

void UnRegisterEditorForms() {
  for (const char* n : FormNames) UnRegisterFormClass(n);
}

}  // namespace kalvo
