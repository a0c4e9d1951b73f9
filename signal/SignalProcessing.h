// Processing components: channel demultiplexer, multiplexer and complex conversion, the signal
// filter with its band templates, the signal generator and the signal buffers.
// Also the multirate filters, rate converters, modulators and the envelope detector.
#pragma once

#include "signal/processing/Buffers.h"
#include "signal/processing/Demux.h"
#include "signal/processing/Generator.h"
#include "signal/processing/Modulation.h"
#include "signal/processing/Multirate.h"
#include "signal/processing/RateConverter.h"
#include "signal/processing/SignalFilter.h"
