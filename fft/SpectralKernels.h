#pragma once

#include "fft/VectorPath.h"

#include <cstddef>

// Declarations only: the AVX2 translation unit includes this header, and any inline code
// compiled there could be picked by the linker for baseline code.
namespace convolution::detail
{

// The per-bin arithmetic of one path, on spectra laid out as PackedSpectra lays them out:
// `bins` real parts, then `bins` imaginary parts, bin 0 holding DC and Nyquist.
struct SpectralKernels
{
    // out = base + the sum over i < count of a_i times b_i, where a_i and b_i lie i * stride
    // floats after a and b. A null base counts as zeros; out may be base itself.
    void (*complexMultiplyAdd) (float* out, const float* base, const float* a, const float* b,
                                size_t count, size_t stride, size_t bins) noexcept;

    // out[i] = a[i] + b[i].
    void (*sumBuffers) (float* out, const float* a, const float* b, size_t count) noexcept;

    // The real transform of size 2 * bins between a time block and a packed spectrum, where
    // the path has one of that size: transformFloats is the size of the state it needs (0
    // where it has none), prepareTransform builds that state, and the transforms use it.
    size_t (*transformFloats) (size_t bins) noexcept;
    void (*prepareTransform) (size_t bins, float* state) noexcept;
    void (*forwardTransform) (size_t bins, float* state, const float* data, float* re, float* im) noexcept;
    void (*inverseTransform) (size_t bins, float* state, float* data, const float* re, const float* im) noexcept;
};

extern const SpectralKernels portableKernels;

#if TONEGRAFT_HAS_AVX2_PATH
extern const SpectralKernels avx2Kernels;   // only to be called where isAvailable (VectorPath::avx2)
#endif

// The kernels of an available path.
const SpectralKernels& kernelsFor (VectorPath path) noexcept;

} // namespace convolution::detail
