// One chart's saved state: a flag byte, then the chart's component stream (its properties, axes,
// item collections, series and tools) written with an empty Name.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Components.h"

namespace kalvo {

class TChart;

/// Writes the flag byte and Chart's component stream; Chart's Name is left out of the stream
/// (unless the chart is being designed) and kept.
void SaveChartToStream(TComponent* Chart, TStream& Stream, bool Flag);
/// Replaces Chart's series, tools and properties by a stream of SaveChartToStream (the flag is
/// read and ignored); the chart keeps its Name and geometry. Errors of the stream reader pass
/// through, with the chart repainting again.
void LoadChartFromStream(TChart*& Chart, TStream& Stream);

}  // namespace kalvo
