// SPDX-License-Identifier: GPL-3.0-or-later
// "Entdecken": the wheel zooms at the pointer, a drag moves by its pixels,
// the way back walks the explorer's own places, the main window's key
// opens it on the small image's view, and whatever storm of requests
// comes, the image that stays is the engine's image of the final view.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QMenu>
#include <QToolBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/start_up.h"
#include "output/recipe.h"
#include "tests/wait_until.h"
#include "tests/window_fixture.h"
#include "engine/deep_scan.h"
#include "engine/kinds.h"
#include "ui/deep_view.h"
#include "ui/explore_view.h"
#include "ui/explore_window.h"
#include "ui/film_dialog.h"

using namespace quarzblume;
using quarzblume::testing::WaitUntil;

namespace {

// The yardstick for 80-bit places: the same fields given straight to the engine, with no window,
// thread or earlier image involved.
QImage EngineImage(const Picture& picture)
{
    return EngineRender(picture.width, picture.height, picture.view, picture.limit, picture.kind, picture.plane,
                        picture.settings);
}

// The deep road's image of picture, by the engine alone.
QImage DeepEngineImage(const DeepPicture& picture)
{
    const auto reference = MakeDeepReference(picture);
    // Both factors are widened before the multiplication, so the product is not formed in 32 bits.
    std::vector<TColor> colours(std::size_t(picture.width) * std::size_t(picture.height));
    // An empty result is what a complete scan gives; anything else fails the test at this point.
    EXPECT_FALSE(DeepScanColours(*reference, 0, colours).has_value());
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    // The engine counts rows from the bottom, QImage from the top: with a height of 48, row 0 goes
    // to y = 47.
    for (std::int32_t row = 0; row < picture.height; ++row)
        for (std::int32_t column = 0; column < picture.width; ++column)
            image.setPixel(column, picture.height - 1 - row,
                           ToQRgb(colours[std::size_t(row) * std::size_t(picture.width) + std::size_t(column)]));
    return image;
}

// Waits, events running, until the explorer's exact image of the place it
// shows has arrived.
bool WaitForImage(const ExploreWindow& explorer)
{
    // Asking for finished() alone would wait in vain, as the result is delivered by the events run
    // here.
    return WaitUntil([&] {
        QCoreApplication::processEvents();
        return explorer.finished();
    });
}

// Signed: negative for a view whose edges are the other way round. The views in these tests have
// links on the left.
long double Width(const Ausschnitt& view)
{
    return view.rechts - view.links;
}

long double Height(const Ausschnitt& view)
{
    return view.oben - view.unten;
}

// An explorer on the start-up view, shown, active and with its image finished. The helpers send it
// events in device pixels, as the tests reckon in pixels of the image.
class ExploreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        explorer = new ExploreWindow(StartUpExploration());
        explorer->show();
        QApplication::setActiveWindow(explorer);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer));
        // Tests start from a finished image, so what they wait for later belongs to their own
        // events.
        ASSERT_TRUE(WaitForImage(*explorer));
    }
    void TearDown() override { delete explorer; }

    QWidget* canvas() const { return explorer->findChild<QWidget*>(QStringLiteral("ExploreImage")); }
    // A device pixel as the canvas's events give it.
    QPointF position(QPoint pixel) const { return QPointF(pixel) / canvas()->devicePixelRatioF(); }

    // The angle is in Qt's units, 120 to the notch, so 240 is two notches in a single event.
    void wheel(QPoint pixel, int angle)
    {
        QWheelEvent event(position(pixel), canvas()->mapToGlobal(position(pixel)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &event);
    }
    // button is the one that changed and held the ones down after the event; for a move Qt has no
    // changed button, for a release the button is no longer held.
    void mouse(QEvent::Type type, QPoint pixel, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, position(pixel), canvas()->mapToGlobal(position(pixel)), button, held, modifiers);
        QApplication::sendEvent(canvas(), &event);
    }
    // Goes through the middle, so that the window sees two moves: the result must depend on the
    // whole way and not on the last move alone.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(canvas(), Qt::Key(key), modifiers);
    }
    // For 80-bit places; deep ones are compared with DeepEngineImage. It waits first, as image()
    // may be a preliminary one until finished() holds, and picture() is read once the place has
    // settled.
    void expectEngineImage()
    {
        ASSERT_TRUE(WaitForImage(*explorer));
        EXPECT_EQ(explorer->image(), EngineImage(explorer->picture()));
    }

    ExploreWindow* explorer = nullptr;
};

TEST_F(ExploreTest, OpensOnTheStartUpViewOfTheParameterPlane)
{
    const ExplorePlace& shown = explorer->place();
    EXPECT_FALSE(shown.plane.julia);
    // The place counts device pixels, the widget logical ones.
    EXPECT_EQ(shown.width, canvas()->width() * canvas()->devicePixelRatioF());
    // Fitted to the image: all of the start-up view, about its centre, unstretched.
    EXPECT_LE(shown.view.links, kParameterPlaneStartUp.view.links);
    EXPECT_GE(shown.view.rechts, kParameterPlaneStartUp.view.rechts);
    EXPECT_LE(shown.view.unten, kParameterPlaneStartUp.view.unten);
    EXPECT_GE(shown.view.oben, kParameterPlaneStartUp.view.oben);
    // The same plane distance per pixel both ways means that nothing is stretched.
    EXPECT_NEAR(double(Width(shown.view) / shown.width), double(Height(shown.view) / shown.height), 1e-15);
    expectEngineImage();
}

