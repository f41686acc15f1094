// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>
#include <variant>

#include "engine/deep_scan.h"
#include "engine/scan.h"
#include "output/image_format.h"
#include "output/image_render.h"
#include "output/part_trace.h"
#include "output/png_strips.h"
#include "output/recipe.h"
#include "tests/wait_until.h"
#include "tools/progress.h"
#include "tools/render_options.h"
#include "ui/image_surface.h"

using namespace quarzblume;
using quarzblume::testing::CeilingMs;

namespace {

// Returns the parsed options. A refusal is recorded as a non-fatal failure and gives
// default-constructed options, so the caller's checks still run; a bare std::get on the UsageError
// would throw and end the test there. ASSERT_ macros cannot stand here, as they need a function
// returning void.
RenderOptions Parsed(const std::vector<std::string>& args)
{
    auto result = ParseRenderArguments(args);
    EXPECT_TRUE(std::holds_alternative<RenderOptions>(result));
    return std::holds_alternative<RenderOptions>(result) ? std::get<RenderOptions>(result) : RenderOptions{};
}

// The defaults for view, limit and size are two sets, and --julia chooses between them: 160x120 at
// limit 100 without it, 700x525 at limit 40 with it. Both sizes have the 4:3 aspect of their
// views.
TEST(RenderArguments, DefaultsFollowThePlane)
{
    const RenderOptions mandel = Parsed({"out.png"});
    EXPECT_FALSE(mandel.plane.julia);
    EXPECT_EQ(mandel.view.links, -1.5L);
    EXPECT_EQ(mandel.view.rechts, 2.5L);
    EXPECT_EQ(mandel.limit, 100);
    EXPECT_EQ(mandel.width, 160);
    EXPECT_EQ(mandel.height, 120);
    EXPECT_EQ(mandel.kind, Grad2);

    // "-0" starts with a dash but stands where --julia expects its second number, so it must be
    // read as a value and not as an unknown option.
    const RenderOptions julia = Parsed({"--julia", "0.5", "-0", "out.ppm"});
    EXPECT_TRUE(julia.plane.julia);
    EXPECT_EQ(julia.plane.cr, 0.5L);
    EXPECT_EQ(julia.view.links, -2.0L);
    EXPECT_EQ(julia.view.oben, 1.5L);
    EXPECT_EQ(julia.limit, 40);
    EXPECT_EQ(julia.width, 700);
    EXPECT_EQ(julia.height, 525);
}

// The operands of --view come in the order links, rechts, unten, oben, so "-1e-3" in third place
// lands in unten. Comparing with 0.1L catches a parser that goes through double, whose 0.1 is a
// different number once widened to 80 bits.
TEST(RenderArguments, ReadsEveryOptionToTheNearestExtendedValue)
{
    const RenderOptions o = Parsed({"--kind", "6", "--view", "0.1", "2", "-1e-3", "3", "--limit", "-4", "--size",
                                    "3x2", "--bands", "1", "2", "3", "4", "--threads", "2", "a.bmp"});
    EXPECT_EQ(o.kind, Expo);
    EXPECT_EQ(o.view.links, 0.1L);
    EXPECT_EQ(o.view.unten, -1e-3L);
    // A negative limit is accepted and kept as given, neither refused nor raised to a minimum.
    EXPECT_EQ(o.limit, -4);
    EXPECT_EQ(o.width, 3);
    EXPECT_EQ(o.height, 2);
    // The four --bands values fill hoehenlinien first and bereich3 last.
    EXPECT_EQ(o.settings.hoehenlinien, 1);
    EXPECT_EQ(o.settings.bereich3, 4);
    EXPECT_EQ(o.threads, 2);
    EXPECT_EQ(o.output, "a.bmp");
}

// The six colours fill farbeBereich1 to farbeBereich4, then farbe1 and farbe2. Names, hex and
// system colours may be mixed in one list, and hex digits may be of either case. A system colour
// is already resolved to a plain colour value when parsing returns.
TEST(RenderArguments, ColoursByNameHexOrSystemColourInTheWindowsOrder)
{
    const RenderOptions o =
        Parsed({"--colours", "clMoneyGreen", "#0a0B0c", "clBtnFace", "clNavy", "#FFFFFF", "clWindowText", "a.png"});
    EXPECT_EQ(o.settings.farbeBereich1, clMoneyGreen);
    EXPECT_EQ(o.settings.farbeBereich2, 0x000C0B0Au) << "#RRGGBB, red in the lowest byte";
    EXPECT_EQ(o.settings.farbeBereich3, 0x00EFEFEFu) << "the button face of the default palette";
    EXPECT_EQ(o.settings.farbeBereich4, clNavy);
    EXPECT_EQ(o.settings.farbe1, clWhite);
    EXPECT_EQ(o.settings.farbe2, clBlack);
    EXPECT_EQ(o.settings.bereich1, 20) << "the thresholds keep their defaults";

    // Without --colours the colour settings are still filled in, so a caller never has to tell
    // "not given" from "given".
    const RenderOptions defaults = Parsed({"a.png"});
    EXPECT_EQ(defaults.settings.farbe1, clMedGray) << "the start-up colours";
}

// Each list breaks one rule, and parsing must answer with a UsageError that has a message.
TEST(RenderArguments, BadUsageIsRefusedWithAReason)
{
    // Several entries sit just past a boundary: 2147483648 is one more than a 32-bit int holds,
    // 1e5000 is beyond the 80-bit range of about 1.19e4932, and 1073741824 pixels at antialias 2
    // make 2147483648 samples. Blanks, \n, \v and \f before a number are listed because the
    // strtold family skips leading white space and would accept them. "clred" shows that names are
    // case-sensitive.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--kind", "7", "a.png"},
        {"--kind", "0", "a.png"},
        {"--size", "0x4", "a.png"},
        {"--size", "4", "a.png"},
        {"--size", "4x-1", "a.png"},
        {"--view", "1", "2", "3", "a.png"},
        {"--view", "1", "2", "3", "nan", "a.png"},
        {"--julia", "inf", "0", "a.png"},
        {"--julia", "1e5000", "0", "a.png"},
        {"--julia", "0,5", "0", "a.png"},
        {"--limit", "2147483648", "a.png"},
        {"--limit", "12 ", "a.png"},
        {"--view", " 1", "2", "3", "4", "a.png"},
        {"--view", "\n1", "2", "3", "4", "a.png"},
        {"--view", "\v1", "2", "3", "4", "a.png"},
        {"--julia", "\f1", "0", "a.png"},
        {"--format", "jpg", "a.png"},
        {"-"},
        {"--film", "2", "--format", "png", "-"},
        {"--threads", "0", "a.png"},
        {"--frobnicate", "a.png"},
        {"a.png", "b.png"},
        {"a.jpg"},
        {"--colours", "clRed", "clBlue", "a.png"},
        {"--colours", "clRed", "clBlue", "clGreen", "clCream", "clGray", "clNoSuchColour", "a.png"},
        {"--colours", "clRed", "clBlue", "clGreen", "clCream", "clGray", "#FFF", "a.png"},
        {"--colours", "clRed", "clBlue", "clGreen", "clCream", "clGray", "#GG0000", "a.png"},
        {"--colours", "clRed", "clBlue", "clGreen", "clCream", "clGray", "clred", "a.png"},
        {"--antialias", "0", "a.png"},
        {"--antialias", "9", "a.png"},
        {"--antialias", "2", "--size", "1073741824x1", "a.png"},  // samples wider than any image
    };
    for (const auto& args : bad) {
        const auto result = ParseRenderArguments(args);
        // This must be an ASSERT, since std::get on the next line throws when the variant holds
        // options. The first list is empty, so front() may be called only after the check for
        // that.
        ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << (args.empty() ? "" : args.front());
        EXPECT_FALSE(std::get<UsageError>(result).message.empty());
    }
    // A request for help comes back as a UsageError too; its empty message is what tells it from a
    // refusal, which is why the loop above insists on a non-empty one.
    const auto help = ParseRenderArguments({"--help"});
    ASSERT_TRUE(std::holds_alternative<UsageError>(help));
    EXPECT_TRUE(std::get<UsageError>(help).message.empty());
}

