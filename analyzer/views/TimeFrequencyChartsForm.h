// The spectrogram charts (views 4 to 7: waterfall, spectrogram, its analysis and its surface).
#pragma once

#include <memory>

#include "analyzer/chartforms/ChartForm.h"
#include "analyzer/chartforms/ChartHandling.h"
#include "visual/surface/SurfacePlot3D.h"

namespace kalvo {

class TSpectrogramChartsForm : public TChartForm {
public:
  TSpectrogramChartsForm()
      : TChartForm("TSpectrogramChartsForm"), FChartHandling(std::make_unique<TChartHandling>(6)),
        FPlot3D(std::make_unique<TPlot3D>(nullptr)) {
    FPlot3D->SetName("Plot3D");
  }
  /// Shows the spectrograms of the slots in view Mode.
  virtual void ShowSpectrograms(TViewMode Mode) {}
  /// The state of six charts, kept in the settings file.
  TChartHandling* ChartHandling() const { return FChartHandling.get(); }
  /// The surface of view 7; its look is kept in the settings file.
  TPlot3D* Plot3D() const { return FPlot3D.get(); }

private:
  std::unique_ptr<TChartHandling> FChartHandling;
  std::unique_ptr<TPlot3D> FPlot3D;
};

}  // namespace kalvo
