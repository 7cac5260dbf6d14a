// The x11 driver's message boxes lay out their text with pango, which keeps its caches and
// fontconfig's until the process ends. In the program the toolkit tells LeakSanitizer so; it is
// not in these tests.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}
