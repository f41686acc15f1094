// SPDX-License-Identifier: GPL-3.0-or-later
// The long check of the engine's correctly rounded exp, sin and cos: each
// family of tests/hard_arguments.h drawn COUNT times (default 10^8 in all
// for each function) on every core, each value against MPFR's correctly
// rounded one; prints the mismatches of each family and exits 1 if any.
//   quarzblume_correct_math_check [COUNT_PER_FUNCTION] [THREADS]
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/correct_math.h"
#include "tests/hard_arguments.h"
#include "tests/rounded_reference.h"

using namespace quarzblume;

namespace {

bool Same(long double a, long double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Mismatches of one family over `count` arguments, split among threads,
// each with a seed of its own.
template <typename Check>
long CountMismatches(const hard_arguments::Family& family, long count, int threads, std::uint64_t seed, Check check)
{
    std::atomic<long> mismatches{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            hard_arguments::Random random(seed + 1000003u * static_cast<std::uint64_t>(t));
            long wrong = 0;
            for (long i = t; i < count; i += threads) wrong += check(family.draw(random)) ? 0 : 1;
            mismatches += wrong;
        });
    }
    for (std::thread& w : workers) w.join();
    return mismatches;
}

}  // namespace

int main(int argc, char** argv)
{
    const long perFunction = argc > 1 ? std::atol(argv[1]) : 100000000L;
    const int threads = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(std::thread::hardware_concurrency());
    long total = 0;
    const long perExpFamily = perFunction / static_cast<long>(std::size(hard_arguments::kExpFamilies));
    for (const hard_arguments::Family& family : hard_arguments::kExpFamilies) {
        const long wrong = CountMismatches(family, perExpFamily, threads, 11, [](long double x) {
            return Same(CorrectExp(x), reference::Exp(x));
        });
        std::printf("exp     %-55s %ld arguments, %ld mismatches\n", std::string(family.name).c_str(), perExpFamily, wrong);
        total += wrong;
    }
    const long perTrigFamily = perFunction / static_cast<long>(std::size(hard_arguments::kTrigFamilies));
    for (const hard_arguments::Family& family : hard_arguments::kTrigFamilies) {
        const long wrong = CountMismatches(family, perTrigFamily, threads, 12, [](long double y) {
            long double sine;
            long double cosine;
            CorrectSinCos(y, sine, cosine);
            return Same(sine, reference::Sin(y)) && Same(cosine, reference::Cos(y));
        });
        std::printf("sin+cos %-55s %ld arguments, %ld mismatches\n", std::string(family.name).c_str(), perTrigFamily, wrong);
        total += wrong;
    }
    std::printf("%ld mismatches in all\n", total);
    return total == 0 ? 0 : 1;
}
