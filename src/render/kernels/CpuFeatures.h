// Which vector instructions this processor has, asked once. The program is
// built for any x86-64 processor: kernels with AVX2 loops choose them at
// run time through these and keep plain loops for the rest.
#pragma once

namespace cpuFeatures {

inline bool avx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

inline bool avx2Fma()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = avx2() && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

} // namespace cpuFeatures
