// SPDX-License-Identifier: GPL-3.0-or-later
// Arguments for checking exp, sin and cos against their correctly rounded
// values: families drawn at random from a seed, each a row of a table that
// the tests (correct_math_test.cpp) and the long check
// (bench/correct_math_check.cpp) share.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>

namespace hard_arguments {

using Random = std::mt19937_64;

inline long double Uniform(Random& random, long double low, long double high)
{
    return std::uniform_real_distribution<long double>(low, high)(random);
}

inline long double RandomSign(Random& random, long double v) { return (random() & 1) != 0 ? -v : v; }

// An 80-bit real with a random significand and an exponent in [low, high].
inline long double WithExponent(Random& random, int low, int high)
{
    const int e = std::uniform_int_distribution<int>(low, high)(random);
    return std::ldexp(Uniform(random, 1.0L, 2.0L), e);
}

// v moved by up to `steps` places either way.
inline long double Nudged(Random& random, long double v, int steps)
{
    const int n = std::uniform_int_distribution<int>(-steps, steps)(random);
    for (int i = 0; i < n; ++i) v = std::nextafter(v, HUGE_VALL);
    for (int i = 0; i > n; --i) v = std::nextafter(v, -HUGE_VALL);
    return v;
}

// The points the exponential kind's orbits meet: an orbit entering a step
// has x^2 + y^2 <= 200 but for its start, which is any point of a view.
inline long double OrbitValue(Random& random) { return Uniform(random, -14.2L, 14.2L); }

struct Family {
    std::string_view name;
    long double (*draw)(Random&);
};

// ---- arguments of exp ----------------------------------------------------

inline constexpr Family kExpFamilies[] = {
    {"the orbits' values", OrbitValue},
    {"the whole finite range and beyond",
     [](Random& r) { return Uniform(r, -11400.0L, 11400.0L); }},
    {"near multiples of ln 2 / 128 (the first table's steps)",
     [](Random& r) {
         const auto k = std::uniform_int_distribution<int>(-2100000, 2100000)(r);
         return Nudged(r, k * (0.693147180559945309417232121458176568L / 128), 40);
     }},
    {"near multiples of ln 2", [](Random& r) {
         const auto k = std::uniform_int_distribution<int>(-16400, 16400)(r);
         return Nudged(r, k * 0.693147180559945309417232121458176568L, 1000);
     }},
    {"tiny and subnormal magnitudes",
     [](Random& r) { return RandomSign(r, WithExponent(r, -16445, -20)); }},
    {"the edges of overflow and underflow",
     [](Random& r) {
         const long double edges[] = {11356.5234062941439488L, -11355.1374820092178458L, -11399.4985314888605581L};
         return Nudged(r, edges[r() % 3], 3000);
     }},
    // exp((2k + 1) 2^-64) = 1 + (2k + 1) 2^-64 + (2k + 1)^2 2^-129 + ...:
    // just above a halfway point between two neighbours of 1, and so for
    // -(2k + 1) 2^-65 below 1.
    {"just beside halfway points near 1",
     [](Random& r) {
         const auto k = std::uniform_int_distribution<int>(0, 1 << 20)(r);
         return (r() & 1) != 0 ? std::ldexp(2.0L * k + 1, -64) : -std::ldexp(2.0L * k + 1, -65);
     }},
};

// ---- arguments of sin and cos ------------------------------------------

inline constexpr Family kTrigFamilies[] = {
    {"the orbits' values", OrbitValue},
    {"below pi/4", [](Random& r) { return Uniform(r, -0.785398163397448309616L, 0.785398163397448309616L); }},
    {"up to 2^16", [](Random& r) { return Uniform(r, -65536.0L, 65536.0L); }},
    {"huge magnitudes", [](Random& r) { return RandomSign(r, WithExponent(r, 16, 16383)); }},
    {"near multiples of pi/2",
     [](Random& r) {
         const auto k = std::uniform_int_distribution<int>(-40000, 40000)(r);
         return Nudged(r, k * 1.57079632679489661923132169163975144L, 200);
     }},
    {"near multiples of pi/256 (the reduction's steps)",
     [](Random& r) {
         const auto k = std::uniform_int_distribution<int>(-5000000, 5000000)(r);
         return Nudged(r, k * (3.14159265358979323846264338327950288L / 256), 40);
     }},
    {"tiny and subnormal magnitudes",
     [](Random& r) { return RandomSign(r, WithExponent(r, -16445, -8)); }},
    // sin y = y - y^3/6 + ...: where y^3/6 is n + 1/2 places of y, the
    // nearest 80-bit reals have sines a hair from a halfway point; cos y =
    // 1 - y^2/2 + ... is so at y = sqrt(2k + 1) 2^-32.
    {"just beside halfway points of small sines and cosines",
     [](Random& r) {
         if ((r() & 1) != 0) {
             const int e = std::uniform_int_distribution<int>(-31, -21)(r);
             const long double place = std::ldexp(1.0L, e - 63);
             const long double y = std::ldexp(Uniform(r, 1.0L, 2.0L), e);
             const long double places = std::floor(y * y * y / 6 / place);
             return RandomSign(r, Nudged(r, std::cbrt((places + 0.5L) * 6 * place), 2));
         }
         const auto k = std::uniform_int_distribution<int>(0, 1 << 20)(r);
         return Nudged(r, std::ldexp(std::sqrt(2.0L * k + 1), -32), 1);
     }},
};

}  // namespace hard_arguments
