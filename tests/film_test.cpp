// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom films: each frame the very image of the view --list-views prints for
// it, whether the film is drawn at once, in parts, in parallel, or stopped
// and resumed; and the mistakes a film's command line can hold.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/big_real.h"
#include "output/film.h"
#include "output/image_render.h"
#include "output/recipe.h"
#include "output/video_file.h"
#include "tests/wait_until.h"

using namespace quarzblume;

namespace {

// Starts the renderer as a child process and compares the files its films leave behind byte for
// byte; the arithmetic of views, place frames and file names is tested by direct calls. Process
// tests go through Render, which hands back exit status, standard output and error text. The
// fixture gives each way of drawing a film its own folder below one temporary folder, and
// ExpectSameFiles then holds two such folders against each other. That comparison needs folders
// with nothing but frames in them, so path files are kept in a separate folder.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads like an empty one, so two missing files would compare
    // equal. ExpectSameFiles therefore compares the lists of names before any contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct RunResult {
    // Stays -1 when the program did not start, ran out of time or crashed, so such a run matches
    // none of the statuses 0, 1 and 2 the tests expect.
    int status = -1;
    QByteArray out;
    QString errors;
};

// Runs the program to its end with folder as working directory, so that relative patterns such as
// f%02d.ppm put their files there. The added --quiet comes last, after any pattern in args.
RunResult Render(const QStringList& args, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(args) << "--quiet");
    RunResult run;
    // The wait is bounded at 300000 ms, five minutes. On an early return the output and the errors
    // stay empty, and the destructor of QProcess kills a child that is still running.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class Films : public ::testing::Test {
