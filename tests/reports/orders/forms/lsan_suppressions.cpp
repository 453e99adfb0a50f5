// The font configuration and message bus libraries keep caches that
// LeakSanitizer reports at exit when a preview is shown on a display; they
// are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
