// Processing components: channel demultiplexer, multiplexer and complex conversion, signal generator, signal buffers.
#pragma once

#include "signal/processing/Demux.h"
#include "signal/processing/Buffers.h"
#include "signal/processing/Generator.h"
