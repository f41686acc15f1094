// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers of as many bits as a depth needs (MPFR), and decimal texts in
// and out of them: what every computation on deep views shares.
#pragma once

#include <mpfr.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>

namespace quarzblume {

// One MPFR number, freed with its scope.
class BigReal {
public:
    explicit BigReal(mpfr_prec_t bits) { mpfr_init2(value_, bits); }
    // A decimal text, read to the nearest number of that many bits.
    BigReal(mpfr_prec_t bits, const std::string& text) : BigReal(bits)
    {
        mpfr_strtofr(value_, text.c_str(), nullptr, 10, MPFR_RNDN);
    }
    ~BigReal() { mpfr_clear(value_); }
    BigReal(const BigReal&) = delete;
    BigReal& operator=(const BigReal&) = delete;

    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }

private:
    mpfr_t value_;
};

// MPFR keeps the constants its functions need (pi, log 2, ...) in a cache
// of each thread's own, which lives until the thread asks for it to go:
// a computation that may fill it, on a thread that may end (a worker, a
// render's thread), frees it when it is done, so that no thread leaves its
// cache behind.
class ThreadCacheFreed {
public:
    ThreadCacheFreed() = default;
    ~ThreadCacheFreed() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
    ThreadCacheFreed(const ThreadCacheFreed&) = delete;
    ThreadCacheFreed& operator=(const ThreadCacheFreed&) = delete;
};

// Decimal numbers alone, as a person or a recipe writes them: a sign,
// digits with at most one point, an exponent of at most six digits. (MPFR
// would also read hexadecimal, infinities and NaNs.) Scanned by hand: a
// regular expression's matcher recurses once a character, which a long
// hostile text would turn into a stack overflow.
inline bool IsDecimalText(const std::string& text)
{
    if (text.size() > (std::size_t{1} << 20)) return false;
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponent = digits();
        if (exponent == 0 || exponent > 6) return false;
    }
    return i == text.size();
}

// The bits a computation on texts needs: every digit they hold (a decimal
// digit is less than four bits), and more for what is computed from them.
inline mpfr_prec_t BitsForTexts(std::initializer_list<const std::string*> texts)
{
    std::size_t longest = 0;
    for (const std::string* text : texts) longest = std::max(longest, text->size());
    return static_cast<mpfr_prec_t>(4 * longest + 128);
}

// value as a decimal text of `digits` significant digits ("-0.123e-45"),
// which reads back as a decimal number everywhere a view is read.
inline std::string ScientificText(mpfr_srcptr value, std::size_t digits)
{
    if (mpfr_zero_p(value)) return "0";
    mpfr_exp_t exponent = 0;
    const std::unique_ptr<char, void (*)(char*)> mantissa(mpfr_get_str(nullptr, &exponent, 10, digits, value, MPFR_RNDN),
                                                          mpfr_free_str);
    std::string text(mantissa.get());
    const bool negative = text.front() == '-';
    if (negative) text.erase(0, 1);
    return (negative ? "-0." : "0.") + text + "e" + std::to_string(exponent);
}

}  // namespace quarzblume
