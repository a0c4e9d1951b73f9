#include "analyzer/chartforms/ChartForm.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

namespace kalvo {

namespace {

/// The view modes' names, shared by both programs' chart forms.
constexpr std::pair<TViewMode, const char*> kViewModeNames[] = {
    {vmTimeSignal, "Time signals"},
    {vmFrequencySpectrum, "Frequency spectra"},
    {vmSignalAndSpectrum, "Time signal and frequency spectrum"},
    {vmAveragedSpectrum, "Averaged spectra"},
    {vmWaterfall, "Spectrum waterfall"},
    {vmSpectrogram, "Spectrogram"},
    {vmSpectrogramAnalysis, "Spectrogram analysis"},
    {vmSpectrogramSurface, "Spectrogram surface"},
    {vmOrbital, "Orbital X-Y chart"},
    {vmCrossSpectrum, "Cross spectra"},
    {vmSimpleFilter, "Simple digital filter"},
    {vmSignalGenerator, "Signal generator"},
};

}  // namespace

std::string ViewModeName(TViewMode Mode) {
  for (const auto& [mode, name] : kViewModeNames)
    if (mode == Mode) return name;
  return "";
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
