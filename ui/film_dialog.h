// SPDX-License-Identifier: GPL-3.0-or-later
// "Film speichern": a film of either image from a chosen earlier place of
// the way the window went (the first by default) to the place shown now,
// either straight, in one zoom, or along the way as explored, through
// every place between; as a video or as numbered PNG frames, of a number
// of frames or seconds, at a size and anti-aliasing; and the renderer's
// command that makes the same film, with the places' file it reads.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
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

struct FilmChoice {
    Film film;
    QString path;  // the video, or the frames' pattern
    bool video = true;
    VideoSettings settings;
    QString pathFile;  // the places, beside the film, for the command
    // The fields the film says nothing of, to show them again.
    int from = 0;          // the place of the way it starts at (0: the first)
    bool straight = true;  // straight to the place shown now, else along the way as explored
    int length = 10;
    bool seconds = true;  // the length counts seconds, else frames
};

// The way so far, as each image showed it: one place of each image for
// every place of the way (the first one first, the one shown now last),
// and each image's last render, whose settings every frame shares; and,
// after a film that failed, the choice to show again.
struct FilmOffer {
    std::optional<RenderRequest> julia;
    std::optional<RenderRequest> mandel;
    std::vector<FilmPlace> juliaPlaces;
    std::vector<FilmPlace> mandelPlaces;
    QString folder;  // where a new film goes (empty: the pictures folder)
    std::optional<FilmChoice> again = std::nullopt;
};

// The width every film starts with, whichever image it is of.
inline constexpr std::int32_t kFilmWidth = 1280;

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
    // Shows the choice of a film that failed again.
    void restore(const FilmChoice& again);
    std::optional<FilmChoice> shownChoice();
    const RenderRequest& chosenImage() const;
    const std::vector<FilmPlace>& chosenPlaces() const;

    FilmOffer offer_;
    QRadioButton* julia_ = nullptr;
    QRadioButton* mandel_ = nullptr;
    QComboBox* from_ = nullptr;
    QLabel* to_ = nullptr;       // the place shown now, where every film ends
    QComboBox* way_ = nullptr;   // "Gerade …" (straight), "Wie erkundet …"
    QSpinBox* length_ = nullptr;
    QComboBox* unit_ = nullptr;  // "Bilder", "Sekunden"
    QSpinBox* fps_ = nullptr;
    SizeChoice* size_ = nullptr;
    QComboBox* antialias_ = nullptr;
    QComboBox* kind_ = nullptr;  // "Video", "Einzelbilder (PNG)"
    QLineEdit* file_ = nullptr;
    QLabel* problem_ = nullptr;
};

// "Film speichern" over parent: the film along the way and its file, or
// nothing when the user cancels.
std::optional<FilmChoice> AskFilm(const FilmOffer& offer, QWidget* parent);

// Place number (1 the first of the way) in a few words: the kind, for a
// Julia set C, the view's centre and its zoom against the plane's start-up
// view, such as "3: 2.Grades, Mitte −0,7436 + 0,1318i, 1 : 25 000".
// cWidth is the width C was picked from (the small image's view), which
// says how many of its digits tell places apart.
QString PlaceDescription(int number, Funktionstyp kind, const FilmPlace& place, bool julia,
                         Coordinate cWidth = 0.0L);

// Makes the folders of path that are missing, the outermost first, into
// made; the errno when one cannot be made (those made before it stay).
int MakeFoldersOf(const QString& path, QStringList& made);
// Removes the folders made, the innermost first, where nothing went in.
void RemoveMadeFolders(const QStringList& made);

// The places' file written beside a film: its name with ".orte" in place of
// its extension (and of a frame number's conversion).
QString PathFileBeside(const QString& film);

// The folder a new file goes to after choice's film was saved: the film's
// own, or for frames in a folder named after them, the one that holds it.
QString FolderAfterFilm(const FilmChoice& choice);

// Writes the places' file of choice; false when it cannot be written.
bool WritePathFile(const FilmChoice& choice);

// The command that makes choice's film, with the renderer of this program.
QString FilmCommandOf(const FilmChoice& choice);

// What a window does once choice's film has been made, as outcome says:
// where it is complete, the places' file written beside it and a short
// confirmation; where it ended early, the German words of why, and the
// dialog asked again. The words to show (a places' file that cannot be
// written, or why the film ended early), and whether to ask again.
struct FilmEnd {
    bool askAgain = false;
    std::optional<QString> problem;
};
FilmEnd EndOfFilm(QWidget* window, const FilmChoice& choice, const FilmOutcome& outcome);

}  // namespace quarzblume
