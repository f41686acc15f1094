// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's way into "Entdecken": the explorer opens on what the
// small image shows, with its kind, limit and colours, and the large
// image's limit for the Julia sets.
#include "ui/explore_window.h"
#include "ui/main_window.h"

namespace quarzblume {

void TGrafik_Test::openExplorer()
{
    openExplorer(QString());
}

void TGrafik_Test::openExplorer(const QString& path)
{
    ExploreStart start = StartUpExploration();
    if (drawnMandel_) {
        start.kind = drawnMandel_->kind;
        start.view = drawnMandel_->view;
        start.limit = drawnMandel_->limit;
        start.settings = drawnMandel_->settings;
    }
    if (drawnJulia_) start.juliaLimit = drawnJulia_->limit;
    // A window of its own, closed with the main window.
    auto* explorer = new ExploreWindow(start, this);
    explorer->setAttribute(Qt::WA_DeleteOnClose);
    // The explorer's place into the fields, as an opened renderer's image
    // comes in: its plane's image drawn from the fields, and a step of the
    // way back.
    explorer->handBack = [this](const Picture& picture) {
        QString problem;
        const std::optional<Place> place = rendererPlace(picture, problem);
        if (!place) {
            dialogs_->showError(problem);
            return;
        }
        restorePlace(*place, true);
        history_.record(drawn_);
    };
    explorer->show();
    explorer->activateWindow();
    if (!path.isEmpty()) explorer->openFile(path);
}

}  // namespace quarzblume