// The words a POSIX shell makes of a command with single quotes only.
std::vector<std::string> ShellWords(const std::string& command)
{
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from word.empty() so that '' yields an empty argument, while several
    // blanks in a row yield none.
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        // Inside quotes only the closing quote is special; a backslash is an ordinary character
        // there, as in a POSIX shell.
        if (quoted) {
            if (c == '\'') quoted = false;
            else word += c;
        } else if (c == '\'') {
            quoted = inWord = true;
        } else if (c == '\\' && i + 1 < command.size()) {
            // Outside quotes a backslash takes the next character literally. So 'it'\''s' passes
            // through quoted, escaped and quoted pieces and comes out as the one word it's,
            // because a closing quote does not end the word.
            word += command[++i];
            inWord = true;
        } else if (c == ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to push it out.
    if (inWord) words.push_back(word);
    return words;
}

// Writes a request as a command line, splits that as a shell would and parses it again. Every
// number must survive the way through decimal text unchanged, so the values are ones that too few
// digits or a detour through double would alter.
TEST(RenderCommand, ReadsBackAsTheSameRequestBitForBit)
{
    RenderRequest request;
    request.kind = Grad5;
    // The neighbour just above 1/3 differs from it in the last bit alone, so it is lost if one
    // digit too few is printed. The negative zero checks that the sign is written out as well.
    request.plane = Plane::Dynamic(std::nextafter(1.0L / 3, 1.0L), -0.0L);
    // -1e-4940 lies in the subnormal range of the 80-bit format, 1.0000000000000000001 is one step
    // above 1 there and plain 1 as a double, and 1e4900 is far beyond a double's range.
    request.view = {-1e-4940L, 1.0000000000000000001L, -3.1415926535897932385L, 1e4900L};
    request.limit = 2147483647;
    request.width = 7;
    request.height = 3;
    request.settings.bereich2 = -4;
    request.settings.farbeBereich1 = clMoneyGreen;
    request.settings.farbe2 = 0x00EFEFEF;  // no name of the list
    // A plain path, one with a quote and blanks that needs escaping, and one that would be taken
    // for an option.
    for (const std::string output : {"/tmp/plain.png", "/tmp/it's a file.bmp", "-dash.ppm"}) {
        const std::string command = RecipeCommand("quarzblume-render", request, output);
        const std::vector<std::string> words = ShellWords(command);
        ASSERT_EQ(words.front(), "quarzblume-render");
        // The first word is the program's name, which the parser does not expect among its
        // arguments.
        const RenderOptions o = Parsed(std::vector<std::string>(words.begin() + 1, words.end()));
        // A name with a leading dash is written as ./-dash.ppm: the same file, but no longer
        // shaped like an option. Quoting could not do this, since the shell removes the quotes
        // before the program sees the word.
        EXPECT_EQ(o.output, output.front() == '-' ? "./" + output : output) << command;
        EXPECT_EQ(o.kind, request.kind);
        EXPECT_TRUE(o.plane.julia);
        // The bytes are compared because == holds for 0.0 and -0.0 alike. Only the first 10 are
        // looked at: they hold the 80-bit value, and the padding behind them in a long double has
        // no defined content.
        for (const auto& [read, written] :
             {std::pair{o.plane.cr, request.plane.cr}, {o.plane.ci, request.plane.ci},
              {o.view.links, request.view.links}, {o.view.rechts, request.view.rechts},
              {o.view.unten, request.view.unten}, {o.view.oben, request.view.oben}})
            EXPECT_EQ(std::memcmp(&read, &written, 10), 0) << command;
        EXPECT_EQ(o.limit, request.limit);
        EXPECT_EQ(o.width, 7);
        EXPECT_EQ(o.height, 3);
        EXPECT_EQ(o.settings.bereich2, -4);
        EXPECT_EQ(o.settings.farbeBereich1, clMoneyGreen);
        EXPECT_EQ(o.settings.farbe2, 0x00EFEFEFu);
        // A colour with a name in the list is written by name; 0x00EFEFEF has none and falls back
        // to hex.
        EXPECT_NE(command.find("clMoneyGreen"), std::string::npos) << command;
        EXPECT_NE(command.find("#EFEFEF"), std::string::npos) << command;
    }
}

// The PNG's bytes depend on the image alone: not on the threads, the parts,
// nor on where or in which order its strips were made.
TEST(PngStrips, TheBytesDependOnTheImageAloneAndStripsJoinInOrder)
{
    // For each size the tool writes the picture in four ways that must agree byte for byte, then
    // the same file is put together here from single strips and compared with the tool's.
    QTemporaryDir dir;
    const auto file = [&](const QString& name) { return dir.filePath(name); };
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The sizes cover a wide picture, a narrow tall one, a single pixel and one with more rows
    // than the others are wide.
    for (const auto& [width, height] : {std::pair{97, 61}, std::pair{5, 200}, std::pair{1, 1}, std::pair{300, 129}}) {
        const QString size = QString::number(width) + "x" + QString::number(height);
        const QStringList common = {"--quiet", "--julia", "0.3", "0.5", "--limit", "60", "--size", size};
        // Sixteen threads encode on three at once, each part in its turn.
        const QStringList ways[] = {{},
                                    {"--threads", "1", "--band-rows", "1"},
                                    {"--threads", "2", "--band-rows", "7"},
                                    {"--threads", "16", "--band-rows", "1"}};
        QByteArray first;
        for (const QStringList& way : ways) {
            // execute() returns a negative number when the program crashes or cannot start, so
            // comparing with 0 covers those cases as well as a failed render.
            ASSERT_EQ(QProcess::execute(QStringLiteral(QUARZBLUME_RENDER), common + way << file("a.png")), 0);
            const QByteArray bytes = contents(file("a.png"));
            // The run with default options comes first and becomes the reference for the three
            // after it.
            if (first.isEmpty()) first = bytes;
            EXPECT_EQ(bytes, first) << size.toStdString() << " " << way.join(' ').toStdString();
        }

        // The same image's strips made last one first, then joined in order.
        ImageSurface surface(width, height);
        // The runs above give no --view, so this must be the default Julia view; any other would
        // make different pixels and a different recipe text.
        ScanView(surface, {-2, 2, -1.5L, 1.5L}, 60, Grad2, Plane::Dynamic(0.3L, 0.5L), {});
        std::vector<std::uint8_t> rgb;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The strips take three bytes a pixel, red first, with the top row first as QImage
                // counts rows.
                const QRgb pixel = surface.image().pixel(x, y);
                rgb.insert(rgb.end(), {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel))});
            }
        const int rows = PngStripRows(width);
        // Rounds up, so that leftover rows get a strip of their own. If a strip had 64 rows, a
        // height of 129 would give (129 + 63) / 64 = 3 strips, the last with a single row.
        std::vector<PngStrip> strips((height + rows - 1) / rows);
        // Going backwards with a new encoder for each strip shows that a strip needs nothing from
        // the one before it; a dictionary or checksum carried over would change the bytes.
        for (int c = int(strips.size()) - 1; c >= 0; --c) {
            PngStripEncoder encoder;
            // The offset is worked out in size_t from its first factor on, so that the product
            // does not overflow an int. The last strip takes only the rows that remain, or encode
            // would read past the end of rgb.
            encoder.encode(rgb.data() + std::size_t(c) * rows * width * 3, std::min(rows, height - c * rows), width,
                           strips[c]);
        }
        // The file carries its request as text, so this one must describe the same picture as the
        // command line, or the bytes before the first strip would differ.
        RenderRequest request;
        request.plane = Plane::Dynamic(0.3L, 0.5L);
        request.view = {-2, 2, -1.5L, 1.5L};
        request.limit = 60;
        request.width = width;
        request.height = height;
        std::vector<std::uint8_t> joined =
            ImageStartBytes(ImageFormat::Png, width, height, ImageTexts(request, kRendererSoftware));
        // The Adler-32 checksum of no data is 1, the neutral start for combining.
        std::uint32_t adler = 1;
        for (const PngStrip& strip : strips) {
            AppendPngStrip(strip, joined);
            // The order matters here: Adler-32 weights bytes by their position, so joining two
            // sums needs the length of the later block, and the strips must be added from top to
            // bottom.
            adler = CombinePngAdler(adler, strip.adler, strip.length);
        }
        const std::vector<std::uint8_t> end = ImageEndBytes(ImageFormat::Png, adler);
        joined.insert(joined.end(), end.begin(), end.end());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(joined.data()), qsizetype(joined.size())), first)
            << size.toStdString();
    }
}

