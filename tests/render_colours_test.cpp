// SPDX-License-Identifier: GPL-3.0-or-later
// The headless renderer draws the window's pictures in the window's colours:
// --colours with names, #RRGGBB and system colours gives the same pixels
// as the window's render after the same colours are picked in its boxes.
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "engine/colour_names.h"
#include "tests/window_fixture.h"
#include "ui/colour_box.h"
#include "ui/colour_list.h"

using namespace quarzblume;

namespace {

// Picks a colour in a box by keyboard, as a user does.
void Choose(ColourBox* box, const char* name)
{
    const auto index = std::find_if(kColourList.begin(), kColourList.end(),
                                    [name](const NamedColour& c) { return qstrcmp(c.name, name) == 0; }) -
                       kColourList.begin();
    ASSERT_LT(index, 50) << name;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), QString::fromLatin1(name));
}

QImage RenderedByTool(const QStringList& colours)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("colours.png"));
    QProcess tool;
    tool.start(QStringLiteral(QUARZBLUME_RENDER), QStringList{"--colours"} << colours << "--quiet" << file);
    EXPECT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

TEST(DefaultPalette, IsWhatTheWindowShowsWithoutADesktopPalette)
{
    EXPECT_EQ(DesktopPalette(QApplication::palette()), DefaultDesktopPalette());
}

TEST_F(WindowTest, TheRendererDrawsTheWindowsColours)
{
    const struct {
        const char* what;
        QStringList tool;                  // B1 B2 B3 B4 F1 F2
        std::array<const char*, 5> boxes;  // ColorBox1..3, Farbe1ColorBox, Farbe2ColorBox; band 4 stays clCream
    } cases[] = {
        {"names",
         {"clBlue", "clFuchsia", "clTeal", "clCream", "clMaroon", "clMoneyGreen"},
         {"clBlue", "clFuchsia", "clTeal", "clMaroon", "clMoneyGreen"}},
        {"#RRGGBB",
         {"#00FFFF", "#800080", "#FFFF00", "#FFFBF0", "#A6CAF0", "#000080"},
         {"clAqua", "clPurple", "clYellow", "clSkyBlue", "clNavy"}},
        {"system colours",
         {"clHighlight", "clBtnFace", "clInfoBk", "clCream", "clWindowText", "clGrayText"},
         {"clHighlight", "clBtnFace", "clInfoBk", "clWindowText", "clGrayText"}},
    };
    const char* boxNames[] = {"ColorBox1", "ColorBox2", "ColorBox3", "Farbe1ColorBox", "Farbe2ColorBox"};
    for (const auto& c : cases) {
        for (int i = 0; i < 5; ++i) Choose(control<ColourBox>(boxNames[i]), c.boxes[i]);
        click("Start");
        const QImage drawn = RenderedByTool(c.tool);
        EXPECT_EQ(drawn, bild()) << c.what;

        // Every band shows in its chosen colour.
        QSet<QRgb> present;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) present.insert(drawn.pixel(x, y));
        for (const QString& colour : c.tool) {
            const auto named = ColourByName(colour.toStdString());
            const QRgb rgb = named ? ToQRgb(ResolveColour(*named, DefaultDesktopPalette()))
                                   : QColor(colour).rgb();
            EXPECT_TRUE(present.contains(rgb)) << c.what << ": " << colour.toStdString();
        }
    }
}

TEST_F(WindowTest, TheResetColoursOfTheWindowAsTheReadmeRendersThem)
{
    click("AnfangswerteBitBtn");
    EXPECT_EQ(RenderedByTool({"clYellow", "clRed", "clGreen", "clCream", "clSilver", "clGray"}), bild());
}

}  // namespace
