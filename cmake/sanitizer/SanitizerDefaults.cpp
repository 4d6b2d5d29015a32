// Default options of AddressSanitizer, LeakSanitizer and
// UndefinedBehaviorSanitizer for the test programs of a sanitizer build. The
// runtimes call these hooks at start-up, so the settings hold however a test
// program is started (CTest, test discovery, by hand); options given in the
// environment still take precedence.

extern "C" {

const char* __asan_default_options()
{
    // Full unwinding on allocation: system libraries built without frame
    // pointers (FFmpeg, the Qt plugins) would otherwise cut every leak's
    // stack at their first frame, hiding who allocated it and making the
    // suppressions below, which name a library, miss.
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:"
           "strict_init_order=1:fast_unwind_on_malloc=0";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Leaks that are not ours. Each entry names a frame inside a system library;
// a leak whose stack passes through our code and none of these still fails.
const char* __lsan_default_suppressions()
{
    // libheif's x265 encoder (tests make HEIF photos with it) keeps a few
    // buffers of its own for the life of the process.
    // Qt Multimedia's FFmpeg audio decoder opens each codec with an options
    // dictionary it never frees (52 bytes per decoder started).
    return "leak:libx265.so\n"
           "leak:libffmpegmediaplugin.so\n";
}

} // extern "C"