// Runs the real program as a child process with its files in a temporary folder. GoogleTest builds
// a new fixture for each test, so each starts with an empty folder and files() shows just what its
// own runs left there.
class RenderTool : public ::testing::Test {
protected:
    // Returns the exit code, or -1 after a crash, which matches none of the codes the tests
    // expect. If errors is given, it is replaced by this run's standard error, not added to.
    int run(const QStringList& args, QString* errors = nullptr)
    {
        QProcess process;
        process.start(QStringLiteral(QUARZBLUME_RENDER), args);
        EXPECT_TRUE(process.waitForFinished(120000));
        if (errors) *errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Everything in the folder: a render must leave no temporary file behind.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    // The folder is deleted with its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

// The tool's file must hold the pixels that a direct ScanView gives for the same values. The first
// two cases pass no view, limit or size, so they also pin the defaults end to end; the third
// covers BMP, whose rows of 33 x 3 = 99 bytes need padding to 100.
TEST_F(RenderTool, RendersBothStartUpImagesExactlyAsTheScan)
{
    struct {
        QStringList args;
        const char* file;
        Plane plane;
        Ausschnitt view;
        int limit, width, height;
    } cases[] = {
        {{}, "mandel.png", Plane::Parameter(), {-1.5L, 2.5L, -1.5L, 1.5L}, 100, 160, 120},
        {{"--julia", "0.5", "0"}, "julia.ppm", Plane::Dynamic(0.5L, 0), {-2, 2, -1.5L, 1.5L}, 40, 700, 525},
        {{"--kind", "3", "--size", "33x17"}, "quartic.bmp", Plane::Parameter(), {-1.5L, 2.5L, -1.5L, 1.5L},
         100, 33, 17},
    };
    for (auto& c : cases) {
        // The output path is appended to the case's own list, which is why the loop takes the
        // cases by non-const reference.
        ASSERT_EQ(run(c.args << path(c.file)), 0) << c.file;
        const QImage written(path(c.file));
        ASSERT_FALSE(written.isNull()) << c.file;
        ImageSurface expected(c.width, c.height);
        // The one case with --kind gives code 3, which stands for Grad4.
        const Funktionstyp kind = c.args.contains("--kind") ? Grad4 : Grad2;
        ScanView(expected, c.view, c.limit, kind, c.plane, Farbeinstellungen{});
        // QImage's comparison takes the format into account and a loaded file may come in another
        // one, so it is converted to the surface's first.
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), expected.image()) << c.file;
    }
}

