// fontconfig loses a few bytes of its parsed configuration when pango first loads it (in
// fontconfig's XML config reader, not in anything of ours). LeakSanitizer reads this hook of
// the program; other leaks are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
