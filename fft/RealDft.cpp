#include "fft/RealDft.h"

#include <cmath>
#include <utility>

namespace realfft::detail
{

namespace
{
    size_t log2Of (size_t powerOfTwo) noexcept
    {
        size_t bits = 0;

        while ((size_t { 1 } << bits) < powerOfTwo)
            ++bits;

        return bits;
    }

    // Takes the four values of one radix-4 butterfly, x0 and the products p1 = w1 x1,
    // p2 = w2 x2, p3 = w3 x3, and stores its outputs over them. s is +1 forwards, -1 backwards:
    // the second sub-block's constant is s*i times the first one's.
    inline void combine4 (double* a, size_t i0, size_t i1, size_t i2, size_t i3,
                          double x0r, double x0i, double p1r, double p1i,
                          double p2r, double p2i, double p3r, double p3i, double s) noexcept
    {
        const double s02r = x0r + p2r, s02i = x0i + p2i;
        const double d02r = x0r - p2r, d02i = x0i - p2i;
        const double s13r = p1r + p3r, s13i = p1i + p3i;
        const double d13r = p1r - p3r, d13i = p1i - p3i;

        a[i0] = s02r + s13r;
        a[i0 + 1] = s02i + s13i;
        a[i1] = s02r - s13r;
        a[i1 + 1] = s02i - s13i;
        a[i2] = d02r - s * d13i;
        a[i2 + 1] = d02i + s * d13r;
        a[i3] = d02r + s * d13i;
        a[i3 + 1] = d02i - s * d13r;
    }

    void complexFft (size_t n, double* a, int* ip, const double* w, int isgn)
    {
        const auto levels = log2Of (n / 2);
        size_t level = 0;

        if (levels >= 2)
        {
            radix4FirstStage (n, a, isgn);
            level = 2;
        }

        for (; level + 2 <= levels; level += 2)
            radix4MiddleStage (n, level, a, w, isgn);

        if (level < levels)
            radix2LastStage (n, a, w, isgn);

        bitReverse (n, ip + 2, a);
    }

