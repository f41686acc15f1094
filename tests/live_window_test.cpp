// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the real program in a real X server (Xvfb, started here), with and
// without a window manager (openbox), takes screenshots of the whole screen
// and finds both start-up images at their places, pixel for pixel; checks the
// outer frame's place and size, and that every way of closing exits with 0.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <thread>
#include <utility>
#include <vector>

#include "engine/scan.h"
#include "tests/wait_until.h"
#include "ui/image_surface.h"

using namespace quarzblume;
using quarzblume::testing::CeilingMs;
using quarzblume::testing::WaitUntil;

namespace {

QImage Render(int w, int h, const Ausschnitt& view, int limit, const Plane& plane)
{
    ImageSurface surface(w, h);
    ScanView(surface, view, limit, Grad2, plane, {});
    return surface.image();
}

// Pixels whose colours differ (the screenshot's alpha byte is ignored).
int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return count;
}

// Where the images sit in the client area. Bild2's top row lies under a
// group box's edge.
const QRect kSmallImage(288, 8, 160, 120);
const QRect kLargeImage(288, 129, 700, 524);

class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // -displayfd picks a free display and tells its number.
        server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ASSERT_TRUE(server.waitForStarted(CeilingMs())) << "Xvfb could not be started";
        ASSERT_TRUE(server.waitForReadyRead(CeilingMs())) << "Xvfb names no display";
        display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
    }
    void TearDown() override
    {
        program.kill();
        program.waitForFinished();
        windowManager.terminate();
        windowManager.waitForFinished();
        server.terminate();
        server.waitForFinished();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("LC_ALL", "de_DE.UTF-8");
        // The program ends normally here, so the sanitizer build checks
        // for leaks: not in the system's own libraries.
        environment.insert("LSAN_OPTIONS", "suppressions=" QUARZBLUME_LSAN_SUPPRESSIONS);
        return environment;
    }

    // An X client's standard output; empty if it failed.
    QByteArray run(const QString& command, const QStringList& arguments) const
    {
        QProcess client;
        client.setProcessEnvironment(environment());
        client.start(command, arguments);
        if (!client.waitForFinished(CeilingMs()) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
            return {};
        return client.readAllStandardOutput();
    }

    void startWindowManager()
    {
        windowManager.setProcessEnvironment(environment());
        windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto manages = [this] { return !run(QStringLiteral("wmctrl"), {"-m"}).isEmpty(); };
        // Now and then, on a busy machine, openbox ends at start-up or never
        // takes the display; a fresh start has always taken it.
        for (int attempt = 1; attempt <= 3 && !manages(); ++attempt) {
            if (windowManager.state() != QProcess::NotRunning) {
                windowManager.kill();
                windowManager.waitForFinished();
            }
            if (attempt > 1) std::cerr << "openbox did not take the display; starting it again\n";
            windowManager.start(QStringLiteral("openbox"), {"--sm-disable"});
            ASSERT_TRUE(windowManager.waitForStarted(CeilingMs())) << "openbox could not be started";
            WaitUntil([&] { return manages() || windowManager.state() == QProcess::NotRunning; },
                      std::chrono::seconds(20));
        }
        ASSERT_TRUE(manages()) << "openbox does not manage the display";
    }

    void startProgram()
    {
        program.setProcessEnvironment(environment());
        program.start(QStringLiteral(QUARZBLUME_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(CeilingMs()));
    }

    // xdotool at a point of the screen: a press of a mouse button (1 left,
    // 3 right, 8 back), a click, or a click and new text.
    void pressAt(QPoint point, const char* button) const
    {
        run("xdotool", {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y()), "click",
                        QString::fromLatin1(button)});
    }
    void clickAt(QPoint point) const { pressAt(point, "1"); }
    // The pointer away from the window, so that no control shows it hovering.
    void rest() const { run("xdotool", {"mousemove", "--sync", "10", "10"}); }
    void typeInto(QPoint field, const QString& text) const
    {
        clickAt(field);
        run("xdotool", {"key", "ctrl+a", "type", "--", text});
    }
    // The clipboard's text once it holds part (or what it holds when it
    // never does).
    QString copied(const QString& part) const
    {
        QString text;
        WaitUntil([&] {
            text = QString::fromUtf8(run("xclip", {"-o", "-selection", "clipboard"}));
            return text.contains(part);
        });
        return text;
    }
    // A copied command run as pasted into a shell that knows no search path
    // for the renderer: its exit status, and what it said into errors.
    static int RunAsPasted(const QString& command, QString& errors)
    {
        QProcess shell;
        QProcessEnvironment bare;
        bare.insert("PATH", "/usr/bin:/bin");
        shell.setProcessEnvironment(bare);
        shell.start("sh", {"-c", command});
        if (!shell.waitForFinished(CeilingMs())) return -1;
        errors = QString::fromUtf8(shell.readAllStandardError());
        return shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    }
    // Whether a window of that name shows up (or, with shown false, goes).
    bool waitForWindow(const char* name, bool shown = true) const
    {
        return WaitUntil([&] { return run("xdotool", {"search", "--onlyvisible", "--name", name}).isEmpty() != shown; },
                         quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(100));
    }

    // A window is mapped a moment before it has the keyboard; a key sent in
    // between goes to the window below it, which a modal dialog blocks.
    bool waitForKeyboard(const char* name, const QString& besides = {}) const
    {
        return WaitUntil(
            [&] {
                const QString focused = QString::fromLatin1(run("xdotool", {"getwindowfocus"})).trimmed();
                const QStringList named =
                    QString::fromLatin1(run("xdotool", {"search", "--onlyvisible", "--name", name}))
                        .split('\n', Qt::SkipEmptyParts);
                return focused != besides && named.contains(focused);
            },
            quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(100));
    }

    QImage screenshot() const
    {
        return QImage::fromData(run(QStringLiteral("import"), {"-display", display, "-window", "root", "png:-"}), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    }

    // The client area once it has stopped changing (two screenshots alike).
    QImage settled(const QRect& client) const
    {
        QImage last, shot;
        WaitUntil([&] { return !(shot = screenshot().copy(client)).isNull() && shot == std::exchange(last, shot); },
                  quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(300));
        return shot;
    }

    // Whether a box of the program's shows: a long render's progress box,
    // which may lie over an image, is captioned with the program's name.
    bool boxShown() const
    {
        return !run("xdotool", {"search", "--onlyvisible", "--name", "^Quarzblume$"}).isEmpty();
    }

    // The client area once the image at `image` (in the client area) no
    // longer shows `before`, with no box over it; a null image if that
    // never happens. The window repaints an image only when the handler
    // that drew it has ended, and only then does input reach the window
    // again: until then a render's fields, its progress box or the frame of
    // a zoom may already show, and a key or a press would be lost. (Two
    // screenshots a moment apart, with no box between them, must be alike.)
    QImage redrawn(const QRect& client, const QRect& image, const QImage& before) const
    {
        QImage shot;
        const bool done = WaitUntil(
            [&] {
                const QImage first = screenshot().copy(client);
                if (first.isNull() || first.copy(image) == before || boxShown()) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                shot = screenshot().copy(client);
                return shot == first;
            },
            quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(100));
        return done ? shot : QImage();
    }

    // A mouse zoom into the small image (a left press at from, a right one
    // at to, both points of the client area) drawn with Start: the client
    // area once the new small image shows, or a null image. before is the
    // client area as it was.
    QImage zoomed(const QRect& client, QPoint from, QPoint to, const QImage& before) const
    {
        pressAt(client.topLeft() + from, "1");
        pressAt(client.topLeft() + to, "3");
        // The zoom's frame shows first; the small image keeps it until
        // Start's render has ended.
        const QImage framed = redrawn(client, kSmallImage, before.copy(kSmallImage));
        if (framed.isNull()) return {};
        pressAt(client.topLeft() + QPoint(16 + 36, 224 + 12), "1");  // Start
        rest();
        return redrawn(client, kSmallImage, framed.copy(kSmallImage));
    }

    // Five steps (three mouse zooms into the small image with Start, two
    // JuliaStarts for the new centre right after one), three places, then
    // back through all of them with Alt+Left and the mouse's back button
    // and forward again with Alt+Right: each step shows the client area
    // exactly as it was the first time.
    // (The pointer rests outside the window for every screenshot, so that
    // no button shows it hovering; clicking Start or JuliaStart leaves no
    // blinking cursor in a field.)
    void walkBackAndForth(const QRect& client)
    {
        const QPoint origin = client.topLeft();
        rest();
        std::vector<QImage> shots{settled(client)};
        ASSERT_FALSE(shots.front().isNull());
        const QPoint juliaStart(720 + 36, 104 + 12), small = kSmallImage.topLeft();
        // A zoom with the JuliaStart right after it is one place, a zoom on
        // its own another: three places after the start-up one.
        const struct {
            QPoint corner;
            int height;  // none: JuliaStart
            bool endsPlace;
        } steps[] = {{{30, 25}, 60, false}, {{}, 0, true}, {{60, 40}, 45, true}, {{20, 10}, 60, false}, {{}, 0, true}};
        QImage last = shots.front();
        for (const auto& step : steps) {
            // Each shot is taken once the image the step draws shows, when
            // the window takes the next step's input.
            QImage shot;
            if (step.height > 0) {
                shot = zoomed(client, small + step.corner,
                              small + step.corner + QPoint(step.height * 4 / 3, step.height), last);
            } else {
                pressAt(origin + juliaStart, "1");
                rest();
                shot = redrawn(client, kLargeImage, last.copy(kLargeImage));
            }
            ASSERT_FALSE(shot.isNull()) << "a step after place " << shots.size() - 1 << " never showed its image";
            last = shot;
            if (step.endsPlace) shots.push_back(shot);
        }
        const int newest = int(shots.size()) - 1;
        // Every step changes an image, which the window repaints once the
        // step's handler has ended: a screenshot alike the place's means the
        // window takes the next key or press.
        const auto shows = [&](const QImage& expected) {
            return WaitUntil([&] { return screenshot().copy(client) == expected; },
                             quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200));
        };
        // Every other step with the mouse's back button (8), over one image
        // and then over the other, so that each is a press of its own: two
        // presses at one spot in quick succession are a double click. One
        // step back from a zoom and its JuliaStart shows both images as they
        // were before the zoom.
        const QPoint backOver[] = {small + QPoint(80, 60), kLargeImage.topLeft() + QPoint(350, 262)};
        for (int step = newest - 1, presses = 0; step >= 0; --step) {
            if (step % 2) {
                run("xdotool", {"key", "alt+Left"});
            } else {
                pressAt(origin + backOver[presses++ % 2], "8");
                rest();
            }
            EXPECT_TRUE(shows(shots[step])) << "back to place " << step;
        }
        for (int step = 1; step <= newest; ++step) {
            run("xdotool", {"key", "alt+Right"});
            EXPECT_TRUE(shows(shots[step])) << "forward to place " << step;
        }
        const QByteArray keep = qgetenv("QUARZBLUME_SCREENSHOTS");
        for (std::size_t i = 0; !keep.isEmpty() && i < shots.size(); ++i)
            shots[i].save(QString::fromLocal8Bit(keep) + QStringLiteral("/place-%1.png").arg(i));
        EXPECT_EQ(program.state(), QProcess::Running);
    }

    QProcess server;
    QProcess windowManager;
    QProcess program;
    QString display;
};

