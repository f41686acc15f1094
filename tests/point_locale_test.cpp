// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a decimal-point locale: the start-up texts and the texts
// "Zurück" writes use the point, so the program starts and resets with the
// very images of a decimal-comma start.
#include "tests/window_fixture.h"

using namespace quarzblume;

namespace {

class PointLocale : public WindowTest {
protected:
    // The checks are non-fatal, so one run reports every field that differs. The iteration limits
    // are not among them; only the image comparisons in the tests cover those.
    void expectStartUpFields()
    {
        const std::pair<const char*, const char*> fields[] = {
            {"linksEdit", "-1.5"},   {"rechtsEdit", "2.5"},  {"untenEdit", "-1.5"}, {"obenEdit", "1.5"},
            {"j_untenEdit", "-1.5"}, {"j_obenEdit", "1.5"},  {"Cr_Edit", "0.5"},    {"Ci_Edit", "0"},
        };
        for (const auto& [field, expected] : fields) EXPECT_EQ(text(field), expected) << field;
    }
};

TEST_F(PointLocale, StartsWithoutAnErrorAndDrawsBothImages)
{
    // Fatal, because under a comma locale the point texts expected below could not match.
    ASSERT_EQ(window->decimalSeparator(), QLatin1Char('.')) << "run under a decimal-point locale";
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    expectStartUpFields();
    EXPECT_EQ(bild(), startUpMandel());
    EXPECT_EQ(bild2(), startUpJulia());
}

TEST_F(PointLocale, ZurueckWritesPointTextsAndDrawsTheStartUpImages)
{
    // Moves the left edge and the limit off their start-up values and draws with them, so the
    // reset has something to undo.
    setText("linksEdit", "-0.25");
    setText("itermaxEdit", "30");
    click("Start");
    click("AnfangswerteBitBtn");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    expectStartUpFields();
    // "Zurück" draws the odd contour lines silver.
    Farbeinstellungen reset;
    reset.farbe1 = clSilver;
    // The limit of 100 here also shows that the 30 typed above was undone, which
    // expectStartUpFields does not check.
    EXPECT_EQ(bild(), EngineRender(160, 120, kMandelStartView, 100, Grad2, Plane::Parameter(), reset));
    EXPECT_EQ(bild2(), EngineRender(700, 525, kJuliaStartView, 40, Grad2, Plane::Dynamic(0.5L, 0), reset));
}

TEST_F(PointLocale, ZoomTextsUseThePoint)
{
    // The view is 4 wide over 160 pixels, 0.025 a pixel: x 40 gives -1.5 + 1 = -0.5, y 30 gives
    // 1.5 - 0.75 = 0.75.
    QTest::mouseClick(control("Bild"), Qt::LeftButton, {}, QPoint(40, 30));
    // The height sets the size: 60 rows make 80 columns at 4:3, so the right edge is column 120,
    // at 1.5, and not the clicked 100, at 1.
    QTest::mouseClick(control("Bild"), Qt::RightButton, {}, QPoint(100, 90));
    EXPECT_EQ(text("linksEdit"), "-0.5");
    EXPECT_EQ(text("obenEdit"), "0.75");
    EXPECT_EQ(text("rechtsEdit"), "1.5");
    EXPECT_EQ(text("untenEdit"), "-0.75");
}

TEST_F(PointLocale, ACommaTextIsStillRefusedWithTheWindowsMessage)
{
    setText("linksEdit", "-1,5");
    click("Start");
    // Comparing the whole list also demands that the refusal is reported exactly once.
    EXPECT_EQ(dialogs.errors, QStringList{"'-1,5' ist kein gültiger Gleitkommawert"});
}

}  // namespace