// The point under the pointer is computed before and after by the same function the images are
// drawn by, so the test would notice a shift of a small part of a pixel.
TEST_F(ExploreTest, WheelNotchesZoomAtThePointerWhichStaysOnItsPixel)
{
    struct Case {
        QPoint pixel;
        int notches;  // negative: away from the plane
    };
    // The cases run on from one another, each from the place the last one left. One notch is a
    // factor of 2^(1/4), about 1.19; two outwards give about 0.71, eight inwards give 4.
    const Case cases[] = {{{100, 80}, 1}, {{300, 200}, 3}, {{17, 250}, -2}, {{5, 5}, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notches);
        const ExplorePlace before = explorer->place();
        const PixelPoint under = PointAtPixel(before.view, before.width, before.height, c.pixel.x(), c.pixel.y());
        for (int i = 0; i < std::abs(c.notches); ++i) wheel(c.pixel, c.notches > 0 ? 120 : -120);
        const ExplorePlace after = explorer->place();
        const long double factor = std::exp2(c.notches / 4.0L);
        EXPECT_NEAR(double(Width(before.view) / Width(after.view) / factor), 1.0, 1e-15);
        EXPECT_NEAR(double(Height(before.view) / Height(after.view) / factor), 1.0, 1e-15);
        // The point under the pointer is the one the new image draws there.
        const PixelPoint now = PointAtPixel(after.view, after.width, after.height, c.pixel.x(), c.pixel.y());
        // A billionth of a pixel of the new image: far above the rounding of 80-bit edges at this
        // depth, far below anything visible.
        EXPECT_LT(std::abs(now.x - under.x), Width(after.view) / after.width * 1e-9L);
        EXPECT_LT(std::abs(now.y - under.y), Height(after.view) / after.height * 1e-9L);
        expectEngineImage();
    }
}

TEST_F(ExploreTest, ADragMovesTheViewByExactlyTheDraggedPixels)
{
    // A copy, as the drag changes the place.
    const ExplorePlace before = explorer->place();
    const std::size_t steps = explorer->history().size();
    // 30 pixels to the right and, as y counts downwards on the screen, 20 upwards.
    drag({200, 150}, {230, 130});
    const ExplorePlace after = explorer->place();
    const long double dx = Width(before.view) / before.width;
    const long double dy = Height(before.view) / before.height;
    // Content follows the mouse: 30 pixels right, 20 up.
    EXPECT_NEAR(double((before.view.links - after.view.links) / dx), 30.0, 1e-9);
    EXPECT_NEAR(double((before.view.rechts - after.view.rechts) / dx), 30.0, 1e-9);
    // Content that moves up takes the view's lower and upper edges down, so these differences are
    // positive too.
    EXPECT_NEAR(double((before.view.unten - after.view.unten) / dy), 20.0, 1e-9);
    EXPECT_NEAR(double((before.view.oben - after.view.oben) / dy), 20.0, 1e-9);
    EXPECT_EQ(explorer->history().size(), steps + 1);  // one step for the whole drag
    expectEngineImage();
}

// Draws a rectangle of 80 by 60 pixels and checks two things: that it lies within the new view,
// and that the view is no larger than it must be.
TEST_F(ExploreTest, AShiftDragZoomsIntoItsRectangle)
{
    const ExplorePlace before = explorer->place();
    drag({100, 100}, {180, 160}, Qt::ShiftModifier);
    const ExplorePlace after = explorer->place();
    // Pixel rows count downwards and the plane upwards, so the lower left corner has the smaller x
    // and the larger y, 160.
    const PixelPoint corner = PointAtPixel(before.view, before.width, before.height, 100, 160);
    const PixelPoint other = PointAtPixel(before.view, before.width, before.height, 180, 100);
    // The rectangle is inside the new view, which is no larger than it
    // needs to be in either direction.
    EXPECT_LE(after.view.links, corner.x + 1e-12L);
    EXPECT_GE(after.view.rechts, other.x - 1e-12L);
    EXPECT_LE(after.view.unten, corner.y + 1e-12L);
    EXPECT_GE(after.view.oben, other.y - 1e-12L);
    // Unless the rectangle has the image's proportions, one direction gets spare room. The smaller
    // ratio belongs to the direction that decided the zoom, and that one must fit closely.
    const long double tighter = std::min(Width(after.view) / (other.x - corner.x), Height(after.view) / (other.y - corner.y));
    // Two per cent leaves room for a pixel at the border: one of 80 is 1.25 per cent, one of 60
    // about 1.7.
    EXPECT_NEAR(double(tighter), 1.0, 0.02);
    expectEngineImage();
}