// The start-up images, as the engine draws them.
const QImage& StartUpMandel()
{
    static const QImage image = Render(160, 120, {-1.5L, 2.5L, -1.5L, 1.5L}, 100, Plane::Parameter());
    return image;
}

const QImage& StartUpJulia()
{
    static const QImage image = Render(700, 525, {-2, 2, -1.5L, 1.5L}, 40, Plane::Dynamic(0.5L, 0));
    return image;
}

// Whether both images are on the screen for a client area whose top-left
// corner is at origin, and if not, how many pixels differ.
bool ImagesShown(const QImage& shot, QPoint origin, std::string* report)
{
    if (shot.isNull()) return false;
    const int mandel = Differing(shot.copy(kSmallImage.translated(origin)), StartUpMandel());
    const int julia = Differing(shot.copy(kLargeImage.translated(origin)), StartUpJulia().copy(0, 1, 700, 524));
    if (report) *report = std::to_string(mandel) + " and " + std::to_string(julia) + " pixels differ";
    return mandel == 0 && julia == 0;
}

TEST_F(LiveWindow, ShowsBothStartUpImagesAtTheirPlaces)
{
    startProgram();
    // With no window manager the client area sits exactly at the window's
    // position, 205, 125.
    std::string report;
    const bool shown = WaitUntil([&] { return ImagesShown(screenshot(), QPoint(205, 125), &report); },
                                 quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(500));
    EXPECT_TRUE(shown) << "the start-up images were not found at their places: " << report;
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
}

