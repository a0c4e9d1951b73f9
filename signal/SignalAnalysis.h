// Analysis components: spectrum analyzer and its averaging, peak, band and report companions.
#pragma once

#include "signal/analysis/SpectrumStats.h"
#include "signal/analysis/AnalyzerCompanions.h"
#include "signal/analysis/SpectrumAnalyzer.h"
