// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse zoom, the settings controls, the reset command and the help
// boxes, driven through real input events.
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "tests/window_fixture.h"
#include "ui/colour_box.h"
#include "ui/help_texts.h"
#include "ui/up_down.h"

using namespace quarzblume;

namespace {

using Zoom = WindowTest;

// The pixels of a frame, right and bottom exclusive.
std::vector<QPoint> FramePixels(int left, int top, int right, int bottom)
{
    // Joining the four edge tests with || lists each pixel once, corners included. 0, 0, 10, 10
    // covers columns and rows 0 to 9 and yields 36 pixels. When right <= left or bottom <= top the
    // loops add nothing.
    std::vector<QPoint> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (y == top || y == bottom - 1 || x == left || x == right - 1) pixels.emplace_back(x, y);
    return pixels;
}

// before with the frame pixels set white.
QImage WithFrame(QImage before, int left, int top, int right, int bottom)
{
    // before is taken by value, so the caller's image stays unmarked and calls can be nested to
    // stack several frames.
    for (const QPoint& p : FramePixels(left, top, right, bottom)) before.setPixel(p, qRgb(255, 255, 255));
    return before;
}

// The start view spans 4 by 3 units on 160 by 120 pixels, so one pixel is 0.025. Column 40 gives
// -1.5 + 40 * 0.025 = -0.5, and row 30 gives 1.5 - 30 * 0.025 = 0.75.
TEST_F(Zoom, LeftThenRightClickWritesA43ViewAndFramesIt)
{
    Press(control("Bild"), Qt::LeftButton, {40, 30});
    EXPECT_EQ(text("linksEdit"), "-0,5");
    EXPECT_EQ(text("obenEdit"), "0,75");
    EXPECT_EQ(bild(), startUpMandel()) << "a left click draws nothing";

    Press(control("Bild"), Qt::RightButton, {100, 90});
    // Row 90 puts the bottom at -0.75, so the view is 1.5 high and 1.5 * 4 / 3 = 2 wide: -0.5 + 2
    // = 1.5. Column 100 by itself would give 1.0.
    EXPECT_EQ(text("rechtsEdit"), "1,5");
    EXPECT_EQ(text("untenEdit"), "-0,75");
    EXPECT_EQ(bild(), WithFrame(startUpMandel(), 40, 30, 100, 90));
    EXPECT_EQ(window->mandelAusschnitt().links, -1.5L) << "the stored view waits for Start";

    click("Start");
    // The expected image is rendered straight from the four edges, which shows that Start took its
    // view from the texts the clicks wrote.
    EXPECT_EQ(bild(), EngineRender(160, 120, {-0.5L, 1.5L, -0.75L, 0.75L}, 100, Grad2, Plane::Parameter()));
    click("JuliaStart");
    // The middle of the zoomed view: (-0.5 + 1.5) / 2 = 0.5 across and (0.75 - 0.75) / 2 = 0 up.
    EXPECT_EQ(text("Cr_Edit"), "0,5");
    EXPECT_EQ(text("Ci_Edit"), "0");
}

// A square drag tells the two rules apart. Ten rows are 0.25 high, so the width is 0.25 * 4 / 3 =
// 0.333 and the right edge -1.1667, where column 10 would give -1.25. The frame is still drawn
// through the clicked pixel.
TEST_F(Zoom, TheRightEdgeFollowsTheHeightNotTheClickedColumn)
{
    Press(control("Bild"), Qt::LeftButton, {0, 0});
    Press(control("Bild"), Qt::RightButton, {10, 10});
    EXPECT_EQ(text("rechtsEdit"), "-1,16666666666667");
    EXPECT_EQ(text("untenEdit"), "1,25");
    EXPECT_EQ(bild(), WithFrame(startUpMandel(), 0, 0, 10, 10));
}

// With no left click before it, the stored corner is still (0, 0), so the rectangle starts at the
// image's top left. Row 45 gives 1.5 - 1.125 = 0.375, and 1.125 * 4 / 3 = 1.5 brings the right
// edge to 0.
TEST_F(Zoom, ARightClickAloneUsesTheCornerAtTheOrigin)
{
    Press(control("Bild"), Qt::RightButton, {60, 45});
    EXPECT_EQ(text("rechtsEdit"), "0");
    EXPECT_EQ(text("untenEdit"), "0,375");
    EXPECT_EQ(text("linksEdit"), "-1,5");
    EXPECT_EQ(text("obenEdit"), "1,5");
    EXPECT_EQ(bild(), WithFrame(startUpMandel(), 0, 0, 60, 45));
}

TEST_F(Zoom, ABackwardsRectangleWritesTextsButNoFrame)
{
    Press(control("Bild"), Qt::LeftButton, {50, 60});
    Press(control("Bild"), Qt::RightButton, {20, 30});
    EXPECT_EQ(text("linksEdit"), "-0,25");
    EXPECT_EQ(text("obenEdit"), "0");
    // The height is negative here: top 0 minus bottom 0.75 is -0.75, times 4 / 3 is -1, so the
    // right edge lands left of the left one at -0.25 - 1 = -1.25.
    EXPECT_EQ(text("rechtsEdit"), "-1,25");
    EXPECT_EQ(text("untenEdit"), "0,75");
    EXPECT_EQ(bild(), startUpMandel());

    // Zero width or height: the texts, but no frame either.
    Press(control("Bild"), Qt::RightButton, {50, 90});
    // The left click's corner (50, 60) still holds. Column 50 makes the width zero, and row 60 in
    // the next click makes the height zero.
    EXPECT_EQ(text("untenEdit"), "-0,75");
    Press(control("Bild"), Qt::RightButton, {80, 60});
    EXPECT_EQ(text("untenEdit"), "0");
    EXPECT_EQ(bild(), startUpMandel());
}

TEST_F(Zoom, TheMiddleButtonDoesNothing)
{
    Press(control("Bild"), Qt::MiddleButton, {40, 30});
    EXPECT_EQ(text("linksEdit"), "-1,5");
    EXPECT_EQ(text("obenEdit"), "1,5");
    // The corner is checked besides the texts because a later right click would measure from it.
    EXPECT_EQ(window->eckpunktLinksOben().x, 0);
    EXPECT_EQ(bild(), startUpMandel());
}

TEST_F(Zoom, FramesStayUntilTheNextStart)
{
    Press(control("Bild"), Qt::LeftButton, {10, 10});
    Press(control("Bild"), Qt::RightButton, {50, 40});
    Press(control("Bild"), Qt::RightButton, {90, 70});
    // Both right clicks measure from the one left click at (10, 10), and the second frame is added
    // over the first.
    EXPECT_EQ(bild(), WithFrame(WithFrame(startUpMandel(), 10, 10, 50, 40), 10, 10, 90, 70));
    // The clicks have overwritten the edge fields, so the start view is typed back in; otherwise
    // Start would draw the zoomed view and the comparison with the start-up image would not hold.
    for (const char* edit : {"linksEdit", "rechtsEdit", "untenEdit", "obenEdit"}) setText(edit, "");
    setText("linksEdit", "-1,5");
    setText("rechtsEdit", "2,5");
    setText("untenEdit", "-1,5");
    setText("obenEdit", "1,5");
    click("Start");
    EXPECT_EQ(bild(), startUpMandel());
    EXPECT_EQ(window->eckpunktLinksOben().x, 10) << "the corner outlives renders";
}

using Settings = WindowTest;

TEST_F(Settings, APickedColourShowsAtTheNextRender)
{
    auto* box = control<ColourBox>("ColorBox2");
    box->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(box, Qt::Key_Down);  // clRed to clBlue
    EXPECT_EQ(box->colour(), clBlue);
    // The pick reaches the stored settings at once, while the image keeps its old colours until
    // Start.
    EXPECT_EQ(window->farbeinstellungen().farbeBereich2, clBlue);
    EXPECT_EQ(bild(), startUpMandel());
    click("Start");
    // Default settings with one field changed: any other setting altered by the pick would show up
    // as a differing image.
    Farbeinstellungen blue;
    blue.farbeBereich2 = clBlue;
    EXPECT_EQ(bild(), EngineRender(160, 120, kMandelStartView, 100, Grad2, Plane::Parameter(), blue));
}

TEST_F(Settings, ASystemColourIsStoredAsItsCodeAndResolvedWhenDrawn)
{
    auto* box = control<ColourBox>("Farbe1ColorBox");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);  // clWindowText, the last item
    // The stored value is the system colour's code, not an RGB value; it is turned into the
    // desktop's colour only for drawing, which the pixel search below looks for.
    EXPECT_EQ(window->farbeinstellungen().farbe1, 0xFF000008u);
    click("Start");
    const QRgb windowText = control("Bild")->palette().color(QPalette::Text).rgb();
    bool found = false;
    const QImage image = bild();
    // Both loop conditions test found, so the search ends at the first match and a later pixel
    // can't overwrite the result.
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x) found = image.pixel(x, y) == windowText;
    EXPECT_TRUE(found) << "odd contour counts drawn in the desktop's window-text colour";
}