TEST_F(LiveWindow, AfterACancelTheKeyboardIsTheWindowsAgain)
{
    startProgram();
    // Ready for input once both start-up images are on the screen.
    ASSERT_TRUE(WaitUntil([this] { return ImagesShown(screenshot(), QPoint(205, 125), nullptr); },
                          quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200)));
    // Without a window manager the client area sits at 205, 125. The
    // Julia set of the cusp C = -0.25 at a huge limit runs for minutes.
    const QPoint origin(205, 125);
    const QRect client(origin, QSize(1019, 709));
    const QImage startUp = screenshot().copy(client).copy(kSmallImage);
    typeInto(origin + QPoint(8 + 192 + 30, 40 + 32 + 10), "-0,5");        // linksEdit
    typeInto(origin + QPoint(8 + 192 + 30, 40 + 56 + 10), "0");           // rechtsEdit
    typeInto(origin + QPoint(472 + 88 + 20, 8 + 88 + 12), "2000000000");  // j_itermaxEdit
    run("xdotool", {"key", "Return"});                                     // Start
    // JuliaStart takes its C from the small image Start draws, and is
    // pressed once that shows (until then the window takes no input).
    ASSERT_FALSE(redrawn(client, kSmallImage, startUp).isNull()) << "Start drew no new small image";
    clickAt(origin + QPoint(720 + 36, 104 + 12));                          // JuliaStart
    ASSERT_TRUE(waitForKeyboard("^Quarzblume$")) << "no progress box with the keyboard";
    run("xdotool", {"key", "Escape"});
    ASSERT_TRUE(waitForWindow("^Quarzblume$", false)) << "the box stays";
    EXPECT_TRUE(waitForKeyboard("^Sternwirbel$")) << "the keyboard did not come back to the window";
    run("xdotool", {"key", "alt+i"});  // Info1
    EXPECT_TRUE(waitForWindow("^Quarzblume$")) << "Alt+I opened no help box";
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_F(LiveWindow, TheCopiedCommandRunsAsPastedAndTheSaveDialogKeepsTheKeyboard)
{
    startProgram();
    ASSERT_TRUE(WaitUntil([this] { return ImagesShown(screenshot(), QPoint(205, 125), nullptr); },
                          quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200)));
    const QPoint origin(205, 125);
    clickAt(origin + QPoint(8 + 192 + 30, 40 + 32 + 10));  // linksEdit: the window has the keyboard
    run("xdotool", {"key", "ctrl+s"});
    ASSERT_TRUE(waitForKeyboard("^Bild speichern$")) << "no save dialog with the keyboard";
    const QString dialog = QString::fromLatin1(run("xdotool", {"search", "--onlyvisible", "--name", "^Bild speichern$"}))
                               .section('\n', 0, 0);

    // "Durchsuchen", then Esc: the file dialog (also "Bild speichern") goes,
    // and the keyboard is the save dialog's again.
    const auto dialogs = [this] {
        return QString::fromLatin1(run("xdotool", {"search", "--onlyvisible", "--name", "^Bild speichern$"}))
            .split('\n', Qt::SkipEmptyParts)
            .size();
    };
    run("xdotool", {"key", "alt+u"});
    ASSERT_TRUE(WaitUntil([&] { return dialogs() == 2; })) << "no file dialog";
    ASSERT_TRUE(waitForKeyboard("^Bild speichern$", dialog)) << "the file dialog never had the keyboard";
    run("xdotool", {"key", "Escape"});
    ASSERT_TRUE(WaitUntil([&] { return dialogs() == 1; })) << "the file dialog stays";
    EXPECT_TRUE(WaitUntil([&] { return QString::fromLatin1(run("xdotool", {"getwindowfocus"})).trimmed() == dialog; }))
        << "the keyboard went elsewhere";

    // "Befehl kopieren" (Alt+O), pasted into a shell that knows no search
    // path for the renderer: it draws the file.
    QTemporaryDir folder;
    run("xdotool", {"key", "alt+d", "ctrl+a", "type", "--", folder.filePath("kopiert.png")});
    run("xdotool", {"key", "alt+o"});
    const QString command = copied("kopiert.png");
    ASSERT_TRUE(command.contains("kopiert.png")) << "nothing copied: " << command.toStdString();
    QString errors;
    EXPECT_EQ(RunAsPasted(command, errors), 0) << command.toStdString() << "\n" << errors.toStdString();
    EXPECT_FALSE(QImage(folder.filePath("kopiert.png")).isNull()) << command.toStdString();
}

