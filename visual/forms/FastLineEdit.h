// The fast line series' editor: the colour of its line.
#pragma once

#include "visual/forms/SeriesEditorForm.h"

namespace kalvo {

class TColorSwatch;
class TKalFastLineSeries;

class TKalFastLineSeriesEditor : public TSeriesEditorForm {
public:
  TKalFastLineSeriesEditor();
  /// The series edited (taken from Tag when the form shows).
  TKalFastLineSeries* Series() const { return FSeries; }

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void FormShow();
  void Shape2MouseUp(Qt::MouseButton Button);

  TColorSwatch* FShape2;
  TKalFastLineSeries* FSeries = nullptr;
};

}  // namespace kalvo
