// SPDX-License-Identifier: GPL-3.0-or-later
// The plain values that travel between the kernels, the banding and the scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarzblume {

// A coordinate of the complex plane: a view's edge or width, C's parts, a
// pixel's position. Every road a view travels (recipes, films, the window's
// places, MPI) carries this one type; today the 80-bit format, on the road
// whose every rounding is fixed. (The deep road takes its views as decimal
// texts, deep_scan.h.)
using Coordinate = long double;

// Why something asked for is refused, as the message for the user says it
// (one English sentence, no full stop); nothing when it is taken. Every
// reader of options, recipes and path files, and the deep road, answers
// with one.
using Refusal = std::optional<std::string>;

// A view rectangle of the complex plane. No order between the edges is
// enforced: a view with rechts < links renders mirrored.
struct Ausschnitt {
    Coordinate links = 0.0L;   // least real part
    Coordinate rechts = 0.0L;  // greatest real part
    Coordinate unten = 0.0L;   // least imaginary part
    Coordinate oben = 0.0L;    // greatest imaginary part
};

// The function kind travels as an integer code; the kinds and their codes
// are in kinds.h.
enum Funktionstyp : std::int32_t {};

// 0x00BBGGRR with red in the lowest byte, or a system-colour code
// 0xFF0000nn that the drawing surface resolves when it sets a pixel.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clMaroon = 0x00000080;
inline constexpr TColor clGreen = 0x00008000;
inline constexpr TColor clOlive = 0x00008080;
inline constexpr TColor clNavy = 0x00800000;
inline constexpr TColor clPurple = 0x00800080;
inline constexpr TColor clTeal = 0x00808000;
inline constexpr TColor clGray = 0x00808080;
inline constexpr TColor clSilver = 0x00C0C0C0;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clLime = 0x0000FF00;
inline constexpr TColor clYellow = 0x0000FFFF;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clFuchsia = 0x00FF00FF;
inline constexpr TColor clAqua = 0x00FFFF00;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clMoneyGreen = 0x00C0DCC0;
inline constexpr TColor clSkyBlue = 0x00F0CAA6;
inline constexpr TColor clCream = 0x00F0FBFF;
inline constexpr TColor clMedGray = 0x00A4A0A0;

// The colour settings shared by both images: four thresholds in percent of
// the iteration limit, and six colours. Defaults are the start-up values.
struct Farbeinstellungen {
    std::int32_t hoehenlinien = 5;
    std::int32_t bereich1 = 20;
    std::int32_t bereich2 = 15;
    std::int32_t bereich3 = 10;
    TColor farbeBereich1 = clYellow;
    TColor farbeBereich2 = clRed;
    TColor farbeBereich3 = clGreen;
    TColor farbeBereich4 = clCream;
    TColor farbe1 = clMedGray;  // contour lines, odd counts
    TColor farbe2 = clGray;     // contour lines, even counts
};

// The four thresholds and the six colours of Farbeinstellungen, each in
// the one order every list of them keeps (the renderer's --bands and
// --colours among them).
inline constexpr std::int32_t Farbeinstellungen::*kThresholdFields[4] = {
    &Farbeinstellungen::hoehenlinien, &Farbeinstellungen::bereich1, &Farbeinstellungen::bereich2,
    &Farbeinstellungen::bereich3};
inline constexpr TColor Farbeinstellungen::*kColourFields[6] = {
    &Farbeinstellungen::farbeBereich1, &Farbeinstellungen::farbeBereich2, &Farbeinstellungen::farbeBereich3,
    &Farbeinstellungen::farbeBereich4, &Farbeinstellungen::farbe1, &Farbeinstellungen::farbe2};

}  // namespace quarzblume
