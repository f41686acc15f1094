// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/layout.h"

namespace quarzblume {

namespace {

using K = ControlKind;
using G = GlyphKind;

constexpr FontSpec kBold13{13, true, false};
constexpr FontSpec kBanner{16, true, true};
constexpr FontSpec kWindow11{11, false, false};
constexpr FontSpec kRegular13{13, false, false};
constexpr FontSpec kBlackBold11{11, true, true};
constexpr FontSpec kRegular16{16, false, false};
constexpr FontSpec kBlackBold13{13, true, true};
constexpr FontSpec kBold19{19, true, false};
constexpr FontSpec kBlack13{13, false, true};
constexpr FontSpec kSmall8{8, false, false};

constexpr ControlSpec kLayout[] = {
    // name                  kind            parent       tab  left top  w    h    caption
    {"Start",                K::PushButton,  nullptr,      0,  16, 224,  73,  25, "Start", kBold13, G::bkOK},
    {"Beenden",              K::PushButton,  nullptr,      1, 200, 224,  81,  25, "Beenden", {}, G::bkCancel},
    {"Panel1",               K::Panel,       nullptr,      2,   8,   8, 177,  33, "Tiefenkreis  ", kBanner},
    {"AnfangswerteBitBtn",   K::PushButton,  nullptr,      3, 128, 224,  65,  25, "Zurück", {}, G::bkIgnore},
    {"Panel2",               K::Panel,       nullptr,      4, 168, 632, 113,  25, "Quarzblume-Projekt"},
    {"GroupBox2",            K::GroupBox,    nullptr,      5,   8,  40, 273, 177, "Grundeinstellungen", kWindow11},
    {"GroupBox1",            K::GroupBox,    nullptr,      6,   8, 352, 273, 281, "Farbeinstellungen für  beide Bilder"},
    {"InfoBitBtn",           K::PushButton,  nullptr,      7, 184,  16,  73,  25, "&Info1", {}, G::bkHelp},
    {"Info2BitBtn",          K::PushButton,  nullptr,      8,   0, 632,  65,  25, "I&nfo2", {}, G::bkHelp},
    {"JuliaStart",           K::PushButton,  nullptr,      9, 720, 104,  73,  25, "&JuliaStart", {}, G::bkAll},
    {"GroupBox4",            K::GroupBox,    nullptr,     10, 472,   8, 241, 121, "Einstellung Juliamenge", kRegular13},
    {"Bild",                 K::Image,       nullptr,     -1, 288,   8, 160, 120, ""},
    {"Bild2",                K::Image,       nullptr,     -1, 288, 128, 700, 525, ""},
    {"Label9",               K::WrappedLabel, nullptr,    -1,   8, 256, 264,  65,
     "ZOOMFUNKTION für die Mandelbrotmenge (das kleine Bild): Linke Maustaste für den linken oberer Eckpunkt. "
     "Rechte Maustaste für den unteren rechten Eckpunkts des Fensters benutzen. Der MITTELPUNKT wird dann als "
     "(cr/ci)-Wert bei der Juliamenge benutzt. ", kSmall8},

    // Grundeinstellungen: the small image's view and limit
    {"linksEdit",            K::Edit,        "GroupBox2",  0, 192,  32,  73,  21, "-1,5"},
    {"rechtsEdit",           K::Edit,        "GroupBox2",  1, 192,  56,  73,  21, "2,5"},
    {"untenEdit",            K::Edit,        "GroupBox2",  2, 192,  80,  73,  21, "-1,5"},
    {"obenEdit",             K::Edit,        "GroupBox2",  3, 192, 104,  73,  21, "1,5"},
    {"itermaxEdit",          K::Edit,        "GroupBox2",  4, 208, 137,  57,  32, "100", kBold19},
    {"GroupBox3",            K::GroupBox,    "GroupBox2",  5,   0,  16, 113, 161, "Funktionstyp", kBlackBold11},
    {"Label19",              K::Label,       "GroupBox2", -1, 120,  16, 104,  13, "Grenzen eingeben", kBlackBold11},
    {"Label10",              K::Label,       "GroupBox2", -1, 140,  32,  35,  20, "links ", kRegular16, {}, 0, "linksEdit"},
    {"Label15",              K::Label,       "GroupBox2", -1, 140,  56,  44,  20, "rechts", kRegular16, {}, 0, "rechtsEdit"},
    {"Label16",              K::Label,       "GroupBox2", -1, 140,  80,  41,  20, "unten", kRegular16, {}, 0, "untenEdit"},
    {"Label17",              K::Label,       "GroupBox2", -1, 140, 104,  40,  20, "oben ", kRegular16, {}, 0, "obenEdit"},
    {"Label18",              K::WrappedLabel, "GroupBox2", -1, 128, 136, 78,  32, "Iterationen (itermax)", kBlackBold13, {}, 0, "itermaxEdit"},

    // Funktionstyp: six independent check boxes
    {"Grad2Box",             K::CheckBox,    "GroupBox3",  0,   8,  16,  97,  17, "2.Grades", kBlack13, {}, 1},
    {"Grad3Box",             K::CheckBox,    "GroupBox3",  1,   8,  40,  97,  17, "3.Grades", kBlack13},
    {"Grad4Box",             K::CheckBox,    "GroupBox3",  2,   8,  64,  97,  17, "4.Grades", kBlack13},
    {"Grad5Box",             K::CheckBox,    "GroupBox3",  3,   8,  88,  97,  17, "5.Gades", kBlack13},
    {"Grad6Box",             K::CheckBox,    "GroupBox3",  4,   8, 112,  97,  17, "6.Gades", kBlack13},
    {"ExpoBox",              K::CheckBox,    "GroupBox3",  5,   8, 136,  97,  17, "Exponential", kBlack13},

    // Farbeinstellungen: bands, contour lines and their colours
    {"Farbe1ColorBox",       K::ColourBox,   "GroupBox1",  0, 176, 227,  89,  22, "clGray"},
    {"Farbe2ColorBox",       K::ColourBox,   "GroupBox1",  1, 176, 251,  89,  22, "clSilver"},
    {"HoehenlinienEdit",     K::Edit,        "GroupBox1",  2, 216, 204,  33,  21, "5"},
    {"UpDown1",              K::UpDown,      "GroupBox1",  3, 249, 204,  16,  21, "", {}, {}, 5, "HoehenlinienEdit"},
    {"ColorBox1",            K::ColourBox,   "GroupBox1",  4, 176,  43,  89,  22, "clYellow"},
    {"ColorBox2",            K::ColourBox,   "GroupBox1",  5, 176,  99,  89,  22, "clRed"},
    {"ColorBox3",            K::ColourBox,   "GroupBox1",  6, 176, 155,  89,  22, "clGreen"},
    {"Bereich1Edit",         K::Edit,        "GroupBox1",  7, 216,  20,  33,  21, "20"},
    {"Bereich2Edit",         K::Edit,        "GroupBox1",  8, 216,  76,  33,  21, "15"},
    {"Bereich3Edit",         K::Edit,        "GroupBox1",  9, 216, 132,  33,  21, "10"},
    {"Bereich1UpDown",       K::UpDown,      "GroupBox1", 10, 249,  20,  16,  21, "", {}, {}, 20, "Bereich1Edit"},
    {"Bereich2UpDown",       K::UpDown,      "GroupBox1", 11, 249,  76,  16,  21, "", {}, {}, 15, "Bereich2Edit"},
    {"Bereich3UpDown",       K::UpDown,      "GroupBox1", 12, 249, 132,  16,  21, "", {}, {}, 10, "Bereich3Edit"},
    {"Label1",               K::WrappedLabel, "GroupBox1", -1,  8,  17, 161,  48,
     "ÜBERGANGSBEREICH 1: ab (in %-itermax)              und Farbe", kRegular13, {}, 0, "ColorBox1"},
    {"Label2",               K::WrappedLabel, "GroupBox1", -1,  8,  73, 161,  48,
     "ÜBERGANGSBEREICH 2: ab (in %-itermax)               und Farbe", kRegular13, {}, 0, "ColorBox2"},
    {"Label3",               K::WrappedLabel, "GroupBox1", -1,  8, 129, 161,  48,
     "ÜBERGANGSBEREICH 3: ab (in %-itermax)               und Farbe", kRegular13, {}, 0, "ColorBox3"},
    {"Label4",               K::WrappedLabel, "GroupBox1", -1,  8, 201, 112,  32,
     "HÖHENLINIEN         bis (in %-itermax)", kRegular13, {}, 0, "HoehenlinienEdit"},
    {"Label5",               K::WrappedLabel, "GroupBox1", -1, 128, 233, 43,  16, "Farbe1", kRegular13, {}, 0, "Farbe1ColorBox"},
    {"Label6",               K::WrappedLabel, "GroupBox1", -1, 128, 257, 43,  16, "Farbe2", kRegular13, {}, 0, "Farbe2ColorBox"},

    // Einstellung Juliamenge: the large image's view, limit and C
    {"j_linksEdit",          K::Edit,        "GroupBox4",  0, 192,  16,  41,  24, "-2"},
    {"j_rechtsEdit",         K::Edit,        "GroupBox4",  1, 192,  40,  41,  24, "2"},
    {"j_untenEdit",          K::Edit,        "GroupBox4",  2, 192,  64,  41,  24, "-1,5"},
    {"j_obenEdit",           K::Edit,        "GroupBox4",  3, 192,  88,  41,  24, "1,5"},
    {"j_itermaxEdit",        K::Edit,        "GroupBox4",  4,  88,  88,  41,  24, "40"},
    {"Panel3",               K::Panel,       "GroupBox4",  5,  32,  24,  57,  21, "Realteil", {}, {}, 0, "Cr_Edit"},
    {"Cr_Edit",              K::Edit,        "GroupBox4",  6,  88,  24,  57,  24, "-0,149"},
    {"Panel4",               K::Panel,       "GroupBox4",  7,   8,  56,  81,  25, "Imaginärteil", {}, {}, 0, "Ci_Edit"},
    {"Ci_Edit",              K::Edit,        "GroupBox4",  8,  88,  56,  57,  24, "0,6567"},
    {"Panel5",               K::Panel,       "GroupBox4",  9,  32,  88,  57,  25, "itermax", {}, {}, 0, "j_itermaxEdit"},
    {"Label7",               K::Label,       "GroupBox4", -1, 152,  16,  27,  16, "links", {}, {}, 0, "j_linksEdit"},
    {"Label8",               K::Label,       "GroupBox4", -1, 152,  40,  36,  16, "rechts", {}, {}, 0, "j_rechtsEdit"},
    {"Label11",              K::Label,       "GroupBox4", -1, 152,  64,  32,  16, "unten", {}, {}, 0, "j_untenEdit"},
    {"Label12",              K::Label,       "GroupBox4", -1, 152,  88,  31,  16, "oben", {}, {}, 0, "j_obenEdit"},
};

}  // namespace

std::span<const ControlSpec> WindowLayout()
{
    return kLayout;
}

}  // namespace quarzblume
