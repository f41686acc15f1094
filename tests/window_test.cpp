// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a decimal-comma locale: start-up, layout, keyboard and
// the two render commands.
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>

#include "tests/window_fixture.h"
#include "ui/glyphs.h"
#include "ui/number_text.h"

using namespace quarzblume;

namespace {

// Drives the main window through its named controls and compares what it shows and stores with
// fixed values or with the engine's own render. Most tests type into fields, press a button or
// key, and then read the window's getters, its two images and the messages and errors that the
// recording dialogs collected. Each window test gets a new window, so changes do not carry over
// from one to the next. The expected texts need a decimal-comma locale, and the HiDpi test needs a
// run of its own at scale factor 2. The icon and error text tests work without a window.
TEST_F(WindowTest, StartsWithBothImagesDrawnAndTheCentreAsC)
{
    // Stops here under another locale, because texts such as "0,5" below would then fail for a
    // reason that has nothing to do with the window.
    ASSERT_EQ(window->decimalSeparator(), QLatin1Char(',')) << "run under a decimal-comma locale";
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(' ').toStdString();
    EXPECT_EQ(bild(), startUpMandel());
    EXPECT_EQ(bild2(), startUpJulia());
    // The centre of the small image's start view: (-1.5 + 2.5) / 2 = 0.5 and (-1.5 + 1.5) / 2 = 0.
    EXPECT_EQ(text("Cr_Edit"), "0,5");
    EXPECT_EQ(text("Ci_Edit"), "0");
    EXPECT_EQ(window->itermax(), 100);
    EXPECT_EQ(window->j_itermax(), 40);
    EXPECT_EQ(window->mandelAusschnitt().links, -1.5L);
    EXPECT_EQ(window->juliaAusschnitt().links, -2.0L);
    EXPECT_EQ(window->farbeinstellungen().farbe1, clMedGray);
    EXPECT_EQ(window->farbeinstellungen().farbe2, clGray);
    window->show();
    EXPECT_EQ(window->focusWidget(), control("Start"));
    EXPECT_EQ(window->windowTitle(), "Sternwirbel");
    EXPECT_EQ(window->pos(), QPoint(205, 125));
}

TEST_F(WindowTest, ControlsSitAtTheirWindowPositions)
{
    const struct {
        const char* name;
        // Left, top, width and height in the window's own coordinates, not those of the panel or
        // group box a control sits in.
        QRect inWindow;
    } places[] = {
        {"Start", {16, 224, 73, 25}},           {"Bild", {288, 8, 160, 120}},
        {"Bild2", {288, 128, 700, 525}},        {"linksEdit", {200, 72, 73, 21}},
        {"itermaxEdit", {216, 177, 57, 32}},    {"Grad2Box", {16, 72, 97, 17}},
        {"ExpoBox", {16, 192, 97, 17}},         {"Farbe1ColorBox", {184, 579, 89, 22}},
        {"UpDown1", {257, 556, 16, 21}},        {"Bereich3UpDown", {257, 484, 16, 21}},
        {"Cr_Edit", {560, 32, 57, 24}},         {"j_itermaxEdit", {560, 96, 41, 24}},
        {"Panel4", {480, 64, 81, 25}},          {"Info2BitBtn", {0, 632, 65, 25}},
        {"Label9", {8, 256, 264, 65}},          {"Label4", {16, 553, 112, 32}},
    };
    for (const auto& place : places) {
        QWidget* widget = control(place.name);
        // control() records a missing name but goes on and returns null; this stops the test
        // before the pointer is used.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size()), place.inWindow) << place.name;
    }
}

// Compares the captions character by character, trailing and doubled blanks included. An ampersand
// marks the next letter as the accelerator, so "I&nfo2" answers to N and "&Info1" to I.
TEST_F(WindowTest, CaptionsKeepTheirBlanksAndAccelerators)
{
    EXPECT_EQ(control<QLabel>("Panel1")->text(), "Tiefenkreis  ");
    EXPECT_EQ(control<QGroupBox>("GroupBox1")->title(), "Farbeinstellungen für  beide Bilder");
    EXPECT_EQ(control<QPushButton>("InfoBitBtn")->text(), "&Info1");
    EXPECT_EQ(control<QPushButton>("Info2BitBtn")->text(), "I&nfo2");
    EXPECT_EQ(control<QPushButton>("JuliaStart")->text(), "&JuliaStart");
    EXPECT_EQ(control<QPushButton>("AnfangswerteBitBtn")->text(), "Zurück");
    EXPECT_EQ(control<QLabel>("Label1")->text(), "ÜBERGANGSBEREICH 1: ab (in %-itermax)" + QString(14, ' ') + "und Farbe");
    EXPECT_EQ(control<QLabel>("Label2")->text(), "ÜBERGANGSBEREICH 2: ab (in %-itermax)" + QString(15, ' ') + "und Farbe");
    EXPECT_EQ(control<QLabel>("Label4")->text(), "HÖHENLINIEN" + QString(9, ' ') + "bis (in %-itermax)");
    EXPECT_EQ(control<QLabel>("Label10")->text(), "links ");
    EXPECT_EQ(control<QCheckBox>("Grad5Box")->text(), "5.Gades");
    EXPECT_TRUE(control<QLabel>("Label9")->text().endsWith("bei der Juliamenge benutzt. "));
    EXPECT_TRUE(control<QLabel>("Label9")->wordWrap());
    // The default button is the one that Enter presses from a field, which the Enter test below
    // relies on.
    EXPECT_TRUE(control<QPushButton>("Start")->isDefault());
    EXPECT_FALSE(control<QPushButton>("Start")->icon().isNull());
}

TEST_F(WindowTest, OwnFontsAndInheritedOnes)
{
    const struct {
        const char* name;
        // font().pixelSize() is -1 for a font set in points, so this also checks that the sizes
        // are given in pixels and do not change with the screen's resolution.
        int pixelSize;
        bool bold;
    } fonts[] = {
        {"Start", 13, true},     {"Beenden", 11, false},   {"Panel1", 16, true},   {"itermaxEdit", 19, true},
        {"linksEdit", 11, false}, {"Grad2Box", 13, false},  {"Label9", 8, false},   {"Label18", 13, true},
        {"GroupBox3", 11, true},  {"j_linksEdit", 13, false}, {"Panel3", 13, false}, {"HoehenlinienEdit", 11, false},
    };
    for (const auto& f : fonts) {
        EXPECT_EQ(control(f.name)->font().pixelSize(), f.pixelSize) << f.name;
        EXPECT_EQ(control(f.name)->font().bold(), f.bold) << f.name;
    }
    EXPECT_EQ(control("Panel1")->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(WindowTest, TabVisitsEveryStopInOrderAndWraps)
{
    // The 33 stops in order, with Start once more at the end: 33 presses of Tab must lead back to
    // it.
    const QStringList order = {
        "Start", "Beenden", "AnfangswerteBitBtn", "linksEdit", "rechtsEdit", "untenEdit", "obenEdit",
        "itermaxEdit", "Grad2Box", "Grad3Box", "Grad4Box", "Grad5Box", "Grad6Box", "ExpoBox", "Farbe1ColorBox",
        "Farbe2ColorBox", "HoehenlinienEdit", "ColorBox1", "ColorBox2", "ColorBox3", "Bereich1Edit",
        "Bereich2Edit", "Bereich3Edit", "InfoBitBtn", "Info2BitBtn", "JuliaStart", "j_linksEdit", "j_rechtsEdit",
        "j_untenEdit", "j_obenEdit", "j_itermaxEdit", "Cr_Edit", "Ci_Edit", "Start"};
    window->show();
    // The window is shown first so that it has a focus widget to begin from.
    QStringList visited = {window->focusWidget()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        visited << window->focusWidget()->objectName();
    }
    EXPECT_EQ(visited, order);
    // One step back from Start must wrap the other way, to the last stop.
    QTest::keyClick(window->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window->focusWidget()->objectName(), "Ci_Edit");
}

// The limits serve as probes: itermax() takes the typed value only when Start runs and j_itermax()
// only when JuliaStart does, so they tell which button a key pressed.
TEST_F(WindowTest, EnterRendersTheSmallImageUnlessAButtonHasTheFocus)
{
    window->show();
    setText("itermaxEdit", "20");
    QTest::keyClick(control("linksEdit"), Qt::Key_Return);
    EXPECT_EQ(window->itermax(), 20);

    setText("itermaxEdit", "30");
    // Key_Enter is the key of the number pad and Key_Return the main one; both must work, and from
    // a check box as well as a field.
    QTest::keyClick(control("Grad3Box"), Qt::Key_Enter);
    EXPECT_EQ(window->itermax(), 30);

    // Both fields get new values, so a press of the wrong button would show: Start would turn
    // itermax() from 30 to 35.
    setText("itermaxEdit", "35");
    setText("j_itermaxEdit", "12");
    QTest::keyClick(control("JuliaStart"), Qt::Key_Return);
    EXPECT_EQ(window->j_itermax(), 12);
    EXPECT_EQ(window->itermax(), 30) << "the focused button is pressed, not Start";

    QTest::keyClick(control("Info2BitBtn"), Qt::Key_Return);
    ASSERT_EQ(dialogs.messages.size(), 1);

    // The field still holds 35 while 30 is in force, so a press of Start would be seen here too.
    QTest::keyClick(control("linksEdit"), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(window->itermax(), 30) << "Shift+Enter is not Enter";
}

TEST_F(WindowTest, EscClosesFromFieldsBoxesAndButtons)
{
    for (const char* focus : {"obenEdit", "Grad4Box", "ColorBox2", "JuliaStart", "Cr_Edit"}) {
        // Closing only hides the window, which the fixture still owns, so each round can show the
        // same one again.
        window->show();
        ASSERT_TRUE(window->isVisible());
        QTest::keyClick(control(focus), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << focus;
    }
    window->show();
    click("Beenden");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, NoContextMenuOpensAnywhere)
{
    window->show();
    // Makes this the application's active window, since focus and shortcuts depend on it.
    QApplication::setActiveWindow(window.get());
    for (const char* name : {"linksEdit", "Cr_Edit", "HoehenlinienEdit", "ColorBox1", "UpDown1", "Grad2Box", "Start",
                             "Bild", "Bild2", "Label9", "GroupBox1"}) {
        QWidget* widget = control(name);
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(3, 3));
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(3, 3), widget->mapToGlobal(QPoint(3, 3)));  // the Menu key, Shift+F10
        QApplication::sendEvent(widget, &menuKey);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << name;
        // Closes a popup that did open, so that one failing control does not make the following
        // ones fail as well.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    // A bare spot of the window: Bild2 ends at 128 + 525 = 653, above y = 690.
    QContextMenuEvent onWindow(QContextMenuEvent::Mouse, QPoint(600, 690), window->mapToGlobal(QPoint(600, 690)));
    QApplication::sendEvent(window.get(), &onWindow);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Copies "-1,5" from one field over the "2" of another, so undo must bring back "2" and redo
// "-1,5". Turning off the context menus must not cost the fields these keys.
TEST_F(WindowTest, FieldsKeepTheirKeyboardEditing)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    auto* from = control<QLineEdit>("linksEdit");
    auto* to = control<QLineEdit>("j_rechtsEdit");
    from->setFocus();
    QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(from, Qt::Key_C, Qt::ControlModifier);
    to->setFocus();
    QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(to->text(), "-1,5");
    QTest::keyClick(to, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(to->text(), "2");
    QTest::keyClick(to, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(to->text(), "-1,5");
}

TEST_F(WindowTest, AcceleratorsPressTheirButtons)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    setText("j_itermaxEdit", "17");
    // The key is sent to a field that JuliaStart has nothing to do with; the 17 arriving in
    // j_itermax() shows that the button was pressed.
    QTest::keyClick(control("linksEdit"), Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(window->j_itermax(), 17);
    QTest::keyClick(control("linksEdit"), Qt::Key_I, Qt::AltModifier);
    QTest::keyClick(control("linksEdit"), Qt::Key_N, Qt::AltModifier);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[0].contains("--> JuliaStart anklicken!"));
    EXPECT_TRUE(dialogs.messages[1].contains("Gefangener"));

    // The letter alone works while a button or check box has the focus...
    setText("j_itermaxEdit", "18");
    QTest::keyClick(control("Grad3Box"), Qt::Key_J);
    EXPECT_EQ(window->j_itermax(), 18);
    QTest::keyClick(control("Start"), Qt::Key_N);
    EXPECT_EQ(dialogs.messages.size(), 3);
    // ...but in a field it is just typed.
    control<QLineEdit>("Cr_Edit")->setFocus();
    QTest::keyClick(control("Cr_Edit"), Qt::Key_I);
    EXPECT_EQ(dialogs.messages.size(), 3);
    EXPECT_TRUE(text("Cr_Edit").endsWith('i'));
}

// The boxes rank from Grad2Box up to Grad6Box, then ExpoBox. With Grad3Box, Grad5Box and ExpoBox
// ticked, Start draws Grad3 and leaves only Grad3Box ticked.
TEST_F(WindowTest, TheFirstTickedBoxWinsAndUnticksTheOthers)
{
    const struct {
        std::vector<const char*> ticked;
        const char* wins;
        Funktionstyp kind;
    } cases[] = {
        {{"Grad2Box", "Grad4Box"}, "Grad2Box", Grad2},
        {{"Grad6Box", "ExpoBox"}, "Grad6Box", Grad6},
        {{"ExpoBox"}, "ExpoBox", Expo},
        {{"Grad3Box", "Grad5Box", "ExpoBox"}, "Grad3Box", Grad3},
        {{}, "Grad3Box", Grad3},  // none ticked: the kind drawn last, ticked again
    };
    const char* boxes[] = {"Grad2Box", "Grad3Box", "Grad4Box", "Grad5Box", "Grad6Box", "ExpoBox"};
    for (const auto& c : cases) {
        // Clears the box that the round before left ticked; otherwise it could outrank the ones
        // under test.
        for (const char* box : boxes) control<QCheckBox>(box)->setChecked(false);
        for (const char* box : c.ticked) control<QCheckBox>(box)->setChecked(true);
        click("Start");
        for (const char* box : boxes) EXPECT_EQ(ticked(box), qstrcmp(box, c.wins) == 0) << box << " after " << c.wins;
        EXPECT_EQ(bild(), EngineRender(160, 120, kMandelStartView, 100, c.kind, Plane::Parameter()))
            << c.wins;
    }
}

// Start settles the boxes first, then reads links, rechts, unten, oben and the limit, storing each
// as it goes. The bad third field leaves -1 and 1 stored and everything after it as it was, and
// nothing is drawn.
TEST_F(WindowTest, AFieldThatFailsStopsStartWithEarlierValuesStored)
{
    setText("linksEdit", "-1");
    setText("rechtsEdit", "1");
    setText("untenEdit", "abc ");
    setText("obenEdit", "2");
    setText("itermaxEdit", "7");
    control<QCheckBox>("Grad4Box")->setChecked(true);
    click("Start");
    ASSERT_EQ(dialogs.errors, QStringList{"'abc ' ist kein gültiger Gleitkommawert"});
    EXPECT_EQ(window->mandelAusschnitt().links, -1.0L);
    EXPECT_EQ(window->mandelAusschnitt().rechts, 1.0L);
    EXPECT_EQ(window->mandelAusschnitt().unten, -1.5L);
    EXPECT_EQ(window->mandelAusschnitt().oben, 1.5L);
    EXPECT_EQ(window->itermax(), 100);
    EXPECT_FALSE(ticked("Grad4Box")) << "the resolution is not undone";
    EXPECT_EQ(bild(), startUpMandel());

    // A trailing blank is fine in a view field but not in a limit field.
    setText("untenEdit", "-1,5 ");
    // The new error names the limit field, which also shows that "-1,5 " got through, as that
    // field is read before it.
    setText("itermaxEdit", "7 ");
    click("Start");
    EXPECT_EQ(dialogs.errors.last(), "'7 ' ist kein gültiger Integerwert");
}

TEST_F(WindowTest, JuliaStartWritesTheCentreEvenWhenItFailsLater)
{
    // The centre is now (0.2 - 0.1) * 0.5 + 0.1 = 0.15. JuliaStart writes it into Cr_Edit before
    // it reads its own view fields, so it stands there although j_obenEdit then fails.
    setText("linksEdit", "0,1");
    setText("rechtsEdit", "0,2");
    click("Start");
    setText("Cr_Edit", "9");  // typed C never counts
    setText("j_obenEdit", "x");
    click("JuliaStart");
    ASSERT_EQ(dialogs.errors, QStringList{"'x' ist kein gültiger Gleitkommawert"});
    // Spelled out in long double with the same steps as the centre, since another order of
    // operations could round differently in the last bits.
    EXPECT_EQ(text("Cr_Edit"), RealToText((0.2L - 0.1L) * 0.5L + 0.1L, QLatin1Char(',')));
    EXPECT_EQ(text("Cr_Edit"), "0,15");
    EXPECT_EQ(bild2(), startUpJulia());

    // A centre with more than 15 digits is rounded through the field.
    setText("j_obenEdit", "1,5");
    // A view from 0 to 0.2 and from 0 to 0.3, so the centre is 0.1 and 0.15.
    setText("linksEdit", "0");
    setText("rechtsEdit", "0,2");
    setText("untenEdit", "0");
    setText("obenEdit", "0,3");
    click("Start");
    click("JuliaStart");
    EXPECT_EQ(text("Ci_Edit"), "0,15");
    EXPECT_EQ(bild2(), EngineRender(700, 525, kJuliaStartView, 40, Grad2,
                                    Plane::Dynamic(TextToReal(text("Cr_Edit"), ','), 0.15L)));
}

// The value fits the extended-precision range, but its square, 9E4932, is above the largest number
// there, about 1.19E4932. Columns near the left edge, close to 0, can still be computed, so some
// pixels are drawn before the fault.
TEST_F(WindowTest, ArithmeticFaultsAreReportedAndKeepTheRowsDrawn)
{
    setText("linksEdit", "0");
    setText("rechtsEdit", "3E2466");
    setText("untenEdit", "0");
    setText("obenEdit", "1");
    click("Start");
    ASSERT_EQ(dialogs.errors, QStringList{"Gleitkommaüberlauf"});
    const QImage partial = bild();
    // Rows are drawn from the bottom up: row 119 is the first to change, and row 0 would have been
    // the last.
    EXPECT_NE(partial.pixel(0, 119), startUpMandel().pixel(0, 119)) << "the bottom row's first pixels are new";
    EXPECT_EQ(partial.pixel(80, 0), startUpMandel().pixel(80, 0)) << "the top rows are untouched";
}

TEST(ApplicationIcon, IsTheIconOfTheMenuEntry)
{
    // The installed icon files, drawn at build time from the same design.
    const QIcon icon = ApplicationIcon();
    for (int size : {16, 32, 48, 64, 128}) {
        // arg() fills both %1 with the same number, so 48 looks in the folder 48x48.
        const QString file = QStringLiteral(QUARZBLUME_ICONS "/%1x%1/" QUARZBLUME_APP_ID ".png").arg(size);
        // Both sides are brought to one format, because images of different formats may compare
        // unequal even when they look the same.
        const QImage installed = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(installed.isNull()) << file.toStdString();
        // The ratio 1.0 asks for exactly size pixels a side, whatever the screen's scale factor
        // is.
        EXPECT_EQ(icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  installed)
            << size;
        // A square with rounded corners: the corners transparent, the middle opaque.
        for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            EXPECT_EQ(qAlpha(installed.pixel(corner)), 0) << size;
        EXPECT_EQ(qAlpha(installed.pixel(size / 2, size / 2)), 255) << size;
        // The middle of the top edge is opaque, so the square reaches the edge and the clear
        // corners come from the rounding, not from a margin.
        EXPECT_EQ(qAlpha(installed.pixel(size / 2, 0)), 255) << size;
    }
}

// In these cases the last character decides: 't' and '1' sort after '.' and gain a full stop,
// while '-' and '.' itself do not.
TEST(ErrorBox, AppendsAFullStopAfterLettersAndQuotes)
{
    EXPECT_EQ(ErrorBoxText("Gleitkommaüberlauf"), "Gleitkommaüberlauf.");
    EXPECT_EQ(ErrorBoxText("'x' ist kein gültiger Integerwert"), "'x' ist kein gültiger Integerwert.");
    EXPECT_EQ(ErrorBoxText("Ende."), "Ende.");
    EXPECT_EQ(ErrorBoxText("Zahl 1-"), "Zahl 1-") << "'-' sorts before '.'";
    EXPECT_EQ(ErrorBoxText("Wert 1"), "Wert 1.");
}

}  // namespace

namespace {

// Run with QT_SCALE_FACTOR=2: the surfaces follow the device pixels, so the
// images stay sharp, and a click still names the point under the pointer.
using HiDpi = WindowTest;

TEST_F(HiDpi, SurfacesFollowTheDevicePixels)
{
    // Fails at any other scale, so this suite has to be run apart from the others; its alias gives
    // it a name of its own to select it by.
    ASSERT_EQ(control("Bild")->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    EXPECT_EQ(bild().size(), QSize(320, 240));
    EXPECT_EQ(bild2().size(), QSize(1400, 1050));
    QImage expected = EngineRender(320, 240, kMandelStartView, 100, Grad2, Plane::Parameter());
    expected.setDevicePixelRatio(2.0);
    EXPECT_EQ(bild(), expected);
    // The click is given in logical pixels of the 160x120 control: -1.5 + 40 / 160 * 4 = -0.5 from
    // the left and 1.5 - 30 / 120 * 3 = 0.75 from the top. Taking it for device pixels of the
    // 320x240 surface would give other values.
    QTest::mouseClick(control("Bild"), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(text("linksEdit"), "-0,5");
    EXPECT_EQ(text("obenEdit"), "0,75");
}

}  // namespace

// F1 lists the keys the window has beyond its buttons, each as its
// shortcut is: nothing in the fixed layout has room to name them.
TEST_F(WindowTest, F1ListsTheWindowsKeys)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(control("Start"), Qt::Key_F1);
    // Must hold before front() is called, which needs a message to be there.
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString& list = dialogs.messages.front();
    for (const char* line : {"Strg+S:  Bild speichern", "Strg+Umschalt+S:  Film speichern", "Strg+O:  Bild öffnen",
                             "Alt+Links:  Zurück", "Alt+Rechts:  Vor", "F1:  diese Übersicht"})
        EXPECT_TRUE(list.contains(QString::fromUtf8(line))) << line << " in\n" << list.toStdString();
    // The keys the list names are the platform's own for these commands.
    EXPECT_TRUE(QKeySequence::keyBindings(QKeySequence::Back).contains(QKeySequence(Qt::ALT | Qt::Key_Left)));
    // Back and Forward may have several keys on a platform, so the listed one only has to be among
    // them; Save and Open are compared with their first key.
    EXPECT_TRUE(QKeySequence::keyBindings(QKeySequence::Forward).contains(QKeySequence(Qt::ALT | Qt::Key_Right)));
    EXPECT_EQ(QKeySequence(QKeySequence::Save), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(QKeySequence(QKeySequence::Open), QKeySequence(Qt::CTRL | Qt::Key_O));
}