// A part's height must not show in the picture. With 53 rows, parts of 7 leave a last one of 4, 53
// is one part exactly, and 500 asks for more rows than there are.
TEST_F(RenderTool, PartsOfAnySizeGiveTheSameImageAsTheScan)
{
    const Ausschnitt view{-2, 2, -1.5L, 1.5L};
    ImageSurface expected(101, 53);
    ScanView(expected, view, 60, Grad3, Plane::Dynamic(0.4L, 0.3L), Farbeinstellungen{});
    for (const char* partRows : {"1", "7", "53", "500"}) {
        for (const char* file : {"part.png", "part.ppm", "part.bmp"}) {
            ASSERT_EQ(run({"--julia", "0.4", "0.3", "--kind", "2", "--limit", "60", "--size", "101x53", "--band-rows",
                           partRows, "--quiet", path(file)}),
                      0);
            const QImage written(path(file));
            EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), expected.image())
                << file << " in parts of " << partRows << " rows";
        }
    }
    // Twelve runs leave three files: later ones replace earlier ones, and no temporary file stays,
    // hidden ones included. entryList sorts by name, hence the order.
    EXPECT_EQ(files(), QStringList({"part.bmp", "part.png", "part.ppm"}));
}

// A view whose 80-bit pixels would be finer than 2^-60 of its coordinates
// takes the deep road by itself: the image is the deep road's, in any parts,
// its recipe keeps the texts as given, and --precision 80 takes today's road.
TEST_F(RenderTool, DeepViewsTakeTheDeepRoadAndKeepTheirTexts)
{
    // The lower and upper edges lie so close to -1 that both round to exactly -1 in 80 bits. The
    // right edge has extra digits at its end, which must reach the recipe unshortened.
    const DeepTexts texts{"-0.00000000000000000000000000000032", "0.000000000000000000000000000000320000000001",
                          "-1.00000000000000000000000000000024", "-0.99999999999999999999999999999976"};
    const QStringList view{"--view", QString::fromStdString(texts.links), QString::fromStdString(texts.rechts),
                           QString::fromStdString(texts.unten), QString::fromStdString(texts.oben)};
    const QStringList common = view + QStringList{"--limit", "500", "--size", "64x48", "--quiet"};
    Picture picture;
    picture.kind = Grad2;
    picture.limit = 500;
    picture.width = 64;
    picture.height = 48;
    // The expected picture comes from the deep scan called directly, in one piece and without the
    // tool.
    const auto reference = MakeDeepReference(DeepPictureOf(picture, texts));
    std::vector<TColor> colours(64 * 48);
    // An empty optional means the scan finished without a fault. Starting at 0 with room for 64 x
    // 48 colours, one call covers the whole picture.
    ASSERT_EQ(DeepScanColours(*reference, 0, colours), std::nullopt);
    ImageSurface expected(64, 48);
    // The scan counts rows from the bottom and the surface from the top, so the row is flipped: i
    // = 0 goes to (0, 47), the bottom left corner, and i = 64 to (0, 46).
    for (std::size_t i = 0; i < colours.size(); ++i)
        expected.setPixel(static_cast<std::int32_t>(i % 64), 47 - static_cast<std::int32_t>(i / 64), colours[i]);
    for (const char* partRows : {"5", "48"}) {
        ASSERT_EQ(run(common + QStringList{"--band-rows", partRows, path("deep.png")}), 0);
        EXPECT_EQ(QImage(path("deep.png")).convertToFormat(QImage::Format_RGB32), expected.image())
            << "in parts of " << partRows << " rows";
    }
    QProcess recipe;
    recipe.start(QStringLiteral(QUARZBLUME_RENDER), {"--recipe", path("deep.png")});
    ASSERT_TRUE(recipe.waitForFinished(120000));
    const QString printed = QString::fromUtf8(recipe.readAllStandardOutput());
    // The joined list contains the option and all four texts, so an edge that was rounded or
    // rewritten would not be found.
    EXPECT_TRUE(printed.contains(view.join(' '))) << printed.toStdString();
    EXPECT_FALSE(printed.contains("--precision")) << "the depth chose the road, not the hand";
    // Rendering from the file's own recipe must give the same bytes, which holds only if the
    // recipe records all that the picture depends on.
    ASSERT_EQ(run({"--from", path("deep.png"), path("again.png")}), 0);
    QFile first(path("deep.png")), again(path("again.png"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && again.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), again.readAll());

    // The 80-bit road, asked for: the scan of the rounded view, blocky.
    ASSERT_EQ(run(common + QStringList{"--precision", "80", path("flat.png")}), 0);
    ImageSurface flat(64, 48);
    // The four texts are rounded to 80 bits first. The lower and upper edges become equal, so the
    // rows of this picture no longer differ in their imaginary part.
    ScanView(flat, {ReadReal(texts.links).value(), ReadReal(texts.rechts).value(), ReadReal(texts.unten).value(),
                    ReadReal(texts.oben).value()},
             500, Grad2, Plane::Parameter(), Farbeinstellungen{});
    EXPECT_EQ(QImage(path("flat.png")).convertToFormat(QImage::Format_RGB32), flat.image());
    EXPECT_NE(flat.image(), expected.image()) << "at this depth the two roads differ";

    // What the deep road cannot draw is refused before any work, where that
    // road is asked for; by the depth alone, such a kind stays on the 80-bit
    // road, as it always was.
    QString errors;
    EXPECT_EQ(run(common + QStringList{"--kind", "6", path("exp80.png")}), 0);
    EXPECT_EQ(run(common + QStringList{"--kind", "6", "--precision", "deep", path("exp.png")}, &errors), 2);
    EXPECT_TRUE(errors.contains("the deep road cannot draw the kind exp(z)")) << errors.toStdString();
    // So is a view whose samples, not its pixels, are finer than the road reaches.
    EXPECT_EQ(run({"--centre", "0", "1", "--width", "1e-4898", "--size", "16x12", "--limit", "20", "--antialias", "8",
                   path("exp.png")},
                  &errors),
              2);
    // The pixels here are 1e-4898 / 16 = 6.25e-4900 wide, but eight samples a side make steps of
    // about 7.8e-4901, and it is the finer step that is refused.
    EXPECT_TRUE(errors.contains("no finer")) << errors.toStdString();
    // A film on the deep road refuses the same kind before any frame.
    EXPECT_EQ(run({"--film", "3", "--kind", "6", "--precision", "deep", path("f-%d.png")}, &errors), 2);
    EXPECT_TRUE(errors.contains("the deep road cannot draw the kind exp(z)")) << errors.toStdString();
    // Frames are numbered from 0, so f-0.png would be the first one written.
    EXPECT_FALSE(QFileInfo::exists(path("f-0.png")));
    EXPECT_FALSE(QFileInfo::exists(path("exp.png")));
}

