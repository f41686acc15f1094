// SPDX-License-Identifier: GPL-3.0-or-later
// "Entdecken" as a user meets it: the real program (quarzblume --explore) in
// a real X server (Xvfb with openbox, started here), driven by xdotool and
// seen through screenshots. What the explorer shows is held against the
// renderer's image of the place it reports ("Befehl kopieren"): after wheel
// notches at a pixel, a drag, the way back, a save, 300 notches into the
// deep road, and a storm of input with resizes between.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <mpfr.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "tests/wait_until.h"

using quarzblume::testing::CeilingMs;
using quarzblume::testing::kGenerousCeiling;
using quarzblume::testing::WaitUntil;

namespace {

// A command's words as a POSIX shell reads them (words plain or in single
// quotes, as "Befehl kopieren" writes them).
QStringList ShellWords(const QString& command)
{
    QStringList words;
    QString word;
    bool quoted = false, any = false;
    for (const QChar c : command.trimmed()) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (any) words << word;
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words << word;
    return words;
}

// What a copied command says: its arguments (the output dropped), the
// view's four texts and the size.
struct Copied {
    QStringList options;
    QStringList view;
    int width = 0, height = 0;
};

std::optional<Copied> ReadCopied(const QString& command)
{
    QStringList words = ShellWords(command);
    if (words.size() < 3 || !words.front().endsWith(QStringLiteral("quarzblume-render"))) return std::nullopt;
    words.removeFirst();
    words.removeLast();
    Copied copied;
    copied.options = words;
    const qsizetype view = words.indexOf(QStringLiteral("--view")), size = words.indexOf(QStringLiteral("--size"));
    if (view < 0 || view + 4 >= words.size() || size < 0 || size + 1 >= words.size()) return std::nullopt;
    copied.view = words.mid(view + 1, 4);
    const QStringList sides = words[size + 1].split(QLatin1Char('x'));
    if (sides.size() != 2) return std::nullopt;
    copied.width = sides[0].toInt();
    copied.height = sides[1].toInt();
    return copied;
}

// a - b for decimal texts of any length, to the nearest 80-bit number.
long double Difference(const QString& a, const QString& b)
{
    mpfr_t x, y;
    mpfr_inits2(20000, x, y, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(x, a.toLatin1().constData(), 10, MPFR_RNDN);
    mpfr_set_str(y, b.toLatin1().constData(), 10, MPFR_RNDN);
    mpfr_sub(x, x, y, MPFR_RNDN);
    const long double difference = mpfr_get_ld(x, MPFR_RNDN);
    mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
    return difference;
}

long double Number(const QString& text)
{
    return Difference(text, QStringLiteral("0"));
}

// The view's point at pixel (px, py), relative to the origin (ox, oy), to
// the digits the view holds.
std::pair<long double, long double> PixelPoint(const Copied& place, int px, int py, const QString& ox,
                                                const QString& oy)
{
    const long double dx = Difference(place.view[1], place.view[0]) / place.width;
    const long double dy = Difference(place.view[3], place.view[2]) / place.height;
    return {Difference(place.view[0], ox) + px * dx, Difference(place.view[2], oy) + (place.height - py) * dy};
}

std::int64_t ResidentKiB(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

class LiveExplore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ASSERT_TRUE(server.waitForStarted(CeilingMs())) << "Xvfb could not be started";
        ASSERT_TRUE(server.waitForReadyRead(CeilingMs())) << "Xvfb names no display";
        display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
        startWindowManager();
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
        environment.insert("LSAN_OPTIONS", "suppressions=" QUARZBLUME_LSAN_SUPPRESSIONS);
#ifdef QUARZBLUME_SANITIZED
        // The sanitizer's allocator holds freed memory back to catch its
        // later use, and returns it to the system only now and then: the
        // program's own memory shows without that.
        environment.insert("ASAN_OPTIONS", "quarantine_size_mb=0:allocator_release_to_os_interval_ms=0");
#endif
        return environment;
    }
    QByteArray run(const QString& command, const QStringList& arguments) const
    {
        QProcess client;
        client.setProcessEnvironment(environment());
        client.start(command, arguments);
        if (!client.waitForFinished(CeilingMs()) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
            return {};
        return client.readAllStandardOutput();
    }
    void xdotool(const QStringList& arguments) const { run(QStringLiteral("xdotool"), arguments); }

    void startWindowManager()
    {
        windowManager.setProcessEnvironment(environment());
        const auto manages = [this] { return !run(QStringLiteral("wmctrl"), {"-m"}).isEmpty(); };
        for (int attempt = 1; attempt <= 3 && !manages(); ++attempt) {
            if (windowManager.state() != QProcess::NotRunning) {
                windowManager.kill();
                windowManager.waitForFinished();
            }
            windowManager.start(QStringLiteral("openbox"), {"--sm-disable"});
            ASSERT_TRUE(windowManager.waitForStarted(CeilingMs())) << "openbox could not be started";
            WaitUntil([&] { return manages() || windowManager.state() == QProcess::NotRunning; },
                      std::chrono::seconds(20));
        }
        ASSERT_TRUE(manages()) << "openbox does not manage the display";
    }

    // The program with its explorer; the explorer's window once it shows,
    // raised and with the keyboard.
    void startExplorer(const QStringList& arguments = {"--explore"})
    {
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(QUARZBLUME_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForStarted(CeilingMs()));
        ASSERT_TRUE(WaitUntil([&] {
            explorer = QString::fromLatin1(run("xdotool", {"search", "--onlyvisible", "--name", "^Entdecken"}))
                           .section('\n', 0, 0);
            return !explorer.isEmpty();
        })) << "no explorer window";
        xdotool({"windowactivate", "--sync", explorer});
        xdotool({"windowmove", "--sync", explorer, "0", "0"});
        ASSERT_TRUE(WaitUntil([&] {
            return QString::fromLatin1(run("xdotool", {"getwindowfocus"})).trimmed() == explorer;
        })) << "the explorer never had the keyboard";
    }

    QImage screenshot() const
    {
        return QImage::fromData(run(QStringLiteral("import"), {"-display", display, "-window", "root", "png:-"}), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    }

    // Where image shows on the screen, its top-left corner; nothing if not.
    static std::optional<QPoint> Find(const QImage& screen, const QImage& image)
    {
        if (screen.isNull() || image.isNull()) return std::nullopt;
        const QImage wanted = image.convertToFormat(QImage::Format_RGB32);
        const auto same = [&](int x, int y, int row, int columns) {
            const auto* a = reinterpret_cast<const QRgb*>(screen.constScanLine(y + row)) + x;
            const auto* b = reinterpret_cast<const QRgb*>(wanted.constScanLine(row));
            for (int i = 0; i < columns; ++i)
                if ((a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF)) return false;
            return true;
        };
        for (int y = 0; y + wanted.height() <= screen.height(); ++y)
            for (int x = 0; x + wanted.width() <= screen.width(); ++x) {
                if (!same(x, y, 0, std::min(8, wanted.width()))) continue;
                bool all = true;
                for (int row = 0; row < wanted.height() && all; ++row) all = same(x, y, row, wanted.width());
                if (all) return QPoint(x, y);
            }
        return std::nullopt;
    }

    // The command "Befehl kopieren" copies for the place the explorer has
    // once every input sent before is taken.
    std::optional<Copied> copyPlace() const
    {
        run("bash", {"-c", "printf '' | xclip -selection clipboard -i >/dev/null 2>&1"});
        xdotool({"key", "ctrl+shift+c"});
        QString text;
        WaitUntil([&] {
            text = QString::fromUtf8(run("xclip", {"-o", "-selection", "clipboard"}));
            return text.contains(QStringLiteral("--view"));
        });
        return ReadCopied(text);
    }

    // The renderer's image of a copied place.
    QImage rendered(const Copied& place, const QString& name) const
    {
        const QString path = folder.filePath(name);
        QProcess render;
        render.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(place.options) << path);
        if (!render.waitForFinished(10 * CeilingMs()) || render.exitCode() != 0) {
            std::cerr << render.readAllStandardError().toStdString();
            return {};
        }
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // Waits until the screen shows image; where its top-left corner is.
    std::optional<QPoint> waitForImage(const QImage& image, std::chrono::milliseconds ceiling = kGenerousCeiling) const
    {
        std::optional<QPoint> at;
        WaitUntil(
            [&] {
                const QImage shot = screenshot();
                if (canvas && !shot.isNull() && QRect(QPoint(0, 0), shot.size()).contains(QRect(*canvas, image.size())) &&
                    shot.copy(QRect(*canvas, image.size())) == image)
                    return bool(at = canvas);
                return bool(at = Find(shot, image));
            },
            ceiling, std::chrono::milliseconds(250));
        return at;
    }

    // The place shown and its image, rendered, once the screen shows it.
    std::optional<std::pair<Copied, QImage>> shownPlace(const QString& name)
    {
        const std::optional<Copied> place = copyPlace();
        if (!place) return std::nullopt;
        QImage image = rendered(*place, name);
        if (image.isNull()) return std::nullopt;
        const std::optional<QPoint> at = waitForImage(image, 10 * kGenerousCeiling);
        if (!at) {
            const QByteArray keep = qgetenv("QUARZBLUME_SCREENSHOTS");
            if (!keep.isEmpty()) {
                screenshot().save(QString::fromLocal8Bit(keep) + "/" + name + "-screen.png");
                image.save(QString::fromLocal8Bit(keep) + "/" + name + "-wanted.png");
            }
            return std::nullopt;
        }
        canvas = at;
        return std::pair{*place, image};
    }

    void wheel(QPoint pixel, int notches) const
    {
        const QPoint at = *canvas + pixel;
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "--repeat",
                 QString::number(std::abs(notches)), "--delay", "0", notches > 0 ? "4" : "5"});
    }
    void drag(QPoint from, QPoint by) const
    {
        const QPoint a = *canvas + from, b = a + by, half = a + by / 2;
        xdotool({"mousemove", "--sync", QString::number(a.x()), QString::number(a.y()), "mousedown", "1", "mousemove",
                 QString::number(half.x()), QString::number(half.y()), "mousemove", QString::number(b.x()),
                 QString::number(b.y()), "mouseup", "1"});
    }
    // A file named in the dialog that is open (a file dialog's name field
    // has the keyboard).
    bool answerFileDialog(const char* title, const QString& path) const
    {
        if (!WaitUntil([&] {
                const QString focused = QString::fromUtf8(run("xdotool", {"getwindowfocus", "getwindowname"})).trimmed();
                return focused == QString::fromUtf8(title);
            }))
            return false;
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--", path});
        xdotool({"key", "Return"});
        return WaitUntil([&] { return run("xdotool", {"search", "--onlyvisible", "--name", title}).isEmpty(); });
    }

    QTemporaryDir folder;
    QProcess server;
    QProcess windowManager;
    QProcess program;
    QString display;
    QString explorer;               // its window
    mutable std::optional<QPoint> canvas;  // its image on the screen
};

TEST_F(LiveExplore, WheelDragWayBackSaveAndTheDeepRoadShowTheRenderersImages)
{
    startExplorer();
    // The main window's start-up view, fitted to the image: all of it about
    // its centre, nothing stretched.
    const auto first = shownPlace("anfang.png");
    ASSERT_TRUE(first) << "the explorer's first image is not the renderer's image of its place";
    const Copied& start = first->first;
    const int w = start.width, h = start.height;
    const long double dx = Difference(start.view[1], start.view[0]) / w;
    const long double dy = Difference(start.view[3], start.view[2]) / h;
    EXPECT_NEAR(double(dx / dy), 1.0, 1e-15);
    EXPECT_NEAR(double(Number(start.view[0]) + Number(start.view[1])), 1.0, 1e-15);  // centred on 0.5 + 0i
    EXPECT_NEAR(double(Number(start.view[2]) + Number(start.view[3])), 0.0, 1e-15);
    EXPECT_TRUE((Number(start.view[0]) <= -1.5L && Number(start.view[1]) >= 2.5L &&
                 Number(start.view[2]) <= -1.5L && Number(start.view[3]) >= 1.5L));

    // 5 notches at a pixel: 2^(5/4) deeper, the point under the pointer on its pixel.
    const QPoint pixel(w / 3, h / 4);
    wheel(pixel, 5);
    const auto zoomed = shownPlace("rad.png");
    ASSERT_TRUE(zoomed) << "after 5 notches the image is not the renderer's image of the place";
    const Copied& in = zoomed->first;
    EXPECT_NEAR(double(Difference(start.view[1], start.view[0]) / Difference(in.view[1], in.view[0])),
                double(std::exp2(5.0L / 4)), 1e-12);
    const auto before = PixelPoint(start, pixel.x(), pixel.y(), "0", "0");
    const auto after = PixelPoint(in, pixel.x(), pixel.y(), "0", "0");
    const long double spacing = Difference(in.view[1], in.view[0]) / w;
    EXPECT_LT(std::fabs(double((after.first - before.first) / spacing)), 1e-6);
    EXPECT_LT(std::fabs(double((after.second - before.second) / spacing)), 1e-6);

    // A drag by (dx, dy) pixels moves the view by exactly that.
    const QPoint by(37, -23);
    drag({w / 2, h / 2}, by);
    const auto dragged = shownPlace("zug.png");
    ASSERT_TRUE(dragged) << "after a drag the image is not the renderer's image of the place";
    const Copied& moved = dragged->first;
    EXPECT_NEAR(double(Difference(in.view[0], moved.view[0]) / spacing), by.x(), 1e-6);
    EXPECT_NEAR(double(Difference(in.view[1], moved.view[1]) / spacing), by.x(), 1e-6);
    EXPECT_NEAR(double(Difference(moved.view[2], in.view[2]) / spacing), by.y(), 1e-6);
    EXPECT_NEAR(double(Difference(moved.view[3], in.view[3]) / spacing), by.y(), 1e-6);

    // Alt+Left: the place before the drag, its image again.
    xdotool({"key", "alt+Left"});
    EXPECT_TRUE(waitForImage(zoomed->second)) << "Alt+Left did not show the place before the drag";
    // Each notch was a step: five more back is the first place.
    xdotool({"key", "alt+Left", "alt+Left", "alt+Left", "alt+Left", "alt+Left"});
    EXPECT_TRUE(waitForImage(first->second)) << "five more steps back did not show the first place";
    xdotool({"key", "alt+Right", "alt+Right", "alt+Right", "alt+Right", "alt+Right"});
    ASSERT_TRUE(waitForImage(zoomed->second)) << "five steps forward did not show the zoomed place";

    // Strg+S: the image shown, with its recipe.
    const QString saved = folder.filePath(QStringLiteral("gespeichert.png"));
    xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(answerFileDialog("Bild speichern", saved)) << "no save dialog, or it stays";
    ASSERT_TRUE(WaitUntil([&] { return !QImage(saved).isNull(); })) << "nothing saved";
    const QImage file = QImage(saved).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(file, zoomed->second);
    // (The confirmation may lie over the image a moment.)
    EXPECT_EQ(waitForImage(file), canvas) << "the file is not the image on the screen";
    QProcess recipe;
    recipe.start(QStringLiteral(QUARZBLUME_RENDER), {"--recipe", saved});
    ASSERT_TRUE(recipe.waitForFinished(CeilingMs()));
    EXPECT_EQ(recipe.exitCode(), 0) << recipe.readAllStandardError().toStdString();
    const auto recorded = ReadCopied(QString::fromUtf8(recipe.readAllStandardOutput()));
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->view, in.view);

