// SPDX-License-Identifier: GPL-3.0-or-later
// The recipe inside every PNG the renderer writes: read back with --from it
// gives the very same file, --recipe prints it as a command, and a recipe
// that is damaged or asks for anything but an image is refused.
#include <gtest/gtest.h>

#include <png.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

#include "tests/hostile_recipes.h"
#include "tests/png_chunks.h"

using namespace quarzblume::testing;

namespace {

// Runs the renderer as a program of its own and checks the recipe in its PNGs: that it is there,
// that it gives the same bytes again, and that a bad one is refused. Render starts the program and
// gathers exit code and output; the first two tests go through kPictures, the last replaces the
// recipe in one good file. Files live in a temporary folder for each test, and images are compared
// byte by byte, not by pixels.
struct RunResult {
    // Stays -1 when the program could not start, ran too long or crashed; no test expects that
    // value, so such a run fails the status check.
    int status = -1;
    QByteArray out;
    QString errors;
};

RunResult Render(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(QUARZBLUME_RENDER), args);
    RunResult run;
    if (!process.waitForFinished(120000)) return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The words of a command line as printed by --recipe (plain words and
// single-quoted ones), through bash itself.
QStringList CommandWords(const QByteArray& command)
{
    QProcess bash;
    // The command stands in the script unquoted, so bash itself splits it and takes off the
    // quotes. A NUL after each word keeps blanks and line breaks inside a word intact on the way
    // back.
    bash.start(QStringLiteral("bash"), {"-c", "for w in " + QString::fromUtf8(command) + "; do printf '%s\\0' \"$w\"; done"});
    EXPECT_TRUE(bash.waitForFinished(60000));
    QStringList words;
    // The NUL after the last word leaves an empty piece at the end of the split, which is dropped
    // here.
    for (const QByteArray& word : bash.readAllStandardOutput().split('\0'))
        if (!word.isEmpty()) words << QString::fromUtf8(word);
    return words;
}

// The tEXt chunks of a PNG as libpng reads them.
std::map<std::string, std::string> LibpngTexts(const QString& path)
{
    std::map<std::string, std::string> texts;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    FILE* file = fopen(QFile::encodeName(path).constData(), "rb");
    // On an error libpng jumps back to this setjmp, which then returns non-zero: the block is
    // left, and the closing and freeing below still run.
    if (file && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        // Reads only as far as the first image data, so a text placed after it does not get into
        // the map.
        png_read_info(png, info);
        png_textp text = nullptr;
        const int count = png_get_text(png, info, &text, nullptr);
        for (int i = 0; i < count; ++i) texts[text[i].key] = std::string(text[i].text, text[i].text_length);
    }
    if (file) fclose(file);
    png_destroy_read_struct(&png, &info, nullptr);
    return texts;
}

class Recipes : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Removed with its contents when the fixture goes; googletest makes a new fixture for each
    // test, so no files carry over.
    QTemporaryDir dir;
};

// The lists hold neither --quiet nor an output path; the tests add those. The empty list matters
// too: its recipe must spell out the defaults.
const struct {
    const char* what;
    QStringList args;
} kPictures[] = {
    {"the start-up parameter plane", {}},
    {"a Julia image", {"--julia", "0.123", "0.745", "--size", "210x157"}},
    {"a deep view in the exponential kind with every colour and threshold",
     {"--kind", "6", "--view", "-0.7436438870371587067", "-0.7436438870371587001", "0.13182590420531197", "0.131825904205312",
      "--limit", "300", "--bands", "3", "-4", "7", "9", "--colours", "#123456", "clNavy", "clBtnFace", "#FEDCBA",
      "clMoneyGreen", "clWhite", "--size", "96x72"}},
    {"mirrored edges and a C of extended digits",
     {"--kind", "3", "--julia", "0.33333333333333333334", "-1e-4000", "--view", "2", "-2", "1.5", "-1.5", "--size", "64x48"}},
    {"an anti-aliased image", {"--antialias", "3", "--julia", "0.4", "0.3", "--limit", "60", "--size", "70x52"}},
};

TEST_F(Recipes, EveryPngCarriesItsRecipeAndSoftwareBeforeTheImageData)
{
    for (const auto& picture : kPictures) {
        SCOPED_TRACE(picture.what);
        ASSERT_EQ(Render(QStringList(picture.args) << "--quiet" << path("a.png")).status, 0);
        const auto texts = LibpngTexts(path("a.png"));
        ASSERT_EQ(texts.count("Software"), 1u);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the program's name.
        EXPECT_EQ(texts.at("Software").rfind("quarzblume-render ", 0), 0u) << texts.at("Software");
        ASSERT_EQ(texts.count("Quarzblume recipe"), 1u);
        const std::string recipe = texts.at("Quarzblume recipe");
        for (const char* option : {"--kind ", "--view ", "--limit ", "--size ", "--bands ", "--colours "})
            EXPECT_NE(recipe.find(option), std::string::npos) << option << " in " << recipe;
        // The next test saves one picture under several names and expects equal bytes, which a
        // path inside the recipe would break.
        EXPECT_EQ(recipe.find("a.png"), std::string::npos) << "no output path: " << recipe;
        EXPECT_EQ(recipe.find("--threads"), std::string::npos) << recipe;

        // Turns true at the first IDAT and stays so. This walk over the raw chunks also sees texts
        // behind the image data, where the libpng reading above does not go.
        bool data = false;
        for (const PngChunk& chunk : PngChunks(FileBytes(path("a.png")))) {
            data = data || chunk.type == "IDAT";
            if (chunk.type == "tEXt") {
                EXPECT_FALSE(data) << "a text after the image data";
            }
        }
    }
}

// The saved image, rendered again from its recipe: --from alone, the printed
// command, and --from with options of its own over the recipe.
TEST_F(Recipes, FromAndThePrintedCommandGiveTheSameBytes)
{
    for (const auto& picture : kPictures) {
        SCOPED_TRACE(picture.what);
        const QStringList quiet = {"--quiet"};
        ASSERT_EQ(Render(quiet + picture.args << path("a.png")).status, 0);
        const QByteArray saved = FileBytes(path("a.png"));

        ASSERT_EQ(Render(quiet + QStringList{"--from", path("a.png"), path("from.png")}).status, 0);
        EXPECT_EQ(FileBytes(path("from.png")), saved) << "--from";

        const RunResult printed = Render({"--recipe", path("a.png")});
        ASSERT_EQ(printed.status, 0) << printed.errors.toStdString();
        // Trimmed because a line break at the end would come before the script's semicolon, which
        // bash refuses as a syntax error.
        QStringList words = CommandWords(printed.out.trimmed());
        ASSERT_GE(words.size(), 2);
        EXPECT_EQ(words.front(), "quarzblume-render");
        EXPECT_EQ(words.back(), "OUTPUT.png");
        // Render supplies the program's path itself, so the printed name goes, and the placeholder
        // at the end becomes a real path.
        words.removeFirst();
        words.last() = path("printed.png");
        ASSERT_EQ(Render(quiet + words).status, 0) << printed.out.toStdString();
        EXPECT_EQ(FileBytes(path("printed.png")), saved) << printed.out.toStdString();

        // Options given on the command line win over the recipe's.
        const QStringList over = {"--size", "33x21", "--limit", "77", "--format", "ppm"};
        ASSERT_EQ(Render(quiet + QStringList{"--from", path("a.png")} + over << path("over.ppm")).status, 0);
        // The direct run may get an option twice, such as --size 210x157 and then 33x21, and the
        // later one has to count for the two files to agree.
        ASSERT_EQ(Render(quiet + picture.args + over << path("direct.ppm")).status, 0);
        EXPECT_EQ(FileBytes(path("over.ppm")), FileBytes(path("direct.ppm")));
    }
}

TEST_F(Recipes, HostileRecipesAreRefusedInOneLineAndWriteNothing)
{
    ASSERT_EQ(Render({"--quiet", "--size", kHostileSize, path("good.png")}).status, 0);
    const QByteArray good = FileBytes(path("good.png"));
    // A file left by an earlier run would make the check after the loop fail for no reason.
    QFile::remove(QStringLiteral("/tmp/quarzblume-hostile-shell"));
    for (const HostileRecipe& hostile : HostileRecipes()) {
        SCOPED_TRACE(hostile.what);
        ASSERT_TRUE(WriteFileBytes(path("hostile.png"), WithHostileRecipe(good, hostile)));
        // Both ways of reading a recipe must refuse it: the one that would render it and the one
        // that would only print it.
        for (const QStringList& args : {QStringList{"--from", path("hostile.png"), path("out.png")},
                                        QStringList{"--recipe", path("hostile.png")}}) {
            const RunResult run = Render(args);
            EXPECT_EQ(run.status, 2) << run.errors.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_TRUE(run.errors.startsWith("quarzblume-render: ")) << run.errors.toStdString();
            EXPECT_LE(run.errors.count('\n'), 2) << "the reason, and where help is: " << run.errors.toStdString();
            EXPECT_TRUE(run.errors.contains(path("hostile.png"))) << run.errors.toStdString();
        }
        // The full listing, hidden files included, also shows a temporary file or an output under
        // an unexpected name. hostile.png is written anew each round, so the list stays at two.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"good.png", "hostile.png"}));
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/quarzblume-hostile-shell"))) << "a recipe went through a shell";
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/quarzblume-hostile.png")));

    // What is no PNG of this program's at all.
    ASSERT_TRUE(WriteFileBytes(path("cut.png"), good.left(40)));
    ASSERT_TRUE(WriteFileBytes(path("text.png"), "--size 70x50"));
    // The 40 bytes of cut.png are the signature (8), the header chunk (25) and 7 bytes of the next
    // chunk, too few even for its length and type. missing.png is never written.
    for (const char* name : {"cut.png", "text.png", "missing.png"}) {
        const RunResult run = Render({"--from", path(QString::fromLatin1(name)), path("out.png")});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_TRUE(run.errors.contains(path(QString::fromLatin1(name)))) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(path("out.png"))) << name;
    }
}

}  // namespace
