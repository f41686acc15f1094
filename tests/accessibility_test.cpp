// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a screen reader sees it: every control a user can reach has
// a German name and description, and each field is tied to its label.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QSet>

#include "tests/window_fixture.h"
#include "ui/layout.h"

using namespace quarzblume;

namespace {

QString AccessibleText(QWidget* widget, QAccessible::Text which)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(which) : QString();
}

// The text of the label the interface says this control is labelled by.
QString LabelledBy(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face) return {};
    for (const auto& [other, relation] : face->relations(QAccessible::Label))
        if (auto* label = qobject_cast<QLabel*>(other->object())) return label->text();
    return {};
}

TEST_F(WindowTest, ScreenReadersHearANameForEveryControl)
{
    const struct {
        const char* control;
        const char* name;
        const char* describes;  // a part of the description
        const char* label;      // the label beside it, or nullptr
    } cases[] = {
        {"Start", "Start", "kleine Bild", nullptr},
        {"Beenden", "Beenden", "Beendet", nullptr},
        {"AnfangswerteBitBtn", "Zurück", "Anfangswerte", nullptr},
        {"InfoBitBtn", "Info1", "Juliamengen", nullptr},
        {"Info2BitBtn", "Info2", "Farbeinstellungen", nullptr},
        {"JuliaStart", "JuliaStart", "große Bild", nullptr},
        {"Bild", "Mandelbrotmenge (kleines Bild)", "linke Maustaste", nullptr},
        {"Bild2", "Juliamenge (großes Bild)", "Realteil und Imaginärteil", nullptr},
        {"linksEdit", "links, Grundeinstellungen", "Kleinster Realteil des kleinen", "links "},
        {"rechtsEdit", "rechts, Grundeinstellungen", "Größter Realteil des kleinen", "rechts"},
        {"untenEdit", "unten, Grundeinstellungen", "Kleinster Imaginärteil des kleinen", "unten"},
        {"obenEdit", "oben, Grundeinstellungen", "Größter Imaginärteil des kleinen", "oben "},
        {"itermaxEdit", "Iterationen (itermax), Grundeinstellungen", "kleine Bild", "Iterationen (itermax)"},
        {"Grad2Box", "2.Grades", "z²", nullptr},
        {"Grad3Box", "3.Grades", "z³", nullptr},
        {"Grad4Box", "4.Grades", "z⁴", nullptr},
        {"Grad5Box", "5.Gades", "z⁵", nullptr},
        {"Grad6Box", "6.Gades", "z⁶", nullptr},
        {"ExpoBox", "Exponential", "exp(z)", nullptr},
        {"Bereich1Edit", "Übergangsbereich 1 ab (in %-itermax)", "Prozent von itermax", nullptr},
        {"Bereich2Edit", "Übergangsbereich 2 ab (in %-itermax)", "Prozent von itermax", nullptr},
        {"Bereich3Edit", "Übergangsbereich 3 ab (in %-itermax)", "Prozent von itermax", nullptr},
        {"Bereich1UpDown", "Übergangsbereich 1 ab (in %-itermax), Pfeile", "um 1", nullptr},
        {"Bereich2UpDown", "Übergangsbereich 2 ab (in %-itermax), Pfeile", "um 1", nullptr},
        {"Bereich3UpDown", "Übergangsbereich 3 ab (in %-itermax), Pfeile", "um 1", nullptr},
        {"ColorBox1", "Übergangsbereich 1, Farbe", "Übergangsbereichs 1",
         "ÜBERGANGSBEREICH 1: ab (in %-itermax)              und Farbe"},
        {"ColorBox2", "Übergangsbereich 2, Farbe", "Übergangsbereichs 2",
         "ÜBERGANGSBEREICH 2: ab (in %-itermax)               und Farbe"},
        {"ColorBox3", "Übergangsbereich 3, Farbe", "Übergangsbereichs 3",
         "ÜBERGANGSBEREICH 3: ab (in %-itermax)               und Farbe"},
        {"HoehenlinienEdit", "Höhenlinien bis (in %-itermax)", "Höhenlinien",
         "HÖHENLINIEN         bis (in %-itermax)"},
        {"UpDown1", "Höhenlinien bis (in %-itermax), Pfeile", "um 1", nullptr},
        {"Farbe1ColorBox", "Farbe1, Höhenlinien", "ungerader", "Farbe1"},
        {"Farbe2ColorBox", "Farbe2, Höhenlinien", "gerader", "Farbe2"},
        {"j_linksEdit", "links, Einstellung Juliamenge", "Kleinster Realteil des großen", "links"},
        {"j_rechtsEdit", "rechts, Einstellung Juliamenge", "Größter Realteil des großen", "rechts"},
        {"j_untenEdit", "unten, Einstellung Juliamenge", "Kleinster Imaginärteil des großen", "unten"},
        {"j_obenEdit", "oben, Einstellung Juliamenge", "Größter Imaginärteil des großen", "oben"},
        {"j_itermaxEdit", "itermax, Einstellung Juliamenge", "große Bild", "itermax"},
        {"Cr_Edit", "Realteil, Einstellung Juliamenge", "Realteil von C", "Realteil"},
        {"Ci_Edit", "Imaginärteil, Einstellung Juliamenge", "Imaginärteil von C", "Imaginärteil"},
    };
    QSet<QString> listed;
    for (const auto& c : cases) {
        QWidget* widget = control(c.control);
        ASSERT_NE(widget, nullptr);
        listed << c.control;
        EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(c.name)) << c.control;
        // On Linux, Qt reports a combo box's selection as its name, and a
        // screen reader names the box by its label (checked below).
        if (!qobject_cast<QComboBox*>(widget)) {
            EXPECT_EQ(AccessibleText(widget, QAccessible::Name), QString::fromUtf8(c.name)) << c.control;
        }
        EXPECT_TRUE(AccessibleText(widget, QAccessible::Description).contains(QString::fromUtf8(c.describes)))
            << c.control << ": " << AccessibleText(widget, QAccessible::Description).toStdString();
        EXPECT_EQ(LabelledBy(widget), c.label ? QString::fromUtf8(c.label) : QString()) << c.control;
    }

    // Nothing a user can reach is left out: every control that takes the
    // focus, every spin button and both images, each with a name of its own.
    QSet<QString> names;
    for (const ControlSpec& item : WindowLayout()) {
        QWidget* widget = control(item.name);
        const bool reachable = widget->focusPolicy() != Qt::NoFocus || item.kind == ControlKind::UpDown ||
                               item.kind == ControlKind::Image;
        if (!reachable) continue;
        EXPECT_TRUE(listed.contains(item.name)) << item.name;
        names << widget->accessibleName();
    }
    EXPECT_EQ(names.size(), listed.size()) << "two controls share a name";
}

}  // namespace