// Makes two steps and walks them with keys and mouse buttons in turn, so both must move in one and
// the same history.
TEST_F(ExploreTest, TheWayBackWalksTheExplorersPlaces)
{
    const ExplorePlace first = explorer->place();
    wheel({120, 90}, 120);
    const ExplorePlace zoomed = explorer->place();
    drag({200, 200}, {150, 210});
    const ExplorePlace dragged = explorer->place();
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(explorer->place().view.links, zoomed.view.links);
    EXPECT_EQ(explorer->place().view.oben, zoomed.view.oben);
    // The side button acts on its press; no release is sent here.
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::BackButton, Qt::BackButton);
    EXPECT_EQ(explorer->place().view.links, first.view.links);
    EXPECT_EQ(explorer->place().view.rechts, first.view.rechts);
    // At the first place a step back has to be ignored, and must not lose the places ahead, which
    // the next two steps need.
    key(Qt::Key_Left, Qt::AltModifier);  // nothing before the first
    EXPECT_EQ(explorer->place().view.links, first.view.links);
    key(Qt::Key_Right, Qt::AltModifier);
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::ForwardButton, Qt::ForwardButton);
    EXPECT_EQ(explorer->place().view.links, dragged.view.links);
    EXPECT_EQ(explorer->place().view.unten, dragged.view.unten);
    expectEngineImage();
}

TEST_F(ExploreTest, KeysZoomAndMoveAboutTheCentreAndHomeGoesBack)
{
    const ExplorePlace first = explorer->place();
    key(Qt::Key_Plus);
    EXPECT_NEAR(double(Width(first.view) / Width(explorer->place().view)), 2.0, 1e-15);
    // The first press undoes the plus, the second makes the view twice as wide as it began.
    key(Qt::Key_Minus);
    key(Qt::Key_Minus);
    EXPECT_NEAR(double(Width(explorer->place().view) / Width(first.view)), 2.0, 1e-15);
    const ExplorePlace out = explorer->place();
    // An arrow key moves by an eighth of the view: right raises the left edge by 0.125 widths.
    key(Qt::Key_Right);
    EXPECT_NEAR(double((explorer->place().view.links - out.view.links) / Width(out.view)), 0.125, 1e-15);
    // Moving right left the lower edge alone, so the distance still counts from the place zoomed
    // out to.
    key(Qt::Key_Up);
    EXPECT_NEAR(double((explorer->place().view.unten - out.view.unten) / Height(out.view)), 0.125, 1e-15);
    key(Qt::Key_Home);
    EXPECT_EQ(explorer->place().view.links, first.view.links);
    EXPECT_EQ(explorer->place().view.oben, first.view.oben);
    expectEngineImage();
}

// Sends the events without waiting in between, so new requests keep coming while earlier images
// are still being made; none of those may end up as the final image.
TEST_F(ExploreTest, AStormOfWheelEventsEndsWithTheImageOfTheFinalView)
{
    for (int i = 0; i < 200; ++i) {
        // Scatters the pointer over x from 40 to 339 and y from 30 to 229, so the places do not
        // share a centre.
        const QPoint pixel(40 + (i * 37) % 300, 30 + (i * 53) % 200);
        // The fourth event of each group of four goes outwards.
        wheel(pixel, i % 4 == 3 ? -120 : 120);
    }
    // 150 notches in, 50 out: 2^25 deeper.
    expectEngineImage();
    // Each wheel event is a step of its own: 200 of them and the place the window opened on.
    EXPECT_EQ(explorer->history().size(), 201u);
}

// Zooms in until the place has passed from 80-bit edges to texts, compares the depth and the point
// held with what the notches should give, drags there, and zooms out again. The expected images
// come from the deep road below the change and from the 80-bit road above it.
TEST_F(ExploreTest, BeyondEightyBitsTheDeepRoadTakesOverAndComesBack)
{
    const ExplorePlace first = explorer->place();
    // The lower left pixel, at the rim of the image, where an error in the width would shift the
    // point most.
    const QPoint pixel(0, first.height - 1);
    // The point the 80-bit road drew under the pointer last: from there on
    // the deep road keeps it on its pixel. (Before, the 80-bit road keeps
    // it to its own last digits.)
    PixelPoint under;
    std::optional<ExplorePlace> firstDeep;
    int deepNotches = 0;
    for (int notch = 0; notch < 240; ++notch) {  // 2^60
        // A reference into the explorer, so the point has to be computed before the wheel moves
        // the place.
        const ExplorePlace& before = explorer->place();
        if (!before.deep) under = PointAtPixel(before.view, before.width, before.height, pixel.x(), pixel.y());
        wheel(pixel, 120);
        // Still 80 bits: the notch is not counted, and the next round notes the point anew.
        if (!explorer->place().deep) continue;
        // The first deep place is the one to measure from. The notch that led to it is not
        // counted, since it began on 80-bit edges.
        if (!firstDeep) firstDeep = explorer->place();
        else ++deepNotches;
    }
    const ExplorePlace deep = explorer->place();
    ASSERT_TRUE(deep.deep.has_value());
    ASSERT_GT(deepNotches, 0);
    // On the deep road each notch is exactly the fourth root of 2; the
    // 80-bit edges before it hold the width only to their last digits.
    EXPECT_NEAR(double(DeepWidth(*firstDeep->deep) / DeepWidth(*deep.deep) / std::exp2(deepNotches / 4.0L)), 1.0,
                1e-15);
    // Measured from the start the bound is much looser, because the last 80-bit steps knew the
    // width by few digits: the edges agree in most of theirs there.
    EXPECT_NEAR(double(Width(first.view) / DeepWidth(*deep.deep) / 0x1p60L), 1.0, 1e-4);
    const long double spacing = DeepSpacing(*deep.deep, deep.width, deep.height);
    const DeepPoint now = DeepPointAtPixel(*deep.deep, deep.width, deep.height, pixel.x(), pixel.y());
    // The 80-bit point is written out in full, so the difference is formed from the digits and not
    // from two numbers already rounded. It must stay below a pixel.
    EXPECT_LT(std::abs(DeepDifference(now.x, ExactText(under.x))), spacing);
    EXPECT_LT(std::abs(DeepDifference(now.y, ExactText(under.y))), spacing);
    ASSERT_TRUE(WaitForImage(*explorer));
    EXPECT_EQ(explorer->image(), DeepEngineImage(explorer->deepPicture()));

    // A drag at that depth moves by its pixels as well.
    drag({200, 150}, {230, 130});
    const ExplorePlace dragged = explorer->place();
    ASSERT_TRUE(dragged.deep.has_value());
    const long double dx = DeepWidth(*deep.deep) / deep.width;
    const long double dy = DeepHeight(*deep.deep) / deep.height;
    // The edges are subtracted as texts; rounded to 80 bits first, they could come out equal and
    // the difference would be lost.
    EXPECT_NEAR(double(DeepDifference(deep.deep->links, dragged.deep->links) / dx), 30.0, 1e-6);
    EXPECT_NEAR(double(DeepDifference(deep.deep->oben, dragged.deep->oben) / dy), 20.0, 1e-6);
    ASSERT_TRUE(WaitForImage(*explorer));
    EXPECT_EQ(explorer->image(), DeepEngineImage(explorer->deepPicture()));

    // Out again: back on the 80-bit road.
    for (int notch = 0; notch < 240; ++notch) wheel(pixel, -120);
    EXPECT_FALSE(explorer->place().deep.has_value());
    expectEngineImage();
}

