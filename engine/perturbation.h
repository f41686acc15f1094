// SPDX-License-Identifier: GPL-3.0-or-later
// The difference of two orbits of z^n - C that differ by d, one step on: for
// the deep road, which follows a pixel's orbit as its difference from one
// reference orbit Z of high precision, in 80-bit numbers that need no more
// digits than the difference's own.
//   (Z + d)^n - Z^n = d * sum_{j=1..n} binom(n, j) Z^(n-j) d^(j-1)
// The sum by Horner's rule in d; its value is exact mathematics, so the only
// errors are the roundings of numbers of the size of d, never the
// cancellation of Z's digits that the plain step would suffer.
#pragma once

namespace quarzblume {

template <int N>
inline void PowerDifference(long double zx, long double zy, long double& dx, long double& dy)
{
    static_assert(N >= 2);
    // Z^(N-1), ..., Z^0 and binom(N, j), from the highest power of d down.
    long double px[N];
    long double py[N];
    px[0] = 1.0L;
    py[0] = 0.0L;
    for (int j = 1; j < N; ++j) {
        px[j] = px[j - 1] * zx - py[j - 1] * zy;
        py[j] = px[j - 1] * zy + py[j - 1] * zx;
    }
    // s = binom(N, N) + ..., the coefficient of d^(j-1) being binom(N, j) Z^(N-j).
    long double sx = 1.0L;
    long double sy = 0.0L;
    long double binomial = 1.0L;  // binom(N, j) as j falls from N
    for (int j = N - 1; j >= 1; --j) {
        binomial = binomial * (j + 1) / (N - j);
        const long double ax = binomial * px[N - j];
        const long double ay = binomial * py[N - j];
        const long double tx = sx * dx - sy * dy + ax;
        sy = sx * dy + sy * dx + ay;
        sx = tx;
    }
    const long double nx = sx * dx - sy * dy;
    dy = sx * dy + sy * dx;
    dx = nx;
}

}  // namespace quarzblume