TEST_F(Settings, SpinStepsStoreTheirFieldAtOnce)
{
    auto* upDown = control<UpDown>("Bereich1UpDown");
    QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(8, 3));  // the upper arrow
    EXPECT_EQ(text("Bereich1Edit"), "21");
    EXPECT_EQ(window->farbeinstellungen().bereich1, 21);
    // The step has changed the field and the stored setting, but nothing is redrawn before Start.
    EXPECT_EQ(bild(), startUpMandel());
    click("Start");
    Farbeinstellungen settings;
    settings.bereich1 = 21;
    EXPECT_EQ(bild(), EngineRender(160, 120, kMandelStartView, 100, Grad2, Plane::Parameter(), settings));

    // The Down key in the bound field steps too.
    QTest::keyClick(control("HoehenlinienEdit"), Qt::Key_Down);
    EXPECT_EQ(text("HoehenlinienEdit"), "4");
    EXPECT_EQ(window->farbeinstellungen().hoehenlinien, 4);
}

// The stored threshold follows steps, not typing: 30 in the field leaves 20 stored, and Start
// draws with 20. The Up key then reads the field, so the result is 31 and not 21.
TEST_F(Settings, TypingIntoAThresholdFieldAloneChangesNothing)
{
    setText("Bereich1Edit", "30");
    click("Start");
    EXPECT_EQ(window->farbeinstellungen().bereich1, 20);
    EXPECT_EQ(bild(), startUpMandel());
    // The next step starts from the typed number.
    QTest::keyClick(control("Bereich1Edit"), Qt::Key_Up);
    EXPECT_EQ(text("Bereich1Edit"), "31");
    EXPECT_EQ(window->farbeinstellungen().bereich1, 31);
}

