#include "processor/AnalysisWindow.h"

#include <cmath>

const std::array<float, 8192>& analysisWindow()
{
    static const auto window = []
    {
        std::array<float, 8192> w {};

        // Arguments in double, each cosine in single precision, the terms summed in double.
        for (size_t i = 0; i < w.size(); ++i)
        {
            const auto first = std::cos ((float) ((double) i * 6.283185307179586 / 8191.0));
            const auto second = std::cos ((float) ((double) i * 12.566370614359172 / 8191.0));
            w[i] = (float) (0.54 - 0.46 * (double) first + 0.08 * (double) second);
        }

        return w;
    }();

    return window;
}
