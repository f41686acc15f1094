// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a screen reader sees it: every control a user can reach has
// the name and description of its layout row, and each field is tied to its
// label.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include "tests/window_fixture.h"
#include "ui/layout.h"

using namespace quarzblume;

namespace {

QString ReportedText(QWidget* widget, QAccessible::Text which)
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
    // Each row that speaks gives its control its name and description, as
    // the accessibility interface reports them.
    QSet<QString> listed;
    for (const ControlSpec& item : WindowLayout()) {
        if (!item.spokenName) continue;
        QWidget* widget = control(item.name);
        ASSERT_NE(widget, nullptr) << item.name;
        listed << item.name;
        EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(item.spokenName)) << item.name;
        // On Linux, Qt reports a combo box's selection as its name, and a
        // screen reader names the box by its label (checked below).
        if (!qobject_cast<QComboBox*>(widget)) {
            EXPECT_EQ(ReportedText(widget, QAccessible::Name), QString::fromUtf8(item.spokenName)) << item.name;
        }
        EXPECT_EQ(ReportedText(widget, QAccessible::Description), QString::fromUtf8(item.spokenRole)) << item.name;
    }

    // Each label of the layout names the control it stands beside.
    for (const ControlSpec& item : WindowLayout()) {
        const bool label = item.kind == ControlKind::Label || item.kind == ControlKind::WrappedLabel ||
                           item.kind == ControlKind::Panel;
        if (label && item.buddy) {
            EXPECT_EQ(LabelledBy(control(item.buddy)), QString::fromUtf8(item.caption)) << item.buddy;
        }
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

// Every field the program writes (at start-up, by a zoom and JuliaStart, by
// the reset, on the way back) shows the start of its text, as a screen
// reader reads the caret: a long number shows its sign and leading digits.
// What the user types moves the caret as always.
TEST_F(WindowTest, FieldsWrittenByTheProgramShowTheStartOfTheirText)
{
    const auto caretsAtStart = [&](const char* when) {
        for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
            ASSERT_TRUE(face && face->textInterface()) << field->objectName().toStdString();
            EXPECT_EQ(face->textInterface()->cursorPosition(), 0)
                << when << ": " << field->objectName().toStdString() << " shows '" << field->text().toStdString()
                << "' from " << face->textInterface()->cursorPosition();
        }
    };
    caretsAtStart("at start-up");
    for (const auto& [corner, height] : {std::pair{QPoint(37, 29), 48}, {QPoint(51, 40), 31}}) {
        Press(control("Bild"), Qt::LeftButton, corner);
        Press(control("Bild"), Qt::RightButton, corner + QPoint(height * 4 / 3, height));
        caretsAtStart("after a zoom's two clicks");
        click("Start");
        click("JuliaStart");
    }
    ASSERT_GT(text("rechtsEdit").size(), 10) << "the zooms write long numbers";
    caretsAtStart("after Start and JuliaStart");
    window->goBack();
    caretsAtStart("on the way back");
    click("AnfangswerteBitBtn");
    caretsAtStart("after the reset");

    // Entered from code or the keyboard, a field takes the typing at its
    // end, as before; a click puts the caret where it was.
    window->show();
    QApplication::setActiveWindow(window.get());
    QLineEdit* typed = control<QLineEdit>("rechtsEdit");
    const QString before = typed->text();
    typed->setFocus();
    QTest::keyClicks(typed, "12");
    EXPECT_EQ(typed->text(), before + "12");
    QLineEdit* clicked = control<QLineEdit>("obenEdit");
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(3, clicked->height() / 2));
    EXPECT_EQ(clicked->cursorPosition(), 0) << "a click at the left edge";
}