    // 300 notches into the boundary at C = -i, which branches at every
    // scale: a recipe whose bottom-left pixel shows it, at the image's size
    // (so that it opens as it is), opened with Strg+O.
    const QString place = folder.filePath(QStringLiteral("rand.txt"));
    {
        QFile text(place);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        const long double s = 0x1p-7L;
        text.write(QStringLiteral("--view 0 %1 %2 %3 --limit 600 --bands 100 20 15 10 --size %4x%5\n")
                       .arg(QString::number(double(w * s), 'g', 17), QString::number(double(-1 - s), 'g', 17),
                            QString::number(double(-1 - s + h * s), 'g', 17))
                       .arg(w)
                       .arg(h)
                       .toLatin1());
    }
    xdotool({"key", "ctrl+o"});
    ASSERT_TRUE(answerFileDialog("Bild öffnen", place)) << "no open dialog, or it stays";
    const auto opened = shownPlace("rand.png");
    ASSERT_TRUE(opened) << "the opened recipe's place does not show as the renderer draws it";
    EXPECT_EQ(opened->first.view[0], "0");
    wheel({0, h - 1}, 300);
    const auto deep = shownPlace("tief.png");
    ASSERT_TRUE(deep) << "after 300 notches the image is not the deep road's image of the place";
    const Copied& far = deep->first;
    EXPECT_NEAR(double(Difference(opened->first.view[1], opened->first.view[0]) /
                       Difference(far.view[1], far.view[0]) / 0x1p75L),
                1.0, 1e-9);
    // Still on its pixel: C = -i.
    const long double deepSpacing = Difference(far.view[1], far.view[0]) / w;
    const auto corner = PixelPoint(far, 0, h - 1, "0", "-1");
    EXPECT_LT(std::fabs(double(corner.first / deepSpacing)), 1e-3);
    EXPECT_LT(std::fabs(double(corner.second / deepSpacing)), 1e-3);
    // Neither one colour nor blocks of a preview.
    std::set<QRgb> colours;
    int unlikeNeighbours = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            colours.insert(deep->second.pixel(x, y));
            unlikeNeighbours += x % 2 == 0 && deep->second.pixel(x, y) != deep->second.pixel(x + 1, y);
        }
    EXPECT_GE(colours.size(), 2u);  // contour lines for every count: both parities
    EXPECT_GT(unlikeNeighbours, w / 4);
    EXPECT_TRUE(far.options.contains(QStringLiteral("--view")));
    EXPECT_GT(far.view[1].size(), 30) << "the deep road's texts";
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_F(LiveExplore, AStormOfWheelDragsAndResizesEndsOnTheFinalViewsImageWithoutGrowing)
{
    startExplorer();
    const auto first = shownPlace("anfang.png");
    ASSERT_TRUE(first) << "no first image";
    const std::int64_t residentAtFirst = ResidentKiB(program.processId());
    ASSERT_GT(residentAtFirst, 0);
    const QString geometry = QString::fromLatin1(run("xdotool", {"getwindowgeometry", "--shell", explorer}));
    const auto value = [&](const char* key) {
        const qsizetype at = geometry.indexOf(QString::fromLatin1(key) + '=');
        return geometry.mid(at + qsizetype(std::strlen(key)) + 1).section('\n', 0, 0);
    };
    const QString width = value("WIDTH"), height = value("HEIGHT");
    const int w = first->first.width, h = first->first.height;
    ASSERT_GT(w, 250);
    ASSERT_GT(h, 200);
    // 200 notches (150 in, 50 out) and 10 drags, as fast as xdotool sends
    // them, the window's size changing between.
    const QStringList sizes[] = {{"700", "500"}, {"1100", "800"}, {width, height}};
    for (int round = 0; round < 10; ++round) {
        // Inside the image at the smallest of the sizes.
        const QPoint at(20 + (round * 37) % 160, 20 + (round * 23) % 140);
        const QPoint start = *canvas + at;
        xdotool({"mousemove", QString::number(start.x()), QString::number(start.y()), "click", "--repeat", "15",
                 "--delay", "0", "4", "click", "--repeat", "5", "--delay", "0", "5", "mousedown", "1", "mousemove",
                 QString::number(start.x() + 20), QString::number(start.y() + 7), "mousemove",
                 QString::number(start.x() + 41), QString::number(start.y() - 13), "mouseup", "1"});
        const QStringList& size = sizes[round % 3];
        xdotool({"windowsize", explorer, size[0], size[1]});
    }
    // Back to the first size (the window manager takes the sizes asked for
    // in its own time: once more until it is).
    ASSERT_TRUE(WaitUntil(
        [&] {
            xdotool({"windowsize", "--sync", explorer, width, height});
            const auto place = copyPlace();
            return place && place->width == w && place->height == h;
        },
        kGenerousCeiling, std::chrono::milliseconds(1000)))
        << "the window never took its first size again";
    const auto last = shownPlace("ende.png");
    ASSERT_TRUE(last) << "after the storm the image is not the renderer's image of the final place";
    EXPECT_EQ(last->first.width, w);
    EXPECT_EQ(last->first.height, h);
    // 100 notches deeper in all: the pixels 2^25 finer.
    EXPECT_NEAR(double(Difference(first->first.view[1], first->first.view[0]) /
                       Difference(last->first.view[1], last->first.view[0])),
                std::exp2(100.0 / 4), std::exp2(100.0 / 4) * 1e-9);
    const std::int64_t residentAtEnd = ResidentKiB(program.processId());
    EXPECT_LE(residentAtEnd, residentAtFirst * 11 / 10)
        << "resident memory after the first image " << residentAtFirst << " KiB, at the end " << residentAtEnd << " KiB";
    EXPECT_EQ(program.state(), QProcess::Running);
}