// --centre and --width give the view of those edges, the height from the
// size's aspect, exactly: the start-up view, and a deep one.
TEST_F(RenderTool, ACentreAndAWidthGiveTheViewOfTheirEdges)
{
    // Half the width on each side of 0.5 gives -1.5 and 2.5. The default size of 160x120 makes the
    // height 4 x 120 / 160 = 3, thus -1.5 and 1.5. Comparing whole files also compares the recipes
    // stored in them.
    ASSERT_EQ(run({"--centre", "0.5", "0", "--width", "4", path("centre.png")}), 0);
    ASSERT_EQ(run({"--view", "-1.5", "2.5", "-1.5", "1.5", path("view.png")}), 0);
    QFile centre(path("centre.png")), view(path("view.png"));
    ASSERT_TRUE(centre.open(QIODevice::ReadOnly) && view.open(QIODevice::ReadOnly));
    EXPECT_EQ(centre.readAll(), view.readAll());

    // The height is 1e-40 x 48 / 64 = 0.75e-40, so the edges lie 0.375e-40 on either side of -1.
    // The recipe must show them to the last digit, which takes decimal arithmetic far beyond 80
    // bits.
    ASSERT_EQ(run({"--centre", "0", "-1", "--width", "1e-40", "--size", "64x48", "--limit", "300", path("deep.png")}), 0);
    QProcess recipe;
    recipe.start(QStringLiteral(QUARZBLUME_RENDER), {"--recipe", path("deep.png")});
    ASSERT_TRUE(recipe.waitForFinished(120000));
    const QString printed = QString::fromUtf8(recipe.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("--view -0.5e-40 0.5e-40 -1.0000000000000000000000000000000000000000375 "
                                 "-0.9999999999999999999999999999999999999999625 "))
        << printed.toStdString();

    QString errors;
    // Either option without the other is refused, and so is a width of zero.
    for (const QStringList& args : {QStringList{"--centre", "0", "1"}, QStringList{"--width", "2"},
                                    QStringList{"--centre", "0", "1", "--width", "0"}}) {
        EXPECT_EQ(run(args + QStringList{path("no.png")}, &errors), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(errors.contains("--centre") || errors.contains("--width")) << errors.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path("no.png")));
}

