// The sanitizers' options for every program of a sanitized build (tests, the programs they
// start, and the tests' discovery at build time). The runtimes call these before main; options
// in ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS are read after them and win.
//
// A report exits with status 86, which no program of ours uses, so that a test that expects a
// failure exit from a program it starts cannot mistake a report for it.

#define LEXITALLY_SANITIZER_HOOK                                                                   \
  extern "C" __attribute__((visibility("default"), used, no_sanitize("address", "undefined")))

#ifdef LEXITALLY_SYMBOLIZER
#define LEXITALLY_SYMBOLIZER_OPTION ":external_symbolizer_path=" LEXITALLY_SYMBOLIZER
#else
#define LEXITALLY_SYMBOLIZER_OPTION ""
#endif

LEXITALLY_SANITIZER_HOOK const char* __asan_default_options() {
  return "exitcode=86:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
         ":detect_stack_use_after_return=1:halt_on_error=1" //
      LEXITALLY_SYMBOLIZER_OPTION;
}

LEXITALLY_SANITIZER_HOOK const char* __ubsan_default_options() {
  return "exitcode=86:print_stacktrace=1:halt_on_error=1" LEXITALLY_SYMBOLIZER_OPTION;
}

LEXITALLY_SANITIZER_HOOK const char* __lsan_default_options() {
  return "exitcode=86:suppressions=" LEXITALLY_LSAN_SUPPRESSIONS LEXITALLY_SYMBOLIZER_OPTION;
}
