// SPDX-License-Identifier: GPL-3.0-or-later
// How soon "Entdecken" answers a wheel notch: from the notch to the first
// changed pixels on its image (the image before, scaled to the new view),
// to the quick image at a quarter of the size, and to the finished image,
// at 1000 x 750 pixels, at the start-up view and at a deep view (2^75 into
// the boundary at C = -i). Medians over runs, on two threads (the process
// keeps to two CPUs, which the renders then use). Offscreen, no display.
//
//   quarzblume_explore_bench [RUNS]
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QWheelEvent>
#include <QWidget>

#include <sched.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/start_up.h"
#include "ui/explore_canvas.h"
#include "ui/explore_window.h"

namespace {

using namespace quarzblume;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1000, kHeight = 750;

// Keeps the process to the first two CPUs it may use; how many it keeps.
int KeepToTwoCpus()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    cpu_set_t two;
    CPU_ZERO(&two);
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++kept;
        }
    return sched_setaffinity(0, sizeof two, &two) == 0 ? kept : 0;
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

ExploreCanvas* Canvas(ExploreWindow& explorer)
{
    return explorer.findChild<ExploreCanvas*>(QStringLiteral("ExploreImage"));
}

void Wheel(ExploreWindow& explorer, QPoint pixel, int notches)
{
    QWidget* canvas = Canvas(explorer);
    const QPointF at = QPointF(pixel) + QPointF(0.5, 0.5);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &event);
    }
}

bool WaitForFinished(ExploreWindow& explorer)
{
    const auto deadline = Clock::now() + std::chrono::minutes(10);
    while (!explorer.finished()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// An explorer whose image is exactly kWidth x kHeight, showing start.
bool Sized(ExploreWindow& explorer)
{
    explorer.resize(kWidth + 300, kHeight + 100);
    explorer.show();
    for (int attempt = 0; attempt < 20; ++attempt) {
        QCoreApplication::processEvents();
        QWidget* canvas = Canvas(explorer);
        const QSize off = QSize(kWidth, kHeight) - canvas->size();
        if (off.isNull()) return WaitForFinished(explorer);
        explorer.resize(explorer.size() + off);
    }
    return false;
}

struct Times {
    std::vector<double> firstPixels, quickImage, finished;
};

// One notch (in, then out, alternately: the depth stays) at pixel, runs
// times, each from a finished image.
bool Measure(ExploreWindow& explorer, QPoint pixel, int runs, Times& times)
{
    ExploreCanvas* canvas = Canvas(explorer);
    for (int run = 0; run < runs; ++run) {
        if (!WaitForFinished(explorer)) return false;
        const QImage before = canvas->grab().toImage();
        const Clock::time_point notch = Clock::now();
        Wheel(explorer, pixel, run % 2 ? -1 : 1);
        std::optional<double> first, quick;
        while (!explorer.finished()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const Clock::time_point now = Clock::now();
            if (!first && canvas->grab().toImage() != before) first = Milliseconds(now - notch);
            // The quick image: the canvas holds an image smaller than itself.
            if (!quick && canvas->image().width() < kWidth) quick = Milliseconds(now - notch);
            if (Clock::now() - notch > std::chrono::minutes(10)) return false;
        }
        const double done = Milliseconds(Clock::now() - notch);
        times.firstPixels.push_back(first.value_or(done));
        times.quickImage.push_back(quick.value_or(done));
        times.finished.push_back(done);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int cpus = KeepToTwoCpus();
    QApplication application(argc, argv);

    // The deep place: a view whose bottom-left pixel shows C = -i exactly,
    // unstretched at 1000 x 750, with contour lines for every count (their
    // parity shows the boundary's branches), opened as a recipe; 300 notches
    // at that pixel are 2^75.
    QTemporaryDir folder;
    const QString recipe = folder.filePath(QStringLiteral("rand.txt"));
    {
        QFile file(recipe);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write("--view 0 7.8125 -1.0078125 4.8515625 --limit 1000 --bands 100 20 15 10 --size 1000x750\n");
    }
    struct Row {
        const char* name;
        QString recipe;    // the place, or the start-up view
        int notchesThere;  // at the bottom-left pixel, before the runs
    };
    const Row rows[] = {{"start-up view", QString(), 0}, {"deep, 2^75 at C = -i", recipe, 300}};

    std::printf("Entdecken: a wheel notch at %dx%d, on %d CPUs, medians of %d runs (ms)\n", kWidth, kHeight, cpus,
                runs);
    std::printf("%-22s %6s %-8s %14s %13s %10s\n", "place", "limit", "road", "first pixels", "quick image",
                "finished");
    for (const Row& row : rows) {
        ExploreWindow explorer(StartUpExploration());
        if (!Sized(explorer)) {
            std::fprintf(stderr, "the explorer's image is not %dx%d\n", kWidth, kHeight);
            return 1;
        }
        if (row.recipe.isEmpty()) explorer.goHome();
        else if (!explorer.openFile(row.recipe)) return 1;
        const QPoint corner(0, kHeight - 1), centre(kWidth / 2, kHeight / 2);
        const QPoint pixel = row.notchesThere ? corner : centre;
        Wheel(explorer, pixel, row.notchesThere);
        Times times;
        if (!Measure(explorer, pixel, runs, times)) {
            std::fprintf(stderr, "an image never finished\n");
            return 1;
        }
        std::printf("%-22s %6d %-8s %14.1f %13.1f %10.1f\n", row.name, explorer.picture().limit,
                    explorer.place().deep ? "deep" : "80-bit", Median(times.firstPixels), Median(times.quickImage),
                    Median(times.finished));
    }
    return 0;
}
