// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/render_progress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <future>

#include "engine/scan.h"

namespace quarzblume {

namespace {

// Swallows every input event meant for one window and its controls, while
// it lives; painting, and the window's close box, still get through.
class InputBlocker final : public QObject {
public:
    explicit InputBlocker(QWidget* window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop: {
            const auto* widget = qobject_cast<QWidget*>(watched);
            return widget && widget->window() == window_;
        }
        default:
            return false;
        }
    }

private:
    QWidget* window_;
};

bool IsReady(const std::future<void>& work)
{
    return work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void WaitWithBox(QWidget* window, const QString& what, std::int64_t pixels, std::atomic<bool>& cancel,
                 const std::atomic<std::int64_t>& progress, const std::future<void>& work)
{
    InputBlocker blocker(window);
    QProgressDialog box(window);
    box.setObjectName(QStringLiteral("RenderProgress"));
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setLabelText(what);
    box.setCancelButtonText(QStringLiteral("Abbrechen"));
    auto* bar = new QProgressBar(&box);
    bar->setFormat(QStringLiteral("%p %"));
    box.setBar(bar);
    box.setRange(0, 100);
    box.setAutoReset(false);
    box.setAutoClose(false);
    box.setMinimumDuration(0);
    box.setContextMenuPolicy(Qt::PreventContextMenu);
    const auto stop = [&cancel] { cancel = true; };
    QObject::connect(&box, &QProgressDialog::canceled, stop);  // the button, the close box
    QObject::connect(&box, &QDialog::rejected, stop);          // Esc

    const auto percent = [&] {
        return pixels > 0 ? static_cast<int>(std::min<std::int64_t>(99, progress.load() * 100 / pixels)) : 0;
    };
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (IsReady(work)) loop.quit();
        else if (box.wasCanceled()) cancel = true;
        else if (!cancel) box.setValue(percent());
    });
    box.setValue(percent());
    box.show();  // a new box of the window's shows above it
    box.activateWindow();
    poll.start();
    loop.exec();
}

}  // namespace

void RunWithProgress(QWidget* window, const QString& what, std::int64_t pixels, std::atomic<bool>& cancel,
                     const std::function<void(const ScanOptions&)>& scan)
{
    std::atomic<std::int64_t> progress{0};
    const ScanOptions options{0, &cancel, &progress};
    std::future<void> work = std::async(std::launch::async, [&] { scan(options); });
    if (work.wait_for(kQuietRenderTime) != std::future_status::ready)
        WaitWithBox(window, what, pixels, cancel, progress, work);
    work.get();  // rethrows what the scan threw
}

}  // namespace quarzblume
