// SPDX-License-Identifier: GPL-3.0-or-later
// "Entdecken" opens saved images and recipes: by Strg+O, by a drop and from
// the command line it goes to their place, drawn as they were (the very
// image the renderer made of them, deep ones at their depth); a file that
// does not read leaves the place as it was, with a box that says why. And
// the limit rises with the depth while "Grenze mit der Tiefe" is on.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/scan.h"
#include "engine/start_up.h"
#include "output/recipe.h"
#include "tests/wait_until.h"
#include "tests/window_fixture.h"
#include "ui/deep_view.h"
#include "ui/explore_limit.h"
#include "ui/explore_view.h"
#include "ui/explore_window.h"

using namespace quarzblume;
using quarzblume::testing::WaitUntil;

namespace {

// Runs the event loop before it asks, because a finished image reaches the window through queued
// events and nothing else here would deliver them. Callers assert on the result, so a wait that
// gives up fails the test there.
bool WaitForImage(const ExploreWindow& explorer)
{
    return WaitUntil([&] {
        QCoreApplication::processEvents();
        return explorer.finished();
    });
}

// The renderer's output for args; its error output when it fails.
std::string Render(const QStringList& args)
{
    QProcess render;
    render.start(QStringLiteral(QUARZBLUME_RENDER), args);
    // Also true of a renderer that could not be started at all; the wait ends after 600000 ms, ten
    // minutes.
    if (!render.waitForFinished(600000)) return "the renderer did not finish";
    if (render.exitCode() != 0) return render.readAllStandardError().toStdString();
    // Success is the empty string, so a test compares with "" and a failure prints the reason in
    // the assertion itself.
    return {};
}

// Numbers go to the renderer as text; ExactReal writes them so that the edges can later be
// compared with ==, without a tolerance.
QString Text(long double value)
{
    return QString::fromStdString(ExactReal(value));
}

// A shown explorer with its first image finished, and a folder that disappears with the test. The
// recipes are built from the explorer's own width and height, so what the renderer draws can be
// compared pixel by pixel with what the window shows.
class ExploreOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        explorer = new ExploreWindow(StartUpExploration());
        // Collects the texts where a box would have opened, so the run does not wait for a click
        // and a test can read what was said.
        explorer->warn = [this](const QString&, const QString& text) { warnings << text; };
        explorer->show();
        // Shortcuts such as Ctrl+O reach a window only while it is the active one.
        QApplication::setActiveWindow(explorer);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer));
        ASSERT_TRUE(WaitForImage(*explorer));
        // Read after the window is exposed and its image finished, when the layout has settled;
        // the recipes below depend on this size.
        width = explorer->place().width;
        height = explorer->place().height;
    }
    void TearDown() override { delete explorer; }

    QWidget* canvas() const { return explorer->findChild<QWidget*>(QStringLiteral("ExploreImage")); }
    QString size() const { return QStringLiteral("%1x%2").arg(width).arg(height); }
    // Takes device pixels, while Qt's events count in logical ones, hence the division by the
    // ratio. It sends one event of 120 units, a full notch, per count; negative notches turn the
    // wheel the other way and zoom out.
    void wheel(QPoint pixel, int notches)
    {
        const QPointF at = QPointF(pixel) / canvas()->devicePixelRatioF();
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(at, canvas()->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas(), &event);
        }
    }
    QString depthText() const { return explorer->findChild<QLabel*>(QStringLiteral("ExploreDepth"))->text(); }

    // A Julia set of another kind, limit and colours, whose view fills the
    // explorer's image unstretched (so that it is shown as it is).
    QStringList juliaRecipe() const
    {
        // One pixel is 2^-7 of the plane in both directions, about 0. An image 640 wide would run
        // from -2.5 to 2.5. The power of two keeps the edges exact in 80 bits.
        const long double spacing = 0x1p-7L;
        return {"--julia", "-0.8", "0.156", "--kind", "2", "--limit", "300", "--bands", "3", "25", "15", "10",
                "--colours", "#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#101010", "#E0E0E0", "--view",
                Text(-width * spacing / 2), Text(width * spacing / 2), Text(-height * spacing / 2),
                Text(height * spacing / 2), "--size", size()};
    }
    // A view 10^24 times as deep as the start-up view, at the boundary on
    // the real axis.
    QStringList deepRecipe() const
    {
        // The view is width * 4e-24 wide, so a pixel is 4e-24 whatever the window's size.
        // Neighbouring 80-bit numbers near 1.4 are about 1.1e-19 apart and could not tell such
        // pixels from one another.
        return {"--centre", "-1.40115518909205060052", "0", "--width", QStringLiteral("%1e-24").arg(width * 4),
                "--limit", "1000", "--size", size()};
    }

    // A Julia set 10^22 times as deep as its start-up view, its C with more
    // digits than 80 bits hold.
    QStringList deepJuliaRecipe() const
    {
        // A pixel is 4e-22 here, while 80-bit numbers near 0.3 lie about 2.7e-20 apart, so the
        // view needs the deep road as much as C does.
        return {"--julia", "-0.1528000000000000000000000123", "1.0397000000000000000000000456", "--centre",
                "0.0000000000000000000000000789", "0.3", "--width", QStringLiteral("%1e-22").arg(width * 4),
                "--limit", "500", "--size", size()};
    }

    QTemporaryDir folder;
    // Null until SetUp gets past the folder; TearDown runs even after a failed SetUp, and deleting
    // null does nothing.
    ExploreWindow* explorer = nullptr;
    QStringList warnings;
    std::int32_t width = 0, height = 0;
};