// Counts the distinct colours, to tell an image with a pattern from a plain area that would match
// any other plain area.
int Colours(const QImage& image)
{
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// Follows one deep place through everything that uses it: the window, the label, the saved file
// and its recipe, and a film that ends there. It is compared as text throughout, since that is the
// form in which its digits survive.
TEST(ExploreDepth, DeepImagesOfTheBoundaryAreTheDeepRoadsOwn)
{
    // A view whose bottom-left pixel shows C = -i exactly, a point of the
    // boundary where it branches at every scale, at the image's own
    // aspect (so that it is shown as it is); the wheel there goes 2^65 deep.
    std::int32_t width = 0, height = 0;
    {
        // A first window only to learn the size of the image, which the start view's proportions
        // must match. It is gone at the brace, before the real one opens.
        ExploreWindow probe(StartUpExploration());
        probe.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
        width = probe.place().width;
        height = probe.place().height;
    }
    constexpr long double kSpacing = 0x1p-7L;
    ExploreStart start = StartUpExploration();
    // Width and height are the image's pixels times 2^-7, so the pixels are square: 640 of them
    // would reach from 0 to 5. The power of two leaves the edges exact, and the pixel at the
    // corner can fall on the point itself.
    start.view = {0.0L, width * kSpacing, -1.0L - kSpacing, -1.0L - kSpacing + height * kSpacing};
    start.limit = 1000;
    start.settings.hoehenlinien = 100;  // contour lines for every count: its parity shows
    ExploreWindow explorer(start);
    explorer.show();
    QApplication::setActiveWindow(&explorer);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&explorer));
    // Fails if the second window has another size than the probe, or if the fit touched the view;
    // the corner would then show another point.
    ASSERT_EQ(explorer.place().view.links, start.view.links);
    ASSERT_EQ(explorer.place().view.unten, start.view.unten);
    QWidget* canvas = explorer.findChild<QWidget*>(QStringLiteral("ExploreImage"));
    // The middle of the lower left pixel, so no rounding at a pixel's border can pick its
    // neighbour.
    const QPointF corner = QPointF(0.5, height - 0.5) / canvas->devicePixelRatioF();
    // 260 notches at four to the doubling are the 65 doublings.
    for (int notch = 0; notch < 260; ++notch) {
        QWheelEvent event(corner, canvas->mapToGlobal(corner), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &event);
    }
    ASSERT_TRUE(explorer.place().deep.has_value());
    ASSERT_TRUE(WaitForImage(explorer));
    EXPECT_EQ(explorer.image(), DeepEngineImage(explorer.deepPicture()));
    EXPECT_GE(Colours(explorer.image()), 2);  // counts of either parity: no image of one colour
    EXPECT_TRUE(explorer.findChild<QLabel*>(QStringLiteral("ExploreDepth"))->text().contains(QStringLiteral("tiefe Rechnung")));

    // Saved through the output road: the very image, its texts in the recipe.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("tief.png"));
    // Answers the question for a file name, so no dialog opens.
    explorer.askSavePath = [&](QWidget*) { return path; };
    QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
    // Read right after the key, so the file must be complete when the key event returns.
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), explorer.image());
    const FileRecipe recipe = ReadRecipeOf(path.toStdString());
    ASSERT_EQ(recipe.problem, RecipeProblem::None) << recipe.refusal;
    // request() and not picture(), as it is the request that carries deep edges as texts.
    const RenderRequest again = recipe.fields.request();
    ASSERT_TRUE(again.deep.has_value());
    EXPECT_EQ(again.deep->links, explorer.place().deep->links);
    EXPECT_EQ(again.deep->rechts, explorer.place().deep->rechts);
    EXPECT_EQ(again.deep->unten, explorer.place().deep->unten);
    EXPECT_EQ(again.deep->oben, explorer.place().deep->oben);

    // "Film speichern": twelve frames from the way's first place, an 80-bit
    // view, straight to the deep place shown, whose texts the last frame is.
    const FilmOffer offer = explorer.filmOffer();
    ASSERT_TRUE(offer.mandel.has_value());
    ASSERT_GE(offer.mandelPlaces.size(), 2u);
    EXPECT_FALSE(offer.mandelPlaces.front().texts.has_value());
    ASSERT_TRUE(offer.mandelPlaces.back().texts.has_value());
    // The pattern numbers the frames from 00 to 11. The test makes no film folder of its own.
    const QString frames = folder.filePath(QStringLiteral("film/f-%02d.png"));
    // Fills in the real dialog without showing it and returns its choice, so the test also covers
    // how the widgets are read. The lists are set by position: whoever reorders the entries of a
    // box must change the numbers here.
    explorer.askFilm = [&](const FilmOffer& offered, QWidget*) {
        FilmDialog dialog(offered);
        dialog.findChild<QComboBox*>("FilmUnit")->setCurrentIndex(0);  // "Bilder"
        dialog.findChild<QSpinBox*>("FilmLength")->setValue(12);
        dialog.findChild<QComboBox*>("FilmSize")->setCurrentIndex(4);  // "Andere Größe"
        dialog.findChild<QSpinBox*>("FilmWidth")->setValue(64);
        dialog.findChild<QSpinBox*>("FilmHeight")->setValue(48);
        dialog.findChild<QComboBox*>("FilmKind")->setCurrentIndex(1);  // "Einzelbilder (PNG)"
        dialog.findChild<QLineEdit*>("FilmFile")->setText(frames);
        return dialog.choice();
    };
    QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // Spells the names as the pattern above does, two digits with a leading zero: 7 gives
    // f-07.png.
    const auto named = [&](int k) { return folder.filePath(QStringLiteral("film/f-%1.png").arg(k, 2, 10, QChar('0'))); };
    for (int k = 0; k < 12; ++k) EXPECT_TRUE(QFileInfo::exists(named(k))) << k;
    const FileRecipe first = ReadRecipeOf(named(0).toStdString());
    const FileRecipe last = ReadRecipeOf(named(11).toStdString());
    ASSERT_EQ(first.problem, RecipeProblem::None);
    ASSERT_EQ(last.problem, RecipeProblem::None);
    EXPECT_FALSE(first.fields.request().deep.has_value()) << "the first frame is the 80-bit view it was";
    const RenderRequest deepest = last.fields.request();
    ASSERT_TRUE(deepest.deep.has_value());
    EXPECT_EQ(deepest.deep->links, explorer.place().deep->links);
    EXPECT_EQ(deepest.deep->oben, explorer.place().deep->oben);
    // The film's last frame is the place shown, at the size of the film, so the expected image is
    // made from the same texts with 64 by 48 pixels.
    DeepPicture lastFrame = explorer.deepPicture();
    lastFrame.width = 64;
    lastFrame.height = 48;
    EXPECT_EQ(QImage(named(11)).convertToFormat(QImage::Format_RGB32), DeepEngineImage(lastFrame));
    // One places' file for the film, not one per frame.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("film"))).entryList({QStringLiteral("*.orte")}).size(), 1)
        << "the places' file beside the frames";
}

