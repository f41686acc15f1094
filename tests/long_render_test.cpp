// SPDX-License-Identifier: GPL-3.0-or-later
// Long renders in the window: after a second a box shows the progress, and
// "Abbrechen", Esc, the box's close box or closing the window stop the
// render, keeping the pixels finished in scan order; quick renders show no
// box at all.
#include <QElapsedTimer>
#include <QPushButton>

#include <iostream>

#include "engine/banding.h"
#include "engine/kernels.h"
#include "tests/box_watcher.h"
#include "tests/window_fixture.h"
#include "ui/places.h"

using namespace quarzblume;

namespace {

// The Julia set of the cusp C = -0.25 at a huge limit: its bottom row is
// the real axis, where x <= -0.50390625 escapes within a few hundred steps
// and x = -0.49609375 (pixel 193) creeps towards the fixed point 1/2 for
// minutes; every row above escapes at once.
constexpr std::int32_t kHugeLimit = 2000000000;
constexpr int kFirstSlowPixel = 193;
const Ausschnitt kCuspView{-2.00390625L, 3.46484375L, -1, 524};

class LongRender : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->show();
        setText("linksEdit", "-0,5");  // the small image's centre, and so C: -0.25 + 0i
        setText("rechtsEdit", "0");
        setText("untenEdit", "-1");
        setText("obenEdit", "1");
        setText("itermaxEdit", "20");
        click("Start");
        before = bild2();
        setText("j_linksEdit", "-2,00390625");
        setText("j_rechtsEdit", "3,46484375");
        setText("j_untenEdit", "-1");
        setText("j_obenEdit", "524");
        setText("j_itermaxEdit", QString::number(kHugeLimit));
    }

    // The image after a stopped render: the bottom row's finished prefix
    // drawn, everything else as it was.
    QImage stopped() const
    {
        QImage expected = before;
        const ScanGrid grid = MakeScanGrid(kCuspView, 700, 525);
        for (int px = 0; px < kFirstSlowPixel; ++px) {
            std::int32_t count = 0;
            const bool captive = IterateJulia(kHugeLimit, Grad2, count, -0.25L, 0, grid.columns[px], grid.rows[524]);
            expected.setPixel(px, 524, ToQRgb(PixelColour(captive, count, kHugeLimit, window->farbeinstellungen())));
        }
        return expected;
    }

    QImage before;
};

TEST_F(LongRender, EveryWayOfStoppingKeepsTheFinishedPixelsAndTheStoredValues)
{
    const struct {
        const char* how;
        std::function<void(QProgressDialog*)> stop;
    } ways[] = {
        {"Abbrechen", [](QProgressDialog* box) { QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton); }},
        {"Esc", [](QProgressDialog* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"the box's close box", [](QProgressDialog* box) { box->close(); }},
    };
    for (const auto& way : ways) {
        BoxWatcher watcher(way.stop);
        click("JuliaStart");
        EXPECT_EQ(watcher.shown, 1) << way.how;
        EXPECT_EQ(watcher.caption, "Quarzblume");
        EXPECT_TRUE(watcher.label.contains("große Bild (Juliamenge)")) << watcher.label.toStdString();
        EXPECT_EQ(watcher.cancelText, "Abbrechen");
        EXPECT_TRUE(dialogs.errors.isEmpty()) << way.how << ": " << dialogs.errors.join(' ').toStdString();
        EXPECT_EQ(bild2(), stopped()) << way.how;
        // What the handler had read stays stored.
        EXPECT_EQ(window->j_itermax(), kHugeLimit);
        EXPECT_EQ(window->juliaAusschnitt().links, kCuspView.links);
        EXPECT_EQ(window->juliaAusschnitt().oben, kCuspView.oben);
        EXPECT_EQ(text("Cr_Edit"), "-0,25");
        EXPECT_TRUE(window->isVisible());
    }

    // The window renders as ever afterwards, and quickly, without a box.
    BoxWatcher watcher;
    setText("j_linksEdit", "-2");
    setText("j_rechtsEdit", "2");
    setText("j_untenEdit", "-1,5");
    setText("j_obenEdit", "1,5");
    setText("j_itermaxEdit", "40");
    click("JuliaStart");
    EXPECT_EQ(bild2(), EngineRender(700, 525, kJuliaStartView, 40, Grad2, Plane::Dynamic(-0.25L, 0)));
    EXPECT_EQ(watcher.shown, 0);
}

