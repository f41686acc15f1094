// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/render_progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scan.h"

namespace quarzblume {

namespace {

// While a render runs, input meant for the window goes to the render, as it
// would with the progress box open: Esc stops it, everything else is
// swallowed, so that no handler can start inside another and no key acts
// once the render is over. Once the render has been told to stop, what
// comes meanwhile (a click just after "Abbrechen", say) is held and handed
// on when the render has ended, so that nothing typed then is lost; Esc
// never is. Painting, and the window's close box (which stops the render
// too), still get through.
class InputBlocker final : public QObject {
public:
    InputBlocker(QWidget* window, std::atomic<bool>& cancel) : window_(window), cancel_(cancel)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputBlocker() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto& [target, event] : held_)
            if (target) QCoreApplication::postEvent(target, event.release());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop: {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != window_) return false;
            const bool escape = (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
                                 event->type() == QEvent::ShortcutOverride) &&
                                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
            if (escape) {
                if (event->type() == QEvent::KeyPress) cancel_ = true;
            } else if (cancel_ && event->type() != QEvent::ShortcutOverride && event->type() != QEvent::Shortcut) {
                held_.emplace_back(QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone()));
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    QWidget* window_;
    std::atomic<bool>& cancel_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

// Tells the window's loop, from the worker, that the render has ended, so
// that it quits at once: through an event counter the loop watches (a plain
// descriptor, whose hand-over every thread checker understands), or where
// none can be had, a poll.
class EndSignal {
public:
    explicit EndSignal(QEventLoop& loop) : counter_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (counter_ >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(counter_, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, &loop, [this, &loop] {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t drained = read(counter_, &count, sizeof count);
                loop.quit();
            });
        } else {
            auto* poll = new QTimer(&loop);
            QObject::connect(poll, &QTimer::timeout, &loop, [this, &loop] {
                if (raised()) loop.quit();
            });
            poll->start(10);
        }
    }
    ~EndSignal()
    {
        notifier_.reset();
        if (counter_ >= 0) close(counter_);
    }
    EndSignal(const EndSignal&) = delete;
    EndSignal& operator=(const EndSignal&) = delete;

    void raise()  // on the worker, once
    {
        raised_ = true;
        const std::uint64_t one = 1;
        if (counter_ >= 0) [[maybe_unused]] const ssize_t written = write(counter_, &one, sizeof one);
    }
    bool raised() const { return raised_.load(); }

private:
    int counter_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::atomic<bool> raised_{false};
};

// Shows the box until the render has ended (loop is quit then).
void WaitWithBox(QWidget* window, const QString& what, std::int64_t pixels, std::atomic<bool>& cancel,
                 const std::atomic<std::int64_t>& progress, const EndSignal& ended, QEventLoop& loop)
{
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
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
        if (box.wasCanceled()) cancel = true;
        else if (!cancel) box.setValue(percent());
    });
    box.setValue(percent());
    box.show();  // a new box of the window's shows above it
    box.activateWindow();
    poll.start();
    if (!ended.raised()) loop.exec();
}

// Gives the window back the keyboard: without a window manager nobody else
// would, once the box that had it is gone.
void GiveBackFocus(QWidget* window, QWidget* focused)
{
    if (!window->isVisible()) return;
    window->activateWindow();
    if (focused && focused->window() == window) focused->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace

void RunWithProgress(QWidget* window, const QString& what, std::int64_t pixels, std::atomic<bool>& cancel,
                     const std::function<void(const ScanOptions&)>& scan)
{
    std::atomic<std::int64_t> progress{0};
    const ScanOptions options{0, &cancel, &progress};
    QEventLoop loop;
    EndSignal ended(loop);
    std::future<void> work = std::async(std::launch::async, [&] {
        const auto tell = qScopeGuard([&] { ended.raise(); });  // however the scan ends
        scan(options);
    });
    {
        // Input meant for the window goes to the render from the start, not
        // only once the box shows.
        const InputBlocker blocker(window, cancel);
        if (!ended.raised()) {
            QTimer::singleShot(kQuietRenderTime, &loop, &QEventLoop::quit);
            loop.exec();  // until the render ends or the quiet time is up
        }
        if (!ended.raised()) {
            const QPointer<QWidget> focused = QApplication::focusWidget();
            WaitWithBox(window, what, pixels, cancel, progress, ended, loop);
            GiveBackFocus(window, focused);
        }
    }
    work.get();  // rethrows what the scan threw
}

}  // namespace quarzblume
