// Analysis components: the spectrum analyzer with its averaging, peak, band and report companions,
// the two-channel and third-order analyzers, the time-domain analyzer, and the display names of the analysis
// settings.
#pragma once

#include "signal/analysis/AnalysisTypes.h"
#include "signal/analysis/AnalyzerCompanions.h"
#include "signal/analysis/BifrequencyAnalyzer.h"
#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "signal/analysis/Oscilan.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/FrequencyAveraging.h"
#include "signal/analysis/TimeFrequency.h"