// Five mouse zooms, then "Film speichern" (Ctrl+Shift+S) from the keyboard:
// numbered PNG frames that are the copied command's frames, a video, and a
// film cancelled in its progress box, which leaves nothing.
TEST_F(LiveWindow, FiveZoomsMakeAFilmAsFramesAndAsAVideoAndACancelLeavesNothing)
{
    startProgram();
    ASSERT_TRUE(WaitUntil([this] { return ImagesShown(screenshot(), QPoint(205, 125), nullptr); },
                          quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200)));
    const QPoint origin(205, 125), small = kSmallImage.topLeft();
    const QRect client(origin, QSize(1019, 709));
    // Each zoom once the one before it shows: until then the window takes
    // no input.
    rest();
    QImage shown = settled(client);
    for (int zoom = 0; zoom < 5; ++zoom) {
        shown = zoomed(client, small + QPoint(30 + 4 * zoom, 25 + 3 * zoom), small + QPoint(110 - 4 * zoom, 85 - 3 * zoom),
                       shown);
        ASSERT_FALSE(shown.isNull()) << "zoom " << zoom << " never showed";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("frames"));
    const auto key = [&](const QStringList& keys) { run("xdotool", QStringList{"key"} + keys); };
    const auto typed = [&](const char* field, const QString& text) {
        key({field, "ctrl+a"});
        run("xdotool", {"type", "--", text});
    };
    const auto openFilmDialog = [&] {
        clickAt(origin + QPoint(8 + 192 + 30, 40 + 32 + 10));  // linksEdit: the window has the keyboard
        key({"ctrl+shift+s"});
        return waitForKeyboard("^Film speichern$");
    };

    // 12 numbered frames, anti-aliased 2x2, and the command that makes them.
    ASSERT_TRUE(openFilmDialog()) << "no film dialog with the keyboard";
    key({"alt+a", "Down"});  // Als: "Einzelbilder (PNG)"
    typed("alt+d", folder.filePath("frames/f-%03d.png"));
    typed("alt+l", "12");
    key({"Tab", "Up"});      // "Bilder", not "Sekunden"
    key({"alt+t", "Down"});  // Kantenglättung: 2x2
    key({"alt+r", "Home"});  // Größe: the image's own, which any build draws quickly
    key({"alt+o"});
    const QString command = copied("f-%03d.png");
    ASSERT_TRUE(command.contains("f-%03d.png")) << "nothing copied: " << command.toStdString();
    // The copy wrote the places' file already. The film writes it anew once
    // its frames are done (put in place whole: another inode); by then the
    // window takes input again, and writes no more into the frames' folder.
    const QByteArray placesFile = QFile::encodeName(folder.filePath("frames/f.orte"));
    const auto inode = [&] {
        struct stat status {};
        return stat(placesFile.constData(), &status) == 0 ? status.st_ino : ino_t{0};
    };
    const ino_t copiedPlaces = inode();
    ASSERT_NE(copiedPlaces, ino_t{0}) << "the copy wrote no places' file";
    key({"alt+s"});
    const auto frames = [&] { return QDir(folder.filePath("frames")).entryList({"f-*.png"}, QDir::Files, QDir::Name); };
    ASSERT_TRUE(WaitUntil([&] { return frames().size() == 12 && inode() != ino_t{0} && inode() != copiedPlaces; },
                          quarzblume::testing::kGenerousCeiling))
        << frames().join(' ').toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath("frames/f.orte")).isFile());
    ASSERT_TRUE(QDir(folder.path()).rename("frames", "window") && QDir(folder.path()).mkdir("frames"));
    ASSERT_TRUE(QFile::copy(folder.filePath("window/f.orte"), folder.filePath("frames/f.orte")));
    QString errors;
    ASSERT_EQ(RunAsPasted(command, errors), 0) << command.toStdString() << "\n" << errors.toStdString();
    ASSERT_EQ(frames().size(), 12);
    for (const QString& frame : frames()) {
        const QImage made(folder.filePath("frames/" + frame)), drawn(folder.filePath("window/" + frame));
        EXPECT_FALSE(made.isNull()) << frame.toStdString();
        EXPECT_EQ(made, drawn) << frame.toStdString();
    }

    // The same way as a video.
    ASSERT_TRUE(openFilmDialog());
    typed("alt+d", folder.filePath("weg.mp4"));
    key({"alt+r", "Home"});
    key({"alt+s"});
    EXPECT_TRUE(WaitUntil(
        [&] { return QFileInfo(folder.filePath("weg.mp4")).size() > 0 && QFileInfo(folder.filePath("weg.orte")).isFile(); },
        quarzblume::testing::kGenerousCeiling))
        << "no video, or no places beside it";

    // A large film, cancelled with Esc in its progress box: nothing stays.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_TRUE(openFilmDialog());
    key({"alt+r", "Down", "Down", "Down"});  // Größe: "Andere Größe"
    typed("alt+b", "2400");
    typed("alt+h", "1800");
    typed("alt+d", folder.filePath("gross.mkv"));
    key({"alt+s"});
    ASSERT_TRUE(waitForKeyboard("^Quarzblume$")) << "no progress box with the keyboard";
    key({"Escape"});
    ASSERT_TRUE(waitForWindow("^Quarzblume$", false)) << "the box stays";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_F(LiveWindow, AltLeftAndAltRightWalkThePlacesDrawn)
{
    startProgram();
    ASSERT_TRUE(WaitUntil([this] { return ImagesShown(screenshot(), QPoint(205, 125), nullptr); },
                          quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200)));
    walkBackAndForth(QRect(205, 125, 1019, 709));  // no frame: the client is the window
}