// What the file was made of, as the explorer should show it.
void ExpectThePlaceOf(const ExploreWindow& explorer, const QString& png)
{
    // A failed ASSERT leaves this helper and not the test that called it; the failure is still
    // recorded.
    const FileRecipe found = ReadRecipeOf(png.toStdString());
    ASSERT_EQ(found.problem, RecipeProblem::None) << found.refusal;
    const RenderRequest made = found.fields.request();
    const ExplorePlace& shown = explorer.place();
    const Picture picture = explorer.picture();
    EXPECT_EQ(picture.plane.julia, made.plane.julia);
    EXPECT_EQ(picture.plane.cr, made.plane.cr);
    EXPECT_EQ(picture.plane.ci, made.plane.ci);
    EXPECT_EQ(picture.kind, made.kind);
    EXPECT_EQ(picture.limit, made.limit);
    // Walks the fields through pointers to members, so thresholds and colours are compared by the
    // same lists the program keeps.
    for (std::int32_t Farbeinstellungen::*threshold : kThresholdFields)
        EXPECT_EQ(picture.settings.*threshold, made.settings.*threshold);
    for (TColor Farbeinstellungen::*colour : kColourFields) EXPECT_EQ(picture.settings.*colour, made.settings.*colour);
    EXPECT_EQ(shown.deep.has_value(), made.deep.has_value());
    // Both are tested, so that a mismatch is reported by the line above and an empty optional is
    // not read.
    if (made.deep && shown.deep) {
        EXPECT_EQ(explorer.deepPicture().cr, made.deep->cr);  // a deep Julia set's C with all its digits
        EXPECT_EQ(explorer.deepPicture().ci, made.deep->ci);
        // Deep edges are compared as texts, character by character: the place must be carried
        // over, not computed again.
        EXPECT_EQ(shown.deep->links, made.deep->links);
        EXPECT_EQ(shown.deep->rechts, made.deep->rechts);
        EXPECT_EQ(shown.deep->unten, made.deep->unten);
        EXPECT_EQ(shown.deep->oben, made.deep->oben);
    } else {
        // Equality without a tolerance holds because the recipes have the proportions of the
        // explorer's image, which leaves the fit nothing to widen.
        EXPECT_EQ(picture.view.links, made.view.links);
        EXPECT_EQ(picture.view.rechts, made.view.rechts);
        EXPECT_EQ(picture.view.unten, made.view.unten);
        EXPECT_EQ(picture.view.oben, made.view.oben);
    }
    ASSERT_TRUE(WaitForImage(explorer));
    // QImages of different formats compare unequal, so the file's image is brought to RGB32 first.
    EXPECT_EQ(explorer.image(), QImage(png).convertToFormat(QImage::Format_RGB32));
}

