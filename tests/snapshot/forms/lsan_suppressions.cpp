// Leaks that LeakSanitizer finds in the system's font configuration library,
// which Qt loads once and never frees; none of them is ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
