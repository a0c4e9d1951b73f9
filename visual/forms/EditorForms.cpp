#include "visual/forms/EditorForms.h"

#include "platform/qt/FormFactory.h"
#include "visual/forms/TimeAnaForm.h"

namespace kalvo {

namespace {
const char* const FormNames[] = {"TTimeAnaForm"};
}

void RegisterEditorForms() {
  RegisterFormClass("TTimeAnaForm", [] { return new TTimeAnaForm; });
}

void UnRegisterEditorForms() {
  for (const char* n : FormNames) UnRegisterFormClass(n);
}

}  // namespace kalvo
