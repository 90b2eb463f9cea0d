/*
 * Works out once which per-bin path this process may run, and maps a requested path to its kernel
 * table, with portable as the fallback.
 */
#include "fft/VectorPath.h"

#include "fft/SpectralKernels.h"

namespace convolution
{

namespace
{
    bool processorHasAvx2() noexcept
    {
       #if TONEGRAFT_HAS_AVX2_PATH
        // Also false where the operating system does not save the vector registers.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
       #else
        return false;
       #endif
    }
} // namespace

bool isAvailable (VectorPath path) noexcept
{
    // As a function-local static, the processor is queried only on the first call, and every later
    // call reuses that answer.
    static const bool avx2 = processorHasAvx2();
    return path == VectorPath::portable || avx2;
}

VectorPath bestVectorPath() noexcept
{
    return isAvailable (VectorPath::avx2) ? VectorPath::avx2 : VectorPath::portable;
}

const char* nameOf (VectorPath path) noexcept
{
    return path == VectorPath::avx2 ? "AVX2+FMA" : "portable";
}

namespace detail
{

const SpectralKernels& kernelsFor (VectorPath path) noexcept
{
   #if TONEGRAFT_HAS_AVX2_PATH
    if (path == VectorPath::avx2 && isAvailable (path))
        return avx2Kernels;
   #endif

    (void) path;
    // Reached for portable, for avx2 on a processor without it, and in builds without the AVX2
    // path.
    return portableKernels;
}

} // namespace detail

} // namespace convolution
