// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/layout.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <type_traits>

#include "engine/start_up.h"
#include "ui/colour_box.h"
#include "ui/image_view.h"
#include "ui/main_window.h"
#include "ui/up_down.h"

namespace quarzblume {

namespace {

using K = ControlKind;
using G = GlyphKind;
using C = ControlSpec;
using W = TGrafik_Test;

// Describes the window's controls as one table, which WindowLayout() hands out as a read-only
// view. A row gives name, kind, parent, tab place, rectangle and caption, then where needed a
// font, a glyph, a number and the name of a partner control; the constants before the table feed
// these columns. Rows for controls the user works with also add texts through speaks() and name
// their window member through into(). The two TakeInto() templates put a finished control into
// such a member and assert that its type fits. Nothing here creates or places a widget.
constexpr FontSpec kBold13{13, true, false};
// Only the heading Panel1 uses this one. Across these constants the second value is true where a
// name says Bold and the third where it says Black; here both are set.
constexpr FontSpec kBanner{16, true, true};
// Used by the frame GroupBox2 alone. The frames GroupBox1 and GroupBox4 do not share it: the first
// names no font and the second takes kRegular13, so a change here leaves their titles as they are.
constexpr FontSpec kWindow11{11, false, false};
// Shared by the title of GroupBox4 and the six labels Label1 to Label6 in GroupBox1. Several of
// those are wrapped labels in fixed rectangles, such as 161 × 48 for Label1, so a larger size has
// to be checked against the room they have.
constexpr FontSpec kRegular13{13, false, false};
// Shared by the title of GroupBox3 and by Label19, the heading over the four limits, which has 104
// × 13 to fit in.
constexpr FontSpec kBlackBold11{11, true, true};
// For the four labels links, rechts, unten and oben in GroupBox2. Their rows stand 24 apart and
// are 20 high, which leaves 4 between one label and the next.
constexpr FontSpec kRegular16{16, false, false};
// Only Label18 uses it, a wrapped label of 78 × 32 whose right edge, 128 + 78 = 206, stops 2 short
// of itermaxEdit at 208.
constexpr FontSpec kBlackBold13{13, true, true};
// The largest font of the table, for itermaxEdit alone; that field is 32 high where the other
// fields of GroupBox2 are 21.
constexpr FontSpec kBold19{19, true, false};
// For the six Funktionstyp check boxes, which share one size of 97 × 17 and stand 24 apart, from
// top 16 to top 136.
constexpr FontSpec kBlack13{13, false, true};
// The smallest font, for Label9 alone: its long zoom instructions have to wrap inside 264 × 65,
// between the buttons that end at 224 + 25 = 249 and GroupBox1 at top 352.
constexpr FontSpec kSmall8{8, false, false};

// The start-up values have their one home in the engine: the images' sizes
// and the spin buttons' positions are read from there, and the window
// writes the start-up views, limits and thresholds into their fields (the
// rows leave those fields empty).
constexpr int kSmallWidth = kParameterPlaneStartUp.width;
// The table puts the small image at top 8 and the large one at top 128, both at left 288, so 120
// is the greatest height that keeps them apart. In width, 184 is the room up to GroupBox4 at left
// 472. A change of the engine's start-up size has to be checked against both, since the rows hold
// these positions as plain numbers.
constexpr int kSmallHeight = kParameterPlaneStartUp.height;
// The large image's size comes from the dynamic plane's start-up, independently of the small
// image's. With its left edge at 288, its right edge lies at 288 + kLargeWidth.
constexpr int kLargeWidth = kDynamicPlaneStartUp.width;
// The bottom edge of the large image is 128 + kLargeHeight, as its row starts at top 128. The
// controls on the left reach down to 632 + 25 = 657, so the larger of the two decides how much
// height the contents need.
constexpr int kLargeHeight = kDynamicPlaneStartUp.height;
// The empty braces take the defaults of Farbeinstellungen. Four of its fields, hoehenlinien and
// bereich1 to bereich3, become the start positions of the four UpDown rows, so a changed default
// reaches the arrows without an edit to the table. The colours of the colour boxes are not taken
// from here: their rows name them as text, such as "clGray".
constexpr Farbeinstellungen kStartColours{};

}  // namespace

// Stores a control in the window's member (of its exact type).
template <auto member>
void TakeInto(TGrafik_Test& window, QWidget* control)
{
    using Pointer = std::remove_reference_t<decltype(window.*member)>;
    // qobject_cast checks the control's real class at run time and gives null when it is not the
    // member's type, where a static_cast would store a wrong pointer. The reference is stripped
    // from Pointer first because window.*member is an lvalue, and a cast to a reference type would
    // not compile.
    window.*member = qobject_cast<Pointer>(control);
    // Stops a debug build at the row whose kind and member disagree, and also when control is
    // null. In builds without assertions the member simply stays null.
    Q_ASSERT(window.*member);
}

// The same for one element of an array member, such as funktionBoxes_, whose six elements the
// check box rows name as 0 to 5. The index is a template argument, so it is fixed at compile time;
// it must lie inside the array, since nothing here checks it.
template <auto member, int index>
void TakeInto(TGrafik_Test& window, QWidget* control)
{
    using Pointer = std::remove_reference_t<decltype((window.*member)[index])>;
    (window.*member)[index] = qobject_cast<Pointer>(control);
    // Checks the element just written, not the whole array, so an element that no row names goes
    // unnoticed here.
    Q_ASSERT((window.*member)[index]);
}

// The span does not own the rows; it stays valid after the return because the table is static.
// Rows name window members as &W::..., so each of those members must be accessible from this
// function, and renaming one breaks the build here. Names in quotes, such as a parent's, get no
// such check.
std::span<const ControlSpec> WindowLayout()
{
    // Built once, on the first call. Positions count from the parent's corner: Grad2Box at 8, 16
    // in GroupBox3 at 0, 16 in GroupBox2 at 8, 40 lands at 16, 72 in the window. Tab places start
    // at 0 again in each parent without gaps, and -1 marks images and labels. Parents stand before
    // the rows that name them, but a partner in the last column can come later, as Cr_Edit does
    // after Panel3, so partners cannot all be resolved in one pass. C is written out where calls
    // are chained, which a bare brace list does not allow.
    static const ControlSpec kLayout[] = {
        // name                  kind            parent       tab  left top  w    h    caption
        C{"Start",               K::PushButton,  nullptr,      0,  16, 224,  73,  25, "Start", kBold13, G::bkOK}
            .speaks("Start",
                    "Zeichnet das kleine Bild (Mandelbrotmenge) mit den Grundeinstellungen.")
            .into<&W::Start>(),
        C{"Beenden",             K::PushButton,  nullptr,      1, 200, 224,  81,  25, "Beenden", {}, G::bkCancel}
            .speaks("Beenden",
                    "Beendet das Programm.")
            .into<&W::Beenden>(),
        {"Panel1",               K::Panel,       nullptr,      2,   8,   8, 177,  33, "Tiefenkreis  ", kBanner},
        C{"AnfangswerteBitBtn",  K::PushButton,  nullptr,      3, 128, 224,  65,  25, "Zurück", {}, G::bkIgnore}
            .speaks("Zurück",
                    "Stellt die Anfangswerte wieder her und zeichnet beide Bilder neu.")
            .into<&W::AnfangswerteBitBtn>(),
        {"Panel2",               K::Panel,       nullptr,      4, 168, 632, 113,  25, "Quarzblume-Projekt"},
        {"GroupBox2",            K::GroupBox,    nullptr,      5,   8,  40, 273, 177, "Grundeinstellungen", kWindow11},
        {"GroupBox1",            K::GroupBox,    nullptr,      6,   8, 352, 273, 281, "Farbeinstellungen für  beide Bilder"},
        C{"InfoBitBtn",          K::PushButton,  nullptr,      7, 184,  16,  73,  25, "&Info1", {}, G::bkHelp}
            .speaks("Info1",
                    "Zeigt eine Erklärung der Juliamengen.")
            .into<&W::InfoBitBtn>(),
        C{"Info2BitBtn",         K::PushButton,  nullptr,      8,   0, 632,  65,  25, "I&nfo2", {}, G::bkHelp}
            .speaks("Info2",
                    "Zeigt eine Erklärung der Farbeinstellungen.")
            .into<&W::Info2BitBtn>(),
        C{"JuliaStart",          K::PushButton,  nullptr,      9, 720, 104,  73,  25, "&JuliaStart", {}, G::bkAll}
            .speaks("JuliaStart",
                    "Zeichnet das große Bild (Juliamenge) mit der Einstellung Juliamenge; C ist der Mittelpunkt des kleinen "
                    "Bildes.")
            .into<&W::JuliaStart>(),
        {"GroupBox4",            K::GroupBox,    nullptr,     10, 472,   8, 241, 121, "Einstellung Juliamenge", kRegular13},
        C{"Bild",                K::Image,       nullptr,     -1, 288,   8, kSmallWidth, kSmallHeight, ""}
            .speaks("Mandelbrotmenge (kleines Bild)",
                    "Zeigt die Parameterebene der Iteration z ← f(z) − C. Zoom: die linke Maustaste wählt den linken oberen "
                    "Eckpunkt, die rechte Maustaste den unteren rechten Eckpunkt eines neuen Ausschnitts; Start zeichnet ihn.")
            .into<&W::Bild>(),
        C{"Bild2",               K::Image,       nullptr,     -1, 288, 128, kLargeWidth, kLargeHeight, ""}
            .speaks("Juliamenge (großes Bild)",
                    "Zeigt die Juliamenge der Iteration z ← f(z) − C für das C aus Realteil und Imaginärteil.")
            .into<&W::Bild2>(),
        {"Label9",               K::WrappedLabel, nullptr,    -1,   8, 256, 264,  65,
                    "ZOOMFUNKTION für die Mandelbrotmenge (das kleine Bild): Linke Maustaste für den linken oberer Eckpunkt. "
                    "Rechte Maustaste für den unteren rechten Eckpunkts des Fensters benutzen. Der MITTELPUNKT wird dann als "
                    "(cr/ci)-Wert bei der Juliamenge benutzt. ", kSmall8},

        // Grundeinstellungen: the small image's view and limit (its start-up
        // values written by the window)
        C{"linksEdit",           K::Edit,        "GroupBox2",  0, 192,  32,  73,  21, ""}
            .speaks("links, Grundeinstellungen",
                    "Kleinster Realteil des kleinen Bildes.")
            .into<&W::linksEdit>(),
        C{"rechtsEdit",          K::Edit,        "GroupBox2",  1, 192,  56,  73,  21, ""}
            .speaks("rechts, Grundeinstellungen",
                    "Größter Realteil des kleinen Bildes.")
            .into<&W::rechtsEdit>(),
        C{"untenEdit",           K::Edit,        "GroupBox2",  2, 192,  80,  73,  21, ""}
            .speaks("unten, Grundeinstellungen",
                    "Kleinster Imaginärteil des kleinen Bildes.")
            .into<&W::untenEdit>(),
        C{"obenEdit",            K::Edit,        "GroupBox2",  3, 192, 104,  73,  21, ""}
            .speaks("oben, Grundeinstellungen",
                    "Größter Imaginärteil des kleinen Bildes.")
            .into<&W::obenEdit>(),
        C{"itermaxEdit",         K::Edit,        "GroupBox2",  4, 208, 137,  57,  32, "", kBold19}
            .speaks("Iterationen (itermax), Grundeinstellungen",
                    "Höchstzahl der Iterationsschritte für das kleine Bild.")
            .into<&W::itermaxEdit>(),
        {"GroupBox3",            K::GroupBox,    "GroupBox2",  5,   0,  16, 113, 161, "Funktionstyp", kBlackBold11},
        {"Label19",              K::Label,       "GroupBox2", -1, 120,  16, 104,  13, "Grenzen eingeben", kBlackBold11},
        {"Label10",              K::Label,       "GroupBox2", -1, 140,  32,  35,  20, "links ", kRegular16, {}, 0, "linksEdit"},
        {"Label15",              K::Label,       "GroupBox2", -1, 140,  56,  44,  20, "rechts", kRegular16, {}, 0, "rechtsEdit"},
        {"Label16",              K::Label,       "GroupBox2", -1, 140,  80,  41,  20, "unten", kRegular16, {}, 0, "untenEdit"},
        {"Label17",              K::Label,       "GroupBox2", -1, 140, 104,  40,  20, "oben ", kRegular16, {}, 0, "obenEdit"},
        {"Label18",              K::WrappedLabel, "GroupBox2", -1, 128, 136, 78,  32, "Iterationen (itermax)", kBlackBold13, {}, 0, "itermaxEdit"},

        // Funktionstyp: six independent check boxes
        C{"Grad2Box",            K::CheckBox,    "GroupBox3",  0,   8,  16,  97,  17, "2.Grades", kBlack13, {}, 1}
            .speaks("2.Grades",
                    "Funktionstyp f(z) = z².")
            .into<&W::funktionBoxes_, 0>(),
        C{"Grad3Box",            K::CheckBox,    "GroupBox3",  1,   8,  40,  97,  17, "3.Grades", kBlack13}
            .speaks("3.Grades",
                    "Funktionstyp f(z) = z³.")
            .into<&W::funktionBoxes_, 1>(),
        C{"Grad4Box",            K::CheckBox,    "GroupBox3",  2,   8,  64,  97,  17, "4.Grades", kBlack13}
            .speaks("4.Grades",
                    "Funktionstyp f(z) = z⁴.")
            .into<&W::funktionBoxes_, 2>(),
        C{"Grad5Box",            K::CheckBox,    "GroupBox3",  3,   8,  88,  97,  17, "5.Gades", kBlack13}
            .speaks("5.Gades",
                    "Funktionstyp f(z) = z⁵.")
            .into<&W::funktionBoxes_, 3>(),
        C{"Grad6Box",            K::CheckBox,    "GroupBox3",  4,   8, 112,  97,  17, "6.Gades", kBlack13}
            .speaks("6.Gades",
                    "Funktionstyp f(z) = z⁶.")
            .into<&W::funktionBoxes_, 4>(),
        C{"ExpoBox",             K::CheckBox,    "GroupBox3",  5,   8, 136,  97,  17, "Exponential", kBlack13}
            .speaks("Exponential",
                    "Funktionstyp f(z) = exp(z).")
            .into<&W::funktionBoxes_, 5>(),

        // Farbeinstellungen: bands, contour lines and their colours (the
        // start-up thresholds written by the window)
        C{"Farbe1ColorBox",      K::ColourBox,   "GroupBox1",  0, 176, 227,  89,  22, "clGray"}
            .speaks("Farbe1, Höhenlinien",
                    "Farbe der Höhenlinien mit ungerader Schrittzahl.")
            .into<&W::Farbe1ColorBox>(),
        C{"Farbe2ColorBox",      K::ColourBox,   "GroupBox1",  1, 176, 251,  89,  22, "clSilver"}
            .speaks("Farbe2, Höhenlinien",
                    "Farbe der Höhenlinien mit gerader Schrittzahl.")
            .into<&W::Farbe2ColorBox>(),
        C{"HoehenlinienEdit",    K::Edit,        "GroupBox1",  2, 216, 204,  33,  21, ""}
            .speaks("Höhenlinien bis (in %-itermax)",
                    "Obere Grenze der Höhenlinien in Prozent von itermax, 0 bis 100.")
            .into<&W::HoehenlinienEdit>(),
        C{"UpDown1",             K::UpDown,      "GroupBox1",  3, 249, 204,  16,  21, "", {}, {}, kStartColours.hoehenlinien, "HoehenlinienEdit"}
            .speaks("Höhenlinien bis (in %-itermax), Pfeile",
                    "Erhöht oder verringert die Grenze um 1.")
            .into<&W::UpDown1>(),
        C{"ColorBox1",           K::ColourBox,   "GroupBox1",  4, 176,  43,  89,  22, "clYellow"}
            .speaks("Übergangsbereich 1, Farbe",
                    "Farbe des Übergangsbereichs 1.")
            .into<&W::ColorBox1>(),
        C{"ColorBox2",           K::ColourBox,   "GroupBox1",  5, 176,  99,  89,  22, "clRed"}
            .speaks("Übergangsbereich 2, Farbe",
                    "Farbe des Übergangsbereichs 2.")
            .into<&W::ColorBox2>(),
        C{"ColorBox3",           K::ColourBox,   "GroupBox1",  6, 176, 155,  89,  22, "clGreen"}
            .speaks("Übergangsbereich 3, Farbe",
                    "Farbe des Übergangsbereichs 3.")
            .into<&W::ColorBox3>(),
        C{"Bereich1Edit",        K::Edit,        "GroupBox1",  7, 216,  20,  33,  21, ""}
            .speaks("Übergangsbereich 1 ab (in %-itermax)",
                    "Schwelle des Übergangsbereichs 1 in Prozent von itermax, 0 bis 100.")
            .into<&W::Bereich1Edit>(),
        C{"Bereich2Edit",        K::Edit,        "GroupBox1",  8, 216,  76,  33,  21, ""}
            .speaks("Übergangsbereich 2 ab (in %-itermax)",
                    "Schwelle des Übergangsbereichs 2 in Prozent von itermax, 0 bis 100.")
            .into<&W::Bereich2Edit>(),
        C{"Bereich3Edit",        K::Edit,        "GroupBox1",  9, 216, 132,  33,  21, ""}
            .speaks("Übergangsbereich 3 ab (in %-itermax)",
                    "Schwelle des Übergangsbereichs 3 in Prozent von itermax, 0 bis 100.")
            .into<&W::Bereich3Edit>(),
        C{"Bereich1UpDown",      K::UpDown,      "GroupBox1", 10, 249,  20,  16,  21, "", {}, {}, kStartColours.bereich1, "Bereich1Edit"}
            .speaks("Übergangsbereich 1 ab (in %-itermax), Pfeile",
                    "Erhöht oder verringert die Schwelle um 1.")
            .into<&W::Bereich1UpDown>(),
        C{"Bereich2UpDown",      K::UpDown,      "GroupBox1", 11, 249,  76,  16,  21, "", {}, {}, kStartColours.bereich2, "Bereich2Edit"}
            .speaks("Übergangsbereich 2 ab (in %-itermax), Pfeile",
                    "Erhöht oder verringert die Schwelle um 1.")
            .into<&W::Bereich2UpDown>(),
        C{"Bereich3UpDown",      K::UpDown,      "GroupBox1", 12, 249, 132,  16,  21, "", {}, {}, kStartColours.bereich3, "Bereich3Edit"}
            .speaks("Übergangsbereich 3 ab (in %-itermax), Pfeile",
                    "Erhöht oder verringert die Schwelle um 1.")
            .into<&W::Bereich3UpDown>(),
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

        // Einstellung Juliamenge: the large image's view, limit and C (the
        // start-up view and limit written by the window)
        C{"j_linksEdit",         K::Edit,        "GroupBox4",  0, 192,  16,  41,  24, ""}
            .speaks("links, Einstellung Juliamenge",
                    "Kleinster Realteil des großen Bildes.")
            .into<&W::j_linksEdit>(),
        C{"j_rechtsEdit",        K::Edit,        "GroupBox4",  1, 192,  40,  41,  24, ""}
            .speaks("rechts, Einstellung Juliamenge",
                    "Größter Realteil des großen Bildes.")
            .into<&W::j_rechtsEdit>(),
        C{"j_untenEdit",         K::Edit,        "GroupBox4",  2, 192,  64,  41,  24, ""}
            .speaks("unten, Einstellung Juliamenge",
                    "Kleinster Imaginärteil des großen Bildes.")
            .into<&W::j_untenEdit>(),
        C{"j_obenEdit",          K::Edit,        "GroupBox4",  3, 192,  88,  41,  24, ""}
            .speaks("oben, Einstellung Juliamenge",
                    "Größter Imaginärteil des großen Bildes.")
            .into<&W::j_obenEdit>(),
        C{"j_itermaxEdit",       K::Edit,        "GroupBox4",  4,  88,  88,  41,  24, ""}
            .speaks("itermax, Einstellung Juliamenge",
                    "Höchstzahl der Iterationsschritte für das große Bild.")
            .into<&W::j_itermaxEdit>(),
        {"Panel3",               K::Panel,       "GroupBox4",  5,  32,  24,  57,  21, "Realteil", {}, {}, 0, "Cr_Edit"},
        C{"Cr_Edit",             K::Edit,        "GroupBox4",  6,  88,  24,  57,  24, "-0,149"}
            .speaks("Realteil, Einstellung Juliamenge",
                    "Realteil von C; JuliaStart trägt hier den Mittelpunkt des kleinen Bildes ein.")
            .into<&W::Cr_Edit>(),
        {"Panel4",               K::Panel,       "GroupBox4",  7,   8,  56,  81,  25, "Imaginärteil", {}, {}, 0, "Ci_Edit"},
        C{"Ci_Edit",             K::Edit,        "GroupBox4",  8,  88,  56,  57,  24, "0,6567"}
            .speaks("Imaginärteil, Einstellung Juliamenge",
                    "Imaginärteil von C; JuliaStart trägt hier den Mittelpunkt des kleinen Bildes ein.")
            .into<&W::Ci_Edit>(),
        {"Panel5",               K::Panel,       "GroupBox4",  9,  32,  88,  57,  25, "itermax", {}, {}, 0, "j_itermaxEdit"},
        {"Label7",               K::Label,       "GroupBox4", -1, 152,  16,  27,  16, "links", {}, {}, 0, "j_linksEdit"},
        {"Label8",               K::Label,       "GroupBox4", -1, 152,  40,  36,  16, "rechts", {}, {}, 0, "j_rechtsEdit"},
        {"Label11",              K::Label,       "GroupBox4", -1, 152,  64,  32,  16, "unten", {}, {}, 0, "j_untenEdit"},
        {"Label12",              K::Label,       "GroupBox4", -1, 152,  88,  31,  16, "oben", {}, {}, 0, "j_obenEdit"},
    };
    // The array converts to a span that takes its length from the type, so a row can be added or
    // removed without a count to keep in step. Every call gives a view of the same rows, in the
    // order written above.
    return kLayout;
}

}  // namespace quarzblume