    // Pairs k and M - k, 0 < k < M/2. Forwards (s = +1):
    //   Y[k] = Z[k] - C D,  Y[M-k] = Z[M-k] + conj(C D),  D = Z[k] - conj(Z[M-k]),
    //   C = (1 + i exp(2 pi i k / n)) / 2;
    // backwards the same with conj(C), which undoes it. Bin M/2 is its own partner and unchanged.
    void realSplitPairs (size_t n, double* a, size_t nc, const double* c, double s) noexcept
    {
        const auto m = n / 2;

        for (size_t k = 1; k < m / 2; ++k)
        {
            const auto j = m - k;
            const double cr = 0.5 - c[nc - k];   // (1 - sin) / 2
            const double ci = s * c[k];          // cos / 2

            const double ar = a[2 * k], ai = a[2 * k + 1];
            const double br = a[2 * j], bi = a[2 * j + 1];
            const double dr = ar - br, di = ai + bi;
            const double xr = cr * dr - ci * di;
            const double xi = cr * di + ci * dr;

            a[2 * k] = ar - xr;
            a[2 * k + 1] = ai - xi;
            a[2 * j] = br + xr;
            a[2 * j + 1] = bi - xi;
        }
    }
} // namespace

void realDft (size_t n, int isgn, double* a, int* ip, const double* w)
{
    const auto nw = static_cast<size_t> (ip[0]);
    const auto nc = static_cast<size_t> (ip[1]);

    if (isgn >= 0)
    {
        complexFftForward (n, a, ip, w);
        realSplitForward (n, a, nc, w + nw);
    }
    else
    {
        realSplitBackward (n, a, nc, w + nw);
        complexFftBackward (n, a, ip, w);
    }
}

void bitReverse (size_t n, int* ip, double* a)
{
    const auto count = n / 2;

    if (count <= 2)
        return;

    // Index i = hi * 2^t + lo reverses to rev_t(lo) * 2^s + rev_s(hi), with rev_t from a
    // table of 2^t entries and rev_s(hi) = rev_t(hi) >> (t - s).
    const auto bits = log2Of (count);
    const auto t = (bits + 1) / 2;
    const auto s = bits - t;
    const auto tableSize = size_t { 1 } << t;

    ip[0] = 0;

    for (size_t length = 1; length < tableSize; length <<= 1)
        for (size_t b = 0; b < length; ++b)
            ip[b + length] = ip[b] + static_cast<int> (tableSize / (2 * length));

    const auto mask = tableSize - 1;

    for (size_t i = 0; i < count; ++i)
    {
        const auto j = (static_cast<size_t> (ip[i & mask]) << s)
                     | (static_cast<size_t> (ip[i >> t]) >> (t - s));

        if (i < j)
        {
            std::swap (a[2 * i], a[2 * j]);
            std::swap (a[2 * i + 1], a[2 * j + 1]);
        }
    }
}

void complexFftForward (size_t n, double* a, int* ip, const double* w)
{
    complexFft (n, a, ip, w, 1);
}

void complexFftBackward (size_t n, double* a, int* ip, const double* w)
{
    complexFft (n, a, ip, w, -1);
}

void radix4FirstStage (size_t n, double* a, int isgn)
{
    const auto quarter = n / 8;   // complex values per quarter of the one block
    const double s = isgn;

    for (size_t j = 0; j < quarter; ++j)
    {
        const auto i0 = 2 * j;
        const auto i1 = i0 + 2 * quarter;
        const auto i2 = i1 + 2 * quarter;
        const auto i3 = i2 + 2 * quarter;

        combine4 (a, i0, i1, i2, i3,
                  a[i0], a[i0 + 1], a[i1], a[i1 + 1], a[i2], a[i2 + 1], a[i3], a[i3 + 1], s);
    }
}

void radix4MiddleStage (size_t n, size_t level, double* a, const double* w, int isgn)
{
    const auto blocks = size_t { 1 } << level;
    const auto quarter = (n / 2) >> (level + 2);
    const double s = isgn;

    for (size_t g = 0; g < blocks; ++g)
    {
        // w1 = T[2g] is stored; T[g] = w1^2 serves the first of the two levels.
        const double w1r = w[2 * g], w1i = s * w[2 * g + 1];
        const double w2r = w1r * w1r - w1i * w1i, w2i = 2.0 * w1r * w1i;
        const double w3r = w1r * w2r - w1i * w2i, w3i = w1r * w2i + w1i * w2r;
        const auto base = 2 * g * 4 * quarter;

        for (size_t j = 0; j < quarter; ++j)
        {
            const auto i0 = base + 2 * j;
            const auto i1 = i0 + 2 * quarter;
            const auto i2 = i1 + 2 * quarter;
            const auto i3 = i2 + 2 * quarter;

            const double x1r = a[i1], x1i = a[i1 + 1];
            const double x2r = a[i2], x2i = a[i2 + 1];
            const double x3r = a[i3], x3i = a[i3 + 1];

            combine4 (a, i0, i1, i2, i3, a[i0], a[i0 + 1],
                      w1r * x1r - w1i * x1i, w1r * x1i + w1i * x1r,
                      w2r * x2r - w2i * x2i, w2r * x2i + w2i * x2r,
                      w3r * x3r - w3i * x3i, w3r * x3i + w3i * x3r, s);
        }
    }
}

void radix2LastStage (size_t n, double* a, const double* w, int isgn)
{
    const auto blocks = n / 4;
    const double s = isgn;

    for (size_t g = 0; g < blocks; ++g)
    {
        // T[g] = S[g / 2], times s*i for odd g; S[0] = 1 is not read, as small sizes have no table.
        double cr = 1.0, ci = 0.0;

        if (g >= 2)
        {
            cr = w[2 * (g / 2)];
            ci = s * w[2 * (g / 2) + 1];
        }

        if ((g & 1) != 0)
        {
            const double r = cr;
            cr = -s * ci;
            ci = s * r;
        }

        double* x = a + 4 * g;
        const double vr = cr * x[2] - ci * x[3];
        const double vi = cr * x[3] + ci * x[2];
        const double ur = x[0], ui = x[1];

        x[0] = ur + vr;
        x[1] = ui + vi;
        x[2] = ur - vr;
        x[3] = ui - vi;
    }
}

void realSplitForward (size_t n, double* a, size_t nc, const double* c)
{
    // Bin 0: Z[0] = E[0] + i O[0] holds the even and odd sums, so R[0] = E + O and R[n/2] = E - O.
    const double zr = a[0], zi = a[1];
    a[0] = zr + zi;
    a[1] = zr - zi;

    realSplitPairs (n, a, nc, c, 1.0);
}

void realSplitBackward (size_t n, double* a, size_t nc, const double* c)
{
    const double r0 = a[0], rh = a[1];
    a[0] = 0.5 * (r0 + rh);
    a[1] = 0.5 * (r0 - rh);

    realSplitPairs (n, a, nc, c, -1.0);
}

void makeTwiddleTable (size_t nw, int* ip, double* w)
{
    ip[0] = static_cast<int> (nw);

    if (nw <= 2)
        return;

    const auto pairs = nw / 2;
    const double delta = std::atan (1.0) / static_cast<double> (pairs);

    for (size_t p = 0; p < pairs; ++p)
    {
        const double angle = delta * static_cast<double> (2 * p);
        w[2 * p] = std::cos (angle);
        w[2 * p + 1] = std::sin (angle);
    }

    if (pairs > 2)
        bitReverse (nw, ip + 2, w);
}

void makeCosineTable (size_t nc, int* ip, double* c)
{
    ip[1] = static_cast<int> (nc);

    if (nc <= 1)
        return;

    const double delta = std::atan (1.0) / static_cast<double> (nc / 2);

    for (size_t j = 0; j < nc; ++j)
        c[j] = 0.5 * std::cos (delta * static_cast<double> (j));
}

} // namespace realfft::detail
