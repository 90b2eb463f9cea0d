#pragma once

#include <cstddef>

// The double-precision routines behind Radix4FFT.
//
// Array layout of realDft (n a power of two, a[0 ... n-1]):
//   forward (isgn = +1) replaces real samples by R[0], R[n/2], R[1], I[1], ..., R[n/2-1], I[n/2-1]
//   with R[k] = sum a[j] cos(2 pi k j / n) and I[k] = sum a[j] sin(2 pi k j / n);
//   backward (isgn = -1) takes that layout and returns n/2 times the inverse transform.
//
// How it works: the n reals are taken as n/2 complex values z[j] = a[2j] + i a[2j+1], transformed by a
// complex FFT of M = n/2 points, and a split step recovers the real transform from it.
//
// The complex FFT runs on natural-order input and leaves its result in bit-reversed order,
// which bitReverse then puts right. Level l (l = 0 ... log2(M) - 1) splits each of its 2^l
// blocks in two halves (lo, hi) -> (lo + c * hi, lo - c * hi), where block g uses the one
// constant c = T[g] = omega^bitrev(g), omega = exp(+2 pi i / M) (its conjugate backwards) and
// bitrev reverses log2(M) - 1 bits. Since T[2g + 1] = T[2g] * omega^(M/4) and T[g] = T[2g]^2,
// the table S[g] = T[2g], g < M/4, is all that is stored. Two levels at a time make one
// radix-4 stage; an odd level count ends with one radix-2 level.
//
// The table arrays, as init builds them:
//   ip[0] = nw = n/4, ip[1] = nc = n/4, ip[2 ...] bit-reversal scratch of (int) sqrt(n) entries;
//   w[0 ... nw-1]: S as (cos, sin) pairs of the angles 2 pi p / M, pairs in bit-reversed order;
//   w[nw ... nw+nc-1]: the split step's half cosines, 0.5 cos(2 pi j / n), j < nc.
namespace realfft::detail
{

void realDft (size_t n, int isgn, double* a, int* ip, const double* w);

// Bit-reversal permutation of the n/2 complex values in a; ip is scratch.
void bitReverse (size_t n, int* ip, double* a);

// Complex FFT of the n/2 values in a, with exp(+...) forwards and exp(-...) backwards, unscaled.
void complexFftForward (size_t n, double* a, int* ip, const double* w);
void complexFftBackward (size_t n, double* a, int* ip, const double* w);

// Levels 0 and 1, whose constants are all 1 and +-i.
void radix4FirstStage (size_t n, double* a, int isgn);

// Levels l and l + 1.
void radix4MiddleStage (size_t n, size_t level, double* a, const double* w, int isgn);

// The last level when the level count is odd: blocks of two values.
void radix2LastStage (size_t n, double* a, const double* w, int isgn);

// The split step between the n/2-point complex and the n-point real transform; c is the cosine table.
void realSplitForward (size_t n, double* a, size_t nc, const double* c);
void realSplitBackward (size_t n, double* a, size_t nc, const double* c);

// Table builders: they store the table lengths in ip[0] and ip[1] and fill w and c.
void makeTwiddleTable (size_t nw, int* ip, double* w);
void makeCosineTable (size_t nc, int* ip, double* c);

} // namespace realfft::detail
