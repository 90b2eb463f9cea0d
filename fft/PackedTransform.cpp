/*
 * The choice between the vector path's transform and the real FFT is made once, in init: a nonzero
 * state size from transformFloats selects the kernels, and forward and inverse test that same size
 * on every call.
 */
#include "fft/PackedTransform.h"

namespace convolution
{

PackedTransform::PackedTransform (const detail::SpectralKernels& pathKernels) noexcept
    : kernels (pathKernels)
{
}

void PackedTransform::init (size_t blockSize)
{
    clear();
    // Zero floats means the path has no transform of this size, so the state stays empty and the
    // real FFT is set up instead.
    vectorState.resize (kernels.transformFloats (blockSize));

    if (vectorState.size() > 0)
        kernels.prepareTransform (blockSize, vectorState.data());
    else
        realFft.init (2 * blockSize);

    bins = blockSize;
}

void PackedTransform::clear()
{
    vectorState.clear();
    realFft.init (0);
    bins = 0;
}

void PackedTransform::forward (const float* data, float* re, float* im) noexcept
{
    if (vectorState.size() > 0)
        kernels.forwardTransform (bins, vectorState.data(), data, re, im);
    else
        realFft.fftPacked (data, re, im);
}

void PackedTransform::inverse (float* data, const float* re, const float* im) noexcept
{
    if (vectorState.size() > 0)
        kernels.inverseTransform (bins, vectorState.data(), data, re, im);
    else
        realFft.ifftPacked (data, re, im);
}

} // namespace convolution