// A PNG of 46 bytes whose chunk length wraps a 32-bit count, opened with
// Ctrl+O as a user would: the window shows its box ("Quarzblume"), and
// after OK it goes on as it was.
TEST_F(LiveWindow, AHostilePngOpenedShowsAGermanBoxAndTheWindowGoesOn)
{
    startProgram();
    const QPoint origin(205, 125);
    ASSERT_TRUE(WaitUntil([&] { return ImagesShown(screenshot(), origin, nullptr); },
                          quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200)));
    // The keyboard on Start, as at start-up (no caret blinks in a field):
    // a click on a bare spot gives the window the keyboard and leaves the
    // pointer where no button shows it hovering.
    const QRect client(origin, QSize(1019, 709));
    const QPoint bare = origin + QPoint(1000, 690);
    clickAt(bare);
    const QImage before = settled(client);
    const QString main = QString::fromLatin1(run("xdotool", {"getwindowfocus"})).trimmed();

    QTemporaryDir folder;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const QByteArray header("IHDR\0\0\0\x04\0\0\0\x03\x08\x02\0\0\0", 17);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(header.constData()), uInt(header.size())));
    png += QByteArray("\0\0\0\x0d", 4) + header;
    for (int shift : {24, 16, 8, 0}) png += char(crc >> shift);
    png += QByteArray("\xff\xff\xff\xfc" "tEXt", 8) + QByteArray(13, 'x');
    const QString hostile = folder.filePath("feindlich.png");
    QFile file(hostile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
    file.close();

    run("xdotool", {"key", "ctrl+o"});
    ASSERT_TRUE(waitForKeyboard("^Bild .*ffnen$")) << "no file dialog with the keyboard";
    run("xdotool", {"type", "--", hostile});
    run("xdotool", {"key", "Return"});
    // (Its words are the offscreen checks' to read: the box is the same.)
    ASSERT_TRUE(waitForKeyboard("^Quarzblume$", main)) << "no box with the keyboard";
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended";
    run("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitForWindow("^Quarzblume$", false)) << "the box stays";
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended";
    run("xdotool", {"mousemove", "--sync", QString::number(bare.x()), QString::number(bare.y())});
    EXPECT_TRUE(WaitUntil([&] { return screenshot().copy(client) == before; },
                          quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200)))
        << "the window changed";
}