// A stopped render drew no place: the way back leaves it out.
TEST_F(LongRender, AStoppedRenderRecordsNoPlace)
{
    const Place drawn = window->drawnPlace();
    const std::size_t places = window->history().size();
    BoxWatcher watcher([](QProgressDialog* box) { QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton); });
    click("JuliaStart");
    ASSERT_EQ(watcher.shown, 1);
    EXPECT_EQ(window->history().size(), places);
    EXPECT_TRUE(window->drawnPlace() == drawn);
    QApplication::setActiveWindow(window.get());  // as the box gives it back under a window manager

    // Back: the start-up place, both images as they were drawn then.
    QTest::keyClick(control("linksEdit"), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(bild(), startUpMandel());
    EXPECT_EQ(bild2(), startUpJulia());
    EXPECT_EQ(text("j_itermaxEdit"), "40");
    // And forward: the small image of this test, the large one as it was
    // before the stopped render.
    QTest::keyClick(control("linksEdit"), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(bild2(), before);
    EXPECT_EQ(text("linksEdit"), "-0,5");
    EXPECT_EQ(text("j_linksEdit"), "-2");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

TEST_F(LongRender, ClosingTheWindowStopsTheRenderAndCloses)
{
    BoxWatcher watcher([this](QProgressDialog*) { window->close(); });
    click("JuliaStart");
    EXPECT_EQ(watcher.shown, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(bild2(), stopped());
}

TEST_F(LongRender, ControlsTakeNoInputWhileTheBoxIsUp)
{
    BoxWatcher watcher([this](QProgressDialog* box) {
        QTest::mouseClick(control("Start"), Qt::LeftButton);
        QTest::keyClick(control("linksEdit"), Qt::Key_9);
        QTest::mouseClick(control("Bild"), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
    });
    setText("itermaxEdit", "30");  // what Start would store
    click("JuliaStart");
    EXPECT_EQ(watcher.shown, 1);
    EXPECT_EQ(text("linksEdit"), "-0,5");
    EXPECT_EQ(window->itermax(), 20);
    EXPECT_EQ(window->eckpunktLinksOben().x, 0);
}

TEST_F(LongRender, EscInTheSilentSecondStopsTheRenderAndNeverQuits)
{
    BoxWatcher watcher;
    QElapsedTimer sinceEsc;
    QTimer::singleShot(200, window.get(), [&] {
        if (!window->rendering()) return;
        sinceEsc.start();
        QTest::keyClick(control("j_itermaxEdit"), Qt::Key_Escape);
    });
    QElapsedTimer took;
    took.start();
    click("JuliaStart");  // minutes of work unless stopped
    ASSERT_TRUE(sinceEsc.isValid()) << "Esc reached the window while it rendered";
    std::cout << "[   NOTE   ] the render ended " << sinceEsc.elapsed() << " ms after Esc" << std::endl;
    // The box comes after a second of rendering: a render stopped sooner
    // never shows it. (A machine so busy that the stop itself took longer
    // may show it; the stop is what counts.)
    if (took.elapsed() < 900) EXPECT_EQ(watcher.shown, 0) << "stopped before the box came up";
    else std::cout << "[   NOTE   ] the render took " << took.elapsed() << " ms here, near or above the second" << std::endl;
    EXPECT_EQ(bild2(), stopped());
    EXPECT_EQ(window->j_itermax(), kHugeLimit);
    QTest::qWait(50);  // anything the Esc left queued has its turn
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(LongRender, EscDuringAQuickRenderNeverQuits)
{
    // The cusp at a limit that takes a fraction of a second: whenever this
    // machine runs it, Esc comes while it runs.
    setText("j_itermaxEdit", "200000");
    bool sent = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
        if (sent || !window->rendering()) return;
        QTest::keyClick(control("j_itermaxEdit"), Qt::Key_Escape);
        sent = true;
    });
    poll.start(1);
    click("JuliaStart");
    poll.stop();
    ASSERT_TRUE(sent) << "Esc reached the window while it rendered";
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible()) << "the render was stopped or finished, and the program runs on";
    EXPECT_EQ(window->j_itermax(), 200000);
    EXPECT_EQ(text("j_itermaxEdit"), "200000");
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(LongRender, AClickJustAfterAbbrechenIsHandled)
{
    BoxWatcher watcher([this](QProgressDialog* box) {
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);  // hides the box
        QTimer::singleShot(10, window.get(), [this] { QTest::mouseClick(control("Bild"), Qt::LeftButton, {}, QPoint(12, 34)); });
    });
    click("JuliaStart");
    EXPECT_EQ(watcher.shown, 1);
    QTest::qWait(100);
    EXPECT_EQ(window->eckpunktLinksOben().x, 12);
    EXPECT_EQ(window->eckpunktLinksOben().y, 34);
}

TEST_F(WindowTest, QuickRendersShowNoBox)
{
    // Whether a render shows the box is decided by its time alone: below a
    // second none does. Renders near the second (a loaded machine) may go
    // either way.
    const std::pair<const char*, std::function<void()>> renders[] = {
        {"Start", [this] { click("Start"); }},
        {"JuliaStart", [this] { click("JuliaStart"); }},
        {"Zurück", [this] { click("AnfangswerteBitBtn"); }},
    };
    for (const auto& [what, render] : renders) {
        BoxWatcher watcher;
        QElapsedTimer took;
        took.start();
        render();
        // (Zurück draws both images: each took at most the whole time.)
        const qint64 ms = took.elapsed();
        if (ms < 900) EXPECT_EQ(watcher.shown, 0) << what << " took " << ms << " ms";
        else std::cout << "[   NOTE   ] " << what << " took " << ms << " ms here, near or above the second" << std::endl;
    }
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

}  // namespace
