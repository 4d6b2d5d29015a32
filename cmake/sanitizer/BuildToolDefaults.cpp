// Default options of AddressSanitizer and UndefinedBehaviorSanitizer for the
// generators that run during a sanitizer build. A bad memory access or any
// undefined behaviour stops the generator and with it the build; memory a
// generator still holds when it exits is not reported, since it is about to
// be given back and nobody runs the generator for long.

extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=0";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

} // extern "C"
