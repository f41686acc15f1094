// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a decimal-point locale: the comma texts of the start-up
// fields do not parse.
#include "tests/window_fixture.h"

using namespace quarzblume;

namespace {

class PointLocale : public WindowTest {
protected:
    // Zooms with a left click at (40, 30) and a right click at (100, 90) on
    // the small image, and checks the four edges the fields then show.
    void zoomAndExpect(const char* links, const char* oben, const char* rechts, const char* unten)
    {
        QTest::mouseClick(control("Bild"), Qt::LeftButton, {}, QPoint(40, 30));
        QTest::mouseClick(control("Bild"), Qt::RightButton, {}, QPoint(100, 90));
        EXPECT_EQ(text("linksEdit"), links);
        EXPECT_EQ(text("obenEdit"), oben);
        EXPECT_EQ(text("rechtsEdit"), rechts);
        EXPECT_EQ(text("untenEdit"), unten);
    }
};

TEST_F(PointLocale, StartUpShowsOneErrorAndDrawsNothing)
{
    ASSERT_EQ(window->decimalSeparator(), QLatin1Char('.')) << "run under a decimal-point locale";
    EXPECT_EQ(dialogs.errors, QStringList{"'-1,5' ist kein gültiger Gleitkommawert"});
    const QImage white = [] {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }();
    EXPECT_EQ(bild(), white);
    EXPECT_FALSE(control<ImageView>("Bild2")->hasSurface());
    EXPECT_EQ(text("Cr_Edit"), "-0,149");
    EXPECT_EQ(text("Ci_Edit"), "0,6567");
}

TEST_F(PointLocale, ClicksBeforeAnyStoredViewWriteZero)
{
    zoomAndExpect("0", "0", "0", "0");
}

TEST_F(PointLocale, ZoomTextsUseThePoint)
{
    for (const char* edit : {"linksEdit", "rechtsEdit", "untenEdit", "obenEdit"})
        setText(edit, text(edit).replace(',', '.'));
    click("Start");
    zoomAndExpect("-0.5", "0.75", "1.5", "-0.75");
}

TEST_F(PointLocale, JuliaStartWithNoStoredViewUsesCZero)
{
    click("JuliaStart");
    EXPECT_EQ(text("Cr_Edit"), "0");
    EXPECT_EQ(text("Ci_Edit"), "0");
    EXPECT_EQ(dialogs.errors.last(), "'-1,5' ist kein gültiger Gleitkommawert") << "j_untenEdit";
}

}  // namespace
