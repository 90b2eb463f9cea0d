// Compiled for AVX2 and FMA (and only this file): none of it may run before
// isAvailable (VectorPath::avx2) has said yes. Everything here has internal linkage, and no
// header with inline functions or templates is included, so that the linker can never take
// code compiled here in place of the baseline code of another file.
#include "fft/SpectralKernels.h"

#include <immintrin.h>

namespace convolution::detail
{

namespace
{
    constexpr size_t lanes = 8;

    // Bins handled per pass over the partitions: their sums stay in 8 of the 16 vector
    // registers from the first partition to the last.
    constexpr size_t groupsPerPass = 4;

    template <size_t groups, bool holdsBinZero>
    void multiplyAddGroups (float* out, const float* base, const float* a, const float* b,
                            size_t count, size_t stride, size_t bins) noexcept
    {
        __m256 sumRe[groups];
        __m256 sumIm[groups];

        for (size_t g = 0; g < groups; ++g)
        {
            sumRe[g] = base != nullptr ? _mm256_loadu_ps (base + g * lanes) : _mm256_setzero_ps();
            sumIm[g] = base != nullptr ? _mm256_loadu_ps (base + bins + g * lanes) : _mm256_setzero_ps();
        }

        const __m256 allButLaneZero = _mm256_castsi256_ps (_mm256_setr_epi32 (0, -1, -1, -1, -1, -1, -1, -1));

        for (size_t i = 0; i < count; ++i)
        {
            const float* aRe = a + i * stride;
            const float* bRe = b + i * stride;

            for (size_t g = 0; g < groups; ++g)
            {
                const __m256 xRe = _mm256_loadu_ps (aRe + g * lanes);
                const __m256 xIm = _mm256_loadu_ps (aRe + bins + g * lanes);
                const __m256 yRe = _mm256_loadu_ps (bRe + g * lanes);
                __m256 yIm = _mm256_loadu_ps (bRe + bins + g * lanes);
                __m256 yReForIm = yRe;

                // Lane 0 of bin 0 multiplies two pairs of reals: DC by DC into the real sum
                // (xRe * yRe as it stands), Nyquist by Nyquist into the imaginary sum (xIm
                // times yIm in yRe's place); the cross terms get zeros.
                if (holdsBinZero && g == 0)
                {
                    yReForIm = _mm256_blend_ps (yRe, yIm, 1);
                    yIm = _mm256_and_ps (yIm, allButLaneZero);
                }

                sumRe[g] = _mm256_fmadd_ps (xRe, yRe, sumRe[g]);
                sumIm[g] = _mm256_fmadd_ps (xRe, yIm, sumIm[g]);
                sumRe[g] = _mm256_fnmadd_ps (xIm, yIm, sumRe[g]);
                sumIm[g] = _mm256_fmadd_ps (xIm, yReForIm, sumIm[g]);
            }
        }

        for (size_t g = 0; g < groups; ++g)
        {
            _mm256_storeu_ps (out + g * lanes, sumRe[g]);
            _mm256_storeu_ps (out + bins + g * lanes, sumIm[g]);
        }
    }

    template <bool holdsBinZero>
    void multiplyAddPass (size_t groups, float* out, const float* base, const float* a, const float* b,
                          size_t count, size_t stride, size_t bins) noexcept
    {
        switch (groups)
        {
            case 1:  multiplyAddGroups<1, holdsBinZero> (out, base, a, b, count, stride, bins); break;
            case 2:  multiplyAddGroups<2, holdsBinZero> (out, base, a, b, count, stride, bins); break;
            case 3:  multiplyAddGroups<3, holdsBinZero> (out, base, a, b, count, stride, bins); break;
            default: multiplyAddGroups<4, holdsBinZero> (out, base, a, b, count, stride, bins); break;
        }
    }

