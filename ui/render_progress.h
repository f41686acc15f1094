// SPDX-License-Identifier: GPL-3.0-or-later
// A render on a worker thread, under the user's control: quick renders are
// simply waited for; a long one shows its progress in a small box and can
// be stopped there.
#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

class QWidget;

namespace quarzblume {

struct ScanOptions;

// A render that ends within this time never shows the box.
inline constexpr std::chrono::milliseconds kQuietRenderTime{1000};

// Runs scan(options) on a worker thread and returns when it has ended,
// rethrowing whatever it threw (ScanCancelled when it was cancelled).
//
// From the start, input meant for the window goes to the render: Esc stops
// it, everything else is swallowed (the window repaints, and its close box
// stops the render as well). If it has not ended after kQuietRenderTime, a
// small box captioned with the application's title names `what`, shows how
// many of the `pixels` are finished, in percent, and offers "Abbrechen"
// (Esc and its close box do the same); when it closes, the window has the
// keyboard again. Input reaches the window again the moment the render
// ends. Setting `cancel` from anywhere else (closing the window, say) stops
// the render as well.
void RunWithProgress(QWidget* window, const QString& what, std::int64_t pixels, std::atomic<bool>& cancel,
                     const std::function<void(const ScanOptions&)>& scan);

}  // namespace quarzblume