// For each way of keeping a recipe it opens the file, checks the place and the image, goes back to
// the place before and then forward again. Opening must add one step to the history, and the steps
// back and forth must lose nothing.
TEST_F(ExploreOpenTest, StrgOOpensSavedImagesAndRecipesAtTheirPlaceAsAStepOfTheWay)
{
    struct Case {
        const char* name;
        QStringList recipe;
        bool asText;  // the recipe as the renderer's --recipe prints it, in a text file
    };
    const Case cases[] = {
        {"julia.png", juliaRecipe(), false},
        {"tief.png", deepRecipe(), false},
        {"tiefe-julia.png", deepJuliaRecipe(), false},
        {"rezept.txt", juliaRecipe(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The PNG is rendered for the text case too, since it is the image to compare with. Its
        // name gets a second ending, so rezept.txt.png and rezept.txt do not collide.
        const QString png = folder.filePath(QStringLiteral("%1.png").arg(QString::fromLatin1(c.name)));
        ASSERT_EQ(Render(QStringList(c.recipe) << png), "");
        QString path = png;
        if (c.asText) {
            QProcess print;
            print.start(QStringLiteral(QUARZBLUME_RENDER), {"--recipe", png});
            ASSERT_TRUE(print.waitForFinished(60000));
            path = folder.filePath(QString::fromLatin1(c.name));
            // Closed and flushed at the end of this block, before the explorer opens the path.
            QFile text(path);
            ASSERT_TRUE(text.open(QIODevice::WriteOnly));
            text.write(print.readAllStandardOutput());
        }
        // Copies, as the explorer's place changes with the next key.
        const ExplorePlace before = explorer->place();
        const std::size_t steps = explorer->history().size();
        // Answers in place of the file dialog. It refers to the loop's path, so it is set anew for
        // each case.
        explorer->askOpenPath = [&](QWidget*) { return path; };
        QTest::keyClick(canvas(), Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        ExpectThePlaceOf(*explorer, png);
        EXPECT_EQ(explorer->history().size(), steps + 1);
        // Back: the place before, drawn as it was.
        QTest::keyClick(canvas(), Qt::Key_Left, Qt::AltModifier);
        EXPECT_EQ(explorer->place().plane.julia, before.plane.julia);
        EXPECT_EQ(explorer->place().view.links, before.view.links);
        EXPECT_EQ(explorer->picture().kind, before.look.kind);
        ASSERT_TRUE(WaitForImage(*explorer));
        // View, kind, plane and settings are those noted before the opening; the limit is taken
        // from the explorer, as it may have risen with the depth.
        EXPECT_EQ(explorer->image(),
                  EngineRender(width, height, before.view, explorer->picture().limit, before.look.kind, before.plane,
                               before.look.settings));
        // Forward restores the opened place, which is also where the next case starts.
        QTest::keyClick(canvas(), Qt::Key_Right, Qt::AltModifier);
        ExpectThePlaceOf(*explorer, png);
    }
}

// Sends the drag and the drop by hand to the window itself, then checks the result as the key's
// test does.
TEST_F(ExploreOpenTest, AFileDroppedOnTheWindowOpensAsStrgODoes)
{
    const QString png = folder.filePath(QStringLiteral("gezogen.png"));
    ASSERT_EQ(Render(juliaRecipe() << png), "");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(png)});
    // The events go to the window, not to the canvas, so the point is mapped into the window's
    // coordinates.
    const QPoint at = canvas()->mapTo(explorer, QPoint(20, 20));
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(explorer, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(explorer, &drop);
    // The file may be opened after the drop event has returned. The start-up place is no Julia
    // set, so this flag turns true when the recipe has arrived.
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return explorer->place().plane.julia;
    }));
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ExpectThePlaceOf(*explorer, png);
}

