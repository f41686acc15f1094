// SPDX-License-Identifier: GPL-3.0-or-later
// The deep road's reference in the tests: every pixel iterated on its own
// in MPFR, its C (or start) computed from the decimal edges as the deep
// road defines it, at 64 bits more than the pixel spacing needs, with the
// kind's step z <- z^n - C and its escape test in MPFR too.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/deep_scan.h"

namespace direct {

class Big {
public:
    explicit Big(mpfr_prec_t bits) { mpfr_init2(v, bits); }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    mpfr_t v;
};

struct Pixel {
    bool captive = false;
    std::int32_t count = 0;
};

// Counts in the order px from the left, py from the top, row by row.
inline std::vector<Pixel> Iterate(const quarzblume::DeepPicture& p, int degree, long double bound)
{
    const mpfr_prec_t bits = quarzblume::DeepPrecisionBits(p);
    Big l(bits), r(bits), u(bits), o(bits), cr(bits), ci(bits), dx(bits), dy(bits);
    mpfr_set_str(l.v, p.links.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(r.v, p.rechts.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(u.v, p.unten.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(o.v, p.oben.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(cr.v, p.cr.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(ci.v, p.ci.c_str(), 10, MPFR_RNDN);
    mpfr_sub(dx.v, r.v, l.v, MPFR_RNDN);
    mpfr_div_si(dx.v, dx.v, p.width, MPFR_RNDN);
    mpfr_sub(dy.v, o.v, u.v, MPFR_RNDN);
    mpfr_div_si(dy.v, dy.v, p.height, MPFR_RNDN);
    Big x(bits), y(bits), px(bits), py(bits), t(bits), t2(bits), qx(bits), qy(bits), m(bits);
    const std::int32_t limit = p.limit < 1 ? 1 : p.limit;
    std::vector<Pixel> out;
    for (std::int32_t row = 0; row < p.height; ++row) {
        for (std::int32_t column = 0; column < p.width; ++column) {
            // The pixel's point.
            mpfr_mul_si(qx.v, dx.v, column, MPFR_RNDN);
            mpfr_add(qx.v, qx.v, l.v, MPFR_RNDN);
            mpfr_mul_si(qy.v, dy.v, p.height - row, MPFR_RNDN);
            mpfr_add(qy.v, qy.v, u.v, MPFR_RNDN);
            mpfr_t& orbitCr = p.julia ? cr.v : qx.v;
            mpfr_t& orbitCi = p.julia ? ci.v : qy.v;
            if (p.julia) {
                mpfr_set(x.v, qx.v, MPFR_RNDN);
                mpfr_set(y.v, qy.v, MPFR_RNDN);
            } else {
                mpfr_set_zero(x.v, 1);
                mpfr_set_zero(y.v, 1);
            }
            Pixel pixel;
            for (std::int32_t count = 1;; ++count) {
                mpfr_set(px.v, x.v, MPFR_RNDN);
                mpfr_set(py.v, y.v, MPFR_RNDN);
                for (int i = 1; i < degree; ++i) {
                    mpfr_mul(t.v, px.v, x.v, MPFR_RNDN);
                    mpfr_mul(t2.v, py.v, y.v, MPFR_RNDN);
                    mpfr_sub(t.v, t.v, t2.v, MPFR_RNDN);
                    mpfr_mul(t2.v, px.v, y.v, MPFR_RNDN);
                    mpfr_mul(py.v, py.v, x.v, MPFR_RNDN);
                    mpfr_add(py.v, py.v, t2.v, MPFR_RNDN);
                    mpfr_set(px.v, t.v, MPFR_RNDN);
                }
                mpfr_sub(x.v, px.v, orbitCr, MPFR_RNDN);
                mpfr_sub(y.v, py.v, orbitCi, MPFR_RNDN);
                mpfr_sqr(m.v, x.v, MPFR_RNDN);
                mpfr_sqr(t.v, y.v, MPFR_RNDN);
                mpfr_add(m.v, m.v, t.v, MPFR_RNDN);
                if (mpfr_cmp_ld(m.v, bound) > 0) {
                    pixel = {count == limit, count};
                    break;
                }
                if (count == limit) {
                    pixel = {true, count};
                    break;
                }
            }
            out.push_back(pixel);
        }
    }
    return out;
}

}  // namespace direct