protected:
    // A folder of its own for each way of drawing a film.
    QString folder(const QString& name) const
    {
        // mkpath also succeeds on a folder that exists and does not empty it: whoever uses a name
        // twice must remove the old folder first.
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
    static QStringList Files(const QString& folder)
    {
        // Hidden files are listed too, so a leftover whose name starts with a dot spoils a
        // comparison. Sorting by name makes two lists comparable, and sub-folders are left out, so
        // the folder of path files does not count.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Every file of both folders, the same names and the same bytes.
    static void ExpectSameFiles(const QString& a, const QString& b)
    {
        const QStringList names = Files(a);
        // A failed ASSERT leaves this helper only, not the test that called it. It stops here
        // because comparing contents file by file makes sense only for equal lists.
        ASSERT_EQ(names, Files(b)) << a.toStdString() << " / " << b.toStdString();
        for (const QString& name : names)
            EXPECT_EQ(Contents(a + "/" + name), Contents(b + "/" + name)) << name.toStdString();
    }
    // A path file of lines, in a folder of its own (so that the film's
    // folders hold frames alone); its full name.
    // film drawn at once, in two runs of --frames (then resumed where
    // frames were lost), and in three parallel runs: the same files.
    void DrawnInPartsAndInParallel(const QStringList& film);
    // Writes the lines with a line break after each, the last included, and replaces an older file
    // of that name. EXPECT stands here because ASSERT cannot be used in a function that returns a
    // value. The file is closed on return, so its contents are on disk before a renderer is
    // started on it.
    QString pathFile(const QString& name, const QStringList& lines) const
    {
        QDir(dir.path()).mkpath("paths");
        QFile file(dir.filePath("paths/" + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join('\n').toUtf8() + '\n');
        return file.fileName();
    }
    // GoogleTest builds a new fixture object for each test, so each test starts with an empty
    // folder, which is removed with its contents when the object goes.
    QTemporaryDir dir;
};

// Films of every shape; each of their frames against a single render of the
// view --list-views gives for it.
// The command the window copies for a film: the recipe of its first frame
// but for the place, which the path file gives, then the film's own
// options; every word fit for a shell, a name with a leading dash kept a
// name.
TEST(FilmCommand, IsTheRecipeWithoutItsPlaceAndTheFilmsOwnOptions)
{
    RenderRequest first;
    first.kind = Grad4;
    first.view = {-1.9L, 1.9L, -1.4L, 1.4L};
    first.limit = 77;
    first.width = 90;
    first.height = 70;
    first.plane = Plane::Dynamic(-0.75L, 0.1L);
    first.antialias = 3;
    first.settings.farbeBereich2 = 0x00302010;
    first.settings.bereich3 = 9;
    const Film film{first, {{{-1, 1, -0.5L, 0.5L}, 0.1L, 0.2L}}, 17};
    const std::string recipe = " --kind 3 --limit 77 --size 90x70 --bands 5 20 15 9 --colours clYellow '#102030' "
                               "clGreen clCream clMedGray clGray --antialias 3 ";
    EXPECT_EQ(FilmCommand("quarzblume-render", film, "-weg.orte", "f-%03d.png"),
              "quarzblume-render --film 17 --path ./-weg.orte" + recipe + "f-%03d.png");
    VideoSettings video;
    EXPECT_EQ(FilmCommand("quarzblume-render", film, "weg.orte", "-weg.mp4", &video),
              "quarzblume-render --film 17 --path weg.orte" + recipe + "--video ./-weg.mp4 --fps 25");
    video.fps = 30;
    video.crf = 7;
    EXPECT_EQ(FilmCommand("q r", film, "a b.orte", "weg.webm", &video),
              "'q r' --film 17 --path 'a b.orte'" + recipe + "--video weg.webm --fps 30 --crf 7");
}

TEST_F(Films, EveryFrameIsTheSingleRenderOfItsListedView)
{
    const struct {
        const char* what;
        QStringList args;
        int frames;
    } cases[] = {
        {"a zoom into the parameter plane", {"--film", "6", "--to", "0.7", "0.8", "-0.1", "0", "--limit", "150"}, 6},
        {"one frame", {"--film", "1", "--view", "0.7", "0.8", "-0.1", "0"}, 1},
        {"the start view as the end view", {"--film", "3", "--to", "-1.5", "2.5", "-1.5", "1.5"}, 3},
        {"a pan", {"--film", "4", "--view", "-2", "2", "-1.5", "1.5", "--to", "-1", "3", "-1", "2"}, 4},
        {"mirrored views", {"--film", "4", "--view", "2.5", "-1.5", "1.5", "-1.5", "--to", "0.8", "0.7", "0", "-0.1"}, 4},
        {"a Julia morph with a zoom",
         {"--film", "5", "--julia", "0.5", "0", "--julia-to", "0.123", "-0.745", "--to", "-1", "1", "-0.75", "0.75"},
         5},
        {"the exponential kind", {"--film", "3", "--kind", "6", "--to", "-1", "0", "-1", "0", "--limit", "60"}, 3},
        {"a path through four places, one of them a line of --list-views",
         {"--film", "9", "--limit", "150", "--path",
          pathFile("zoom", {"# the way I went", "--view -1.5 2.5 -1.5 1.5", "",
                            "--kind 1 --view 0.5 1.0 -0.2 0.175 --limit 100", "3 --view 0.7 0.8 0.05 0.125",
                            "--view 0.72 0.73 0.06 0.0675"})},
         9},
        {"a zoom past the 80-bit road",
         {"--film", "6", "--to", "-0.5e-30", "0.5e-30", "-1.000000000000000000000000000000375",
          "-0.999999999999999999999999999999625", "--limit", "300"},
         6},
        {"from a view in hexadecimal into the deep",
         {"--film", "4", "--view", "-0x1.8p0", "0x1.4p1", "-0x1.8p0", "0x1.8p0", "--to", "-0.5e-30", "0.5e-30",
          "-1.000000000000000000000000000000375", "-0.999999999999999999999999999999625", "--limit", "200"},
         4},
        {"a Julia film on the deep road chosen by hand",
         {"--film", "3", "--precision", "deep", "--julia", "0.1", "0.2", "--julia-to", "0.1000000000000000000000001",
          "0.2", "--to", "-1", "1", "-0.75", "0.75", "--limit", "60"},
         3},
        {"a path between two deep places",
         {"--film", "4", "--limit", "400", "--path",
          pathFile("deep", {"--view 0.74364388703715870475219150611 0.74364388703715870475219150711 "
                            "-0.131825904205311970493132056385 -0.131825904205311970493132055635",
                            "--view 0.7436438870371587047521915061147 0.7436438870371587047521915061157 "
                            "-0.1318259042053119704931320563851 -0.1318259042053119704931320563776"})},
         4},
        {"a Julia path: C moves from place to place",
         {"--film", "5", "--path",
          pathFile("julia", {"--view -2 2 -1.5 1.5 --julia 0.5 0", "--view -1 1 -0.75 0.75 --julia 0.3 0.5",
                             "--view -0.5 0.5 -0.375 0.375 --julia 0.123 -0.745"})},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString film = folder(QString::fromLatin1(c.what));
        const QStringList common = QStringList(c.args) << "--size" << "96x72";
        ASSERT_EQ(Render(QStringList(common) << "f-%03d.png", film).status, 0);
        EXPECT_EQ(Files(film).size(), c.frames);

        const RunResult listed = Render(QStringList(common) << "--list-views", film);
        ASSERT_EQ(listed.status, 0) << listed.errors.toStdString();
        const QStringList lines = QString::fromLatin1(listed.out).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.frames);
        for (const QString& line : lines) {
            QStringList words = line.split(' ');
            const int frame = words.takeFirst().toInt();
            // The film's own options for everything but the view and C.
            QStringList single = QStringList(common);
            const std::pair<const char*, int> replaced[] = {{"--film", 1}, {"--to", 4}, {"--julia-to", 2}, {"--view", 4},
                                                            {"--julia", 2}, {"--path", 1}};
            for (const auto& [option, values] : replaced) {
                const int at = single.indexOf(QString::fromLatin1(option));
                if (at >= 0) single.erase(single.begin() + at, single.begin() + at + 1 + values);
            }
            const QString name = QStringLiteral("single-%1.png").arg(frame);
            ASSERT_EQ(Render(single + words << name, dir.path()).status, 0) << line.toStdString();
            EXPECT_EQ(Contents(dir.filePath(name)), Contents(film + QStringLiteral("/f-%1.png").arg(frame, 3, 10, QChar('0'))))
                << line.toStdString();
        }
    }
}

TEST_F(Films, TheEndsAreTheGivenViewsAndTheZoomRateIsConstant)
{
    Film film;
    film.first.view = {-1.5L, 2.5L, -1.5L, 1.5L};
    film.places = {{{0.7L, 0.8L, -0.1L, 0.0L}}};
    // Nine frames are numbered 0 to 8 and make 8 steps, so frame 8 is the last one and the rate
    // below is an eighth root.
    film.frames = 9;
    const Ausschnitt first = FrameRequest(film, 0).view;
    const Ausschnitt last = FrameRequest(film, 8).view;
    EXPECT_EQ(first.links, -1.5L);
    EXPECT_EQ(first.oben, 1.5L);
    EXPECT_EQ(last.links, 0.7L);
    EXPECT_EQ(last.unten, -0.1L);
    // Each frame is narrower than the one before by the same factor.
    const long double rate = std::pow(0.1L / 4.0L, 1.0L / 8);
    // The width goes from 4 to 0.1 in 8 steps, so each frame should be (0.1 / 4)^(1/8), about 0.63
    // times as wide as the one before. The ratio is divided by that rate and compared with 1,
    // which makes the tolerance a relative one.
    for (int k = 1; k < 9; ++k) {
        const Ausschnitt a = FrameRequest(film, k - 1).view;
        const Ausschnitt b = FrameRequest(film, k).view;
        EXPECT_NEAR(static_cast<double>((b.rechts - b.links) / (a.rechts - a.links) / rate), 1.0, 1e-12) << k;
    }
    // A pan moves linearly.
    film.places = {{{-0.5L, 3.5L, -1.0L, 2.0L}}};
    // Frame 4 of 8 is halfway: the left edge goes from -1.5 to -0.5 and stands at -1, the upper
    // edge goes from 1.5 to 2 and stands at 1.75. All these values are exact in binary, so the
    // test can ask for equality.
    EXPECT_EQ(FrameRequest(film, 4).view.links, -1.0L);
    EXPECT_EQ(FrameRequest(film, 4).view.oben, 1.75L);
}

// A film from a view the 80-bit road draws to one 10^20 times narrower in
// the seahorse valley: the frames keep one zoom rate to the end, each on
// the road the single image's rule gives its own view, and the frames
// either side of the switch agree across it on both roads.
TEST_F(Films, AFilmIntoTheDeepZoomsAtOneRateAndSwitchesRoadsWithoutAJump)
{
    Film film;
    film.first.width = 64;
    film.first.height = 48;
    film.first.limit = 1000;
    film.first.view = {0.7436438870366L, 0.7436438870376L, -0.131825904205686L, -0.131825904204936L};
    const DeepTexts deepest{"0.74364388703715870475219150611477", "0.74364388703715870475219150611478", "-0.131825904205311970493132056385514", "-0.131825904205311970493132056384764"};
    film.places = {FilmPlace({0.7436438870371587L, 0.7436438870371587L, -0.131825904205312L, -0.131825904205312L}, 0, 0, deepest)};
    film.frames = 30;
    ASSERT_TRUE(PlanFrames(film).deep);
    EXPECT_FALSE(FrameRequest(film, 0).deep) << "frame 0 is the 80-bit view as it stands";
    EXPECT_EQ(FrameRequest(film, 0).view.links, film.first.view.links);
    ASSERT_TRUE(FrameRequest(film, 29).deep);
    EXPECT_EQ(FrameRequest(film, 29).deep->unten, deepest.unten) << "the last frame is the place's texts";

    // Widths from the texts, in as many bits as they hold: each frame
    // narrower by the same factor, exactly but for the 80-bit frames'
    // rounding of their edges (an ulp of 1 each).
    const auto width = [](const RenderRequest& frame) {
        const DeepTexts t = frame.deep ? *frame.deep
                                       : DeepTexts{ExactReal(frame.view.links), ExactReal(frame.view.rechts), "0", "0"};
        const BigReal l(400, t.links), r(400, t.rechts);
        BigReal w(400);
        mpfr_sub(w.get(), r.get(), l.get(), MPFR_RNDN);
        return mpfr_get_ld(w.get(), MPFR_RNDN);
    };
    const long double first = width(FrameRequest(film, 0));
    const long double last = width(FrameRequest(film, 29));
    std::int32_t switchFrame = -1;
    for (std::int32_t k = 1; k < film.frames; ++k) {
        const RenderRequest a = FrameRequest(film, k - 1), b = FrameRequest(film, k);
        const long double expected = first * std::pow(last / first, k / 29.0L);
        const long double slack = b.deep ? 1e-16L : 3 * 0x1p-64L / expected;  // expected's own rounding
        EXPECT_LE(std::fabs(width(b) / expected - 1), slack) << k;
        // The roads switch once, where the spacing passes 2^-60 of the
        // largest coordinate (below 1 here).
        EXPECT_EQ(bool(b.deep), width(b) / 64 < 0x1p-60L) << k;
        if (!a.deep && b.deep) {
            EXPECT_EQ(switchFrame, -1);
            switchFrame = k;
        }
    }
    ASSERT_GT(switchFrame, 1);

    // The frames either side of the switch on both roads.
    const auto pixels = [&](RenderRequest frame, bool deep, const QString& name) {
        if (deep && !frame.deep)
            frame.deep = DeepTexts{ExactReal(frame.view.links), ExactReal(frame.view.rechts),
                                   ExactReal(frame.view.unten), ExactReal(frame.view.oben)};
        if (!deep) frame.deep.reset();
        frame.precision = deep ? Precision::Deep : Precision::Eighty;
        const std::string path = dir.filePath(name).toStdString();
        std::atomic<bool> cancel{false};
        std::atomic<std::int64_t> done{0};
        EXPECT_TRUE(RenderImage(ImageJob(frame, ImageFormat::Ppm, path), nullptr, cancel, done).done());
        return Contents(QString::fromStdString(path)).right(64 * 48 * 3);
    };
    for (const std::int32_t k : {switchFrame - 1, switchFrame}) {
        const QByteArray eighty = pixels(FrameRequest(film, k), false, QStringLiteral("eighty-%1.ppm").arg(k));
        const QByteArray deep = pixels(FrameRequest(film, k), true, QStringLiteral("deep-%1.ppm").arg(k));
        ASSERT_EQ(eighty.size(), deep.size());
        int same = 0;
        for (int i = 0; i < 64 * 48; ++i) same += eighty.mid(3 * i, 3) == deep.mid(3 * i, 3);
        EXPECT_GE(same, 99 * 64 * 48 / 100) << "frame " << k << ": " << same << " of " << 64 * 48 << " pixels agree";
        // Not one colour: the view holds the valley's spirals.
        EXPECT_NE(deep.count(deep.left(3)), 64 * 48) << k;
    }
}

// A number of a deep place given in hexadecimal takes its 80-bit value's
// own text; the place's other texts keep every digit.
TEST_F(Films, AHexadecimalNumberLeavesADeepPlacesOtherDigits)
{
    Film film;
    film.first.width = 40;
    film.first.height = 30;
    film.first.limit = 60;
    film.first.plane = Plane::Dynamic(0.1L, 0.2L);
    film.first.view = {-2.0L, 2.0L, -1.5L, 1.5L};
    const DeepTexts deep{"-0.5e-30", "0.5e-30", "-1.000000000000000000000000000000375",
                         "-0.999999999999999999999999999999625", "0x1p-3", "0.2"};
    film.places = {FilmPlace({-0.5e-30L, 0.5e-30L, -1.0L, -1.0L}, 0.125L, 0.2L, deep)};
    film.frames = 3;
    const RenderRequest last = FrameRequest(film, 2);
    ASSERT_TRUE(last.deep.has_value());
    EXPECT_EQ(last.deep->unten, deep.unten);
    EXPECT_EQ(last.deep->oben, deep.oben);
    EXPECT_EQ(last.deep->cr, "0.125");
    EXPECT_EQ(last.plane.cr, 0.125L);
    // Half way in depth, the frame is about 10^-15 high, not the zero height
    // of the place's rounded view, towards which it would shrink.
    const Ausschnitt middle = FrameRequest(film, 1).view;
    EXPECT_GT(middle.oben - middle.unten, 1e-17L);
    EXPECT_LT(middle.oben - middle.unten, 1e-13L);
}

// Places at zoom depths of 1 and 3 powers of two and a pan of 2 widths:
// the film's 10 steps go 1 + 1, 1 + 4 and 1 + 3 to them (7 spare steps in
// proportion 1 : 3 : 2, the one left over to the largest remainder).
TEST_F(Films, APathPassesThroughEveryPlaceAtAnEvenPace)
{
    Film film;
    film.first.view = {-2, 2, -1.5L, 1.5L};
    film.places = {{{-1, 1, -0.75L, 0.75L}},
                   {{-0.125L, 0.125L, -0.09375L, 0.09375L}},
                   {{0.375L, 0.625L, -0.09375L, 0.09375L}}};
    film.frames = 11;
    // Each of the three stretches gets one step first. The 7 spare steps in proportion 1 : 3 : 2
    // are 1.17, 3.5 and 2.33, rounded down to 1, 3 and 2; the one left over goes to the second
    // stretch. That makes 2, 5 and 3 steps, hence frames 0, 2, 7 and 10.
    const std::vector<std::int32_t> at = {0, 2, 7, 10};
    // This has to stop the test on failure, because everything below takes its frame numbers from
    // the expected list.
    ASSERT_EQ(PlaceFrames(film), at);
    for (std::size_t p = 1; p < at.size(); ++p) {
        const Ausschnitt& place = film.places[p - 1].view;
        const Ausschnitt frame = FrameRequest(film, at[p]).view;
        // The edges are compared for equality, without a tolerance: a place must come out as it
        // was given, not as the rounded end of an interpolation.
        EXPECT_TRUE(frame.links == place.links && frame.rechts == place.rechts && frame.unten == place.unten &&
                    frame.oben == place.oben)
            << "place " << p << " is frame " << at[p] << " exactly";
    }
    // Inside each stretch the width shrinks by the same factor at every
    // frame: width(k) = width(a) * r^((k - a) / (b - a)), to within an ulp
    // or two of the edges.
    for (std::size_t p = 1; p < at.size(); ++p) {
        const Ausschnitt a = FrameRequest(film, at[p - 1]).view;
        const Ausschnitt b = FrameRequest(film, at[p]).view;
        const long double r = (b.rechts - b.links) / (a.rechts - a.links);
        // Both ends are included, where t is 0 and 1. Between frames 2 and 7 the width goes from 2
        // to 0.25, so r is 0.125 and each of the 5 steps shrinks it by 0.125^(1/5), about 0.66.
        for (std::int32_t k = at[p - 1]; k <= at[p]; ++k) {
            const Ausschnitt v = FrameRequest(film, k).view;
            const long double t = static_cast<long double>(k - at[p - 1]) / (at[p] - at[p - 1]);
            const long double expected = (a.rechts - a.links) * std::pow(r, t);
            EXPECT_LE(std::fabs((v.rechts - v.links) / expected - 1), 0x1p-61L) << "frame " << k;
        }
    }
    // The pan moves by the same distance at every frame.
    const long double step = (film.places[2].view.links - film.places[1].view.links) / 3;
    // The left edge moves from -0.125 to 0.375 in the 3 steps from frame 7 to frame 10, so each
    // step is a sixth. The loop starts at 8 because each frame is compared with the one before it.
    for (std::int32_t k = 8; k <= 10; ++k)
        EXPECT_LE(std::fabs(FrameRequest(film, k).view.links - FrameRequest(film, k - 1).view.links - step), 0x1p-60L)
            << k;

    // Where nothing moves, the frames are shared evenly.
    film.places = {{film.first.view}, {film.first.view}};
    // Both stretches have no movement at all, so there is no proportion to share the steps by.
    // Seven frames make 6 steps, 3 for each stretch, which puts the places at frames 0, 3 and 6.
    film.frames = 7;
    EXPECT_EQ(PlaceFrames(film), (std::vector<std::int32_t>{0, 3, 6}));
}

TEST_F(Films, FrameNamesFollowThePattern)
{
    std::string why;
    // A width without a leading zero pads with blanks, and a number longer than the width keeps
    // all its digits, as 123 does under %02d. A doubled percent sign gives one percent sign and
    // does not count as a conversion.
    const struct {
        const char* pattern;
        int frame;
        const char* name;
    } cases[] = {
        {"film/frame-%05d.png", 42, "film/frame-00042.png"},
        {"%d.ppm", 7, "7.ppm"},
        {"f%3i.bmp", 7, "f  7.bmp"},
        {"100%%-%02d.png", 123, "100%-123.png"},
    };
    for (const auto& c : cases) {
        const auto pattern = FramePattern::Parse(c.pattern, why);
        // The parse result is dereferenced in the next line, so a refused pattern must end the
        // test here; the reason is printed with it.
        ASSERT_TRUE(pattern) << c.pattern << ": " << why;
        EXPECT_EQ(pattern->name(c.frame), c.name);
    }
}

TEST_F(Films, InTwoPartsOrInParallelTheFilmIsTheSame)
{
    const QString path = pathFile("three", {"--view -1.5 2.5 -1.5 1.5", "--view 0.5 1.0 -0.2 0.175",
                                            "--view 0.7 0.8 -0.1 0"});
    for (const QStringList& film :
         {QStringList{"--film", "12", "--to", "0.7", "0.8", "-0.1", "0", "--size", "80x60", "--limit", "120"},
          QStringList{"--film", "12", "--path", path, "--size", "80x60", "--limit", "120", "--antialias", "2"},
          QStringList{"--film", "12", "--to", "-0.5e-30", "0.5e-30", "-1.000000000000000000000000000000375",
                      "-0.999999999999999999999999999999625", "--size", "64x48", "--limit", "200"}})
        DrawnInPartsAndInParallel(film);
}

void Films::DrawnInPartsAndInParallel(const QStringList& film)
{
    SCOPED_TRACE(film.join(' ').toStdString());
    for (const char* used : {"once", "parts", "parallel", "strided"}) QDir(dir.filePath(used)).removeRecursively();
    const QString once = folder("once");
    ASSERT_EQ(Render(QStringList(film) << "f%02d.ppm", once).status, 0);

    const QString parts = folder("parts");
    ASSERT_EQ(Render(QStringList(film) << "--frames" << "0-4" << "f%02d.ppm", parts).status, 0);
    EXPECT_EQ(Files(parts).size(), 5);
    ASSERT_EQ(Render(QStringList(film) << "--frames" << "5-11" << "f%02d.ppm", parts).status, 0);
    ExpectSameFiles(once, parts);
    // Frames lost and the film run again with --resume: only they are drawn.
    ASSERT_TRUE(QFile::remove(parts + "/f03.ppm") && QFile::remove(parts + "/f11.ppm"));
    ASSERT_EQ(Render(QStringList(film) << "--resume" << "f%02d.ppm", parts).status, 0);
    ExpectSameFiles(once, parts);

    // GNU parallel hands three ranges of frames to three processes.
    const QString parallel = QStandardPaths::findExecutable("parallel");
    ASSERT_FALSE(parallel.isEmpty()) << "GNU parallel (Debian's package parallel) is needed";
    const QString together = folder("parallel");
    QProcess jobs;
    jobs.setWorkingDirectory(together);
    jobs.start(parallel, QStringList{"--will-cite", "--halt", "now,fail=1", QStringLiteral(QUARZBLUME_RENDER)} + film +
                             QStringList{"--quiet", "--frames", "{}", "f%02d.ppm", ":::", "0-3", "4-7", "8-11"});
    ASSERT_TRUE(jobs.waitForFinished(300000));
    ASSERT_EQ(jobs.exitCode(), 0) << jobs.readAllStandardError().toStdString();
    ExpectSameFiles(once, together);

    // Three jobs of every third frame, as a job array spreads costly frames.
    const QString strided = folder("strided");
    for (const char* frames : {"0-11/3", "1-11/3", "2-11/3"})
        ASSERT_EQ(Render(QStringList(film) << "--frames" << frames << "f%02d.ppm", strided).status, 0) << frames;
    ExpectSameFiles(once, strided);
    const RunResult listed = Render(QStringList(film) << "--frames" << "2-11/3" << "--list-views", strided);
    ASSERT_EQ(listed.status, 0);
    QStringList numbers;
    for (const QString& line : QString::fromLatin1(listed.out).split('\n', Qt::SkipEmptyParts))
        numbers << line.section(' ', 0, 0);
    EXPECT_EQ(numbers, (QStringList{"2", "5", "8", "11"}));
}

TEST_F(Films, AStoppedFilmResumedIsTheUninterruptedOne)
{
    // A high limit and a single thread make the film slow enough to be caught midway. The list
    // carries its own --quiet and pattern because it is also started without Render.
    const QStringList film = {"--film", "12", "--view", "0.7", "0.8", "-0.1", "0", "--to", "0.74", "0.75",
                              "-0.07", "-0.06", "--limit", "3000", "--size", "200x150", "--threads", "1",
                              "--quiet", "f%02d.png"};
    const QString whole = folder("whole");
    ASSERT_EQ(Render(film, whole).status, 0);

    const QString stopped = folder("stopped");
    // Render returns only after the program has ended, so this run needs a process of its own that
    // can be signalled while it draws.
    QProcess process;
    process.setWorkingDirectory(stopped);
    process.start(QStringLiteral(QUARZBLUME_RENDER), film);
    ASSERT_TRUE(process.waitForStarted());
    // Only names that start with f are counted, because Files also lists hidden files. Three
    // frames must be there before the signal, so that there is something to keep.
    while (Files(stopped).filter(QRegularExpression("^f")).size() < 3 && process.state() == QProcess::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(quarzblume::testing::CeilingMs()));
    // 143 is 128 + 15, the usual status for an end by SIGTERM, whose number is 15.
    EXPECT_EQ(process.exitCode(), 143) << "stopped by SIGTERM before the film was complete";
    const QString message = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(message.contains("interrupted, frame ")) << message.toStdString();
    const QStringList kept = Files(stopped);
    // At least the three frames seen before the signal must have survived, and fewer than 12 show
    // that the film really was cut short.
    EXPECT_GE(kept.size(), 3);
    EXPECT_LT(kept.size(), 12);
    EXPECT_TRUE(kept.filter(QRegularExpression("^\\.qb-")).isEmpty()) << kept.join(' ').toStdString();

    // The same arguments are used again with --resume after the pattern, so the options do not
    // have to come first.
    ASSERT_EQ(Render(QStringList(film) << "--resume", stopped).status, 0);
    ExpectSameFiles(whole, stopped);
}

TEST_F(Films, MistakesAreNamedInOneLineWithStatusTwo)
{
    const QString two = pathFile("two", {"--view -2 2 -1.5 1.5", "--view -1 1 -0.75 0.75"});
    // 1 + 10^-5000: a place finer than the deep road reaches.
    const QString beyondDeepest = "1." + QString(4999, '0') + "1";
    const struct {
        QStringList args;
        QString says;
    } cases[] = {
        {{"--film", "3", "film.png"}, "PATTERN 'film.png' holds no conversion"},
        {{"--film", "3", "f%d-%d.png"}, "PATTERN 'f%d-%d.png' holds more than one conversion"},
        {{"--film", "3", "f%s.png"}, "PATTERN 'f%s.png' holds '%s', which is no integer conversion"},
        {{"--film", "3", "--frames", "2-3", "f%d.png"}, "--frames 2-3: the film has frames 0 to 2"},
        {{"--film", "3", "--frames", "3", "f%d.png"}, "--frames 3-3: the film has frames 0 to 2"},
        {{"--film", "3", "--frames", "2-1", "f%d.png"}, "--frames: '2-1' is not A-B"},
        {{"--film", "3", "--frames", "0-2/0", "f%d.png"}, "--frames: '0-2/0' is not A-B"},
        {{"--film", "3", "--frames", "2/2", "f%d.png"}, "--frames: '2/2' is not A-B"},
        {{"--to", "0", "1", "0", "1", "f%d.png"}, "--to needs --film N"},
        {{"--list-views", "f.png"}, "--list-views needs --film N"},
        {{"--resume", "--format", "png", "-"}, "--resume keeps a partial file: OUTPUT cannot be -"},
        {{"--film", "0", "f%d.png"}, "--film takes a number of frames of at least 1"},
        {{"--film", "2", "--julia-to", "0", "0", "f%d.png"}, "--julia-to needs --julia CR CI"},
        {{"--film", "2", "--to", "1", "0", "0", "1", "f%d.png"}, "--to is mirrored left to right against --view"},
        {{"--path", two, "f%d.png"}, "--path needs --film N"},
        {{"--film", "1", "--path", two, "f%d.png"}, "--film 1: " + two + " names 2 places, each one a frame"},
        {{"--film", "5", "--path", two, "--to", "0", "1", "0", "1", "f%d.png"},
         "--path names every place of the film: leave out --to and --julia-to"},
        {{"--film", "5", "--path", dir.filePath("paths/missing"), "f%d.png"},
         "--path: " + dir.filePath("paths/missing") + ": No such file or directory"},
        {{"--film", "5", "--path", dir.filePath("paths"), "f%d.png"},
         "--path: " + dir.filePath("paths") + ": it is no regular file"},
        {{"--film", "5", "--path", pathFile("noview", {"--view 0 1 0 1", "--limit 50"}), "f%d.png"},
         "--path: " + dir.filePath("paths/noview") + ": line 2: names no view"},
        {{"--film", "5", "--path", pathFile("bad", {"--view 0 1 0 1 ; rm -rf /"}), "f%d.png"},
         "--path: " + dir.filePath("paths/bad") + ": line 1: ';' is no option of a recipe"},
        {{"--film", "5", "--path", pathFile("mixed", {"--view 0 1 0 1 --julia 0 0", "--view 0 1 0 1"}), "f%d.png"},
         "--path: " + dir.filePath("paths/mixed") + ": some lines name a C (--julia) and others not"},
        {{"--film", "3", "--kind", "6", "--precision", "deep", "f%d.png"},
         "the deep road: the deep road cannot draw the kind exp(z) yet (--precision 80 takes the 80-bit road)"},
        {{"--film", "3", "--to", "1", beyondDeepest, "1", beyondDeepest, "f%d.png"},
         "the deep road: the deep road reaches pixels of 10^-4900 of the view's largest coordinate, no finer"},
        {{"--video", "f.mp4"}, "--video needs --film N"},
        {{"--film", "3", "--video", "f.avi"}, "--video: 'f.avi' must end in .mp4, .mkv or .webm"},
        {{"--film", "3", "--fps", "30", "f%d.png"}, "--fps needs --video FILE"},
        {{"--film", "3", "--fps", "0", "--video", "f.mp4"}, "--fps takes a number from 1 to 240"},
        {{"--film", "3", "--video", "f.mp4", "f%d.png"}, "--video names the film's one file: give no PATTERN beside it"},
        {{"--film", "3", "--video", "f.mp4", "--frames", "1"}, "--video makes the whole film in one run"},
        {{"--film", "3", "--video", "f.webm", "--crf", "64"}, "--crf: VP9 takes 0 to 63"},
        {{"--film", "5", "--path", pathFile("mirror", {"--view 0 1 0 1", "--view 0 1 0.5 0.25"}), "f%d.png"},
         "--path: place 2 of " + dir.filePath("paths/mirror") + " is mirrored top to bottom against the place before it"},
    };
    for (const auto& c : cases) {
        const RunResult run = Render(c.args, dir.path());
        EXPECT_EQ(run.status, 2) << c.says.toStdString();
        const QStringList lines = run.errors.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << run.errors.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("quarzblume-render: ") + c.says)) << lines[0].toStdString();
        EXPECT_TRUE(Files(dir.path()).isEmpty());
    }
}

TEST_F(Films, AFaultEndsTheFilmWithTheFramesNumberAndKeepsTheFramesBefore)
{
    // The last frame's view is wider than the finite range: the frame
    // before it is drawn, then the film stops there.
    const RunResult run = Render({"--film", "2", "--to", "-1e4932", "1e4932", "-1", "1", "--size", "8x6", "f%d.ppm"},
                           dir.path());
    // Status 1 is for a fault while drawing, as against 2 for a mistake on the command line. Both
    // edges are finite in the extended format, whose largest value is about 1.19e4932, but their
    // distance of 2e4932 is not.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "quarzblume-render: frame 1 (f1.ppm): Gleitkommaüberlauf\n");
    // The whole list is compared, so the finished frame 0 must be there and nothing of frame 1,
    // not even under a hidden name.
    EXPECT_EQ(Files(dir.path()), QStringList{"f0.ppm"});
}

}  // namespace
