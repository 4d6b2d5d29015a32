// Default options of AddressSanitizer, LeakSanitizer and
// UndefinedBehaviorSanitizer for the test programs of a sanitizer build. The
// runtimes call these hooks at start-up, so the settings hold however a test
// program is started (CTest, test discovery, by hand); options given in the
// environment still take precedence.

extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:"
           "strict_init_order=1";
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
    return "leak:libx265.so\n";
}

} // extern "C"
