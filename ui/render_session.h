// SPDX-License-Identifier: GPL-3.0-or-later
// The window's renders: one at a time, on a worker thread with the progress
// box (render_progress.h), stopped when the window is closed during one.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/types.h"
#include "output/memory_plan.h"
#include "output/outcome.h"
#include "output/png_texts.h"
#include "output/render_request.h"
#include "ui/film_dialog.h"

class QWidget;

namespace quarzblume {

class ImageView;
struct Plane;
struct ScanOptions;

class RenderSession {
public:
    // Renders view onto image; the image shows the render once it has
    // ended, complete or cut short by a fault or a cancel (ScanCancelled is
    // thrown then). what names the image in the progress box.
    void render(QWidget* window, ImageView& image, const QString& what, const Ausschnitt& view, std::int32_t limit,
                Funktionstyp kind, const Plane& plane, const Farbeinstellungen& settings);

    // What render() with these arguments draws, as a request for a file
    // render: the image's size, and colours as the desktop's palette gives
    // them.
    static RenderRequest DrawnRequest(ImageView& image, const Ausschnitt& view, std::int32_t limit, Funktionstyp kind,
                                      const Plane& plane, const Farbeinstellungen& settings);

    // What a save of request into path needs in memory (see PlanMemory).
    static MemoryPlan PlanSave(const RenderRequest& request, const QString& path);

    // Renders request into path as a long render runs: after a second with
    // the progress box (what names the work there), stopped by its
    // "Abbrechen" or by closing the window. A PNG carries the window's
    // texts after its recipe, and names the window's program as its maker.
    Outcome save(QWidget* window, const QString& what, const RenderRequest& request, const QString& path,
                 const std::vector<PngText>& windowTexts = {});

    // Makes the film of choice as a save runs, in its folder, which is made
    // when it is missing; a film cut short leaves nothing, not even the
    // frames it had drawn or the folders made for them.
    FilmOutcome saveFilm(QWidget* window, const QString& what, const FilmChoice& choice);

    // Whether a render or a save runs now.
    bool running() const { return cancel_ != nullptr; }

    // For the window's close event: true when a render runs, which is then
    // stopped; the window is to close once its handler has ended.
    bool stopForClose();
    // After a handler: whether the window was closed during its render.
    bool takeCloseRequest();

private:
    // Runs work as a long render runs (render_progress.h), stoppable by a
    // close of the window.
    void run(QWidget* window, const QString& what, std::int64_t pixels,
             const std::function<void(const ScanOptions&)>& work);

    std::atomic<bool>* cancel_ = nullptr;  // while a render runs: stops it
    bool closeAfter_ = false;              // the window was closed during one
};

}  // namespace quarzblume
