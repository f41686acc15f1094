// Starts the real program in a real X server (Xvfb, started here), takes
// screenshots of the whole screen and finds both start-up images at their
// places, pixel for pixel.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>

#include <chrono>
#include <thread>

#include "engine/scan.h"
#include "ui/image_surface.h"

using namespace quarzblume;

namespace {

QImage Render(int w, int h, const Ausschnitt& view, int limit, const Iteration& iteration)
{
    ImageSurface surface(w, h);
    ScanView(surface, view, limit, Grad2, iteration, {});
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

class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // -displayfd picks a free display and tells its number.
        server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ASSERT_TRUE(server.waitForStarted(10000)) << "Xvfb could not be started";
        ASSERT_TRUE(server.waitForReadyRead(10000)) << "Xvfb names no display";
        display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
    }
    void TearDown() override
    {
        program.kill();
        program.waitForFinished();
        server.terminate();
        server.waitForFinished();
    }

    QImage screenshot() const
    {
        QProcess grab;
        grab.start(QStringLiteral("import"), {"-display", display, "-window", "root", "png:-"});
        grab.waitForFinished(20000);
        return QImage::fromData(grab.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    }

    QProcess server;
    QProcess program;
    QString display;
};

TEST_F(LiveWindow, ShowsBothStartUpImagesAtTheirPlaces)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("LC_ALL", "de_DE.UTF-8");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUARZBLUME_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    // With no window manager the client area sits exactly at the window's
    // position, 205, 125.
    const QRect bildPlace(205 + 288, 125 + 8, 160, 120);
    const QRect bild2Place(205 + 288, 125 + 129, 700, 524);  // its top row lies under a group box's edge
    const QImage mandel = Render(160, 120, {-1.5L, 2.5L, -1.5L, 1.5L}, 100, Iteration::ParameterPlane());
    const QImage julia = Render(700, 525, {-2, 2, -1.5L, 1.5L}, 40, Iteration::DynamicPlane(0.5L, 0)).copy(0, 1, 700, 524);

    QImage shot;
    bool shown = false;
    for (int attempt = 0; attempt < 60 && !shown; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        shot = screenshot();
        shown = !shot.isNull() && Differing(shot.copy(bildPlace), mandel) == 0 &&
                Differing(shot.copy(bild2Place), julia) == 0;
    }
    EXPECT_TRUE(shown) << "the start-up images were not found at their places: " << Differing(shot.copy(bildPlace), mandel)
                       << " and " << Differing(shot.copy(bild2Place), julia) << " pixels differ";
    const QByteArray keep = qgetenv("QUARZBLUME_SCREENSHOT");
    if (!keep.isEmpty() && !shot.isNull()) shot.copy(205, 125, 1019, 709).save(QString::fromLocal8Bit(keep));
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
}

}  // namespace