// quarzblume --explore FILE: the explorer goes to the saved image's place,
// fitted to its own image, with the image's kind, limit and colours.
TEST_F(LiveExplore, ExploreWithAFileOpensOnItsPlace)
{
    const QString png = folder.filePath(QStringLiteral("julia.png"));
    {
        QProcess render;
        render.start(QStringLiteral(QUARZBLUME_RENDER), {"--julia", "-0.8", "0.156", "--kind", "2", "--limit", "300",
                                                         "--view", "-1", "1", "-0.75", "0.75", "--size", "400x300",
                                                         png});
        ASSERT_TRUE(render.waitForFinished(CeilingMs()));
        ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    }
    startExplorer({"--explore", png});
    const auto shown = shownPlace("geoeffnet.png");
    ASSERT_TRUE(shown) << "the explorer does not show the renderer's image of the place it reports";
    const Copied& place = shown->first;
    const auto option = [&](const char* name, int values) {
        const qsizetype at = place.options.indexOf(QString::fromLatin1(name));
        return at < 0 ? QStringList() : place.options.mid(at + 1, values);
    };
    const QStringList c = option("--julia", 2);
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(Number(c[0]), Number("-0.8"));  // the same 80-bit numbers
    EXPECT_EQ(Number(c[1]), Number("0.156"));
    EXPECT_EQ(option("--kind", 1), QStringList{"2"});
    EXPECT_EQ(option("--limit", 1), QStringList{"300"});
    // All of the image's view, about its centre, nothing stretched.
    EXPECT_LE(Number(place.view[0]), -1.0L);
    EXPECT_GE(Number(place.view[1]), 1.0L);
    EXPECT_LE(Number(place.view[2]), -0.75L);
    EXPECT_GE(Number(place.view[3]), 0.75L);
    EXPECT_NEAR(double(Number(place.view[0]) + Number(place.view[1])), 0.0, 1e-15);
    EXPECT_NEAR(double(Difference(place.view[1], place.view[0]) / place.width /
                       (Difference(place.view[3], place.view[2]) / place.height)),
                1.0, 1e-15);
    EXPECT_EQ(program.state(), QProcess::Running);
}

}  // namespace