TEST_F(ExploreOpenTest, AFileThatDoesNotReadLeavesThePlaceWithABoxThatSaysWhy)
{
    // A PNG without a recipe.
    const QString plain = folder.filePath(QStringLiteral("fremd.png"));
    QImage(8, 8, QImage::Format_RGB32).save(plain);
    struct Case {
        const char* name;
        QByteArray bytes;  // written as the file; a folder when "/"
        const char* says;
    };
    // Empty bytes mean that nothing is written here: fehlt.png stays missing, while fremd.png is
    // the image saved above. The byte arrays with zeros in them are given their lengths, 4 and 16,
    // as they would otherwise end at the first zero.
    const Case cases[] = {
        {"fehlt.png", {}, "lässt sich nicht öffnen"},
        {"ordner", "/", "keine gewöhnliche Datei"},
        {"text.txt", "Hallo, Welt\n", "weder ein PNG-Bild noch ein Rezept"},
        {"binaer.dat", QByteArray("\x00\x01\x02\xFF", 4), "weder ein PNG-Bild noch ein Rezept"},
        {"falsch.txt", "--view 1 2\n", "fehlerhaft"},
        {"ohne-groesse.txt", "--limit 50\n", "fehlerhaft"},
        {"fremd.png", {}, "trägt kein Rezept"},
        {"kaputt.png", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16), "beschädigt"},
        // exp(z) beyond 80 bits, which the deep road cannot draw.
        {"expo-tief.txt", "--kind 6 --view 1 1.000000000000000004 0 0.000000000000000003 --size 4x3\n",
         "so tief reicht die Rechnung"},
    };
    const ExplorePlace before = explorer->place();
    const std::size_t steps = explorer->history().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromUtf8(c.name));
        if (c.bytes == "/") {
            ASSERT_TRUE(QDir(folder.path()).mkdir(QString::fromUtf8(c.name)));
        } else if (!c.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // Emptied for each file, so that the count of one below means this file's box and no
        // second one.
        warnings.clear();
        // Called directly, without key or dialog; false means that nothing was opened.
        EXPECT_FALSE(explorer->openFile(path));
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.front().contains(QString::fromUtf8(c.says))) << warnings.front().toStdString();
        EXPECT_EQ(explorer->place().view.links, before.view.links);
        // A refused file must not leave a step in the history either, or Back would seem to do
        // nothing.
        EXPECT_EQ(explorer->history().size(), steps);
    }
}