// Zooms far beyond what 80 bits can resolve and checks that the window stopped at the last place
// they can draw.
TEST(ExploreDepth, AKindTheDeepRoadCannotDrawStopsWhereEightyBitsEnd)
{
    ExploreStart start = StartUpExploration();
    start.kind = Expo;
    ExploreWindow explorer(start);
    explorer.show();
    QApplication::setActiveWindow(&explorer);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&explorer));
    QWidget* canvas = explorer.findChild<QWidget*>(QStringLiteral("ExploreImage"));
    // A press doubles the magnification, so 80 of them ask for 2^80; the presses past the end must
    // be ignored.
    for (int press = 0; press < 80; ++press) QTest::keyClick(canvas, Qt::Key_Plus);
    const ExplorePlace& shown = explorer.place();
    EXPECT_FALSE(shown.deep.has_value());
    EXPECT_TRUE(EightyBitsSuffice(shown.view, shown.width, shown.height));
    // It went as deep as the 80-bit road reaches: one more doubling is beyond.
    EXPECT_FALSE(EightyBitsSuffice(ZoomedAtPixel(shown.view, shown.width, shown.height, shown.width / 2,
                                                shown.height / 2, 2.0L),
                                  shown.width, shown.height));
    ASSERT_TRUE(WaitForImage(explorer));
    EXPECT_EQ(explorer.image(), EngineImage(explorer.picture()));
}