// A mouse zoom writes numbers longer than their fields: each shows its
// start, as a field the program writes does. The field shows what it shows
// after Home (its start), not what it shows after End.
TEST_F(LiveWindow, FieldsTheProgramWritesShowTheStartOfTheirText)
{
    startProgram();
    const QPoint origin(205, 125);
    ASSERT_TRUE(WaitUntil([&] { return ImagesShown(screenshot(), origin, nullptr); },
                          quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200)));
    const QRect small(origin + QPoint(288, 8), QSize(160, 120));
    const QRect rechts(origin + QPoint(200, 96), QSize(73, 21));  // rechtsEdit
    const QPoint bare = origin + QPoint(1000, 690), start = origin + QPoint(16 + 36, 224 + 12);
    const auto press = [&](QPoint at, const char* button) {
        run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
                        QString::fromLatin1(button)});
    };
    // What the screen shows in area once it has stopped changing.
    const auto still = [&](const QRect& area) {
        QImage last, shot;
        WaitUntil([&] { return !(shot = screenshot().copy(area)).isNull() && shot == std::exchange(last, shot); },
                  quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(300));
        return shot;
    };
    // Two zooms, each drawn with Start before the next: the second maps its
    // clicks through the view the first drew.
    for (const auto& [corner, height] : {std::pair{QPoint(100, 70), 30}, {QPoint(90, 30), 40}}) {
        const QImage before = screenshot().copy(small);
        press(small.topLeft() + corner, "1");
        press(small.topLeft() + corner + QPoint(height * 4 / 3, height), "3");
        press(start, "1");
        press(bare, "1");
        ASSERT_TRUE(WaitUntil([&] { return still(small) != before; })) << "the zoom was not drawn";
    }
    const QImage written = still(rechts);
    const auto shownAfter = [&](const char* key) {
        press(rechts.center(), "1");
        run("xdotool", {"key", key, "Tab"});  // then the next field has the keyboard: no caret here
        return still(rechts);
    };
    const QImage end = shownAfter("End");
    const QImage home = shownAfter("Home");
    EXPECT_FALSE(end == home) << "the zoom's number fits its field: nothing to tell";
    EXPECT_TRUE(written == home) << "the field does not show the start of its text";
}

