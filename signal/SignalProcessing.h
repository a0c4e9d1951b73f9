// Processing components: channel demultiplexer, multiplexer and complex conversion, and the
// signal filter with its band templates.
#pragma once

#include "signal/processing/Demux.h"
#include "signal/processing/SignalFilter.h"
