#include "analyzer/chartforms/ChartForm.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace kalvo {

std::string ViewModeName(TViewMode Mode) {
  switch (Mode) {
    case vmTimeSignal: return "Time signals";
    case vmFrequencySpectrum: return "Frequency spectra";
    case vmSignalAndSpectrum: return "Time signal and frequency spectrum";
    case vmAveragedSpectrum: return "Averaged spectra";
    case vmWaterfall: return "Spectrum waterfall";
    case vmSpectrogram: return "Spectrogram";
    case vmSpectrogramAnalysis: return "Spectrogram analysis";
    case vmSpectrogramSurface: return "Spectrogram surface";
    case vmOrbital: return "Orbital X-Y chart";
    case vmCrossSpectrum: return "Cross spectra";
    case vmSimpleFilter: return "Simple digital filter";
    case vmSignalGenerator: return "Signal generator";
    default: return "";
  }
}

TChartForm::TChartForm(const std::string& Name) {
  auto* panel = new QFrame;
  panel->setObjectName(QString::fromStdString(Name));
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, Qt::white);
  panel->setPalette(pal);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(8, 6, 8, 6);
  FCaption = new QLabel(panel);
  FCaption->setObjectName("Caption");
  QFont f = FCaption->font();
  f.setBold(true);
  FCaption->setFont(f);
  layout->addWidget(FCaption);
  layout->addStretch(1);
  FPanel = panel;
  FCaption->setText(QString::fromStdString(PanelCaption(FViewMode)));
}

TChartForm::~TChartForm() { delete FPanel; }

void TChartForm::SetupView(TViewMode Mode, TViewHost& Host) {
  FViewMode = Mode;
  FCaption->setText(QString::fromStdString(PanelCaption(Mode)));
  Host.DockViewPanel(FPanel);
}

std::string TChartForm::PanelCaption(TViewMode Mode) const { return ViewModeName(Mode); }

std::string TChartForm::Caption() const { return FCaption->text().toStdString(); }

}  // namespace kalvo
