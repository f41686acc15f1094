// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessible_texts.h"

namespace quarzblume {

namespace {

// Each row ties a control's identifier to the name and description given for it, both in German.
// No identifier or name occurs twice. Captions that recur in two groups carry the group's name:
// linksEdit is "links, Grundeinstellungen" and j_linksEdit is "links, Einstellung Juliamenge".
// Arrow controls repeat the name of their edit field with ", Pfeile" added; the three for the
// thresholds share one description, so only the name tells them apart. Keep a row's three strings
// in this order, since all are plain text and a swap would still compile. The texts hold
// characters beyond ASCII, such as ä, ⁴ and ←, so the file's encoding must be preserved.
constexpr AccessibleText kTexts[] = {
    // control               name                                          description
    {"Start", "Start", "Zeichnet das kleine Bild (Mandelbrotmenge) mit den Grundeinstellungen."},
    {"Beenden", "Beenden", "Beendet das Programm."},
    {"AnfangswerteBitBtn", "Zurück",
     "Stellt die Anfangswerte wieder her und zeichnet beide Bilder neu."},
    {"InfoBitBtn", "Info1", "Zeigt eine Erklärung der Juliamengen."},
    {"Info2BitBtn", "Info2", "Zeigt eine Erklärung der Farbeinstellungen."},
    {"JuliaStart", "JuliaStart",
     "Zeichnet das große Bild (Juliamenge) mit der Einstellung Juliamenge; C ist der Mittelpunkt des kleinen "
     "Bildes."},
    {"Bild", "Mandelbrotmenge (kleines Bild)",
     "Zeigt die Parameterebene der Iteration z ← f(z) − C. Zoom: die linke Maustaste wählt den linken oberen "
     "Eckpunkt, die rechte Maustaste den unteren rechten Eckpunkt eines neuen Ausschnitts; Start zeichnet ihn."},
    {"Bild2", "Juliamenge (großes Bild)",
     "Zeigt die Juliamenge der Iteration z ← f(z) − C für das C aus Realteil und Imaginärteil."},

    // Grundeinstellungen
    {"linksEdit", "links, Grundeinstellungen", "Kleinster Realteil des kleinen Bildes."},
    {"rechtsEdit", "rechts, Grundeinstellungen", "Größter Realteil des kleinen Bildes."},
    {"untenEdit", "unten, Grundeinstellungen", "Kleinster Imaginärteil des kleinen Bildes."},
    {"obenEdit", "oben, Grundeinstellungen", "Größter Imaginärteil des kleinen Bildes."},
    {"itermaxEdit", "Iterationen (itermax), Grundeinstellungen",
     "Höchstzahl der Iterationsschritte für das kleine Bild."},
    {"Grad2Box", "2.Grades", "Funktionstyp f(z) = z²."},
    {"Grad3Box", "3.Grades", "Funktionstyp f(z) = z³."},
    {"Grad4Box", "4.Grades", "Funktionstyp f(z) = z⁴."},
    {"Grad5Box", "5.Gades", "Funktionstyp f(z) = z⁵."},
    {"Grad6Box", "6.Gades", "Funktionstyp f(z) = z⁶."},
    {"ExpoBox", "Exponential", "Funktionstyp f(z) = exp(z)."},

    // Farbeinstellungen für beide Bilder
    {"Bereich1Edit", "Übergangsbereich 1 ab (in %-itermax)",
     "Schwelle des Übergangsbereichs 1 in Prozent von itermax, 0 bis 100."},
    {"Bereich1UpDown", "Übergangsbereich 1 ab (in %-itermax), Pfeile", "Erhöht oder verringert die Schwelle um 1."},
    {"ColorBox1", "Übergangsbereich 1, Farbe", "Farbe des Übergangsbereichs 1."},
    {"Bereich2Edit", "Übergangsbereich 2 ab (in %-itermax)",
     "Schwelle des Übergangsbereichs 2 in Prozent von itermax, 0 bis 100."},
    {"Bereich2UpDown", "Übergangsbereich 2 ab (in %-itermax), Pfeile", "Erhöht oder verringert die Schwelle um 1."},
    {"ColorBox2", "Übergangsbereich 2, Farbe", "Farbe des Übergangsbereichs 2."},
    {"Bereich3Edit", "Übergangsbereich 3 ab (in %-itermax)",
     "Schwelle des Übergangsbereichs 3 in Prozent von itermax, 0 bis 100."},
    {"Bereich3UpDown", "Übergangsbereich 3 ab (in %-itermax), Pfeile", "Erhöht oder verringert die Schwelle um 1."},
    {"ColorBox3", "Übergangsbereich 3, Farbe", "Farbe des Übergangsbereichs 3."},
    {"HoehenlinienEdit", "Höhenlinien bis (in %-itermax)",
     "Obere Grenze der Höhenlinien in Prozent von itermax, 0 bis 100."},
    {"UpDown1", "Höhenlinien bis (in %-itermax), Pfeile", "Erhöht oder verringert die Grenze um 1."},
    {"Farbe1ColorBox", "Farbe1, Höhenlinien", "Farbe der Höhenlinien mit ungerader Schrittzahl."},
    {"Farbe2ColorBox", "Farbe2, Höhenlinien", "Farbe der Höhenlinien mit gerader Schrittzahl."},

    // Einstellung Juliamenge
    {"j_linksEdit", "links, Einstellung Juliamenge", "Kleinster Realteil des großen Bildes."},
    {"j_rechtsEdit", "rechts, Einstellung Juliamenge", "Größter Realteil des großen Bildes."},
    {"j_untenEdit", "unten, Einstellung Juliamenge", "Kleinster Imaginärteil des großen Bildes."},
    {"j_obenEdit", "oben, Einstellung Juliamenge", "Größter Imaginärteil des großen Bildes."},
    {"j_itermaxEdit", "itermax, Einstellung Juliamenge", "Höchstzahl der Iterationsschritte für das große Bild."},
    {"Cr_Edit", "Realteil, Einstellung Juliamenge",
     "Realteil von C; JuliaStart trägt hier den Mittelpunkt des kleinen Bildes ein."},
    {"Ci_Edit", "Imaginärteil, Einstellung Juliamenge",
     "Imaginärteil von C; JuliaStart trägt hier den Mittelpunkt des kleinen Bildes ein."},
};

}  // namespace

// Gives callers outside this file their way to the table, which the unnamed namespace hides from
// them. The rows come in the order written above, grouped by the part of the window they describe
// and not sorted, so a search for one control has to go through them one by one. There is no
// fallback row here for a control that is not listed.
std::span<const AccessibleText> AccessibleTexts()
{
    // The array converts to a span that takes its length from the type, so a new row needs no
    // count changed anywhere. Nothing is copied: the span points at constant data that lasts as
    // long as the program, and callers may keep it.
    return kTexts;
}

}  // namespace quarzblume