// A fault in the arithmetic ends with status 1, unlike the 2 of bad usage. It can strike after
// many rows are done, so the target may be replaced only once the picture is complete.
TEST_F(RenderTool, AFaultExitsOneAndLeavesAnOldFileUntouched)
{
    QFile old(path("fault.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the picture from before");
    old.close();
    QString errors;
    // The bottom rows render; a row near the top overflows.
    EXPECT_EQ(run({"--julia", "0", "0", "--view", "-2", "2", "0", "4e1233", "--size", "40x30", path("fault.png")},
                  &errors),
              1);
    EXPECT_TRUE(errors.contains(QStringLiteral("Gleitkommaüberlauf")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the picture from before");
    // The unfinished output must be gone as well, not just kept out of the old file.
    EXPECT_EQ(files(), QStringList{"fault.png"});

    // Both edges are finite 80-bit numbers, so the arguments pass; the failure comes from
    // computing with them. With no file there before, none may appear.
    EXPECT_EQ(run({"--view", "1e4900", "1e4932", "0", "1", path("new.png")}), 1);
    EXPECT_FALSE(QFile::exists(path("new.png")));
}

TEST_F(RenderTool, AnInterruptStopsPromptlyAtAnyLimitAndLeavesNoFile)
{
    // The expected statuses follow the shell's custom of 128 plus the signal number: SIGINT is 2,
    // giving 130, and SIGTERM is 15, giving 143. Views with equal edges are allowed, and put every
    // pixel on the same slow point.
    const struct {
        QStringList args;
        int signal;
        int status;
    } cases[] = {
        // Near the cusp orbits creep towards their fixed point: minutes of work.
        {{"--view", "-0.26", "-0.24", "-0.01", "0.01", "--limit", "2000000", "--size", "2000x1500"}, SIGINT, 130},
        // Every pixel at the cusp itself, at the largest limit: each pixel
        // alone runs for many seconds.
        {{"--view", "-0.25", "-0.25", "0", "0", "--limit", "2147483647", "--size", "64x1"}, SIGINT, 130},
        {{"--view", "-0.25", "-0.25", "0", "0", "--limit", "2147483647", "--size", "64x1", "--threads", "1"}, SIGTERM,
         143},
        // exp(z) - 1 creeping towards its fixed point 0.
        {{"--julia", "1", "0", "--kind", "6", "--view", "-1", "-0.5", "0", "0", "--limit", "2147483647", "--size",
          "8x1"},
         SIGINT, 130},
    };
    for (const auto& c : cases) {
        QProcess process;
        process.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(c.args) << "--quiet" << path("stopped.png"));
        ASSERT_TRUE(process.waitForStarted());
        // The signal may be sent only once the program catches it. Before that the default action
        // would kill the process, and the checks for a normal exit and its message would fail.
        ASSERT_TRUE(quarzblume::testing::WaitUntilCatching(static_cast<pid_t>(process.processId()), c.signal));
        // A render that had already finished would make the rest meaningless, so this is checked
        // right before the signal.
        ASSERT_EQ(process.state(), QProcess::Running) << "the render ended before it could be interrupted";
        const auto sent = std::chrono::steady_clock::now();
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        // Without the interrupt each render runs for minutes: that it ends
        // is the check; how soon is said, not asserted.
        ASSERT_TRUE(process.waitForFinished(CeilingMs())) << c.args.join(' ').toStdString();
        std::cout << "[   NOTE   ] ended "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count()
                  << " ms after the signal" << std::endl;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status) << c.args.join(' ').toStdString();
        // The message appears in spite of --quiet.
        EXPECT_TRUE(process.readAllStandardError().contains("interrupted"));
        // Hidden files count too, so a half-written temporary file would show here.
        EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    }
}

// At three bytes a pixel, 40000 x 40000 needs 4.8e9 bytes, more than the 32-bit size field of a
// BMP can hold. That can be told from the arguments alone, so the status is 2 and no file is
// begun.
TEST_F(RenderTool, RefusesSizesTheFormatCannotHoldBeforeAnyWork)
{
    QString errors;
    EXPECT_EQ(run({"--size", "40000x40000", path("huge.bmp")}, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("BMP"))) << errors.toStdString();
    EXPECT_TRUE(files().isEmpty());
    QString usage;
    QProcess help;
    // Help that was asked for goes to standard output with status 0, whereas a usage error goes to
    // standard error with status 2.
    help.start(QStringLiteral(QUARZBLUME_RENDER), {"--help"});
    help.waitForFinished();
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--band-rows"));
}

// The parts in the trace must add up to the picture: all rows once, and, with the header, all
// bytes of the file.
TEST_F(RenderTool, ATraceHoldsEveryPartWithItsRowsAndTheFilesBytes)
{
    // PPM: a part's bytes are its rows as the file holds them, after a
    // header of "P6\n301 277\n255\n".
    ASSERT_EQ(run({"--quiet", "--julia", "0.4", "0.3", "--size", "301x277", "--threads", "2", "--trace-parts",
                   path("ppm.trace"), path("t.ppm")}),
              0);
    std::ifstream text(path("ppm.trace").toStdString());
    std::string why;
    const auto trace = ReadPartTrace(text, why);
    ASSERT_TRUE(trace) << why;
    EXPECT_EQ(trace->layout.width, 301);
    EXPECT_EQ(trace->layout.height, 277);
    EXPECT_EQ(trace->threads, 2);
    std::int64_t rows = 0;
    std::uint64_t bytes = 0;
    for (const PartCost& part : trace->parts) {
        // A row is 301 x 3 = 903 bytes, and PPM stores it uncompressed, so the raw and the file
        // bytes agree.
        EXPECT_EQ(part.rawBytes, std::uint64_t(part.rows) * 301 * 3) << part.part;
        EXPECT_EQ(part.fileBytes, part.rawBytes);
        EXPECT_GE(part.scanSeconds, 0);
        rows += part.rows;
        bytes += part.fileBytes;
    }
    EXPECT_EQ(rows, 277);
    // The 277 rows make 250131 bytes and the header 15, together 250146.
    EXPECT_EQ(bytes + std::strlen("P6\n301 277\n255\n"), std::uint64_t(QFileInfo(path("t.ppm")).size()));

    // PNG: the filtered rows (a filter byte a row) before, deflated after.
    ASSERT_EQ(run({"--quiet", "--size", "640x300", "--trace-parts", path("png.trace"), path("t.png")}), 0);
    std::ifstream pngText(path("png.trace").toStdString());
    const auto png = ReadPartTrace(pngText, why);
    ASSERT_TRUE(png) << why;
    for (const PartCost& part : png->parts) {
        // A row of 640 pixels is 1920 bytes plus its filter byte, 1921 in all.
        EXPECT_EQ(part.rawBytes, std::uint64_t(part.rows) * (640 * 3 + 1));
        // This relies on the picture: its wide even areas let every part shrink, which noise would
        // not.
        EXPECT_LT(part.fileBytes, part.rawBytes);
    }

    // A trace that cannot be written stops the run before any work.
    QString errors;
    // The arguments are well formed and only the folder is absent, so the status is 1 and not 2.
    EXPECT_EQ(run({"--quiet", "--trace-parts", path("no/such/folder/t.trace"), path("never.png")}, &errors), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("cannot write the trace"))) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(path("never.png")));
}

