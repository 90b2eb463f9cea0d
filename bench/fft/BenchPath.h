#pragma once

#include "fft/VectorPath.h"

#include <benchmark/benchmark.h>

namespace benchpath
{

// True where this processor has the path; otherwise marks the benchmark skipped.
inline bool canRun (benchmark::State& state, convolution::VectorPath path)
{
    if (convolution::isAvailable (path))
        return true;

    state.SkipWithError ("this processor lacks the path");
    return false;
}

} // namespace benchpath
