#pragma once

#include <cmath>
#include <complex>
#include <vector>

// Double-precision transforms that the tests compare the engine's single-precision
// results with. Written apart from the code under test, as plainly as possible.
namespace reference
{
    using Complex = std::complex<double>;

    constexpr double pi = 3.141592653589793238;

    // In-place radix-2 transform of a power-of-two size, unscaled:
    // X[k] = sum x[m] e^(sign 2 pi i k m / N).
    inline void transform (std::vector<Complex>& x, int sign)
    {
        const auto n = x.size();

        for (size_t i = 1, j = 0; i < n; ++i)
        {
            auto bit = n >> 1;

            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;

            j ^= bit;

            if (i < j)
                std::swap (x[i], x[j]);
        }

        for (size_t length = 2; length <= n; length <<= 1)
        {
            const auto angle = sign * 2.0 * pi / (double) length;

            for (size_t start = 0; start < n; start += length)
            {
                for (size_t k = 0; k < length / 2; ++k)
                {
                    const auto a = x[start + k];
                    const auto b = x[start + k + length / 2] * std::polar (1.0, angle * (double) k);
                    x[start + k] = a + b;
                    x[start + k + length / 2] = a - b;
                }
            }
        }
    }

    inline std::vector<Complex> forward (std::vector<Complex> x)
    {
        transform (x, -1);
        return x;
    }

    inline std::vector<Complex> inverse (std::vector<Complex> x)
    {
        transform (x, 1);

        for (auto& value : x)
            value /= (double) x.size();

        return x;
    }

    // Minimum-phase sequence with the transform magnitude of h, by folding the real
    // cepstrum. An empty DC or Nyquist bin takes the log magnitude -10, and the Nyquist
    // bin is kept as h has it, as the engine's conversion does.
    inline std::vector<double> minimumPhase (const std::vector<float>& h)
    {
        const auto n = h.size();
        const auto half = n / 2;
        const auto spectrum = forward (std::vector<Complex> (h.begin(), h.end()));

        std::vector<Complex> logMagnitude (n);

        for (size_t k = 0; k < n; ++k)
        {
            auto value = std::log (std::abs (spectrum[k]));

            if ((k == 0 || k == half) && std::isinf (value))
                value = -10.0;

            logMagnitude[k] = value;
        }

        auto cepstrum = inverse (logMagnitude);

        for (size_t m = 1; m < half; ++m)
            cepstrum[m] = 2.0 * cepstrum[m].real();

        cepstrum[0] = cepstrum[0].real();
        cepstrum[half] = cepstrum[half].real();

        for (size_t m = half + 1; m < n; ++m)
            cepstrum[m] = 0.0;

        auto exponential = forward (cepstrum);

        for (auto& value : exponential)
            value = std::exp (value);

        exponential[half] = spectrum[half];

        const auto sequence = inverse (exponential);
        std::vector<double> result (n);

        for (size_t m = 0; m < n; ++m)
            result[m] = sequence[m].real();

        return result;
    }
}
