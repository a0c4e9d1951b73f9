/*
 * Connects form class names with functions that create the forms, so that a dialog can open an
 * editor knowing just its name. TVisualRegistrations ties this to a lifetime: its constructor
 * registers the forms, the chart gallery and the charting menu items, and its destructor frees the
 * quick-look window and then undoes the three registrations in reverse order. The name table here
 * serves the removal, while the registration spells out each class.
 */
#include "visual/forms/EditorForms.h"

#include "platform/qt/FormFactory.h"
#include "visual/chart/gallery/ChartGallery.h"
#include "visual/forms/AudioForms.h"
#include "visual/forms/ChartToolPages.h"
#include "visual/forms/ChartingForm.h"
#include "visual/forms/FIRDesign.h"
#include "visual/forms/FastLineEdit.h"
#include "visual/forms/FileReadForm.h"
#include "visual/forms/FrequencyForms.h"
#include "visual/forms/GridSeriesEdit.h"
#include "visual/forms/KalvoEdit.h"
#include "visual/forms/SignalGen.h"
#include "visual/forms/TimeAnaForm.h"
#include "visual/surface/SurfacePlotEdit.h"

namespace kalvo {

namespace {
// Holds the same names as RegisterEditorForms. A form added there needs its name here too, or
// UnRegisterEditorForms leaves it registered.
const char* const FormNames[] = {"TTimeAnaForm",
                                 "TFileReadDialogForm",
                                 "TSignalInDialogForm",
                                 "TSignalOutDialogForm",
                                 "TSpectrumAnaForm",
                                 "TCrossSpectrumAnaForm",
                                 "TBiSpectrumAnaForm",
                                 "TKalvoEditForm",
                                 "TKalFastLineSeriesEditor",
                                 "TKalGridSeriesEditor",
                                 "TSignalDiscreteSeriesEditor",
                                 "TSpectrumMarkToolEditor",
                                 "TSignalMarkToolEditor",
                                 "TAxisScaleToolEditor",
                                 "TSignalColorBandToolEditor",
                                 "TSurfacePlotEditor",
                                 "TFIRDesignForm",
                                 "TSignalGenForm"};
}

void RegisterEditorForms() {
  // Registers a function, not a form: the form is built when the function is called, and the
  // caller receives the new object.
  RegisterFormClass("TTimeAnaForm", [] { return new TTimeAnaForm; });
  RegisterFormClass("TFileReadDialogForm", [] { return new TFileReadDialogForm; });
  RegisterFormClass("TSignalInDialogForm", [] { return new TSignalInDialogForm; });
  RegisterFormClass("TSignalOutDialogForm", [] { return new TSignalOutDialogForm; });
  RegisterFormClass("TFIRDesignForm", [] { return new TFIRDesignForm; });
  RegisterFormClass("TSignalGenForm", [] { return new TSignalGenForm; });
  RegisterFormClass("TSpectrumAnaForm", [] { return new TSpectrumAnaForm; });
  RegisterFormClass("TCrossSpectrumAnaForm", [] { return new TCrossSpectrumAnaForm; });
  // The higher-order analyzer names "TBispectrumAnaForm": the look-up ignores letter case.
  RegisterFormClass("TBiSpectrumAnaForm", [] { return new TBiSpectrumAnaForm; });
  RegisterFormClass("TKalvoEditForm", [] { return new TKalvoEditForm; });
  RegisterFormClass("TKalFastLineSeriesEditor", [] { return new TKalFastLineSeriesEditor; });
  RegisterFormClass("TKalGridSeriesEditor", [] { return new TKalGridSeriesEditor; });
  RegisterFormClass("TSignalDiscreteSeriesEditor", [] { return new TSignalDiscreteSeriesEditor; });
  RegisterFormClass("TSpectrumMarkToolEditor", [] { return new TSpectrumMarkToolEditor; });
  RegisterFormClass("TSignalMarkToolEditor", [] { return new TSignalMarkToolEditor; });
  RegisterFormClass("TAxisScaleToolEditor", [] { return new TAxisScaleToolEditor; });
  RegisterFormClass("TSignalColorBandToolEditor", [] { return new TSignalColorBandToolEditor; });
  RegisterFormClass("TSurfacePlotEditor", [] { return new TSurfacePlotEditor; });
}

void UnRegisterEditorForms() {
  for (const char* n : FormNames) UnRegisterFormClass(n);
}

TVisualRegistrations::TVisualRegistrations() {
  RegisterEditorForms();
  RegisterChartGallery();
  RegisterChartingItems();
}

TVisualRegistrations::~TVisualRegistrations() {
  // The window goes first, while the classes and items it may rely on are still registered. If
  // aboutToQuit has already freed it, this call does nothing.
  FreeChartingForm();
  UnRegisterChartingItems();
  UnRegisterChartGallery();
  UnRegisterEditorForms();
}

}  // namespace kalvo
