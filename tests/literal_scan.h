// SPDX-License-Identifier: GPL-3.0-or-later
// A deliberately plain scan, kept in the tests as the reference that every
// faster or restructured path must match bit for bit: one pixel after the
// other, running sums interleaved with the pixels exactly as described,
// every formula fully parenthesised, exp, cos and sin each computed apart
// and correctly rounded straight from MPFR (rounded_reference.h), and
// faults detected through the floating-point status flags instead of the
// engine's value tests.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/faults.h"
#include "engine/types.h"
#include "tests/rounded_reference.h"

namespace literal {

using quarzblume::Farbeinstellungen;
using quarzblume::FaultKind;
using quarzblume::Funktionstyp;
using quarzblume::TColor;

// When a fault ends the orbit, captive stays false and count is the step that raised it, so fault
// has to be looked at before the other two.
struct OrbitResult {
    bool captive = false;
    std::int32_t count = 0;
    std::optional<FaultKind> fault;
};

// Reads the sticky status flags without clearing them, so the answer covers everything since the
// caller's last feclearexcept. If several are up, invalid wins over division by zero, and that
// over overflow; underflow and inexact results are no fault.
inline std::optional<FaultKind> RaisedFault()
{
    if (std::fetestexcept(FE_INVALID)) return FaultKind::InvalidOperation;
    if (std::fetestexcept(FE_DIVBYZERO)) return FaultKind::DivisionByZero;
    if (std::fetestexcept(FE_OVERFLOW)) return FaultKind::Overflow;
    return std::nullopt;
}

// Iterates from the start (x, y), subtracting c in each step. With typ 1, c = 4 + 0i and start 0,
// the first step gives x = -4 and m = 16 > 10, so an itermax above 1 ends with count 1, not
// captive.
inline OrbitResult Iterate(std::int32_t itermax, int typ, long double cr, long double ci, long double x, long double y)
{
    // A limit below 1 still runs one step, which then counts as reaching the limit.
    if (itermax < 1) itermax = 1;
    // Compared with the squared modulus m, so 10 lets |z| grow to about 3.16.
    const long double bound = typ == 6 ? 200.0L : 10.0L;
    std::feclearexcept(FE_ALL_EXCEPT);
    OrbitResult out;
    for (;;) {
        ++out.count;
        long double nx = 0;
        long double ny = 0;
        switch (typ) {
        case 1:
            nx = (((x * x) - (y * y)) - cr);
            ny = (((x * y) + (x * y)) - ci);
            break;
        case 2:
            nx = ((((x * x) * x) - (((3.0L * x) * y) * y)) - cr);
            ny = (((((3.0L * x) * x) * y) - ((y * y) * y)) - ci);
            break;
        case 3:
            nx = (((((((x * x) * x) * x) - ((((6.0L * x) * x) * y) * y)) + (((y * y) * y) * y)) - cr));
            ny = ((((((4.0L * x) * x) * x) * y) - ((((4.0L * y) * y) * y) * x)) - ci);
            break;
        case 4:
            nx = (((((((x * x) * x) * x) * x) - (((((10.0L * x) * x) * x) * y) * y)) +
                   (((((5.0L * x) * y) * y) * y) * y)) -
                  cr);
            ny = (((((((5.0L * x) * x) * x) * x) * y) - (((((10.0L * x) * x) * y) * y) * y)) +
                  ((((y * y) * y) * y) * y)) -
                 ci;
            break;
        case 5:
            nx = ((((((((((x * x) * x) * x) * x) * x) - ((((((15.0L * x) * x) * x) * x) * y) * y)) +
                    ((((((15.0L * x) * x) * y) * y) * y) * y)) -
                   (((((y * y) * y) * y) * y) * y)) -
                  cr));
            ny = ((((((((((6.0L * x) * x) * x) * x) * x) * y) - ((((((20.0L * x) * x) * x) * y) * y) * y)) +
                   ((((((6.0L * x) * y) * y) * y) * y) * y)) -
                  ci));
            break;
        case 6:
            nx = ((reference::Exp(x) * reference::Cos(y)) - cr);
            ny = ((reference::Exp(x) * reference::Sin(y)) - ci);
            break;
        default:  // 7: z^7, the tests' own kind
            nx = ((((((((((x * x) * x) * x) * x) * x) * x) - (((((((21.0L * x) * x) * x) * x) * x) * y) * y)) + (((((((35.0L * x) * x) * x) * y) * y) * y) * y)) - (((((((7.0L * x) * y) * y) * y) * y) * y) * y)) - cr);
            ny = (((((((((((7.0L * x) * x) * x) * x) * x) * x) * y) - (((((((35.0L * x) * x) * x) * x) * y) * y) * y)) + (((((((21.0L * x) * x) * y) * y) * y) * y) * y)) - ((((((y * y) * y) * y) * y) * y) * y)) - ci);
            break;
        }
        x = nx;
        y = ny;
        // Computed before the flags are read: squares that overflow while x and y are still finite
        // are a fault, not an escape.
        const long double m = ((x * x) + (y * y));
        if ((out.fault = RaisedFault())) return out;
        // The limit outranks the bound: an orbit that first exceeds the bound on step itermax is
        // still captive.
        if (m > bound || out.count == itermax) {
            out.captive = out.count == itermax;
            return out;
        }
    }
}

// The bands are tried in a fixed order and the first one exceeded decides, whatever the order of
// their percentages.
inline TColor Colour(bool captive, std::int32_t count, std::int32_t limit, const Farbeinstellungen& s)
{
    if (captive) return quarzblume::clBlack;
    auto above = [&](std::int32_t p) {
        // The comparison is strict and keeps fractions: with limit 50 and p = 15 the threshold is
        // 7.5, so 8 lies above and 7 does not. The 64-bit product cannot overflow.
        return static_cast<long double>(count) > static_cast<long double>(std::int64_t{limit} * p) / 100.0L;
    };
    if (above(s.bereich1)) return s.farbeBereich1;
    if (above(s.bereich2)) return s.farbeBereich2;
    if (above(s.bereich3)) return s.farbeBereich3;
    if (above(s.hoehenlinien)) return s.farbeBereich4;
    return (count % 2 != 0) ? s.farbe1 : s.farbe2;
}

struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<TColor> pixels;  // row-major, top row first; kUnset where never set
    std::vector<std::int32_t> counts;  // the same pixels' counts (the limit when captive), 0 where never set
    std::optional<FaultKind> fault;
    static constexpr TColor kUnset = 0xDEADBEEF;
};

