// The font configuration library keeps caches that LeakSanitizer reports at
// exit when fonts are first matched inside a widget, and under a real X
// server (screenshots) the desktop bus library keeps a buffer; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
