/*
 * Sets the current templates aside in a local list, loads the settings, which may replace them,
 * and appends the saved list if the user agrees.
 */
#include "visual/forms/TemplateSettings.h"

#include "platform/qt/MessageService.h"
#include "signal/tools/StreamTemplates.h"
#include "visual/dialogs/KalDialog.h"

namespace kalvo {

bool LoadSettingsKeepingTemplates(TKalComponent* Component, TStreamTemplates& Templates, const std::string& Question) {
  TStringStreamList held;
  Templates.RefreshTemplate();  // the working lines belong to the copy too
  held.Assign(Templates.Templates());
  if (!LoadComponentSettings(Component)) return false;
  // With nothing held, no question is asked.
  if (held.Count() > 0 && MessageDlg(Question, mtConfirmation, mbYes | mbNo) == mrYes)
    Templates.Templates()->AppendFrom(held);
  return true;
}

}  // namespace kalvo
