// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/render_session.h"

#include <QScopeGuard>

#include "engine/scan.h"
#include "ui/image_view.h"
#include "ui/colour_list.h"
#include "ui/render_progress.h"

namespace quarzblume {

void RenderSession::render(QWidget* window, ImageView& image, const QString& what, const Ausschnitt& view,
                           std::int32_t limit, Funktionstyp kind, const Iteration& iteration,
                           const Farbeinstellungen& settings)
{
    ImageSurface& surface = image.surface();
    surface.setPalette(DesktopPalette(image.palette()));
    // The scan draws on a copy, so that the window may repaint this image
    // while a long render runs; the copy, complete or cut short by a fault
    // or a cancel, becomes the image when the scan has ended.
    ImageSurface drawn = surface;
    std::atomic<bool> cancel{false};
    cancel_ = &cancel;
    const auto shown = qScopeGuard([&] {
        cancel_ = nullptr;
        surface = std::move(drawn);
    });
    RunWithProgress(window, what, std::int64_t{surface.width()} * surface.height(), cancel,
                    [&](const ScanOptions& options) { ScanView(drawn, view, limit, kind, iteration, settings, options); });
}

bool RenderSession::stopForClose()
{
    if (!cancel_) return false;
    *cancel_ = true;
    closeAfter_ = true;
    return true;
}

bool RenderSession::takeCloseRequest()
{
    const bool close = closeAfter_;
    closeAfter_ = false;
    return close;
}

}  // namespace quarzblume