TEST_F(ExploreTest, TheSidePanelShowsTheJuliaSetUnderThePointer)
{
    const ExplorePlace shown = explorer->place();
    const QPoint pixel(shown.width * 3 / 8, shown.height / 4);
    // Two moves in a row with no button held: the panel has to end with the second point, though
    // the first may already be in work.
    mouse(QEvent::MouseMove, {shown.width / 2, shown.height / 2}, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
    // The panel's image is made beside the large one and has a finished state of its own.
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return explorer->juliaFinished();
    }));
    const PixelPoint c = PointAtPixel(shown.view, shown.width, shown.height, pixel.x(), pixel.y());
    const Picture& julia = explorer->juliaPicture();
    // Exactly the 80-bit point of the large image at that pixel, with no rounding on the way.
    EXPECT_EQ(julia.plane.cr, c.x);
    EXPECT_EQ(julia.plane.ci, c.y);
    // The panel draws with the view and limit of the dynamic plane's start, whatever the large
    // image is set to.
    EXPECT_EQ(explorer->juliaImage(),
              EngineRender(julia.width, julia.height, kDynamicPlaneStartUp.view, kDynamicPlaneStartUp.limit, Grad2,
                           Plane::Dynamic(c.x, c.y)));
}

// Both ways to the large Julia set are tried from the same place, which works because Home returns
// there at the end of the round.
TEST_F(ExploreTest, AMiddleClickOpensThatJuliaSetLargeAndHomeComesBack)
{
    const ExplorePlace first = explorer->place();
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case c : {Case{Qt::MiddleButton, Qt::NoModifier}, Case{Qt::LeftButton, Qt::ControlModifier}}) {
        const QPoint pixel(250, 150);
        const PixelPoint point = PointAtPixel(first.view, first.width, first.height, pixel.x(), pixel.y());
        // Press and release on one pixel make a click; a move in between could count as a drag.
        mouse(QEvent::MouseButtonPress, pixel, c.button, c.button, c.modifiers);
        mouse(QEvent::MouseButtonRelease, pixel, c.button, Qt::NoButton, c.modifiers);
        const Picture julia = explorer->picture();
        EXPECT_TRUE(julia.plane.julia);
        EXPECT_EQ(julia.plane.cr, point.x);
        EXPECT_EQ(julia.plane.ci, point.y);
        // The limit comes from the start of the Julia sets and is not carried over from the
        // parameter plane.
        EXPECT_EQ(julia.limit, kDynamicPlaneStartUp.limit);
        expectEngineImage();
        key(Qt::Key_Home);
        EXPECT_FALSE(explorer->place().plane.julia);
        EXPECT_EQ(explorer->place().view.links, first.view.links);
    }
}

TEST_F(ExploreTest, SavesTheImageShownWithItsRecipe)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One event of two notches, a factor of 2^(1/2), so the view has edges with many digits for
    // the recipe to keep.
    wheel({100, 100}, 240);
    const QString path = folder.filePath(QStringLiteral("entdeckt.png"));
    explorer->askSavePath = [&](QWidget*) { return path; };
    // Saves without waiting for the window's image, so the file has to hold the exact one even if
    // the window is still drawing.
    key(Qt::Key_S, Qt::ControlModifier);
    const FileRecipe recipe = ReadRecipeOf(path.toStdString());
    ASSERT_EQ(recipe.problem, RecipeProblem::None) << recipe.refusal;
    const Picture saved = recipe.fields.picture();
    const Picture shown = explorer->picture();
    EXPECT_EQ(saved.view.links, shown.view.links);
    EXPECT_EQ(saved.view.rechts, shown.view.rechts);
    EXPECT_EQ(saved.view.unten, shown.view.unten);
    EXPECT_EQ(saved.view.oben, shown.view.oben);
    EXPECT_EQ(saved.width, shown.width);
    EXPECT_EQ(saved.height, shown.height);
    // Waits for the exact image, which the comparison with the file needs.
    expectEngineImage();
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), explorer->image());
}

// The copied command, run, makes the image shown.
TEST_F(ExploreTest, TheCopiedCommandMakesTheImageShown)
{
    wheel({100, 100}, 240);
    expectEngineImage();
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Splitting at blanks is enough as long as no word of the command contains one or needs
    // quotes.
    QStringList words = QApplication::clipboard()->text().split(QLatin1Char(' '));
    // The program, at least one argument and a file name: the two removals below need that many.
    ASSERT_GT(words.size(), 2) << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(words.front().endsWith(QStringLiteral("quarzblume-render"))) << words.front().toStdString();
    words.removeFirst();
    words.removeLast();  // the file name it suggests
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("befehl.png"));
    QProcess render;
    // The file in the test's folder takes the place of the suggested name; the rest of the command
    // runs as copied.
    render.start(QStringLiteral(QUARZBLUME_RENDER), words << path);
    ASSERT_TRUE(render.waitForFinished(120000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), explorer->image());
}