TEST(NoDisplay, TheWindowSaysSoInOneLine)
{
    for (const char* display : {"", ":97"}) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
        if (*display) environment.insert("DISPLAY", display);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUARZBLUME_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(CeilingMs()));
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << display;
        EXPECT_EQ(program.exitCode(), 1) << display;
        EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
        EXPECT_TRUE(said.startsWith("quarzblume: ")) << said.toStdString();
        EXPECT_TRUE(said.contains("quarzblume-render")) << said.toStdString();
    }
}

// The program's window under a window manager: its client area and frame.
struct Placement {
    QString window;  // the X window id of the client
    QRect client;
    QRect outer;
};

class ManagedWindow : public LiveWindow {
protected:
    void SetUp() override
    {
        LiveWindow::SetUp();
        if (!HasFatalFailure()) startWindowManager();
    }

    // Where the window is now; outer is empty until the frame is known.
    Placement placement() const
    {
        Placement found;
        found.window = QString::fromLatin1(run("xdotool", {"search", "--name", "^Sternwirbel$"})).section('\n', 0, 0);
        if (found.window.isEmpty()) return found;
        const QString info = QString::fromLatin1(run("xwininfo", {"-id", found.window}));
        const auto field = [&info](const char* name) {
            return QRegularExpression(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)")).match(info).captured(1).toInt();
        };
        found.client = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                             field("Height"));
        const QString extents = QString::fromLatin1(run("xprop", {"-id", found.window, "_NET_FRAME_EXTENTS"}));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
        if (m.hasMatch())
            found.outer = found.client.adjusted(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(),
                                                m.captured(4).toInt());
        return found;
    }

    // Waits until the window manager has framed the window and it sits at
    // its place and size (or the ceiling passes); returns where it is.
    Placement waitUntilPlaced() const
    {
        Placement found;
        WaitUntil([&] { return (found = placement()).outer == QRect(205, 125, 1019, 709); },
                  quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200));
        return found;
    }
};