// The deep road's fit lands where the 80-bit one does, and leaves a view
// already unstretched as it is, texts and all.
TEST(ExploreDeepViews, FitAsTheEightyBitFitDoes)
{
    struct Case {
        Ausschnitt view;
        std::int32_t width, height;
    };
    const Case cases[] = {
        {{-0.75L, -0.25L, 0.125L, 0.5L}, 400, 300},  // too tall: widened
        {{-2.0L, 2.0L, -0.5L, 0.5L}, 400, 300},      // too wide: made taller
        {{1.0L, -1.0L, 0.5L, -1.0L}, 100, 50},        // edges the other way round
    };
    // The second case is 4 wide on 400 pixels, 0.01 a pixel, so 300 rows need a height of 3 where
    // the view has 1.
    for (const Case& c : cases) {
        const Ausschnitt shallow = FittedView(c.view, c.width, c.height);
        // ExactEdges turns the 80-bit edges into texts for the deep fit, and RoundedView brings
        // the result back to 80 bits to compare.
        const Ausschnitt deep = RoundedView(DeepFittedView(ExactEdges(c.view), c.width, c.height));
        // Sixteen units in the 64th bit of the width, plus a fixed 2^-62 for the rounding of edges
        // about 1 in size. fabs is needed because the third case has a negative width.
        const long double tolerance = 16 * 0x1p-63L * std::fabs(shallow.rechts - shallow.links) + 0x1p-62L;
        EXPECT_NEAR(double(deep.links), double(shallow.links), double(tolerance));
        EXPECT_NEAR(double(deep.rechts), double(shallow.rechts), double(tolerance));
        EXPECT_NEAR(double(deep.unten), double(shallow.unten), double(tolerance));
        EXPECT_NEAR(double(deep.oben), double(shallow.oben), double(tolerance));
    }
    // 0.4e-30 over 400 and 0.3e-30 over 300 are both 1e-33 a pixel. As nothing needs fitting, even
    // the spelling "0.1e-30" has to come back.
    const DeepEdges fitted{"0.1e-30", "0.5e-30", "-0.15e-30", "0.15e-30"};  // 4 x 3 at 400 x 300
    const DeepEdges same = DeepFittedView(fitted, 400, 300);
    EXPECT_EQ(same.links, fitted.links);
    EXPECT_EQ(same.rechts, fitted.rechts);
    EXPECT_EQ(same.unten, fitted.unten);
    EXPECT_EQ(same.oben, fitted.oben);
}

TEST(ExploreCommandLineFile, ExploreTakesTheFileThatFollowsIt)
{
    struct Case {
        std::vector<std::string> args;
        WindowCommand::Action action;
        std::string file;
    };
    // In the second row the word after --explore begins with a dash, so it is an option and no
    // file. A file without --explore, or a second file, is a mistake.
    const Case cases[] = {
        {{"--explore", "bild.png"}, WindowCommand::Run, "bild.png"},
        {{"--explore", "-platform", "offscreen"}, WindowCommand::Run, ""},
        {{"-platform", "offscreen", "--explore", "rezept.txt"}, WindowCommand::Run, "rezept.txt"},
        {{"bild.png"}, WindowCommand::Mistake, ""},
        {{"--explore", "a.png", "b.png"}, WindowCommand::Mistake, "a.png"},
    };
    for (const Case& c : cases) {
        const WindowCommand command = ParseWindowArguments(c.args);
        // The message takes the last argument, so a row must have at least one.
        EXPECT_EQ(command.action, c.action) << c.args.back();
        // The file is compared just where the window would open.
        if (c.action == WindowCommand::Run) {
            EXPECT_EQ(command.exploreFile, c.file) << c.args.back();
        }
    }
    EXPECT_NE(kWindowUsage.find("With --explore FILE"), std::string::npos);
}

