#include "visual/chart/ChartStream.h"

#include "platform/rtl/ComponentStream.h"
#include "visual/chart/Chart.h"

namespace kalvo {

void SaveChartToStream(TComponent* Chart, TStream& Stream, bool Flag) {
  const bool designing = Chart->ComponentState().Contains(csDesigning);
  const std::string name = Chart->Name();
  if (!designing) Chart->SetName("");
  try {
    const uint8_t flag = Flag ? 1 : 0;
    Stream.WriteBuffer(&flag, 1);
    WriteComponent(Stream, Chart);
  } catch (...) {
    if (!designing) Chart->SetName(name);
    throw;
  }
  if (!designing) Chart->SetName(name);
}

void LoadChartFromStream(TChart*& Chart, TStream& Stream) {
  const std::string name = Chart->Name();
  const QRect geometry = Chart->geometry();
  Chart->setUpdatesEnabled(false);
  auto restore = [&] {
    if (!name.empty() && Chart->Name() != name) Chart->SetName(name);
    Chart->setGeometry(geometry);
    Chart->setUpdatesEnabled(true);
    Chart->Invalidate();
  };
  try {
    Chart->FreeAllSeries();
    Chart->ClearTools();
    ResetPropertiesToDefaults(*Chart);
    uint8_t flag = 0;
    Stream.ReadBuffer(&flag, 1);
    ReadComponent(Stream, Chart);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

}  // namespace kalvo
