// SPDX-License-Identifier: GPL-3.0-or-later
// Palettes: the built-in ones by either name, map files and GIMP gradients
// read right or refused in one line with its number, whatever the file
// holds, and the colours between a palette's own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "output/palette.h"

using namespace quarzblume;

namespace {

// Fixture for the tests that read files. Each test gets its own folder, writes its input there
// through file() and hands the returned path to ReadPaletteFile, so the same file name in two
// tests never meets.
class Palettes : public ::testing::Test {
protected:
    // Writes the bytes as they are and returns the full path. The stream closes when it goes out
    // of scope on return, so the caller finds the data complete. The check is an EXPECT because an
    // ASSERT cannot stand in a function that returns a value.
    std::string file(const QString& name, const QByteArray& bytes) const
    {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName().toStdString();
    }
    // Deletes the folder and its contents when the fixture is destroyed, after a failed test too.
    QTemporaryDir dir;
};

// Builds files at and just past the line limit: 256 copies must read, 257 must be refused.
QByteArray Repeated(const QByteArray& line, int times)
{
    QByteArray text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

const QByteArray kGradientHead = "GIMP Gradient\nName: Zwei\n2\n";

TEST_F(Palettes, SoundFilesReadAsTheirColours)
{
    Palette map;
    // Mixes CR LF, LF and a lone CR as line ends, with a blank line to be skipped and text after
    // the three numbers to be ignored. A TColor keeps red in its lowest byte: 0 128 255 becomes
    // 0xff8000.
    ASSERT_EQ(ReadPaletteFile(file("drei.map", "255 0 0 first\r\n\n0 128 255\r0 0 0 ; last\n"), map), std::nullopt);
    EXPECT_EQ(map.colours, (std::vector<TColor>{0x0000ff, 0xff8000, 0x000000}));
    EXPECT_EQ(map.name, "drei.map");
    Palette full;
    ASSERT_EQ(ReadPaletteFile(file("voll.map", Repeated("1 2 3\n", 256)), full), std::nullopt);
    EXPECT_EQ(full.colours.size(), 256u);

    // Black to white and back, linearly in RGB; then the same in two
    // segments of another blending and colouring.
    Palette gradient;
    // Each segment has 13 numbers: left, middle and right position, two RGBA colours, blending and
    // colouring. Entry 128 is plain white only if entry i is sampled at i/256: 128/256 is 0.5,
    // where the segments meet. Entry 64 lies at 0.25, half way to white, and 127.5 rounds up to
    // 0x80.
    ASSERT_EQ(ReadPaletteFile(file("zwei.ggr", kGradientHead + "0 0.25 0.5 0 0 0 1 1 1 1 1 0 0\n"
                                                               "0.5 0.75 1 1 1 1 1 0 0 0 1 0 0 0 0\n"),
                              gradient),
              std::nullopt);
    EXPECT_EQ(gradient.name, "Zwei");
    ASSERT_EQ(gradient.colours.size(), 256u);
    EXPECT_EQ(gradient.colours[0], 0x000000u);
    EXPECT_EQ(gradient.colours[128], 0xffffffu);
    EXPECT_EQ(gradient.colours[64], 0x808080u);
    Palette hue;
    ASSERT_EQ(ReadPaletteFile(file("farben.ggr", "GIMP Gradient\n1\n0 0.5 1 1 0 0 1 0 0 1 1 0 1\n"), hue), std::nullopt);
    EXPECT_EQ(hue.colours[0], 0x0000ffu) << "red at the start of a counter-clockwise turn to blue";
    EXPECT_EQ(hue.colours[128], 0x00ff00u) << "through green half way (a third of the turn)";
}

TEST_F(Palettes, HostileFilesAreRefusedInOneLine)
{
    // Opening a FIFO that nobody writes to can block for good, so a reader that did not refuse it
    // would hang here.
    mkfifo(dir.filePath("fifo").toLocal8Bit().constData(), 0600);
    // The files are written while the table is built; each row pairs a path with a piece of the
    // refusal expected. The binary row passes its length, 13, because the bytes hold zeros, and
    // splits the literal so that the E is not taken into the hex escape.
    const struct {
        const char* what;
        std::string path;
        std::string says;
    } cases[] = {
        {"a missing file", dir.filePath("fehlt.map").toStdString(), "No such file or directory"},
        {"a folder", dir.path().toStdString(), "it is no regular file"},
        {"a FIFO", dir.filePath("fifo").toStdString(), "it is no regular file"},
        {"too many lines", file("viele.map", Repeated("1 2 3\n", 257)), "line 257: a map holds at most 256 colours"},
        {"binary", file("binaer.map", QByteArray("1 2 3\n\x7f" "ELF\x01\x00\x00", 13)), "line 2: holds bytes that are no text"},
        {"a missing field", file("kurz.map", "1 2 3\n4 5\n"), "line 2: holds 2 of the 3 numbers of a colour (R G B)"},
        {"a huge number", file("gross.map", "1 2 99999999999999999999\n"), "line 1: '99999999999999999999' is no whole number"},
        {"a negative number", file("negativ.map", "1 -2 3\n"), "line 1: '-2' is no whole number from 0 to 255"},
        {"nothing", file("leer.map", "\n\n"), "it holds no colour"},
        {"a long line", file("lang.map", "1 2 3 " + QByteArray(2000, 'x') + "\n"), "line 1: longer than the 1024"},
        {"too large", file("riesig.map", QByteArray((1 << 20) + 1, ' ')), "it is larger than the 1 MiB a palette file may have"},
        {"no count", file("ohne.ggr", "GIMP Gradient\nName: x\nzwei\n"), "line 3: names no number of segments"},
        {"too many segments", file("viel.ggr", "GIMP Gradient\n5000\n"), "line 2: names no number of segments from 1 to 4096"},
        {"a segment short", file("kurz.ggr", kGradientHead + "0 0.25 0.5 0 0 0 1 1 1 1 1 0\n"), "line 4: holds 12 numbers"},
        {"a segment missing", file("fehlt.ggr", kGradientHead + "0 0.25 1 0 0 0 1 1 1 1 1 0 0\n"),
         "line 5: is missing: the gradient names 2 segments"},
        {"a colour beyond 1", file("hell.ggr", kGradientHead + "0 0.25 0.5 0 0 2 1 1 1 1 1 0 0\n"), "line 4: '2' is no number from 0 to 1"},
        {"a huge position", file("weit.ggr", kGradientHead + "0 1e4000 0.5 0 0 0 1 1 1 1 1 0 0\n"), "line 4: '1e4000' is no number"},
        {"positions out of order", file("quer.ggr", kGradientHead + "0 0.75 0.5 0 0 0 1 1 1 1 1 0 0\n"),
         "line 4: its left, middle and right positions are out of order"},
        {"a gap", file("luecke.ggr", kGradientHead + "0 0.2 0.4 0 0 0 1 1 1 1 1 0 0\n0.5 0.7 1 0 0 0 1 1 1 1 1 0 0\n"),
         "line 5: the segment does not start where the one before it ends"},
        {"an unknown blending", file("art.ggr", "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 1 9 0\n"), "line 3: '9' is no blending"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts out filled, so that a reader which stored a name before refusing the file would
        // show up in the last check.
        Palette palette{"unberührt", {0x123456}};
        const Refusal why = ReadPaletteFile(c.path, palette);
        // Ends the test at once if the file was accepted, since the lines below dereference the
        // refusal.
        ASSERT_TRUE(why);
        EXPECT_NE(why->find(c.says), std::string::npos) << *why;
        EXPECT_EQ(why->find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(palette.name, "unberührt") << "nothing changed by a refused file";
    }
}

TEST(PaletteColour, MixesNeighboursRoundTheCycle)
{
    // Two colours sit at 0 and 0.5 of the cycle. At 0.25 they mix in equal parts, channel by
    // channel: blue 255/2 rounds up to 0x80, red 200/2 is 0x64, giving 0x800064.
    const Palette two{"", {0x000000, 0xff00c8}};
    EXPECT_EQ(PaletteColour(two, 0.0L), 0x000000u);
    EXPECT_EQ(PaletteColour(two, 0.25L), 0x800064u);
    EXPECT_EQ(PaletteColour(two, 0.5L), 0xff00c8u);
    EXPECT_EQ(PaletteColour(two, 0.75L), 0x800064u) << "back towards the first colour";
    EXPECT_EQ(PaletteColour(two, 3.25L), PaletteColour(two, 0.25L)) << "only the fraction counts";
    // The fraction is counted upwards from the next lower whole number: -0.75 lies 0.25 above -1.
    EXPECT_EQ(PaletteColour(two, -0.75L), PaletteColour(two, 0.25L));
}

TEST(PaletteColour, BuiltInPalettesByEitherName)
{
    // Without this an empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(BuiltInPaletteNames().empty());
    for (const PaletteName& name : BuiltInPaletteNames()) {
        const auto german = BuiltInPalette(name.german);
        const auto english = BuiltInPalette(name.english);
        ASSERT_TRUE(german && english) << name.english;
        EXPECT_EQ(german->colours, english->colours);
        EXPECT_EQ(german->colours.size(), 256u);
    }
    // Capitals do not matter, but the whole name must match: a longer word that begins with a
    // palette's name finds none.
    EXPECT_TRUE(BuiltInPalette("FEUER"));
    EXPECT_FALSE(BuiltInPalette("Feuerwerk"));
}

}  // namespace
