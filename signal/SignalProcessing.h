// Processing components: channel demultiplexer, multiplexer and complex conversion.
#pragma once

#include "signal/processing/Demux.h"