TEST(ExploreLimit, RisesByAFixedAmountPerHalvingUpToItsCeilingAndNeverBelowTheLimitSet)
{
    struct Case {
        std::int32_t set;
        long double magnification;
        std::int32_t limit;
    };
    // The rising part adds kLimitPerHalving for each doubling of the magnification. At both ends
    // the limit set must come back unchanged, and for 2147483647 any addition would overflow 32
    // bits.
    const Case cases[] = {
        {100, 1.0L, 100},
        {100, 0.5L, 100},                    // shallower: as set
        {100, 0.0L, 100},                    // no width to measure by
        {100, std::exp2(0.25L), 110},        // a notch of the wheel
        {100, 2.0L, 100 + kLimitPerHalving},
        {100, 0x1p10L, 100 + 10 * kLimitPerHalving},
        {100, 0x1p75L, 100 + 75 * kLimitPerHalving},
        {100, 0x1p4000L, kMostRisenLimit},   // the ceiling
        {kMostRisenLimit + 7, 0x1p100L, kMostRisenLimit + 7},  // set above it: as set
        {2147483647, 0x1p100L, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitWithDepth(c.set, c.magnification), c.limit) << double(c.magnification);
    // Monotone: each notch deeper keeps or raises it.
    std::int32_t last = 0;
    // From 2^-10 to almost 2^2000 in quarter powers, far beyond the range of double but within
    // that of long double.
    for (int notch = -40; notch < 8000; ++notch) {
        const std::int32_t limit = LimitWithDepth(250, std::exp2(notch / 4.0L));
        EXPECT_GE(limit, last) << notch;
        EXPECT_GE(limit, 250);
        last = limit;
    }
}

// Goes through three stages: rising while the switch is on, standing still while it is off, and
// rising again from the limit then in use. The later checks build on the place and limit the
// earlier ones left.
TEST_F(ExploreOpenTest, TheLimitRisesWithTheDepthAndSwitchedOffStaysAsItIs)
{
    ASSERT_TRUE(explorer->automaticLimit());
    const std::int32_t set = explorer->picture().limit;
    EXPECT_EQ(set, kParameterPlaneStartUp.limit);
    // Depth is measured against the width of the start-up view, not against the place the limit
    // was last seen at.
    const long double startWidth = kParameterPlaneStartUp.view.rechts - kParameterPlaneStartUp.view.links;
    const QPoint pixel(width / 3, height / 2);
    wheel(pixel, 40);  // 2^10 deeper
    const long double deeper = startWidth / (explorer->place().view.rechts - explorer->place().view.links);
    const std::int32_t risen = explorer->picture().limit;
    EXPECT_EQ(risen, LimitWithDepth(set, deeper));
    // Forty notches are ten doublings; one count of leeway is left for the width the zoom ends at.
    EXPECT_NEAR(risen, set + 10 * kLimitPerHalving, 1);
    // The label groups digits the German way, so a limit of a thousand or more has a point in it
    // and must be formatted alike here.
    EXPECT_TRUE(depthText().contains(QStringLiteral("Grenze: %1").arg(QLocale(QLocale::German).toString(risen))))
        << depthText().toStdString();
    ASSERT_TRUE(WaitForImage(*explorer));
    const Picture shown = explorer->picture();
    EXPECT_EQ(explorer->image(),
              EngineRender(shown.width, shown.height, shown.view, risen, shown.kind, shown.plane, shown.settings));

    // Off: the limit in use stays, deeper and shallower alike.
    QTest::keyClick(canvas(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(explorer->automaticLimit());
    EXPECT_EQ(explorer->picture().limit, risen);
    QTest::keyClick(canvas(), Qt::Key_Left, Qt::AltModifier);  // a step back, shallower
    EXPECT_EQ(explorer->picture().limit, risen);
    QTest::keyClick(canvas(), Qt::Key_Right, Qt::AltModifier);
    wheel(pixel, 40);
    EXPECT_EQ(explorer->picture().limit, risen);
    // After 40 notches in, 60 out end 20 notches, or 2^5, shallower than the place where the limit
    // was held; it must not sink with them.
    wheel(pixel, -60);
    EXPECT_EQ(explorer->picture().limit, risen);
    ASSERT_TRUE(WaitForImage(*explorer));
    const Picture off = explorer->picture();
    EXPECT_EQ(explorer->image(), EngineRender(off.width, off.height, off.view, risen, off.kind, off.plane, off.settings));

    // On again: it rises from the limit in use, from here.
    QTest::keyClick(canvas(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(explorer->automaticLimit());
    EXPECT_EQ(explorer->picture().limit, risen);
    // Eight notches are two doublings, counted from the depth at which the switch went on.
    wheel(pixel, 8);
    EXPECT_EQ(explorer->picture().limit, risen + 2 * kLimitPerHalving);
    // Sixteen back end two doublings shallower than that depth, where the limit rests on the one
    // it started from and goes no lower.
    wheel(pixel, -16);
    EXPECT_EQ(explorer->picture().limit, risen);
}

}  // namespace
