// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/render_session.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QScopeGuard>


#include "engine/scan.h"
#include "output/image_render.h"
#include "output/video_film.h"
#include "ui/image_view.h"
#include "ui/colour_list.h"
#include "ui/render_progress.h"

namespace quarzblume {

// Sends the window's renders, saves and films through one private runner, which hands the work to
// RunWithProgress and lends the session a pointer to its cancel flag for that time. That pointer
// is the shared state: it tells that work is running, and a close of the window stops the work
// through it. It holds one flag, so one run must end before the next begins. Results come back
// through captured references, which stay valid because the runner returns after the worker has
// ended.
void RenderSession::render(QWidget* window, ImageView& image, const QString& what, const Ausschnitt& view,
                           std::int32_t limit, Funktionstyp kind, const Plane& plane,
                           const Farbeinstellungen& settings)
{
    ImageSurface& surface = image.surface();
    // The palette is set before the copy is taken, so that the copy carries it too.
    surface.setPalette(DesktopPalette(image.palette()));
    // The scan draws on a copy, so that the window may repaint this image
    // while a long render runs; the copy, complete or cut short by a fault
    // or a cancel, becomes the image when the scan has ended.
    ImageSurface drawn = surface;
    // Fires on each way out, also when run throws. It is declared after drawn, so drawn still
    // exists when it is moved from.
    const auto shown = qScopeGuard([&] { surface = std::move(drawn); });
    run(window, what, std::int64_t{surface.width()} * surface.height(),
        [&](const ScanOptions& options) { ScanView(drawn, view, limit, kind, plane, settings, options); });
}

void RenderSession::run(QWidget* window, const QString& what, std::int64_t pixels,
                        const std::function<void(const ScanOptions&)>& work)
{
    // The flag lives in this call's frame. The guard is declared after it and so clears cancel_
    // first, also on an exception; otherwise stopForClose could write to a flag that is gone.
    std::atomic<bool> cancel{false};
    cancel_ = &cancel;
    const auto done = qScopeGuard([&] { cancel_ = nullptr; });
    RunWithProgress(window, what, pixels, cancel, work);
}

RenderRequest RenderSession::DrawnRequest(ImageView& image, const Ausschnitt& view, std::int32_t limit,
                                          Funktionstyp kind, const Plane& plane,
                                          const Farbeinstellungen& settings)
{
    const SystemPalette palette = DesktopPalette(image.palette());
    RenderRequest request;
    request.plane = plane;
    request.kind = kind;
    request.view = view;
    request.limit = limit;
    request.width = image.surface().width();
    request.height = image.surface().height();
    request.settings = settings;
    // A colour field that is not listed in kColourFields keeps the unresolved value copied with
    // settings above.
    for (TColor Farbeinstellungen::*colour : kColourFields)
        request.settings.*colour = ResolveColour(settings.*colour, palette);
    return request;
}

MemoryPlan RenderSession::PlanSave(const RenderRequest& request, const QString& path)
{
    // An unknown extension counts as PNG, the same fallback as in save, so that plan and save
    // agree on the format.
    const auto format = FormatOf(QFile::encodeName(path).toStdString());
    return PlanMemory(request, format.value_or(ImageFormat::Png), PartsHeld(0), AvailableMemory());
}

Outcome RenderSession::save(QWidget* window, const QString& what, const RenderRequest& request, const QString& path,
                            const std::vector<PngText>& windowTexts)
{
    const std::string file = QFile::encodeName(path).toStdString();  // as the file system spells names
    ImageJob job(request, FormatOf(file).value_or(ImageFormat::Png), file);
    job.software = "quarzblume " QUARZBLUME_VERSION;
    job.extraTexts = windowTexts;
    Outcome outcome;
    run(window, what, std::int64_t{request.width} * request.height, [&](const ScanOptions& options) {
        outcome = RenderImage(job, nullptr, *options.cancel, *options.progress);
    });
    return outcome;
}

FilmOutcome RenderSession::saveFilm(QWidget* window, const QString& what, const FilmChoice& choice)
{
    const Film& film = choice.film;
    const std::string path = QFile::encodeName(choice.path).toStdString();
    FilmOutcome outcome;
    // A film's folder is made when it is missing, and goes again with a
    // film that fails or is cancelled, as the film's frames do.
    QStringList made;
    // A failure may come after some folders were made, and the guard below does not exist yet, so
    // they are removed here.
    if (const int error = MakeFoldersOf(choice.path, made)) {
        RemoveMadeFolders(made);
        outcome.last = Outcome(Outcome::End::FileRefused);
        outcome.last.problem = FileProblem::System;
        outcome.last.about = Concerning::Folder;
        outcome.last.checking = true;
        outcome.last.error = error;
        outcome.last.path = path;
        outcome.last.folder = QFile::encodeName(QFileInfo(choice.path).absolutePath()).toStdString();
        return outcome;
    }
    const auto unmade = qScopeGuard([&] {
        if (!outcome.last.done()) RemoveMadeFolders(made);
    });
    // Widened before multiplying: 1036 frames of 1920 x 1080 are 2,148,249,600 pixels, more than
    // 32 signed bits hold.
    const std::int64_t pixels = std::int64_t{film.frames} * film.first.width * film.first.height;
    run(window, what, pixels, [&](const ScanOptions& options) {
        if (choice.video) {
            outcome = RenderVideoFilm(VideoFilmJob{film, path, choice.settings}, *options.cancel, *options.progress);
            return;
        }
        std::string why;
        FilmJob job{film, *FramePattern::Parse(path, why), ImageFormat::Png, 0, film.frames - 1, false};
        job.software = "quarzblume " QUARZBLUME_VERSION;
        outcome = RenderFilm(job, *options.cancel, *options.progress);
        // The frames go here, inside the work, before the guard above removes the folders that
        // held them.
        if (!outcome.last.done())
            for (const std::int32_t frame : outcome.drawn)
                QFile::remove(QFile::decodeName(job.names.name(frame).c_str()));
    });
    return outcome;
}

// Setting the flag does not wait for the worker, so the window cannot close yet; closeAfter_
// remembers the wish until takeCloseRequest. With nothing running, nothing is remembered and the
// answer is false.
bool RenderSession::stopForClose()
{
    if (!cancel_) return false;
    *cancel_ = true;
    closeAfter_ = true;
    return true;
}

// Reading clears the request, so one close is reported once; later calls give false until
// stopForClose sets it again.
bool RenderSession::takeCloseRequest()
{
    const bool close = closeAfter_;
    closeAfter_ = false;
    return close;
}

}  // namespace quarzblume