TEST_F(ManagedWindow, TheFrameKeepsThePlaceAndOuterSizeAndTheImagesTheirPlaces)
{
    startProgram();
    const Placement placed = waitUntilPlaced();
    ASSERT_FALSE(placed.window.isEmpty()) << "no window named Sternwirbel";
    EXPECT_EQ(placed.outer, QRect(205, 125, 1019, 709)) << "client " << placed.client.x() << "," << placed.client.y()
                                                        << " " << placed.client.width() << "x" << placed.client.height();
    EXPECT_GT(placed.client.top(), placed.outer.top()) << "the frame has a title bar";
    // The class the desktop entry names (StartupWMClass).
    const QByteArray windowClass = run("xprop", {"-id", placed.window, "WM_CLASS"});
    EXPECT_TRUE(windowClass.contains("\"Quarzblume\"")) << windowClass.toStdString();

    QImage shot;
    std::string report;
    const bool shown = WaitUntil([&] { return ImagesShown(shot = screenshot(), placed.client.topLeft(), &report); },
                                 quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(300));
    EXPECT_TRUE(shown) << "the images moved inside the client area: " << report;
    const QByteArray keep = qgetenv("QUARZBLUME_SCREENSHOT");
    if (!keep.isEmpty() && !shot.isNull()) shot.copy(placed.outer).save(QString::fromLocal8Bit(keep));
}

TEST_F(ManagedWindow, EveryWayOfClosingExitsWithZero)
{
    // xdotool commands at points of the client area.
    const auto clickAt = [this](const Placement& p, QPoint at) {
        const QPoint point = p.client.topLeft() + at;
        run("xdotool", {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y()), "click", "1"});
    };
    const auto typeInto = [this, clickAt](const Placement& p, QPoint field, const QString& text) {
        clickAt(p, field);
        run("xdotool", {"key", "ctrl+a", "type", "--", text});
    };
    // What the frame's close box does: the window manager asks the window
    // to close.
    const auto closeBox = [this](const Placement& p) { run("wmctrl", {"-i", "-c", p.window}); };
    const struct {
        const char* how;
        std::function<void(const Placement&)> act;
    } ways[] = {
        {"Esc", [this](const Placement& p) { run("xdotool", {"windowactivate", "--sync", p.window, "key", "Escape"}); }},
        {"Beenden", [clickAt](const Placement& p) { clickAt(p, QPoint(200 + 40, 224 + 12)); }},
        {"close box", closeBox},
        {"close box during a long render",
         [&](const Placement& p) {
             // The Julia set of the cusp C = -0.25 at a huge limit runs for
             // minutes; the window closes all the same. JuliaStart is
             // pressed once the small image Start draws shows (until then
             // the window takes no input).
             QImage shot;
             EXPECT_TRUE(WaitUntil([&] { return ImagesShown(shot = screenshot(), p.client.topLeft(), nullptr); },
                                   quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200)))
                 << "no start-up images";
             const QImage startUp = shot.copy(p.client).copy(kSmallImage);
             typeInto(p, QPoint(8 + 192 + 30, 40 + 32 + 10), "-0,5");          // linksEdit
             typeInto(p, QPoint(8 + 192 + 30, 40 + 56 + 10), "0");             // rechtsEdit
             typeInto(p, QPoint(472 + 88 + 20, 8 + 88 + 12), "2000000000");    // j_itermaxEdit
             run("xdotool", {"key", "Return"});                                // Start
             EXPECT_FALSE(redrawn(p.client, kSmallImage, startUp).isNull()) << "Start drew no new small image";
             clickAt(p, QPoint(720 + 36, 104 + 12));                           // JuliaStart
             EXPECT_TRUE(waitForWindow("^Quarzblume$")) << "no progress box";
             closeBox(p);
         }},
    };
    for (const auto& way : ways) {
        startProgram();
        const Placement placed = waitUntilPlaced();
        ASSERT_FALSE(placed.window.isEmpty()) << way.how;
        way.act(placed);
        EXPECT_TRUE(program.waitForFinished(CeilingMs())) << way.how << ": the program is still running";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << way.how;
        EXPECT_EQ(program.exitCode(), 0) << way.how;
        program.kill();
        program.waitForFinished();
    }
}

TEST_F(ManagedWindow, AltLeftAndAltRightWalkThePlacesDrawn)
{
    startProgram();
    const Placement placed = waitUntilPlaced();
    ASSERT_FALSE(placed.window.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return ImagesShown(screenshot(), placed.client.topLeft(), nullptr); },
                          quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(200)));
    walkBackAndForth(placed.client);
}

}  // namespace
