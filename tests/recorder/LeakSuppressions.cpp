// The leak checker is told about the font library's process-long cache.
#include "tests/support/QtLeakSuppressions.h"
