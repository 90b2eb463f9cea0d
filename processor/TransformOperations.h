#pragma once

#include <complex>
#include <vector>

// Array operations of the analysis and of the minimum-phase IR design. Each takes its
// input by value and returns a new array.

// Linear interpolation in an 8192-value array, 0 <= x < 8192.
float interpolate (const float* values, float x);

// Unscaled forward transform; empty unless the size is 2^n with n in 6..16.
std::vector<std::complex<float>> fftForward (std::vector<std::complex<float>> x);

// fftForward scaled by 1/N (a forward transform, not an inverse one).
std::vector<std::complex<float>> scaledTransform (std::vector<std::complex<float>> x);

std::vector<std::complex<float>> analyticSignal (std::vector<float> x);
std::vector<float> makeMinimumPhase (std::vector<float> h);

std::vector<std::complex<float>> toComplex (std::vector<float> x);
std::vector<std::complex<float>> toComplex (const float* values, int count);
std::vector<float> toMagnitudes (std::vector<std::complex<float>> x);
std::vector<float> naturalLog (std::vector<float> x);
std::vector<float> negatedImaginaryParts (std::vector<std::complex<float>> x);
std::vector<float> realParts (std::vector<std::complex<float>> x);

// Resamples the response (8192 values) by `step` positions per output sample and
// cuts it to `length` samples, fading the last tenth out with a quarter cosine.
// Output positions that the response does not reach are 0.
std::vector<float> resampleWithFade (const float* response, float step, int length);

// Applies the output-level mode to the IR and returns the peak to report: 1 when
// normalising (the largest sample is then 1), else the largest sample, or 1 for 0.
float applyOutputLevel (std::vector<float>& ir, bool normalise);