// A script may rely on this shape: nothing on standard output, then on standard error the reason
// in one line and a pointer to --help in a second.
TEST_F(RenderTool, BadUsageSaysWhatIsWrongInOneLineAndExitsTwo)
{
    // says holds the start of the message and need not be the whole of it.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{}, "OUTPUT is missing"},
        {{"--size", "100x", "x.png"}, "--size: '100x' is not WxH"},
        {{"--kind", "9", "x.png"}, "--kind takes a code from 1 to 6"},
        {{"--colours", "clYellow", "clRed", "x.png"}, "--colours needs 6 colours"},
        {{"--colours", "clYellow", "clRed", "clGreen", "clCream", "clPink", "clGray", "x.png"},
         "--colours: 'clPink' is neither a colour name (such as clYellow) nor #RRGGBB"},
        {{"--colours", "clYellow", "clRed", "clGreen", "#FF0", "clSilver", "clGray", "x.png"},
         "--colours: '#FF0' is neither a colour name (such as clYellow) nor #RRGGBB"},
        {{"--view", "-1,5", "2.5", "-1.5", "1.5", "x.png"},
         "--view: '-1,5' is not a finite number (use a decimal point: -1.5)"},
        {{"--julia", "1,5,5", "0", "x.png"}, "--julia: '1,5,5' is not a finite number"},
        {{"--size", "3000000000x2", "x.png"},
         "--size: '3000000000x2' has a side of more than 2147483647 pixels, the most any image has"},
        {{"-"}, "OUTPUT - (standard output) needs --format png, ppm or bmp"},
        // One frame is the first and the last: it cannot move anywhere.
        {{"--film", "1", "--to", "0", "1", "0", "1", "f%d.png"},
         "--film 1 makes one frame, which cannot be both the first view and --to: give at least 2 frames, or leave "
         "it out"},
        {{"--film", "2", "--to", "0", "1", "0", "1", "--trace-parts", "t.txt", "f%d.png"},
         "--trace-parts traces one image, not a film"},
        {{"--film", "1", "--julia", "0", "0", "--julia-to", "0.5", "0", "f%d.png"},
         "--film 1 makes one frame, which cannot be both the first view and --julia-to: give at least 2 frames, or "
         "leave it out"},
    };
    for (const auto& c : cases) {
        QProcess process;
        // The output name is moved into the temporary folder, so a run that was wrongly accepted
        // would not write into the working directory and would be caught by the last check below.
        process.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(c.args).replaceInStrings("x.png", path("x.png")));
        ASSERT_TRUE(process.waitForFinished(CeilingMs()));
        EXPECT_EQ(process.exitCode(), 2) << c.says;
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << c.says;
        const QString expected = QStringLiteral("quarzblume-render: ") + QString::fromUtf8(c.says);
        const QStringList lines = QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << c.says;
        EXPECT_TRUE(lines[0].startsWith(expected)) << lines[0].toStdString();
        // startsWith lets further text pass unseen, so the hint about the decimal point is checked
        // both ways: '-1,5' gets it, and '1,5,5', which is no number with a point either, must
        // not.
        EXPECT_EQ(lines[0].contains("decimal point"), QString(c.says).contains("decimal point")) << c.says;
        EXPECT_EQ(lines[1], "Try 'quarzblume-render --help' for more information.");
        EXPECT_FALSE(QFile::exists(path("x.png")));
    }
}

}  // namespace

