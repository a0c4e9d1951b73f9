// Fontconfig keeps a few allocations of its caches until the process ends; the leak checker of
// the sanitizer builds reports them unless told that they belong to the library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