// Holds the table of actions against the widgets, so an action added to the table but not to a
// menu or the tool bar fails here.
TEST_F(ExploreTest, EveryActionIsInAMenuAndTheToolBarWithItsKey)
{
    const QList<QAction*> actions = explorer->findChildren<QAction*>();
    for (const ExploreWindow::Action& row : ExploreWindow::Actions()) {
        // Found by the text, ampersand included; a text that differs from the table's counts as
        // missing.
        const auto found = std::find_if(actions.begin(), actions.end(), [&](QAction* action) {
            return action->text() == QString::fromUtf8(row.text);
        });
        ASSERT_NE(found, actions.end()) << row.text;
        EXPECT_EQ((*found)->shortcut(), row.key) << row.text;
        EXPECT_TRUE((*found)->iconText().endsWith(QStringLiteral("(%1)").arg(QString::fromUtf8(row.keyName))));
        // Qt lists the widgets an action was added to; among them must be a menu and a tool bar.
        const QList<QObject*> shownIn = (*found)->associatedObjects();
        EXPECT_TRUE(std::any_of(shownIn.begin(), shownIn.end(), [](QObject* o) { return qobject_cast<QMenu*>(o); }))
            << row.text;
        EXPECT_TRUE(std::any_of(shownIn.begin(), shownIn.end(), [](QObject* o) { return qobject_cast<QToolBar*>(o); }))
            << row.text;
    }
    // Within a menu, no two actions share a mnemonic.
    std::map<int, std::set<QChar>> letters;
    for (const ExploreWindow::Action& row : ExploreWindow::Actions()) {
        const QString text = QString::fromUtf8(row.text);
        // Lower case, as Qt takes a mnemonic in either case. In a text without an ampersand
        // indexOf gives -1, so its first letter is counted.
        const QChar letter = text.at(text.indexOf(QLatin1Char('&')) + 1).toLower();
        // insert reports false for a letter the menu already has.
        EXPECT_TRUE(letters[row.menu].insert(letter).second) << row.text;
    }
    for (const char* name : {"ExploreImage", "ExploreJulia", "ExploreDepth"})
        EXPECT_FALSE(explorer->findChild<QWidget*>(QString::fromLatin1(name))->accessibleName().isEmpty()) << name;
}

// The deep road's moves, from an 80-bit view, land where the 80-bit moves
// do, to the last digits of 80-bit edges.
TEST(ExploreDeepViews, MoveAsTheEightyBitMovesDo)
{
    // 0.5 by 0.375 on 400 by 300 pixels is 0.00125 a pixel both ways, so the view is unstretched
    // to begin with.
    const Ausschnitt view{-0.75L, -0.25L, 0.125L, 0.5L};
    const std::int32_t w = 400, h = 300;
    struct Case {
        const char* name;
        Ausschnitt shallow;
        DeepEdges deep;
    };
    // Each row makes one move on both roads with the same arguments. The drag, for example, shifts
    // the edges by 31 * 0.00125 = 0.03875 and 17 * 0.00125 = 0.02125.
    const Case cases[] = {
        {"zoom in", ZoomedAtPixel(view, w, h, 123, 45, 2.5L), DeepZoomedAtPixel(ExactEdges(view), w, h, 123, 45, 2.5L)},
        {"zoom out", ZoomedAtPixel(view, w, h, 7, 299, 0.25L), DeepZoomedAtPixel(ExactEdges(view), w, h, 7, 299, 0.25L)},
        {"drag", DraggedBy(view, w, h, -31, 17), DeepDraggedBy(ExactEdges(view), w, h, -31, 17)},
        {"rectangle", RectangleView(view, w, h, 10, 20, 90, 40), DeepRectangleView(ExactEdges(view), w, h, 10, 20, 90, 40)},
        {"resize", ResizedView(view, w, h, 640, 200), DeepResizedView(ExactEdges(view), w, h, 640, 200)},
    };
    for (const Case& c : cases) {
        const Ausschnitt deep = RoundedView(c.deep);
        // For the zoom in, the width is 0.5 / 2.5 = 0.2, which allows about 5.6e-19. The fixed
        // part is there because the edges' own rounding does not shrink with the width.
        const long double tolerance = 16 * 0x1p-63L * std::abs(Width(c.shallow)) + 0x1p-62L;
        EXPECT_NEAR(double(deep.links), double(c.shallow.links), double(tolerance)) << c.name;
        EXPECT_NEAR(double(deep.rechts), double(c.shallow.rechts), double(tolerance)) << c.name;
        EXPECT_NEAR(double(deep.unten), double(c.shallow.unten), double(tolerance)) << c.name;
        EXPECT_NEAR(double(deep.oben), double(c.shallow.oben), double(tolerance)) << c.name;
    }
    // A move by shares keeps the digits: there and back is where it began.
    const DeepEdges start = DeepZoomedAtPixel(ExactEdges(view), w, h, 200, 150, 0x1p80L);
    const DeepEdges back = DeepMovedByShare(DeepMovedByShare(start, 0.125L, -0.125L), -0.125L, 0.125L);
    // Exactly zero and not merely near it: a digit dropped in either move would remain as a
    // difference.
    EXPECT_EQ(DeepDifference(back.links, start.links) / DeepWidth(start), 0.0L);
    EXPECT_EQ(DeepDifference(back.oben, start.oben) / DeepHeight(start), 0.0L);
    EXPECT_NEAR(double(DeepWidth(start) * 0x1p80L / Width(view)), 1.0, 1e-15);
}

// The main window's Ctrl+Shift+E opens the explorer on what its small image shows.
class ExploreFromWindowTest : public WindowTest {};