namespace {

// Arbitrary argument lists: the parser answers with options that make sense
// or with a reason, and never crashes (run under the sanitizers too).
TEST(RenderArgumentsFuzz, AnyArgumentListGivesOptionsOrAReason)
{
    // The pool mixes options with values at and just past their bounds, hexadecimal and non-finite
    // numbers, empty and blank words and bytes that are not valid UTF-8.
    const std::vector<std::string> pool = {
        "--julia", "--kind", "--view", "--limit", "--size", "--bands", "--threads", "--band-rows", "--quiet",
        "--help", "-", "--", "0", "1", "-1", "6", "7", "2147483647", "2147483648", "-2147483648", "0.5", "-1e4932",
        "1e5000", "nan", "inf", "0x1p3", "3x2", "0x0", "1x", "x1", "99999x99999", "a.png", "b.ppm", "c.bmp",
        "d.jpg", "", " ", "1,5", "\xff\xfe", "e.png"};
    // A fixed seed makes a failing list come up again on the next run with the same standard
    // library.
    std::mt19937_64 random(8);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> length(0, 14);
    std::uniform_int_distribution<int> byte(0, 255);
    int accepted = 0;
    for (int i = 0; i < 50000; ++i) {
        std::vector<std::string> args;
        const int n = length(random);
        for (int k = 0; k < n; ++k) {
            // In every fifth list the first argument and each third one after it are random bytes,
            // up to 14 of them, zero bytes included; the other arguments come from the pool.
            if (i % 5 == 0 && k % 3 == 0) {
                std::string junk(static_cast<std::size_t>(length(random)), '\0');
                for (char& c : junk) c = static_cast<char>(byte(random));
                args.push_back(junk);
            } else {
                args.push_back(pool[pick(random)]);
            }
        }
        const auto result = ParseRenderArguments(args);
        // get_if gives null for a refusal, which is a valid answer here and needs no further
        // check.
        if (const auto* options = std::get_if<RenderOptions>(&result)) {
            ++accepted;
            ASSERT_GE(options->width, 1);
            ASSERT_GE(options->height, 1);
            // The range check relies on Grad2 being the lowest and Expo the highest value of the
            // enumeration.
            ASSERT_TRUE(options->kind >= Grad2 && options->kind <= Expo);
            ASSERT_TRUE(std::isfinite(options->view.links) && std::isfinite(options->view.oben));
            ASSERT_FALSE(options->output.empty());
        }
    }
    // Without this the test would also pass with a parser that refuses everything, as the checks
    // above run only for accepted lists.
    EXPECT_GT(accepted, 100);
}

TEST(ProgressLine, TheTimeLeftOfAResumedImageFollowsThisRunsRate)
{
    // Nine tenths were done by an earlier run; this one does ten pixels a
    // second, so 90 pixels take nine seconds.
    using namespace std::chrono_literals;
    const ProgressLine::Clock::time_point start{};
    ProgressLine line(1000, 0, start);
    ::testing::internal::CaptureStderr();
    // The first update sets the base that the rate is measured from. Counting all 910 pixels over
    // 1.25 seconds instead would give 728 a second and show no time left for the last 90.
    line.update(900, start + 250ms);
    line.update(910, start + 1250ms);
    const std::string shown = ::testing::internal::GetCapturedStderr();
    // The text need only occur somewhere in what was written, since the line may be drawn more
    // than once.
    EXPECT_NE(shown.rfind("0:00:09 left"), std::string::npos) << shown;
}

}  // namespace