    // Bins in passes of up to four vectors, each pass running over all partitions.
    void complexMultiplyAdd (float* out, const float* base, const float* a, const float* b,
                             size_t count, size_t stride, size_t bins) noexcept
    {
        const size_t groups = bins / lanes;

        for (size_t g = 0; g < groups; g += groupsPerPass)
        {
            const size_t passGroups = groups - g < groupsPerPass ? groups - g : groupsPerPass;
            const size_t offset = g * lanes;
            const float* passBase = base != nullptr ? base + offset : nullptr;

            if (g == 0)
                multiplyAddPass<true> (passGroups, out, passBase, a, b, count, stride, bins);
            else
                multiplyAddPass<false> (passGroups, out + offset, passBase, a + offset, b + offset, count, stride, bins);
        }
    }

    void sumBuffers (float* out, const float* a, const float* b, size_t count) noexcept
    {
        size_t i = 0;

        for (; i + lanes <= count; i += lanes)
            _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));

        for (; i < count; ++i)
            out[i] = a[i] + b[i];
    }

    //==============================================================================
    // The real transform of size N = 2M (M = bins, at least 64) in single precision.
    //
    // The M-point complex transform of z[j] = x[2j] + i x[2j+1] is split as M = 8R: with
    // vector v of z holding z[8v ... 8v + 7], an R-point transform across the vectors
    // (every lane the same arithmetic), a twiddle per element, and 8-point transforms along
    // each vector, done across registers after an 8 by 8 transpose. Input and output are in
    // natural order. The split step then turns Z into the real transform's half spectrum.

    constexpr size_t minTransformBins = 64;   // R = 8: one transpose of eight vectors

    // Where each table and work area lies in the state, in floats; every part starts on a cache line.
    struct TransformLayout
    {
        explicit TransformLayout (size_t bins) noexcept
            : m (bins), r (bins / lanes),
              stageRe (0), stageIm (stageRe + roundUp (r)),
              blockRe (stageIm + roundUp (r)), blockIm (blockRe + m),
              splitRe (blockIm + m), splitIm (splitRe + m),
              zRe (splitIm + m), zIm (zRe + m + 16),
              pingRe (zIm + m + 16), pingIm (pingRe + m),
              pongRe (pingIm + m), pongIm (pongRe + m),
              total (pongIm + m)
        {
        }

        static size_t roundUp (size_t n) noexcept { return (n + 15) / 16 * 16; }

        size_t m, r;
        size_t stageRe, stageIm;   // twiddles of the transform across vectors: stage s at s - 1 + k
        size_t blockRe, blockIm;   // per element: exp (-2 pi i lane vector / M)
        size_t splitRe, splitIm;   // 0.5 exp (-2 pi i k / N), k < M
        size_t zRe, zIm;           // the complex sequence, one element of padding after it
        size_t pingRe, pingIm, pongRe, pongIm;
        size_t total;
    };

    constexpr double twoPi = 6.283185307179586476925286766559;

    // __builtin_cos and __builtin_sin call the C library; <cmath> would bring inline code.
    void setTwiddle (float* re, float* im, size_t index, double turns, double scale) noexcept
    {
        re[index] = static_cast<float> (scale * __builtin_cos (twoPi * turns));
        im[index] = static_cast<float> (-scale * __builtin_sin (twoPi * turns));
    }

    size_t transformFloats (size_t bins) noexcept
    {
        return bins >= minTransformBins ? TransformLayout (bins).total : 0;
    }

    void prepareTransform (size_t bins, float* state) noexcept
    {
        const TransformLayout layout (bins);
        const auto m = static_cast<double> (bins);

        for (size_t stage = 1; stage < layout.r; stage *= 2)
            for (size_t k = 0; k < stage; ++k)
                setTwiddle (state + layout.stageRe, state + layout.stageIm, stage - 1 + k,
                            static_cast<double> (k) / static_cast<double> (2 * stage), 1.0);

        for (size_t v = 0; v < layout.r; ++v)
            for (size_t lane = 0; lane < lanes; ++lane)
                setTwiddle (state + layout.blockRe, state + layout.blockIm, v * lanes + lane,
                            static_cast<double> (v * lane) / m, 1.0);

        for (size_t k = 0; k < bins; ++k)
            setTwiddle (state + layout.splitRe, state + layout.splitIm, k, static_cast<double> (k) / (2.0 * m), 0.5);
    }

    inline __m256 negate (__m256 x) noexcept
    {
        return _mm256_sub_ps (_mm256_setzero_ps(), x);
    }

    // (re + i im) times (wRe + i wIm).
    inline void multiplyComplex (__m256& re, __m256& im, __m256 wRe, __m256 wIm) noexcept
    {
        const __m256 productRe = _mm256_fmsub_ps (re, wRe, _mm256_mul_ps (im, wIm));
        im = _mm256_fmadd_ps (re, wIm, _mm256_mul_ps (im, wRe));
        re = productRe;
    }

    // In place, natural order: y_k = sum a_j exp (-2 pi i j k / 4).
    inline void dft4 (__m256& re0, __m256& im0, __m256& re1, __m256& im1,
                      __m256& re2, __m256& im2, __m256& re3, __m256& im3) noexcept
    {
        const __m256 sumRe = _mm256_add_ps (re0, re2), sumIm = _mm256_add_ps (im0, im2);
        const __m256 diffRe = _mm256_sub_ps (re0, re2), diffIm = _mm256_sub_ps (im0, im2);
        const __m256 oddSumRe = _mm256_add_ps (re1, re3), oddSumIm = _mm256_add_ps (im1, im3);

        // (a1 - a3) times -i.
        const __m256 rotRe = _mm256_sub_ps (im1, im3), rotIm = _mm256_sub_ps (re3, re1);

        re0 = _mm256_add_ps (sumRe, oddSumRe);
        im0 = _mm256_add_ps (sumIm, oddSumIm);
        re2 = _mm256_sub_ps (sumRe, oddSumRe);
        im2 = _mm256_sub_ps (sumIm, oddSumIm);
        re1 = _mm256_add_ps (diffRe, rotRe);
        im1 = _mm256_add_ps (diffIm, rotIm);
        re3 = _mm256_sub_ps (diffRe, rotRe);
        im3 = _mm256_sub_ps (diffIm, rotIm);
    }

    // In place across eight vectors, natural order: one halving step, then two 4-point
    // transforms (the even outputs from the sums, the odd ones from the twiddled differences).
    inline void dft8 (__m256* re, __m256* im) noexcept
    {
        const __m256 half = _mm256_set1_ps (0.70710678118654752440f);
        __m256 sRe[4], sIm[4], dRe[4], dIm[4];

        for (size_t j = 0; j < 4; ++j)
        {
            sRe[j] = _mm256_add_ps (re[j], re[j + 4]);
            sIm[j] = _mm256_add_ps (im[j], im[j + 4]);
            dRe[j] = _mm256_sub_ps (re[j], re[j + 4]);
            dIm[j] = _mm256_sub_ps (im[j], im[j + 4]);
        }

        // Times exp (-i pi / 4), -i and exp (-3 i pi / 4).
        const __m256 d1Re = _mm256_mul_ps (_mm256_add_ps (dRe[1], dIm[1]), half);
        dIm[1] = _mm256_mul_ps (_mm256_sub_ps (dIm[1], dRe[1]), half);
        dRe[1] = d1Re;

        const __m256 d2Re = dIm[2];
        dIm[2] = negate (dRe[2]);
        dRe[2] = d2Re;

        const __m256 d3Re = _mm256_mul_ps (_mm256_sub_ps (dIm[3], dRe[3]), half);
        dIm[3] = _mm256_mul_ps (negate (_mm256_add_ps (dRe[3], dIm[3])), half);
        dRe[3] = d3Re;

        dft4 (sRe[0], sIm[0], sRe[1], sIm[1], sRe[2], sIm[2], sRe[3], sIm[3]);
        dft4 (dRe[0], dIm[0], dRe[1], dIm[1], dRe[2], dIm[2], dRe[3], dIm[3]);

        for (size_t j = 0; j < 4; ++j)
        {
            re[2 * j] = sRe[j];
            im[2 * j] = sIm[j];
            re[2 * j + 1] = dRe[j];
            im[2 * j + 1] = dIm[j];
        }
    }

    // Rows become columns: after it, vector j holds lane j of each of the eight.
    inline void transpose8 (__m256* v) noexcept
    {
        const __m256 t0 = _mm256_unpacklo_ps (v[0], v[1]), t1 = _mm256_unpackhi_ps (v[0], v[1]);
        const __m256 t2 = _mm256_unpacklo_ps (v[2], v[3]), t3 = _mm256_unpackhi_ps (v[2], v[3]);
        const __m256 t4 = _mm256_unpacklo_ps (v[4], v[5]), t5 = _mm256_unpackhi_ps (v[4], v[5]);
        const __m256 t6 = _mm256_unpacklo_ps (v[6], v[7]), t7 = _mm256_unpackhi_ps (v[6], v[7]);

        const __m256 u0 = _mm256_shuffle_ps (t0, t2, 0x44), u1 = _mm256_shuffle_ps (t0, t2, 0xee);
        const __m256 u2 = _mm256_shuffle_ps (t1, t3, 0x44), u3 = _mm256_shuffle_ps (t1, t3, 0xee);
        const __m256 u4 = _mm256_shuffle_ps (t4, t6, 0x44), u5 = _mm256_shuffle_ps (t4, t6, 0xee);
        const __m256 u6 = _mm256_shuffle_ps (t5, t7, 0x44), u7 = _mm256_shuffle_ps (t5, t7, 0xee);

        v[0] = _mm256_permute2f128_ps (u0, u4, 0x20);
        v[1] = _mm256_permute2f128_ps (u1, u5, 0x20);
        v[2] = _mm256_permute2f128_ps (u2, u6, 0x20);
        v[3] = _mm256_permute2f128_ps (u3, u7, 0x20);
        v[4] = _mm256_permute2f128_ps (u0, u4, 0x31);
        v[5] = _mm256_permute2f128_ps (u1, u5, 0x31);
        v[6] = _mm256_permute2f128_ps (u2, u6, 0x31);
        v[7] = _mm256_permute2f128_ps (u3, u7, 0x31);
    }

    // The R-point transform across the vectors of (re, im), every lane alike, by radix-2
    // steps that keep natural order (each step reads both halves and interleaves its
    // results). The input stays as it was; returns the work area that holds the result
    // (0: ping, 1: pong).
    size_t transformAcrossVectors (const TransformLayout& layout, float* state, const float* re, const float* im) noexcept
    {
        const size_t r = layout.r;
        const size_t halfStride = r / 2 * lanes;
        const float* twRe = state + layout.stageRe;
        const float* twIm = state + layout.stageIm;
        float* const workRe[] = { state + layout.pingRe, state + layout.pongRe };
        float* const workIm[] = { state + layout.pingIm, state + layout.pongIm };
        const float* srcRe = re;
        const float* srcIm = im;
        size_t next = 0;

        for (size_t stage = 1; stage < r; stage *= 2, next ^= 1)
        {
            float* dstRe = workRe[next];
            float* dstIm = workIm[next];

            for (size_t j = 0; j < r / 2; ++j)
            {
                const size_t k = j & (stage - 1);
                const __m256 wRe = _mm256_set1_ps (twRe[stage - 1 + k]);
                const __m256 wIm = _mm256_set1_ps (twIm[stage - 1 + k]);

                const __m256 aRe = _mm256_loadu_ps (srcRe + j * lanes);
                const __m256 aIm = _mm256_loadu_ps (srcIm + j * lanes);
                __m256 bRe = _mm256_loadu_ps (srcRe + j * lanes + halfStride);
                __m256 bIm = _mm256_loadu_ps (srcIm + j * lanes + halfStride);
                multiplyComplex (bRe, bIm, wRe, wIm);

                const size_t out = ((j - k) * 2 + k) * lanes;
                _mm256_storeu_ps (dstRe + out, _mm256_add_ps (aRe, bRe));
                _mm256_storeu_ps (dstIm + out, _mm256_add_ps (aIm, bIm));
                _mm256_storeu_ps (dstRe + out + stage * lanes, _mm256_sub_ps (aRe, bRe));
                _mm256_storeu_ps (dstIm + out + stage * lanes, _mm256_sub_ps (aIm, bIm));
            }

            srcRe = dstRe;
            srcIm = dstIm;
        }

        return next ^ 1;
    }

    // The M-point forward complex DFT of (re, im) in place, unscaled.
    void complexTransform (const TransformLayout& layout, float* state, float* re, float* im) noexcept
    {
        const size_t r = layout.r;
        __m256 vRe[8], vIm[8];

        // Across the vectors: eight of them in registers, more through the work areas.
        float* acrossRe = state + layout.pingRe;
        float* acrossIm = state + layout.pingIm;

        if (r == 8)
        {
            for (size_t v = 0; v < 8; ++v)
            {
                vRe[v] = _mm256_loadu_ps (re + v * lanes);
                vIm[v] = _mm256_loadu_ps (im + v * lanes);
            }

            dft8 (vRe, vIm);

            for (size_t v = 0; v < 8; ++v)
            {
                _mm256_storeu_ps (acrossRe + v * lanes, vRe[v]);
                _mm256_storeu_ps (acrossIm + v * lanes, vIm[v]);
            }
        }
        else if (transformAcrossVectors (layout, state, re, im) == 1)
        {
            acrossRe = state + layout.pongRe;
            acrossIm = state + layout.pongIm;
        }

        // Twiddles, then eight vectors at a time along the lanes; vector k2 of group g then
        // holds outputs 8g + lane + R k2.
        const float* blockRe = state + layout.blockRe;
        const float* blockIm = state + layout.blockIm;

        for (size_t group = 0; group < r / 8; ++group)
        {
            for (size_t v = 0; v < 8; ++v)
            {
                const size_t at = (group * 8 + v) * lanes;
                vRe[v] = _mm256_loadu_ps (acrossRe + at);
                vIm[v] = _mm256_loadu_ps (acrossIm + at);
                multiplyComplex (vRe[v], vIm[v], _mm256_loadu_ps (blockRe + at), _mm256_loadu_ps (blockIm + at));
            }

            transpose8 (vRe);
            transpose8 (vIm);
            dft8 (vRe, vIm);

            for (size_t k2 = 0; k2 < 8; ++k2)
            {
                _mm256_storeu_ps (re + group * lanes + k2 * r, vRe[k2]);
                _mm256_storeu_ps (im + group * lanes + k2 * r, vIm[k2]);
            }
        }
    }

    inline __m256 reversed (__m256 x) noexcept
    {
        return _mm256_permutevar8x32_ps (x, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0));
    }

    void forwardTransform (size_t bins, float* state, const float* data, float* re, float* im) noexcept
    {
        const TransformLayout layout (bins);
        float* zRe = state + layout.zRe;
        float* zIm = state + layout.zIm;

        // z[j] = x[2j] + i x[2j + 1].
        for (size_t j = 0; j < bins; j += lanes)
        {
            const __m256 d0 = _mm256_loadu_ps (data + 2 * j);
            const __m256 d1 = _mm256_loadu_ps (data + 2 * j + lanes);
            const __m256 even = _mm256_shuffle_ps (d0, d1, 0x88);
            const __m256 odd = _mm256_shuffle_ps (d0, d1, 0xdd);
            _mm256_storeu_ps (zRe + j, _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (even), 0xd8)));
            _mm256_storeu_ps (zIm + j, _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (odd), 0xd8)));
        }

        complexTransform (layout, state, zRe, zIm);

        // Z[M] is Z[0], for the reversed loads of the first vector.
        zRe[bins] = zRe[0];
        zIm[bins] = zIm[0];

        // X[k] = E[k] + W^k O[k], with 2E[k] = Z[k] + conj Z[M - k] and
        // 2O[k] = (Z[k] - conj Z[M - k]) / i; the halves are in the twiddles.
        const __m256 half = _mm256_set1_ps (0.5f);
        const float* wRe = state + layout.splitRe;
        const float* wIm = state + layout.splitIm;

        for (size_t k = 0; k < bins; k += lanes)
        {
            const __m256 aRe = _mm256_loadu_ps (zRe + k);
            const __m256 aIm = _mm256_loadu_ps (zIm + k);
            const __m256 bRe = reversed (_mm256_loadu_ps (zRe + bins - k - 7));
            const __m256 bIm = reversed (_mm256_loadu_ps (zIm + bins - k - 7));

            const __m256 eRe = _mm256_add_ps (aRe, bRe);
            const __m256 eIm = _mm256_sub_ps (aIm, bIm);
            __m256 oRe = _mm256_add_ps (aIm, bIm);
            __m256 oIm = _mm256_sub_ps (bRe, aRe);
            multiplyComplex (oRe, oIm, _mm256_loadu_ps (wRe + k), _mm256_loadu_ps (wIm + k));

            _mm256_storeu_ps (re + k, _mm256_fmadd_ps (half, eRe, oRe));
            _mm256_storeu_ps (im + k, _mm256_fmadd_ps (half, eIm, oIm));
        }

        // Bin 0 packs DC (Re Z[0] + Im Z[0], as the loop left it) and Nyquist.
        im[0] = zRe[0] - zIm[0];
    }

    void inverseTransform (size_t bins, float* state, float* data, const float* re, const float* im) noexcept
    {
        const TransformLayout layout (bins);
        float* zRe = state + layout.zRe;
        float* zIm = state + layout.zIm;
        const float* wRe = state + layout.splitRe;
        const float* wIm = state + layout.splitIm;
        const __m256 half = _mm256_set1_ps (0.5f);

        // Z[k] = E[k] + i O[k], with 2E[k] = X[k] + conj X[M - k] and
        // 2O[k] = (X[k] - conj X[M - k]) / W^k; the halves are in the twiddles.
        for (size_t k = 0; k < bins; k += lanes)
        {
            __m256 aRe = _mm256_loadu_ps (re + k);
            __m256 aIm = _mm256_loadu_ps (im + k);
            __m256 bRe, bIm;

            if (k == 0)
            {
                // Lane 0 holds DC, whose mirror is the Nyquist value; both are real.
                const __m256i mirror = _mm256_setr_epi32 (0, 7, 6, 5, 4, 3, 2, 1);
                bRe = _mm256_blend_ps (_mm256_permutevar8x32_ps (_mm256_loadu_ps (re + bins - 8), mirror), _mm256_set1_ps (im[0]), 1);
                bIm = _mm256_blend_ps (_mm256_permutevar8x32_ps (_mm256_loadu_ps (im + bins - 8), mirror), _mm256_setzero_ps(), 1);
                aIm = _mm256_blend_ps (aIm, _mm256_setzero_ps(), 1);
            }
            else
            {
                bRe = reversed (_mm256_loadu_ps (re + bins - k - 7));
                bIm = reversed (_mm256_loadu_ps (im + bins - k - 7));
            }

            const __m256 eRe = _mm256_add_ps (aRe, bRe);
            const __m256 eIm = _mm256_sub_ps (aIm, bIm);
            __m256 oRe = _mm256_sub_ps (aRe, bRe);
            __m256 oIm = _mm256_add_ps (aIm, bIm);
            multiplyComplex (oRe, oIm, _mm256_loadu_ps (wRe + k), negate (_mm256_loadu_ps (wIm + k)));

            _mm256_storeu_ps (zRe + k, _mm256_fmsub_ps (half, eRe, oIm));
            _mm256_storeu_ps (zIm + k, _mm256_fmadd_ps (half, eIm, oRe));
        }

        // The inverse through the forward transform: with real and imaginary parts swapped
        // on the way in and out, it yields M times the inverse, and the swaps cost nothing.
        complexTransform (layout, state, zIm, zRe);

        const __m256 scale = _mm256_set1_ps (1.0f / static_cast<float> (bins));

        for (size_t j = 0; j < bins; j += lanes)
        {
            const __m256 even = _mm256_mul_ps (_mm256_loadu_ps (zRe + j), scale);
            const __m256 odd = _mm256_mul_ps (_mm256_loadu_ps (zIm + j), scale);
            const __m256 low = _mm256_unpacklo_ps (even, odd);
            const __m256 high = _mm256_unpackhi_ps (even, odd);
            _mm256_storeu_ps (data + 2 * j, _mm256_permute2f128_ps (low, high, 0x20));
            _mm256_storeu_ps (data + 2 * j + lanes, _mm256_permute2f128_ps (low, high, 0x31));
        }
    }
} // namespace

const SpectralKernels avx2Kernels { complexMultiplyAdd, sumBuffers, transformFloats, prepareTransform, forwardTransform, inverseTransform };

} // namespace convolution::detail