// At an end a step changes neither text nor setting. The typed 100 and 0 therefore stay in their
// fields while the settings keep 15 and 5.
TEST_F(Settings, AStepAtAnEndRaisesNothing)
{
    setText("Bereich2Edit", "100");
    QTest::keyClick(control("Bereich2Edit"), Qt::Key_Up);
    EXPECT_EQ(text("Bereich2Edit"), "100");
    EXPECT_EQ(window->farbeinstellungen().bereich2, 15) << "no click event at the top";
    setText("HoehenlinienEdit", "0");
    QTest::keyClick(control("HoehenlinienEdit"), Qt::Key_Down);
    EXPECT_EQ(window->farbeinstellungen().hoehenlinien, 5);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

using Reset = WindowTest;

// Fields, ticks, a threshold and a colour are first moved off their start values, so that each
// check after the reset has something to restore. The large image's fields are changed too, but
// must survive.
TEST_F(Reset, RestoresEveryFieldBoxAndTickButKeepsTheLargeImagesFields)
{
    control<QCheckBox>("Grad4Box")->setChecked(true);
    control<QCheckBox>("Grad2Box")->setChecked(false);
    setText("linksEdit", "0");
    setText("itermaxEdit", "12");
    click("Start");
    QTest::keyClick(control("Bereich3Edit"), Qt::Key_Up);
    auto* colour = control<ColourBox>("ColorBox1");
    colour->setFocus();
    QTest::keyClick(colour, Qt::Key_Up);
    setText("j_itermaxEdit", "25");
    setText("j_linksEdit", "-1");

    click("AnfangswerteBitBtn");
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(ticked("Grad2Box"));
    for (const char* box : {"Grad3Box", "Grad4Box", "Grad5Box", "Grad6Box", "ExpoBox"}) EXPECT_FALSE(ticked(box));
    const QStringList texts = {text("linksEdit"), text("rechtsEdit"), text("untenEdit"), text("obenEdit"),
                               text("itermaxEdit"), text("HoehenlinienEdit"), text("Bereich1Edit"),
                               text("Bereich2Edit"), text("Bereich3Edit")};
    EXPECT_EQ(texts, QStringList({"-1,5", "2,5", "-1,5", "1,5", "100", "5", "20", "15", "10"}));
    EXPECT_EQ(control<ColourBox>("ColorBox1")->colour(), clYellow);
    EXPECT_EQ(control<ColourBox>("ColorBox2")->colour(), clRed);
    EXPECT_EQ(control<ColourBox>("ColorBox3")->colour(), clGreen);
    EXPECT_EQ(control<ColourBox>("Farbe1ColorBox")->colour(), clSilver);
    EXPECT_EQ(control<ColourBox>("Farbe2ColorBox")->colour(), clGray);
    EXPECT_EQ(text("j_itermaxEdit"), "25");
    EXPECT_EQ(text("j_linksEdit"), "-1");
    // 0.5 is the middle of the restored range -1.5 to 2.5; the left edge of 0 typed above would
    // have put it at 1.25.
    EXPECT_EQ(text("Cr_Edit"), "0,5");
    EXPECT_EQ(text("Ci_Edit"), "0");

    Farbeinstellungen reset;
    // The reset picks silver for the odd contours, which differs from the default of
    // Farbeinstellungen, so the expected settings need this one change.
    reset.farbe1 = clSilver;
    EXPECT_EQ(bild(), EngineRender(160, 120, kMandelStartView, 100, Grad2, Plane::Parameter(), reset));
    // The large image is redrawn from the fields the reset left alone: 25 iterations and a left
    // edge of -1, with the restored colours and the constant 0.5.
    EXPECT_EQ(bild2(), EngineRender(700, 525, {-1, 2, -1.5L, 1.5L}, 25, Grad2, Plane::Dynamic(0.5L, 0), reset));
}

TEST_F(Reset, RightAfterStartUpOnlyTheOddContoursTurnSilver)
{
    // Both images are taken before the click, since the reset redraws them.
    const QImage before[] = {bild(), bild2()};
    click("AnfangswerteBitBtn");
    const QImage after[] = {bild(), bild2()};
    const QRgb medGray = qRgb(160, 160, 164);
    const QRgb silver = qRgb(192, 192, 192);
    for (int i = 0; i < 2; ++i) {
        int changed = 0;
        for (int y = 0; y < before[i].height(); ++y) {
            for (int x = 0; x < before[i].width(); ++x) {
                const QRgb was = before[i].pixel(x, y);
                const QRgb is = after[i].pixel(x, y);
                if (was == medGray) {
                    // ASSERT ends the test at the first wrong pixel instead of reporting one
                    // failure for each of them.
                    ASSERT_EQ(is, silver);
                    ++changed;
                } else {
                    ASSERT_EQ(is, was);
                }
            }
        }
        // Without a minimum count, an image holding no grey pixel at all would pass the loop
        // above.
        EXPECT_GT(changed, 100) << "image " << i;
    }
}

TEST_F(Reset, AFailingLargeImageFieldKeepsTheSmallImageDrawn)
{
    // Drawing another view first makes the reset's redraw of the small image visible.
    setText("linksEdit", "0");
    click("Start");
    setText("j_itermaxEdit", "viel");
    click("AnfangswerteBitBtn");
    EXPECT_EQ(dialogs.errors, QStringList{"'viel' ist kein gültiger Integerwert"});
    // One corner pixel is compared because the expected image uses the default colours, and its
    // odd contours lack the reset's silver.
    EXPECT_EQ(bild().pixel(0, 0), EngineRender(160, 120, kMandelStartView, 100, Grad2, Plane::Parameter())
                                      .pixel(0, 0));
    EXPECT_EQ(text("Cr_Edit"), "0,5");
}

// The real boxes: found once they are up, read, and closed with OK.
class HelpBoxes : public ::testing::Test {
protected:
    // Set by the timer's callback, since a failed ASSERT in there leaves only the callback; the
    // test body has to check this itself.
    bool seen = false;
    QString title, body;
    // Starts as an icon that neither test expects, so a value that was never filled in can't pass.
    QMessageBox::Icon icon = QMessageBox::Information;
    QStringList buttons;  // their texts: the box is gone when they are read

    void closeNextBox()
    {
        // Call this before the click that opens the box. The click blocks in the modal box's own
        // event loop, and the queued timer fires inside that loop, when the box is the active
        // modal widget.
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            title = box->windowTitle();
            body = box->text();
            icon = box->icon();
            // Button texts can carry an & that marks the shortcut letter; it is removed so that
            // they compare as plain words.
            for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
            // Escape presses the only button of a message box, which ends its event loop and lets
            // the blocked click return.
            QTest::keyClick(box, Qt::Key_Escape);
        });
    }
};