TEST_F(ExploreFromWindowTest, TheMainWindowsKeyOpensTheExplorerOnItsSmallImage)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    // The typed 150 has to come back in the explorer's start, which shows that it takes the
    // window's values and not those of the start-up view.
    setText("itermaxEdit", QStringLiteral("150"));
    Press(control("Bild"), Qt::LeftButton, {40, 30});
    Press(control("Bild"), Qt::RightButton, {80, 60});
    click("Start");
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    // Pressed in an input field, so the key must reach the window from there.
    QTest::keyClick(control("linksEdit"), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // Found as a child of the main window, yet it has to be a window of its own.
    auto* explorer = window->findChild<ExploreWindow*>();
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->isWindow());
    // start() is what the main window handed over, place() what became of it once fitted to the
    // explorer's image. The first must be equal to the window's fields, the second need only
    // contain it.
    const ExploreStart& start = explorer->start();
    EXPECT_EQ(start.view.links, window->mandelAusschnitt().links);
    EXPECT_EQ(start.view.rechts, window->mandelAusschnitt().rechts);
    EXPECT_EQ(start.view.unten, window->mandelAusschnitt().unten);
    EXPECT_EQ(start.view.oben, window->mandelAusschnitt().oben);
    EXPECT_EQ(start.limit, 150);
    EXPECT_EQ(start.juliaLimit, window->j_itermax());
    for (std::int32_t Farbeinstellungen::*threshold : kThresholdFields)
        EXPECT_EQ(start.settings.*threshold, window->farbeinstellungen().*threshold);
    for (TColor Farbeinstellungen::*colour : kColourFields)
        EXPECT_EQ(start.settings.*colour, window->farbeinstellungen().*colour);
    ASSERT_TRUE(WaitForImage(*explorer));
    const ExplorePlace& shown = explorer->place();
    // All of the small image's view, about its centre.
    EXPECT_LE(shown.view.links, start.view.links);
    EXPECT_GE(shown.view.rechts, start.view.rechts);
    // The fit may widen the view but has to leave its middle where it was.
    EXPECT_NEAR(double((shown.view.links + shown.view.rechts) / 2 - (start.view.links + start.view.rechts) / 2), 0.0,
                1e-15);
    EXPECT_EQ(explorer->image(), EngineImage(explorer->picture()));
    // F1 names the key.
    window->showKeys();
    EXPECT_TRUE(dialogs.messages.last().contains(QStringLiteral("Strg+Umschalt+E:  Entdecken")));
}

// "Ins Hauptfenster": the explorer's place into the main window's fields, as
// near as they hold it, and its small image drawn from them; a place they
// cannot hold stays where it is, with the reason.
TEST_F(ExploreFromWindowTest, ThePlaceGoesBackIntoTheMainWindowsFieldsWhereTheyHoldIt)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(control("linksEdit"), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    auto* explorer = window->findChild<ExploreWindow*>();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(WaitForImage(*explorer));
    QStringList warnings;
    // Replaced before the first hand-over, so that both attempts are recorded in one list.
    explorer->warn = [&](const QString&, const QString& text) { warnings << text; };

    explorer->handToMainWindow();
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    const Picture shown = explorer->picture();
    // What the main window reads back from its fields, after the edges have gone through their
    // text.
    const Ausschnitt held = window->mandelAusschnitt();
    const long double dx = (shown.view.rechts - shown.view.links) / shown.width;
    const long double dy = (shown.view.oben - shown.view.unten) / shown.height;
    // A thousandth of a pixel of the explorer's image, the price of the fields' fewer digits.
    EXPECT_LE(std::fabs(double(held.links - shown.view.links)), double(dx) / 1000);
    EXPECT_LE(std::fabs(double(held.rechts - shown.view.rechts)), double(dx) / 1000);
    EXPECT_LE(std::fabs(double(held.unten - shown.view.unten)), double(dy) / 1000);
    EXPECT_LE(std::fabs(double(held.oben - shown.view.oben)), double(dy) / 1000);
    // Expected from the edges the fields hold and not from the explorer's, as the small image is
    // drawn from the fields.
    EXPECT_EQ(bild(), EngineRender(160, 120, held, shown.limit, shown.kind, Plane::Parameter(), shown.settings));

    // 200 notches in: the fields' 15 digits no longer place the edges.
    QWidget* canvas = explorer->findChild<QWidget*>(QStringLiteral("ExploreImage"));
    // 200 notches are 50 doublings; a view 4 wide would shrink to about 3.6e-15.
    for (int i = 0; i < 200; ++i) {
        const QPointF at(40, 30);
        QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &event);
    }
    ASSERT_TRUE(WaitForImage(*explorer));
    explorer->handToMainWindow();
    // Exactly one, so it comes from this second hand-over; the first gave none.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("mehr Stellen, als die Felder fassen"))) << warnings.front().toStdString();
    const Ausschnitt after = window->mandelAusschnitt();
    // Refused means untouched: the fields keep the place of the first hand-over instead of a
    // rounded form of the new one.
    EXPECT_EQ(after.links, held.links);
    EXPECT_EQ(after.oben, held.oben);
}

TEST(ExploreCommandLine, ExploreIsAnOptionOfItsOwnRowAndTheUsageNamesIt)
{
    // Without arguments the window opens without the explorer.
    const WindowCommand plain = ParseWindowArguments({});
    EXPECT_FALSE(plain.explore);
    const WindowCommand explore = ParseWindowArguments({"--explore"});
    EXPECT_EQ(explore.action, WindowCommand::Run);
    EXPECT_TRUE(explore.explore);
    // Help wins although --explore comes before it.
    EXPECT_EQ(ParseWindowArguments({"--explore", "--help"}).action, WindowCommand::Help);
    // Searched with its line break and its blanks, so the columns of the usage text are fixed as
    // well.
    EXPECT_NE(kWindowUsage.find("\n  --explore      open the explorer window"), std::string::npos);
    EXPECT_NE(kWindowUsage.find("\n  -h, --help     show this text\n  -v, --version  show the version\n"),
              std::string::npos);
}

}  // namespace
