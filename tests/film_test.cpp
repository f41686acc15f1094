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

#include "output/film.h"
#include "tests/wait_until.h"

using namespace quarzblume;

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct RunResult {
    int status = -1;
    QByteArray out;
    QString errors;
};

RunResult Render(const QStringList& args, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(args) << "--quiet");
    RunResult run;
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
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
    static QStringList Files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Every file of both folders, the same names and the same bytes.
    static void ExpectSameFiles(const QString& a, const QString& b)
    {
        const QStringList names = Files(a);
        ASSERT_EQ(names, Files(b)) << a.toStdString() << " / " << b.toStdString();
        for (const QString& name : names)
            EXPECT_EQ(Contents(a + "/" + name), Contents(b + "/" + name)) << name.toStdString();
    }
    QTemporaryDir dir;
};

// Films of every shape; each of their frames against a single render of the
// view --list-views gives for it.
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
                                                            {"--julia", 2}};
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
    film.lastView = {0.7L, 0.8L, -0.1L, 0.0L};
    film.frames = 9;
    const Ausschnitt first = FrameRequest(film, 0).view;
    const Ausschnitt last = FrameRequest(film, 8).view;
    EXPECT_EQ(first.links, -1.5L);
    EXPECT_EQ(first.oben, 1.5L);
    EXPECT_EQ(last.links, 0.7L);
    EXPECT_EQ(last.unten, -0.1L);
    // Each frame is narrower than the one before by the same factor.
    const long double rate = std::pow(0.1L / 4.0L, 1.0L / 8);
    for (int k = 1; k < 9; ++k) {
        const Ausschnitt a = FrameRequest(film, k - 1).view;
        const Ausschnitt b = FrameRequest(film, k).view;
        EXPECT_NEAR(static_cast<double>((b.rechts - b.links) / (a.rechts - a.links) / rate), 1.0, 1e-12) << k;
    }
    // A pan moves linearly.
    film.lastView = {-0.5L, 3.5L, -1.0L, 2.0L};
    EXPECT_EQ(FrameRequest(film, 4).view.links, -1.0L);
    EXPECT_EQ(FrameRequest(film, 4).view.oben, 1.75L);
}

TEST_F(Films, FrameNamesFollowThePattern)
{
    std::string why;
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
        ASSERT_TRUE(pattern) << c.pattern << ": " << why;
        EXPECT_EQ(pattern->name(c.frame), c.name);
    }
}

TEST_F(Films, InTwoPartsOrInParallelTheFilmIsTheSame)
{
    const QStringList film = {"--film", "12", "--to", "0.7", "0.8", "-0.1", "0", "--size", "80x60", "--limit", "120"};
    const QString once = folder("once");
    ASSERT_EQ(Render(QStringList(film) << "f%02d.ppm", once).status, 0);

    const QString parts = folder("parts");
    ASSERT_EQ(Render(QStringList(film) << "--frames" << "0-4" << "f%02d.ppm", parts).status, 0);
    EXPECT_EQ(Files(parts).size(), 5);
    ASSERT_EQ(Render(QStringList(film) << "--frames" << "5-11" << "f%02d.ppm", parts).status, 0);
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
}

TEST_F(Films, AStoppedFilmResumedIsTheUninterruptedOne)
{
    const QStringList film = {"--film", "12", "--view", "0.7", "0.8", "-0.1", "0", "--to", "0.74", "0.75",
                              "-0.07", "-0.06", "--limit", "3000", "--size", "200x150", "--threads", "1",
                              "--quiet", "f%02d.png"};
    const QString whole = folder("whole");
    ASSERT_EQ(Render(film, whole).status, 0);

    const QString stopped = folder("stopped");
    QProcess process;
    process.setWorkingDirectory(stopped);
    process.start(QStringLiteral(QUARZBLUME_RENDER), film);
    ASSERT_TRUE(process.waitForStarted());
    while (Files(stopped).filter(QRegularExpression("^f")).size() < 3 && process.state() == QProcess::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(quarzblume::testing::CeilingMs()));
    EXPECT_EQ(process.exitCode(), 143) << "stopped by SIGTERM before the film was complete";
    const QString message = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(message.contains("interrupted, frame ")) << message.toStdString();
    const QStringList kept = Files(stopped);
    EXPECT_GE(kept.size(), 3);
    EXPECT_LT(kept.size(), 12);
    EXPECT_TRUE(kept.filter(QRegularExpression("^\\.qb-")).isEmpty()) << kept.join(' ').toStdString();

    ASSERT_EQ(Render(QStringList(film) << "--resume", stopped).status, 0);
    ExpectSameFiles(whole, stopped);
}

TEST_F(Films, MistakesAreNamedInOneLineWithStatusTwo)
{
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"--film", "3", "film.png"}, "PATTERN 'film.png' holds no conversion"},
        {{"--film", "3", "f%d-%d.png"}, "PATTERN 'f%d-%d.png' holds more than one conversion"},
        {{"--film", "3", "f%s.png"}, "PATTERN 'f%s.png' holds '%s', which is no integer conversion"},
        {{"--film", "3", "--frames", "2-3", "f%d.png"}, "--frames 2-3: the film has frames 0 to 2"},
        {{"--film", "3", "--frames", "3", "f%d.png"}, "--frames 3-3: the film has frames 0 to 2"},
        {{"--film", "3", "--frames", "2-1", "f%d.png"}, "--frames: '2-1' is not A-B"},
        {{"--to", "0", "1", "0", "1", "f%d.png"}, "--to needs --film N"},
        {{"--list-views", "f.png"}, "--list-views needs --film N"},
        {{"--resume", "--format", "png", "-"}, "--resume keeps a partial file: OUTPUT cannot be -"},
        {{"--film", "0", "f%d.png"}, "--film takes a number of frames of at least 1"},
        {{"--film", "2", "--julia-to", "0", "0", "f%d.png"}, "--julia-to needs --julia CR CI"},
        {{"--film", "2", "--to", "1", "0", "0", "1", "f%d.png"}, "--to is mirrored left to right against --view"},
    };
    for (const auto& c : cases) {
        const RunResult run = Render(c.args, dir.path());
        EXPECT_EQ(run.status, 2) << c.says;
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
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "quarzblume-render: frame 1 (f1.ppm): Gleitkommaüberlauf\n");
    EXPECT_EQ(Files(dir.path()), QStringList{"f0.ppm"});
}

}  // namespace
