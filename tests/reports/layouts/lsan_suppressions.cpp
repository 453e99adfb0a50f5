// The font configuration library keeps caches that LeakSanitizer reports at
// exit when fonts are first matched inside a widget; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