TEST_F(HelpBoxes, CaptionOneOkButtonAndTheQuotedPieces)
{
    TGrafik_Test window;
    window.show();
    const struct {
        const char* button;
        QStringList pieces;
        int lines;
    } boxes[] = {
        {"InfoBitBtn",
         {"--> JuliaStart anklicken!", "der MITTELPUNKT des Bildes wird zum Startwert der Juliamenge",
          "Fraktale Geometrie: Formen zwischen Ordnung und Chaos.", "X(n+1)=X(n)^2-C", "itermax=40", "(1.)",
          "zusammenhängend", "(2.)", "0 -> -c -> c^2-c  -> (c^2-c)^2-c  -> usw."},
         12},
        {"Info2BitBtn",
         {"itermax=100", "Gefangener", "ÜBERGANGSBEREICHEN", "Übergangsbereich2", "HÖHENLINIEN",
          "Äquipotenziallinien", "Mit den UpDown-Buttons hat man die Möglichkeit, die Bereiche und Farben zu gestalten!"},
         4},
    };
    for (const auto& box : boxes) {
        closeNextBox();
        QTest::mouseClick(window.findChild<QPushButton*>(box.button), Qt::LeftButton);
        // Stops here if no box was read, because title, body and icon would be left over from the
        // round before.
        ASSERT_TRUE(seen) << box.button;
        EXPECT_EQ(title, "Quarzblume");
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        EXPECT_EQ(buttons, QStringList{"OK"});
        for (const QString& piece : box.pieces) EXPECT_TRUE(body.contains(piece)) << piece.toStdString();
        // split keeps empty parts, so blank lines count towards the total.
        EXPECT_EQ(body.split('\n').size(), box.lines);
        // The callback overwrites title, body and icon but appends to buttons; without clearing,
        // the second round would see OK twice.
        seen = false;
        buttons.clear();
    }
    EXPECT_EQ(FirstHelpText().split('\n')[3], "") << "the fourth line is empty";
}

// Uses the real box, where the text ends in a full stop; the same kind of message recorded in
// dialogs.errors has none.
TEST_F(HelpBoxes, TheErrorBoxHasAStopIconAndAFullStop)
{
    TGrafik_Test window;
    window.findChild<QLineEdit*>("itermaxEdit")->setText("zehn");
    closeNextBox();
    QTest::mouseClick(window.findChild<QPushButton*>("Start"), Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, "Quarzblume");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(body, "'zehn' ist kein gültiger Integerwert.");
    EXPECT_EQ(buttons, QStringList{"OK"});
}

}  // namespace
