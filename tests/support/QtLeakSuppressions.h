// Included by one source of each test program that shows widgets: the font configuration library
// keeps a cache for the life of the process, which the leak checker reports once Qt has loaded
// fonts; on an X server the session-bus library keeps its connection state the same way.
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
