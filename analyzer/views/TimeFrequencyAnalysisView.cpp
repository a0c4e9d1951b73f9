// Views 6 (spectrogram analysis) and 7 (spectrogram surface) of the spectrogram charts form.
// NOT YET BUILT: the panels are laid out bare and docked; the tools, tool bars, lines, traces and
// the surface follow with the analysis and surface views.
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "signal/analysis/TimeFrequency.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/surface/SurfacePlot3D.h"

namespace kalvo {

void TSpectrogramChartsForm::BuildAnalysisView() {
  auto* split = new QSplitter(Qt::Vertical);
  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(FPeriodogramChart2);
  top->addWidget(FSpectrumChart);
  split->addWidget(top);
  split->addWidget(FSignalChart);
  split->addWidget(FTraceListBox);
  FPeriodogramPanel2->layout()->addWidget(split);
}

void TSpectrogramChartsForm::BuildSurfaceView() {
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(FPlot3D);
  split->addWidget(FPeriodogramChart3);
  FSurfacePanel->layout()->addWidget(split);
}

void TSpectrogramChartsForm::SetupAnalysisView(TViewHost& Host) {
  Host.DockViewPanel(FPeriodogramPanel2);
  MoveGridSeriesTo(FPeriodogramChart2);
  BindActions(FPeriodogramChart2);
}

void TSpectrogramChartsForm::SetupSurfaceView(TViewHost& Host) {
  Host.DockViewPanel(FSurfacePanel);
  MoveGridSeriesTo(FPeriodogramChart3);
  BindActions(FPeriodogramChart3);
}

void TSpectrogramChartsForm::ShowSpectrumAtTime(TSpectrogram*) {}
void TSpectrogramChartsForm::ShowAmplitudeAtFrequency(TSpectrogram*) {}
void TSpectrogramChartsForm::ShowSurface(TSpectrogram*, TChart*) {}
void TSpectrogramChartsForm::ResetColorBox() {}
void TSpectrogramChartsForm::UpdateColorLines(double, double) {}
void TSpectrogramChartsForm::FrequencyLineDrag(TColorLineTool*) {}
void TSpectrogramChartsForm::TimeLineDrag(TColorLineTool*) {}
void TSpectrogramChartsForm::AddTraceSeries(TTraceItem&) {}
void TSpectrogramChartsForm::DeleteTrace(int) {}
void TSpectrogramChartsForm::SurfaceEditorChange() {}
void TSpectrogramChartsForm::ColorBandLineDrag() {}
void TSpectrogramChartsForm::ColorBandBoxDrag() {}

}  // namespace kalvo
