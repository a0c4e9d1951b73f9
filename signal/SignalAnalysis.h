// Analysis components: the time-domain analyzer and the display names of the analysis settings.
#pragma once

#include "signal/analysis/AnalysisTypes.h"
#include "signal/analysis/Oscilan.h"
