// SPDX-License-Identifier: GPL-3.0-or-later
// "Film speichern": a film of either image along the way the window went,
// from a chosen earlier place (the first by default) to the place shown
// now, through every place between; as a video or as numbered PNG frames,
// of a number of frames or seconds, at a size and anti-aliasing; and the
// renderer's command that makes the same film, with the places' file it
// reads.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

#include "output/film.h"
#include "output/video_file.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace quarzblume {

class SizeChoice;

// The way so far, as each image showed it: one place of each image for
// every place of the way (the first one first, the one shown now last),
// and each image's last render, whose settings every frame shares.
struct FilmOffer {
    std::optional<RenderRequest> julia;
    std::optional<RenderRequest> mandel;
    std::vector<FilmPlace> juliaPlaces;
    std::vector<FilmPlace> mandelPlaces;
    QString folder;  // where a new film goes (empty: the pictures folder)
};

struct FilmChoice {
    Film film;
    QString path;  // the video, or the frames' pattern
    bool video = true;
    VideoSettings settings;
    QString pathFile;  // the places, beside the film, for the command
};

class FilmDialog final : public QDialog {
    Q_OBJECT
public:
    // At least one image of offer must be drawn.
    explicit FilmDialog(const FilmOffer& offer, QWidget* parent = nullptr);

    // What the fields say now, or the reason they say nothing that can be made.
    std::optional<FilmChoice> choice(QString* problem = nullptr) const;

    void accept() override;

private:
    void imageChosen();
    void kindChosen();
    void copyCommand();
    std::optional<FilmChoice> shownChoice();
    const RenderRequest& chosenImage() const;
    const std::vector<FilmPlace>& chosenPlaces() const;

    FilmOffer offer_;
    QRadioButton* julia_ = nullptr;
    QRadioButton* mandel_ = nullptr;
    QComboBox* from_ = nullptr;
    QSpinBox* length_ = nullptr;
    QComboBox* unit_ = nullptr;  // "Bilder", "Sekunden"
    QSpinBox* fps_ = nullptr;
    SizeChoice* size_ = nullptr;
    QComboBox* antialias_ = nullptr;
    QComboBox* kind_ = nullptr;  // "Video", "Einzelbilder (PNG)"
    QLineEdit* file_ = nullptr;
    QLabel* problem_ = nullptr;
};

// The places' file written beside a film: its name with ".orte" in place of
// its extension (and of a frame number's conversion).
QString PathFileBeside(const QString& film);

// Writes the places' file of choice; false when it cannot be written.
bool WritePathFile(const FilmChoice& choice);

// The command that makes choice's film, with the renderer of this program.
QString FilmCommandOf(const FilmChoice& choice);

}  // namespace quarzblume
