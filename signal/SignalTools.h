// The processing graph: the pipeline, analysis lists and connector items, signals and marks,
// spectra and their figures, stream templates.
#pragma once

#include "signal/tools/Analysis.h"
#include "signal/tools/AnalysisList.h"
#include "signal/tools/Signal.h"
#include "signal/tools/FrequencyDomain.h"
#include "signal/tools/StreamTemplates.h"