// How many of pixels (row-major, top row first, the ones never set as
// kUnset) differ from the image's.
inline std::size_t DifferingPixels(const Image& image, const std::vector<TColor>& pixels)
{
    std::size_t differing = 0;
    // A pixel missing from a shorter vector counts as differing; surplus entries at the end are
    // not counted.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) differing += i >= pixels.size() || pixels[i] != image.pixels[i];
    return differing;
}

// With julia set, (cr, ci) is the constant and each pixel is a start value; otherwise both are
// ignored, the pixel is the constant and the orbit starts at 0.
struct Plane {
    bool julia = false;
    long double cr = 0.0L;
    long double ci = 0.0L;
};

// Works from the bottom row up and returns at the first fault with the pixels finished so far, so
// the rest keep kUnset and count 0. It clears and raises the calling thread's floating-point
// flags.
inline Image Scan(std::int32_t width, std::int32_t height, long double links, long double rechts, long double unten,
                  long double oben, std::int32_t limit, int typ, Plane plane, const Farbeinstellungen& settings)
{
    Image image;
    image.width = width;
    image.height = height;
    // For a size that is not positive the vectors stay empty; a zero width or height then faults
    // in the divisions below.
    if (width > 0 && height > 0) {
        image.pixels.assign(std::size_t(width) * height, Image::kUnset);
        image.counts.assign(std::size_t(width) * height, 0);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    const long double dx = (rechts - links) / static_cast<long double>(width);
    if ((image.fault = RaisedFault())) return image;
    const long double dy = (oben - unten) / static_cast<long double>(height);
    if ((image.fault = RaisedFault())) return image;
    long double y = unten;
    for (std::int32_t py = height - 1; py >= 0; --py) {
        std::feclearexcept(FE_ALL_EXCEPT);
        // Added before the row is drawn, whereas x advances after its pixel: with unten -1, oben 1
        // and height 4 the rows lie at -0.5, 0, 0.5 and 1, while column 0 lies exactly on links.
        // Multiplying dy by a row index instead would round differently.
        y = y + dy;
        if ((image.fault = RaisedFault())) return image;
        long double x = links;
        for (std::int32_t px = 0; px < width; ++px) {
            const OrbitResult o = plane.julia ? Iterate(limit, typ, plane.cr, plane.ci, x, y)
                                          : Iterate(limit, typ, x, y, 0.0L, 0.0L);
            if ((image.fault = o.fault)) return image;
            image.pixels[std::size_t(py) * width + px] = Colour(o.captive, o.count, limit, settings);
            image.counts[std::size_t(py) * width + px] = o.count;
            std::feclearexcept(FE_ALL_EXCEPT);
            x = x + dx;
            // Also checked after a row's last pixel, so an overflow in a sum no pixel uses still
            // ends the scan.
            if ((image.fault = RaisedFault())) return image;
        }
    }
    return image;
}

}  // namespace literal
