/*
 * Shows the colour of the fast line series held in Tag as a swatch and lets a left click change
 * it. The series is looked up at each show, so Tag must be set before the form appears.
 */
#include "visual/forms/FastLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>

#include "visual/chart/series/FastLineSeries.h"
#include "visual/edits/ColorSwatch.h"
#include "visual/forms/FormBuilder.h"

namespace kalvo {

TKalFastLineSeriesEditor::TKalFastLineSeriesEditor() {
  setObjectName("KalFastLineSeriesEditor");
  setWindowTitle("Editor");
  FShape2 = new TColorSwatch("Shape2");
  FShape2->OnMouseUp = [this](Qt::MouseButton b) { Shape2MouseUp(b); };
  auto* row = new QHBoxLayout(this);
  row->addWidget(MakeLabel("Label1", "Line color: "));
  row->addWidget(FShape2);
  row->addStretch();
}

void TKalFastLineSeriesEditor::showEvent(QShowEvent* Event) {
  TSeriesEditorForm::showEvent(Event);
  FormShow();
}

void TKalFastLineSeriesEditor::FormShow() {
  // The cast gives null when the tag is no fast line series; the swatch then keeps its colour and
  // clicks do nothing.
  FSeries = dynamic_cast<TKalFastLineSeries*>(Tag());
  if (FSeries) FShape2->SetColor(FSeries->SeriesColor());
}

void TKalFastLineSeriesEditor::Shape2MouseUp(Qt::MouseButton Button) {
  if (Button != Qt::LeftButton || !isVisible() || !FSeries) return;
  // The line's colour becomes the series colour too.
  FSeries->LinePen()->SetColor(EditColor(FSeries->SeriesColor()));
  FShape2->SetColor(FSeries->SeriesColor());
}

}  // namespace kalvo
