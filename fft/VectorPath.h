#pragma once

namespace convolution
{

// Which code a convolver runs its per-bin arithmetic on: plain C++, or AVX2 with FMA where
// the processor has them.
enum class VectorPath
{
    portable,
    avx2
};

// portable always; avx2 when this build has that path and the processor (and its operating
// system) supports AVX2 and FMA. Decided once per process.
bool isAvailable (VectorPath path) noexcept;

// The fastest available path.
VectorPath bestVectorPath() noexcept;

const char* nameOf (VectorPath path) noexcept;

} // namespace convolution
